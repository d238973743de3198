#pragma once
#include <string>

#include "engine/math/vector3.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward;  // unit length (zero when built from a zero vector)

  constexpr Ray() = default;
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
  // "Origin: (x, y, z), Dir: (x, y, z)".
  std::string ToString() const;
};

}  // namespace engine
