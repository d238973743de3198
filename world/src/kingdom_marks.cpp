/*
 * Fits march lines to the terrain, lends out flag objects by kind, and lays out a square of grid
 * markers. CalcPath rewrites a route with ground heights, and CalcPercentages turns a route into
 * running shares of its length. Flags pass from a queue per kind to a caller and back, with a new
 * clone only when no live one is waiting. The line offset and the current flag keeper live in one
 * state object tied to the context or world, while the markers keep their own list.
 */
#include "world/kingdom_marks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/math/vector2.h"
#include "engine/transform.h"
#include "world/grid_util.h"
#include "world/list_pool.h"

namespace Tolvane {

namespace {

// Class-wide state of the march lines and flags, kept by the world or context that runs them.
struct KingdomMarksState {
  float offsetY = 0;
  engine::Ref<KingdomFlagUtil> flags;
};

KingdomMarksState* MarksState() { return TryCurrentOrWorld<KingdomMarksState>(); }

void Warn(const std::string& text) { engine::Console::Current().Write(engine::Channel::Warning, text); }

// Slots 0 to 2 index the name table and the logged flags, and are switched on in Queue and Prefab,
// so all of them must change together. Other types give -1.
int KindSlot(int32_t type) {
  switch (static_cast<CollectFlagKind>(type)) {
    case CollectFlagKind::AllyCollect: return 0;
    case CollectFlagKind::EnemyCollect: return 1;
    case CollectFlagKind::ICollect: return 2;
  }
  return -1;
}

// Does no range check: the slot must be 0 to 2. SpawnFlag meets this by returning early for
// unknown kinds.
const char* KindName(int slot) {
  static constexpr const char* kNames[] = {"AllyCollect", "EnemyCollect", "ICollect"};
  return kNames[slot];
}

}  // namespace

float KingdomArmyLineUtil::offsetY() {
  KingdomMarksState* s = MarksState();
  return s ? s->offsetY : 0;
}

void KingdomArmyLineUtil::SetOffsetY(float v) {
  if (KingdomMarksState* s = MarksState()) s->offsetY = v;
}

float KingdomArmyLineUtil::Height(float x, float z) {
  // World x and z go in as cells unchanged: right only while the cell size is 1.
  return GridUtil::GetHeight(engine::Vector2(x, z)) + offsetY();
}

// Samples each segment one unit apart and keeps a sample only where the ground height changes, so
// flat stretches add no points. The incoming y is replaced, though it still counts towards segment
// length. A list of fewer than two points is left untouched.
void KingdomArmyLineUtil::CalcPath(std::vector<engine::Vector3>& points) {
  if (points.size() < 2) return;
  std::vector<engine::Vector3>* work = TerrainMap1::ListPool<engine::Vector3>::Get();
  const engine::Vector3& p0 = points[0];
  work->emplace_back(p0.x, Height(p0.x, p0.z), p0.z);
  for (size_t k = 1; k < points.size(); ++k) {
    const engine::Vector3 from = points[k - 1], to = points[k];
    const engine::Vector3 d = to - from;
    const float length = d.magnitude();
    // A non-finite length (a point at infinity or NaN) has no samples to take.
    if (length > 1 && std::isfinite(length)) {
      const engine::Vector3 u = d / length;
      // Starts from the last stored point, so the first sample is compared with the segment's own
      // start.
      float last = work->back().y;
      // A length of 3.5 gives steps 3 and samples at 1 and 2. The + 1 matches the strict i < steps
      // below, so at most kMaxSamplesPerSegment samples are taken.
      const int64_t steps = std::min<int64_t>(static_cast<int64_t>(std::trunc(length)), kMaxSamplesPerSegment + 1);
      for (int64_t i = 1; i < steps; ++i) {
        const engine::Vector3 s = from + u * static_cast<float>(i);
        const float h = Height(s.x, s.z);
        if (h != last) {
          work->emplace_back(s.x, h, s.z);
          last = h;
        }
      }
    }
    // Added even when the height is unchanged, so the route's own corners survive.
    work->emplace_back(to.x, Height(to.x, to.z), to.z);
  }
  points.assign(work->begin(), work->end());
  TerrainMap1::ListPool<engine::Vector3>::Release(work);
}

// Returns the total length and fills in the share reached at each point: points at x 0, 1 and 4
// give 0, 0.25 and 1, and return 4. With fewer than two points the list ends up empty and the
// result is 0.
float KingdomArmyLineUtil::CalcPercentages(const std::vector<engine::Vector3>& points, std::vector<float>& percentages) {
  percentages.clear();
  if (points.size() < 2) return 0;
  float sum = 0;
  percentages.push_back(0);
  for (size_t k = 1; k < points.size(); ++k) {
    sum += engine::Vector3::Distance(points[k], points[k - 1]);
    percentages.push_back(sum);
  }
  if (sum > 0) {
    for (size_t k = 1; k < percentages.size(); ++k) percentages[k] /= sum;
  } else {
    // No length to share (0 / 0): the line starts and ends on the same point.
    std::fill(percentages.begin(), percentages.end(), 0.0f);
    percentages.back() = 1;
  }
  return sum;
}

void KingdomFlagUtil::Describe(engine::TypeBuilder<KingdomFlagUtil>& t) {
  t.Field("PoolRoot", &KingdomFlagUtil::PoolRoot)
      .Field("ICollectPrefab", &KingdomFlagUtil::ICollectPrefab)
      .Field("AllyCollectPrefab", &KingdomFlagUtil::AllyCollectPrefab)
      .Field("EnemyCollectPrefab", &KingdomFlagUtil::EnemyCollectPrefab);
}

KingdomFlagUtil* KingdomFlagUtil::Instance() {
  KingdomMarksState* s = FindCurrentOrWorld<KingdomMarksState>();
  return s ? s->flags.get() : nullptr;
}

void KingdomFlagUtil::OnCreated() {
  allFlag_.reserve(64);
  // The most recently created keeper becomes the one Instance returns.
  if (KingdomMarksState* s = MarksState()) s->flags = engine::Ref<KingdomFlagUtil>(this);
}

void KingdomFlagUtil::OnDestroyed() {
  q_ICollect.clear();
  q_AllyCollect.clear();
  q_EnemyCollect.clear();
  // allFlag_ holds clones handed out as well as idle ones, so flags still in use are destroyed
  // too.
  for (auto& f : allFlag_)
    if (engine::SceneObject* o = f.get()) engine::Destroy(*o);
  allFlag_.clear();
  // Clears the shared reference only if it names this object, so an older keeper's end doesn't
  // unregister a newer one.
  if (KingdomMarksState* s = FindCurrentOrWorld<KingdomMarksState>())
    if (s->flags.get() == this) s->flags = {};
  PoolRoot = {};
  ICollectPrefab = {};
  AllyCollectPrefab = {};
  EnemyCollectPrefab = {};
}

std::deque<engine::Ref<engine::SceneObject>>* KingdomFlagUtil::Queue(int32_t type) {
  switch (KindSlot(type)) {
    case 0: return &q_AllyCollect;
    case 1: return &q_EnemyCollect;
    case 2: return &q_ICollect;
  }
  return nullptr;
}

const std::deque<engine::Ref<engine::SceneObject>>* KingdomFlagUtil::Queue(int32_t type) const {
  return const_cast<KingdomFlagUtil*>(this)->Queue(type);
}

engine::Ref<engine::SceneObject>* KingdomFlagUtil::Prefab(int32_t type) {
  switch (KindSlot(type)) {
    case 0: return &AllyCollectPrefab;
    case 1: return &EnemyCollectPrefab;
    case 2: return &ICollectPrefab;
  }
  return nullptr;
}

size_t KingdomFlagUtil::idleCount(int32_t type) const {
  const auto* q = Queue(type);
  return q ? q->size() : 0;
}

// Hands out a waiting flag of the kind, or clones the template under PoolRoot. It doesn't activate
// the flag or move a reused one from the parent UnSpawnFlag gave it, so that is up to the caller.
engine::SceneObject* KingdomFlagUtil::SpawnFlag(int32_t type) {
  auto* queue = Queue(type);
  if (!queue) {
    Warn("[KingdomFlagUtil] flag kind " + std::to_string(type) + " is none of AllyCollect 53, EnemyCollect 54, ICollect 55");
    return nullptr;
  }
  // A queued flag someone else destroyed is dropped, not handed out.
  while (!queue->empty()) {
    engine::SceneObject* o = queue->front().get();
    queue->pop_front();
    if (o) return o;
  }
  engine::SceneObject* tmpl = Prefab(type)->get();
  const int slot = KindSlot(type);
  if (!tmpl) {
    // Warns once per kind; repeated requests without a template then just return null.
    if (!missingLogged_[slot]) {
      missingLogged_[slot] = true;
      Warn(std::string("[KingdomFlagUtil] no template for the flag kind ") + KindName(slot));
    }
    return nullptr;
  }
  engine::SceneObject* root = PoolRoot.get();
  engine::Ref<engine::SceneObject> clone = engine::Instantiate(*tmpl, root ? &root->transform() : nullptr);
  if (!clone) return nullptr;
  // Only new clones are listed, so a reused flag isn't entered twice.
  allFlag_.push_back(clone);
  return clone.get();
}

// Hides the flag, parks it under PoolRoot and queues it. The type must be the one it was spawned
// with, or a later request for another kind receives it. An unknown type is hidden and parked but
// not queued.
void KingdomFlagUtil::UnSpawnFlag(engine::SceneObject* flag, int32_t type) {
  if (!flag) return;
  flag->SetActive(false);
  engine::SceneObject* root = PoolRoot.get();
  flag->transform().SetParent(root ? &root->transform() : nullptr);
  auto* queue = Queue(type);
  if (!queue) return;
  // Queued twice, one flag would go to two callers.
  for (const auto& q : *queue)
    if (q.get() == flag) return;
  queue->emplace_back(flag);
}

void KingdomMigrateGrids::Describe(engine::TypeBuilder<KingdomMigrateGrids>& t) {
  t.Field("m_Grid", &KingdomMigrateGrids::m_Grid);
}

void KingdomMigrateGrids::OnCreated() { EnsureReady(); }

// ready_ is set only once a template is present, so calls made before m_Grid is assigned fail and
// can be repeated. The template itself becomes marker 0.
bool KingdomMigrateGrids::EnsureReady() {
  if (ready_) return true;
  engine::SceneObject* grid = m_Grid.get();
  if (!grid) return false;
  ready_ = true;
  grid->transform().SetLocalPosition({0, 0, 0});
  m_Grids.clear();
  m_Grids.emplace_back(grid);
  block_.Clear();
  shaderIsValidId_ = engine::ShaderIds::Of("_IsValid");
  return true;
}

// Sizes below 1 are ignored silently and leave the present markers alone.
void KingdomMigrateGrids::SetGridSize(int32_t n) {
  if (n < 1) return;
  if (n > kMaxSide) {
    engine::Console::Current().Write(engine::Channel::Error, "[KingdomMigrateGrids] grid size " + std::to_string(n) +
                                                                 " is above " + std::to_string(kMaxSide));
    return;
  }
  if (!EnsureReady()) {
    engine::Console::Current().Write(engine::Channel::Error, "[KingdomMigrateGrids] no template marker (m_Grid)");
    return;
  }
  // Centres the square on the parent: n 3 starts at -1 and runs to 1, n 4 runs from -1.5 to 1.5.
  const float b = -static_cast<float>(n) / 2 + 0.5f;
  const size_t count = static_cast<size_t>(n) * static_cast<size_t>(n);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      // Indices run along i first, so a new n moves markers: index 2 is (0,1) when n is 2 but
      // (2,0) when n is 3. Values from SetData stay with the marker, so set them again after
      // resizing.
      const size_t k = static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(n);
      // k rises by one from 0, so a missing marker is appended exactly at k, and a destroyed one
      // is replaced in its slot.
      if (k >= m_Grids.size() || !m_Grids[k]) {
        // Made from the template, or from any marker still alive when the template is gone.
        engine::SceneObject* from = m_Grid.get();
        for (size_t m = 0; !from && m < m_Grids.size(); ++m) from = m_Grids[m].get();
        if (!from) return;
        engine::Ref<engine::SceneObject> clone = engine::Instantiate(*from, &transform());
        if (k >= m_Grids.size()) m_Grids.push_back(clone);
        else m_Grids[k] = clone;
      }
      engine::SceneObject* marker = m_Grids[k].get();
      if (!marker) continue;
      marker->SetActive(true);
      marker->transform().SetLocalPosition({b + static_cast<float>(i), 0, b + static_cast<float>(j)});
    }
  // Surplus markers are hidden, not destroyed, and serve again when the square grows.
  for (size_t k = count; k < m_Grids.size(); ++k)
    if (engine::SceneObject* marker = m_Grids[k].get()) marker->SetActive(false);
}

void KingdomMigrateGrids::SetData(const std::vector<bool>& valids) {
  EnsureReady();
  // The shorter list sets the limit: extra values are dropped, and markers without a value keep
  // their last one.
  const size_t c = std::min(m_Grids.size(), valids.size());
  for (size_t k = 0; k < c; ++k) {
    engine::SceneObject* marker = m_Grids[k].get();
    engine::Renderer* renderer = marker ? marker->GetComponent<engine::Renderer>() : nullptr;
    if (!renderer) continue;
    block_.SetInt(shaderIsValidId_, valids[k] ? 1 : 0);
    renderer->SetPropertyBlock(block_);
  }
}

}  // namespace Tolvane
