/*
 * Gives grid coordinates value-type arithmetic, per-component helpers and a hash, so they can key
 * unordered containers. The operators and Scale pass each component through the detail helpers,
 * and the compound forms reuse the binary ones, so overflow is handled in one place. Lengths take
 * another path, through 64-bit integers and then double.
 */
#pragma once
// Integer grid vector. Arithmetic wraps on overflow (two's complement) instead of being
// undefined; float conversions saturate.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/vector2.h"

namespace engine {

namespace detail {
// Unsigned arithmetic is modulo 2^32, so 2147483647 + 1 comes back as -2147483648.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
}  // namespace detail

struct Int2 {
  int32_t x = 0, y = 0;

  constexpr Int2() = default;
  constexpr Int2(int32_t x_, int32_t y_) : x(x_), y(y_) {}

  static const Int2 zero, one, up, down, left, right;

  // Widened before multiplying: (50000, 0) gives 2500000000, which int32_t can't hold.
  constexpr int64_t sqrMagnitude() const { return int64_t{x} * x + int64_t{y} * y; }
  float magnitude() const { return static_cast<float>(std::sqrt(static_cast<double>(sqrMagnitude()))); }
  // Explicit because float is exact only up to 2^24 in magnitude: 16777217 becomes 16777216.
  explicit constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

  static float Distance(Int2 a, Int2 b);
  static constexpr Int2 Scale(Int2 a, Int2 b) { return {detail::WrapMul(a.x, b.x), detail::WrapMul(a.y, b.y)}; }
  // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
  static constexpr Int2 Min(Int2 a, Int2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
  static constexpr Int2 Max(Int2 a, Int2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
  static Int2 FloorToInt(Vector2 v);
  static Int2 CeilToInt(Vector2 v);
  // Halves to even.
  static Int2 RoundToInt(Vector2 v);

  // "(x, y)".
  std::string ToString() const;

  // Negating -2147483648 yields itself.
  constexpr Int2 operator-() const { return {detail::WrapSub(0, x), detail::WrapSub(0, y)}; }
  constexpr Int2& operator+=(Int2 o) { return *this = *this + o; }
  constexpr Int2& operator-=(Int2 o) { return *this = *this - o; }
  friend constexpr Int2 operator+(Int2 a, Int2 b) { return {detail::WrapAdd(a.x, b.x), detail::WrapAdd(a.y, b.y)}; }
  friend constexpr Int2 operator-(Int2 a, Int2 b) { return {detail::WrapSub(a.x, b.x), detail::WrapSub(a.y, b.y)}; }
  friend constexpr Int2 operator*(Int2 a, int32_t s) { return {detail::WrapMul(a.x, s), detail::WrapMul(a.y, s)}; }
  friend constexpr Int2 operator*(int32_t s, Int2 a) { return a * s; }
  friend constexpr bool operator==(Int2 a, Int2 b) { return a.x == b.x && a.y == b.y; }
};

// Defined after the struct because Int2 is still incomplete inside its own body.
inline constexpr Int2 Int2::zero{0, 0};
inline constexpr Int2 Int2::one{1, 1};
inline constexpr Int2 Int2::up{0, 1};
inline constexpr Int2 Int2::down{0, -1};
inline constexpr Int2 Int2::left{-1, 0};
inline constexpr Int2 Int2::right{1, 0};

}  // namespace engine

template <>
struct std::hash<engine::Int2> {
  size_t operator()(engine::Int2 v) const noexcept {
    // The uint32_t cast on y prevents sign extension, which for a negative y would overwrite x's
    // half.
    uint64_t k = (uint64_t{static_cast<uint32_t>(v.x)} << 32) | static_cast<uint32_t>(v.y);
    // Each mixing step is reversible, so distinct vectors keep distinct 64-bit values.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
  }
};
