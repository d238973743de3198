#pragma once
// NetValue: a property value or record cell of a server object. A shared, immutable value
// object (bool, uint8, int16, int32, int64, float, double, string, or a reference to any other
// object a local caller stores) or none. Values have identity: two NetValues are == only when
// they are the very same value object, so a new value holding an equal number still counts as
// a change. Contents are compared against an engine::Value with ==, and a NetValue reads as
// its engine::Value wherever one is expected.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/value.h"
#include "net/boxed_value.h"

// The exact kind of a stored value.
enum class NetValueKind : uint8_t { None, Bool, UInt8, Int16, Int32, Int64, Float, Double, String, Object };

const char* NetValueKindName(NetValueKind kind);

// The kind a value of C++ type T is stored as (Object for anything else).
template <class T>
constexpr NetValueKind KindOf() {
  if constexpr (std::is_same_v<T, bool>) return NetValueKind::Bool;
  else if constexpr (std::is_same_v<T, uint8_t>) return NetValueKind::UInt8;
  else if constexpr (std::is_same_v<T, int16_t>) return NetValueKind::Int16;
  else if constexpr (std::is_same_v<T, int32_t>) return NetValueKind::Int32;
  else if constexpr (std::is_same_v<T, int64_t>) return NetValueKind::Int64;
  else if constexpr (std::is_same_v<T, float>) return NetValueKind::Float;
  else if constexpr (std::is_same_v<T, double>) return NetValueKind::Double;
  else if constexpr (std::is_same_v<T, std::string>) return NetValueKind::String;
  else return NetValueKind::Object;
}

class NetValue {
 public:
  NetValue() = default;
  NetValue(std::nullptr_t) {}  // NOLINT: none
  // A new value object holding `v` (a none `v` gives none).
  explicit NetValue(engine::Value v) {
    if (!v.IsNone()) p_ = std::make_shared<const engine::Value>(std::move(v));
  }
  // A new value object of exactly T's kind (uint8 and int16 keep their own kinds).
  template <class T>
  static NetValue Of(T v) {
    return NetValue(BoxValue(v));
  }

  bool IsNone() const { return !p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The contents (an engine none for none).
  const engine::Value& value() const { return p_ ? *p_ : None(); }
  operator const engine::Value&() const { return value(); }  // NOLINT: reads as its contents
  NetValueKind Kind() const;

  // The contents as exactly T, or null for another kind or none.
  template <class T>
  const T* TryGet() const {
    return p_ ? p_->TryGet<T>() : nullptr;
  }

  // The same value object.
  bool Same(const NetValue& o) const { return p_ == o.p_; }
  friend bool operator==(const NetValue& a, const NetValue& b) { return a.p_ == b.p_; }
  // Contents equal (none equals a none engine value).
  friend bool operator==(const NetValue& a, const engine::Value& b) { return a.value() == b; }

  std::string ToString() const { return value().ToString(); }

 private:
  static const engine::Value& None();
  std::shared_ptr<const engine::Value> p_;
};

// The zero value of a kind as a new value object: false, 0 or 0.0 for the plain kinds, none
// for strings and other objects.
NetValue ZeroOfKind(NetValueKind kind);

void PrintTo(const NetValue& v, std::ostream* os);
