#include "core/physics_util.h"

#include <algorithm>

#include "engine/scene_object.h"

namespace Helper {

std::vector<engine::RayHit> RaycastAllByLayer(const engine::Ray& ray, float maxDistance, int32_t layerMask) {
  std::vector<engine::RayHit> hits = engine::physics().CastRayAll(ray, maxDistance, layerMask);
  std::erase_if(hits, [](const engine::RayHit& h) { return !h.collider || h.collider->trigger; });
  // The cast gives distance, then creation order; a stable sort by layer keeps both within a layer.
  std::stable_sort(hits.begin(), hits.end(), [](const engine::RayHit& a, const engine::RayHit& b) {
    return a.collider->owner().layer() < b.collider->owner().layer();
  });
  return hits;
}

}  // namespace Helper
