#pragma once
// Ray casts in the order the city's and the map's pickers want them.
#include <cstdint>
#include <vector>

#include "engine/math/ray.h"
#include "engine/physics.h"

namespace Helper {

// Every hit of colliders on the mask's layers that are not triggers, by layer number (lowest
// first), then by distance, then by collider creation order.
std::vector<engine::RayHit> RaycastAllByLayer(const engine::Ray& ray, float maxDistance, int32_t layerMask);

}  // namespace Helper
