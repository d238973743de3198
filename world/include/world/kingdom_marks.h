#pragma once
// What the scripts draw on the kingdom map: march lines that follow the terrain, pooled
// gathering flags of three kinds, and the square of cell markers of a relocation preview.
// None of them decides anything: the scripts choose points, kinds, sizes and validity.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"

namespace Tolvane {

class KingdomArmyLineUtil {
 public:
  KingdomArmyLineUtil() = delete;

  // A lift added to every height; 0 until someone sets it (kept per world or context).
  static float offsetY();
  static void SetOffsetY(float v);

  // Terrain height under world (x, z): the kingdom grid's height with x and z taken as cells
  // as they are (no division by the cell size), plus offsetY.
  static float Height(float x, float z);

  // Replaces the corner points by a polyline over the terrain: every corner lifted, and along
  // each segment a sample at every whole unit below its truncated length where the height
  // changes. Fewer than two points stay as they are.
  static void CalcPath(std::vector<engine::Vector3>& points);

  // Fills `percentages` with each point's share of the total length (0 first, 1 last) and
  // returns the total. Coincident points only (total 0): every share is 0 but the last, 1.
  static float CalcPercentages(const std::vector<engine::Vector3>& points, std::vector<float>& percentages);

  // A segment is sampled at most this many times; longer ones (far beyond any map) keep only
  // their ends' heights past it.
  static constexpr int64_t kMaxSamplesPerSegment = 1 << 20;
};

// The flag kinds: the constant table's slots.
enum class CollectFlagKind : int32_t { AllyCollect = 53, EnemyCollect = 54, ICollect = 55 };

class KingdomFlagUtil final : public engine::Component {
  ENGINE_COMPONENT(KingdomFlagUtil, "Tolvane.KingdomFlagUtil", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<KingdomFlagUtil>& t);

  engine::Ref<engine::SceneObject> PoolRoot;
  engine::Ref<engine::SceneObject> ICollectPrefab;
  engine::Ref<engine::SceneObject> AllyCollectPrefab;
  engine::Ref<engine::SceneObject> EnemyCollectPrefab;

  // The component last created in this world or context, until it goes.
  static KingdomFlagUtil* Instance();

  // An idle flag of the kind (hidden, under PoolRoot) or a new clone of its template with the
  // template's own visibility; null for a kind outside the three (logged) or a kind without a
  // template (logged once).
  engine::SceneObject* SpawnFlag(int32_t type);
  // Hides the flag under PoolRoot; it waits in its kind's queue when the kind is one of the
  // three. A flag already waiting is not queued twice.
  void UnSpawnFlag(engine::SceneObject* flag, int32_t type);

  size_t idleCount(int32_t type) const;
  const std::vector<engine::Ref<engine::SceneObject>>& allFlag() const { return allFlag_; }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  std::deque<engine::Ref<engine::SceneObject>>* Queue(int32_t type);
  const std::deque<engine::Ref<engine::SceneObject>>* Queue(int32_t type) const;
  engine::Ref<engine::SceneObject>* Prefab(int32_t type);

  std::deque<engine::Ref<engine::SceneObject>> q_ICollect, q_AllyCollect, q_EnemyCollect;
  std::vector<engine::Ref<engine::SceneObject>> allFlag_;
  bool missingLogged_[3] = {false, false, false};
};

class KingdomMigrateGrids final : public engine::Component {
  ENGINE_COMPONENT(KingdomMigrateGrids, "Tolvane.KingdomMigrateGrids", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<KingdomMigrateGrids>& t);

  // The template marker: a drawable child of this object; it is marker 0.
  engine::Ref<engine::SceneObject> m_Grid;

  // Lays out n x n unit cells centred on the object (columns along local x, rows along local
  // z), reusing markers; the others are hidden. Below 1 nothing happens; above kMaxSide the
  // call is refused with an error.
  void SetGridSize(int32_t n);
  // Marker k's "_IsValid" becomes 1 or 0, for the markers both the list and `valids` cover.
  void SetData(const std::vector<bool>& valids);

  const std::vector<engine::Ref<engine::SceneObject>>& markers() const { return m_Grids; }
  static constexpr int32_t kMaxSide = 256;

 protected:
  void OnCreated() override;

 private:
  bool EnsureReady();

  std::vector<engine::Ref<engine::SceneObject>> m_Grids;
  engine::MaterialPropertyBlock block_;
  int32_t shaderIsValidId_ = 0;
  bool ready_ = false;
};

}  // namespace Tolvane
