/*
 * Plans paths on a grid of blocked cells held by the astar library and moves agents along them. A
 * graph registers itself when created, and the newest live one is what seekers, funnels and agents
 * ask. Overlap tests fill the grid when it is built or updated, so an obstacle that moves
 * afterwards counts only after another update. A request runs from Seeker::Plan through FindPath
 * and the funnel; StartPath hands the answer over later through a Post, while FollowerAgent takes
 * its plan at once and follows it in the same step.
 */
#include "platform_pathing/pathing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/console.h"
#include "engine/math/quaternion.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "platform_astar/astar.h"

namespace pathing {

namespace {

// Live graphs in creation order; the last is the active one.
std::vector<engine::Ref<GridGraph>>& Graphs() {
  static std::vector<engine::Ref<GridGraph>> graphs;
  return graphs;
}
void ResetGraphs() { Graphs().clear(); }
ENGINE_RESET_HOOK(&ResetGraphs);

constexpr int32_t kMaxPoints = 1024;

PathPtr Straight(engine::Vector3 start, engine::Vector3 end) {
  auto p = std::make_shared<Path>();
  p->vectorPath = {start, end};
  return p;
}

PathPtr Failed() {
  auto p = std::make_shared<Path>();
  p->error = true;
  return p;
}

// Distance on the xz plane, so height plays no part in arrival.
float Horizontal(engine::Vector3 a, engine::Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// ---- graph ----

GridGraph::~GridGraph() { Release(); }

// Resetting both fields makes a second call do nothing, which is needed because OnDestroyed and
// the destructor both end here.
void GridGraph::Release() {
  if (lib_) cstarDestory(lib_);
  lib_ = 0;
  handle_ = -1;
}

// The grid is built from the field values of this moment; changing its size or origin later needs
// a full UpdateGraphs().
void GridGraph::OnCreated() {
  Graphs().emplace_back(this);
  UpdateGraphs();
}

// If this was the newest graph, the live one made before it becomes active.
void GridGraph::OnDestroyed() {
  std::erase_if(Graphs(), [this](auto& r) { return !r || r.get() == this; });
  Release();
}

GridGraph* GridGraph::Active() {
  auto& graphs = Graphs();
  std::erase_if(graphs, [](auto& r) { return !r; });
  return graphs.empty() ? nullptr : graphs.back().get();
}

bool GridGraph::UpdateGraphs() {
  ENGINE_MAIN_THREAD();
  // Starts from a new library grid, so cells set by hand are lost. After a failure there is no
  // grid at all: IsBlocked answers true everywhere and FindPath fails.
  Release();
  lib_ = cstarInitialize(1);
  handle_ = lib_ ? createPathFinder(lib_, columns, rows, cellSize, origin.x, origin.z) : -1;
  if (handle_ < 0) {
    engine::World::Current().console().Write(
        engine::Channel::Error,
        "[GridGraph] bad grid " + std::to_string(columns) + " x " + std::to_string(rows) + " of " + std::to_string(cellSize),
        this);
    Release();
    return false;
  }
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) ScanCell(c, r);
  return true;
}

namespace {

// The cells from `lo` to `hi` (world units along one axis of the grid) as indexes clamped to
// the grid; false when the span misses it or is not a number.
bool CellSpan(float lo, float hi, float origin, float cellSize, int32_t count, int32_t& first, int32_t& last) {
  // With origin 0, cellSize 2 and 10 cells, a span from 3 to 7.5 gives 1.5 and 3.75, so cells 1 to
  // 3; a span from -5 to 40 is cut to cells 0 to 9. A zero cellSize gives infinity or NaN and ends
  // as a miss.
  const float a = (lo - origin) / cellSize, b = (hi - origin) / cellSize;
  if (!std::isfinite(a) || !std::isfinite(b) || b < 0 || a >= static_cast<float>(count)) return false;
  // Clamped in floats first: a cast of a value outside int32 is undefined.
  first = static_cast<int32_t>(std::floor(std::max(a, 0.0f)));
  last = static_cast<int32_t>(std::floor(std::min(b, static_cast<float>(count - 1))));
  return first <= last;
}

}  // namespace

bool GridGraph::UpdateGraphs(const engine::Bounds& bounds) {
  ENGINE_MAIN_THREAD();
  if (handle_ < 0) return UpdateGraphs();
  const engine::Vector3 lo = bounds.min(), hi = bounds.max();
  int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  // Bounds off the grid leave nothing to read, which counts as success.
  if (!CellSpan(lo.x, hi.x, origin.x, cellSize, columns, c0, c1) || !CellSpan(lo.z, hi.z, origin.z, cellSize, rows, r0, r1))
    return true;
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) {
      // Cleared first because ScanCell only adds: otherwise a cell whose obstacle went would stay
      // blocked.
      ClearCell(c, r);
      ScanCell(c, r);
    }
  return true;
}

void GridGraph::ClearCell(int32_t column, int32_t row) {
  // Counts may be above one where obstacles overlap: free the cell whatever its count.
  for (int i = 0; i < 65536 && removeBlock(lib_, handle_, column, row) > 0; ++i) {
  }
}

void GridGraph::ScanCell(int32_t column, int32_t row) {
  if (obstacleMask == 0) return;
  const float half = cellSize * 0.5f;
  // With origin 0 and cellSize 1, column 3 has its centre at x 3.5. The radius stays just under
  // half a cell, here 0.495, so a collider that ends exactly on the cell's edge does not block it.
  const engine::Vector3 centre(origin.x + (static_cast<float>(column) + 0.5f) * cellSize, scanHeight,
                               origin.z + (static_cast<float>(row) + 0.5f) * cellSize);
  if (!engine::physics().OverlapBall(centre, half * 0.99f, obstacleMask).empty()) addBlock(lib_, handle_, column, row);
}

// Blocking adds one count while freeing removes them all, a scanned obstacle's included, so the
// calls need not pair up.
void GridGraph::SetBlocked(int32_t column, int32_t row, bool blocked) {
  if (handle_ < 0) return;
  if (blocked) addBlock(lib_, handle_, column, row);
  else ClearCell(column, row);
}

bool GridGraph::IsBlocked(engine::Vector3 p) const {
  return handle_ < 0 || getBlockByPos(lib_, handle_, p.x, p.z) != 0;
}

bool GridGraph::LineOfSight(engine::Vector3 a, engine::Vector3 b) const {
  const float length = Horizontal(a, b);
  const float stepLength = cellSize * 0.25f;
  // Samples about every quarter cell, both ends included: a length of 3 with cellSize 1 gives 12
  // steps and 13 tests. The cap keeps the cast to int in range, and the minimum of 1 avoids
  // dividing by zero when both ends coincide.
  const int steps = std::max(1, static_cast<int>(std::min(length / stepLength, 1e6f)));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    if (IsBlocked(a + (b - a) * t)) return false;
  }
  return true;
}

PathPtr GridGraph::FindPath(engine::Vector3 start, engine::Vector3 end) const {
  if (handle_ < 0) return Failed();
  // Points come back as x, z pairs, so 1024 points take 2048 doubles; the size passed on is in
  // doubles.
  std::vector<double> buffer(kMaxPoints * 2);
  int32_t count = 0;
  const int32_t rc =
      findPath2(lib_, handle_, start.x, start.z, end.x, end.z, buffer.data(), static_cast<int32_t>(buffer.size()), &count);
  if (rc != 0 || count < 1) return Failed();
  auto p = std::make_shared<Path>();
  for (int32_t i = 0; i < count; ++i) {
    // The grid knows no heights: the last point takes the end's y and the ones before it the
    // start's.
    const bool last = i == count - 1;
    p->vectorPath.emplace_back(static_cast<float>(buffer[2 * i]), last ? end.y : start.y,
                               static_cast<float>(buffer[2 * i + 1]));
  }
  if (p->vectorPath.size() == 1 && !(start == end)) p->vectorPath.push_back(end);
  return p;
}

// ---- funnel ----

void FunnelModifier::Apply(Path& path) const {
  GridGraph* graph = GridGraph::Active();
  if (!graph || path.error || path.vectorPath.size() < 3) return;
  std::vector<engine::Vector3> tight{path.vectorPath.front()};
  // Greedy from each kept point: the farthest point in sight comes next. With points 0 to 4, where
  // 0 sees 3 but not 4, the result is 0, 3, 4. When nothing farther is visible the direct
  // neighbour is taken untested, so the loop moves on each time.
  size_t from = 0;
  while (from + 1 < path.vectorPath.size()) {
    size_t to = from + 1;
    for (size_t j = path.vectorPath.size() - 1; j > from + 1; --j)
      if (graph->LineOfSight(path.vectorPath[from], path.vectorPath[j])) {
        to = j;
        break;
      }
    tight.push_back(path.vectorPath[to]);
    from = to;
  }
  path.vectorPath = std::move(tight);
}

// ---- seeker ----

PathPtr Seeker::Plan(engine::Vector3 start, engine::Vector3 end) const {
  GridGraph* graph = GridGraph::Active();
  PathPtr p = graph ? graph->FindPath(start, end) : Straight(start, end);
  if (auto* funnel = owner().GetComponent<FunnelModifier>(); funnel && funnel->enabled()) funnel->Apply(*p);
  return p;
}

void Seeker::StartPath(engine::Vector3 start, engine::Vector3 end, Callback callback) {
  ENGINE_MAIN_THREAD();
  // Planned on the grid as it is now; a change made before the answer arrives does not show in the
  // path.
  PathPtr p = Plan(start, end);
  // Numbers start at 1, which leaves 0 in pending_ to mean that nothing is waiting.
  const uint64_t request = ++lastRequest_;
  pending_ = request;
  engine::Ref<Seeker> self(this);
  engine::World::Current().Post([self, request, p, cb = std::move(callback)] {
    Seeker* s = self.get();
    if (!s || s->pending_ != request) return;  // gone, or a newer request replaced it
    // Cleared before the callback, so that a StartPath made inside it stays pending.
    s->pending_ = 0;
    if (cb) cb(p);
    else if (s->pathCallback) s->pathCallback(p);
  });
}

// ---- agent ----

void FollowerAgent::Teleport(engine::Vector3 position) {
  transform().SetPosition(position);
  path_.reset();
  reached_ = false;
  speed_ = 0;
  SearchPath();
}

void FollowerAgent::Replan() {
  // Reset before anything can fail, so a failed plan is tried again after repathRate and not at
  // every step.
  sinceRepath_ = 0;
  if (destination.x >= kNoDestination) return;
  Seeker* seeker = owner().GetComponent<Seeker>();
  PathPtr p = seeker ? seeker->Plan(transform().position(), destination) : Straight(transform().position(), destination);
  if (!seeker)
    if (auto* funnel = owner().GetComponent<FunnelModifier>()) funnel->Apply(*p);
  if (p->error || p->vectorPath.empty()) return;  // keeps the plan it has, still stale
  plannedFor_ = destination;
  path_ = p;
  // Point 0 is where the agent already stands, so it heads for point 1 unless there is just one.
  next_ = path_->vectorPath.size() > 1 ? 1 : 0;
  reached_ = Horizontal(transform().position(), path_->vectorPath.back()) <= endReachedDistance;
}

void FollowerAgent::Follow(float dt) {
  if (!path_ || dt <= 0) return;
  engine::Transform& t = transform();
  const auto& points = path_->vectorPath;
  engine::Vector3 pos = t.position();
  speed_ = std::min(maxSpeed, speed_ + maxAcceleration * dt);
  float budget = speed_ * dt;
  engine::Vector3 heading;
  // Spends this step's distance over as many points as it covers. With a budget of 0.4 and the
  // next point 0.3 away, it reaches that point and goes 0.1 along the following leg. The heading
  // is that of the last leg moved on, and d cannot be zero in the division because it exceeds a
  // positive budget.
  while (next_ < points.size() && budget > 0) {
    engine::Vector3 to = points[next_] - pos;
    to.y = 0;
    const float d = to.magnitude();
    if (d <= budget) {
      pos.x = points[next_].x, pos.z = points[next_].z;
      budget -= d;
      if (d > 0) heading = to;
      ++next_;
      continue;
    }
    heading = to;
    pos = pos + to * (budget / d);
    budget = 0;
  }
  t.SetPosition(pos);
  // No movement means no direction to look in, so the rotation stays.
  if (heading.sqrMagnitude() > 0) {
    const engine::Quaternion want = engine::Quaternion::LookRotation(heading.normalized());
    t.SetRotation(engine::Quaternion::RotateTowards(t.rotation(), want, rotationSpeed * dt));
  }
  // Being at the end of the plan is not enough: the plan must also have been made for about the
  // present destination.
  reached_ = Horizontal(pos, points.back()) <= endReachedDistance && Horizontal(destination, plannedFor_) <= endReachedDistance;
  if (reached_) speed_ = 0;
}

// The order matters: the setter's target is read first, so that both the stale check and a new
// plan use this step's destination, and Follow comes last to move along the new plan. While the
// target lives, it overwrites a destination set by hand.
void FollowerAgent::OnStep() {
  const float dt = engine::World::Current().time().frameTime();
  if (auto* setter = owner().GetComponent<DestinationSetter>(); setter && setter->enabled())
    if (engine::Transform* target = setter->target.get()) destination = target->position();
  // A destination that moved makes the plan stale until the next search.
  if (path_ && Horizontal(destination, plannedFor_) > endReachedDistance) reached_ = false;
  sinceRepath_ += dt;
  if (canSearch && sinceRepath_ >= repathRate) Replan();
  if (canMove) Follow(dt);
}

void RegisterPathingTypes(engine::TypeRegistry& registry) {
  registry.Add<GridGraph>();
  registry.Add<FunnelModifier>();
  registry.Add<Seeker>();
  registry.Add<DestinationSetter>();
  registry.Add<FollowerAgent>();
}

}  // namespace pathing
