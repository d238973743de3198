/*
 * Implements comparison with type-erased values, text output, checked indexing and the angle
 * between vectors for the small geometry types.
 */
#include <stdexcept>

#include "battle_sim/math/rect.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/math/vector3.h"
#include "math/vector4.h"

namespace Quarrin {

bool Vector2::Equals(const std::any& other) const {
  // The pointer form of any_cast gives null for an empty value or another type instead of
  // throwing. It applies no conversions, so a stored Vector3 does not equal a Vector2.
  const Vector2* v = std::any_cast<Vector2>(&other);
  return v != nullptr && *v == *this;
}

std::string Vector2::ToString(std::string_view format) const {
  std::string text = "(";
  text += x.ToString(format);
  text += ", ";
  text += y.ToString(format);
  text += ")";
  return text;
}

Fix& Vector3::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw std::out_of_range("Invalid Vector3 index!");
  }
}

// Reuses the checked switch above; returning a copy keeps the const object from being changed.
Fix Vector3::operator[](int index) const { return const_cast<Vector3&>(*this)[index]; }

Fix Vector3::Angle(Vector3 from, Vector3 to) {
  // Rounding can push the dot product of two normalized vectors just past 1, where Asin, called by
  // Acos, would throw. The clamp prevents that.
  return Mathf::Acos(Mathf::Clamp(Dot(from.normalized(), to.normalized()), -Fix::One, Fix::One));
}

bool Vector3::Equals(const std::any& other) const {
  const Vector3* v = std::any_cast<Vector3>(&other);
  return v != nullptr && *v == *this;
}

std::string Vector3::ToString() const {
  std::string text = "(";
  text += x.ToString();
  text += ",";
  text += y.ToString();
  text += ",";
  text += z.ToString();
  text += ")";
  return text;
}

bool Vector4::Equals(const std::any& other) const {
  const Vector4* v = std::any_cast<Vector4>(&other);
  return v != nullptr && *v == *this;
}

std::string Rect::ToString() const {
  std::string text = "[";
  text += x.ToString();
  text += ",";
  text += y.ToString();
  text += ",";
  // The last two numbers are the far corner, not the width and height.
  text += xMax().ToString();
  text += ",";
  text += yMax().ToString();
  text += "]";
  return text;
}

}  // namespace Quarrin
