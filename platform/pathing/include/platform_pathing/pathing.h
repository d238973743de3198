#pragma once
// Grid path finding for scene objects: the active grid graph (blocked cells from obstacle
// colliders), a seeker that answers path requests later on the main thread, a funnel modifier
// that pulls a seeker's paths tight, a following agent that plans towards its destination and
// moves and turns its object itself, and a destination setter that keeps an agent's
// destination on a transform. Without an active graph, paths are straight lines. The graph is
// an ordinary scene object, so a scene switch takes it away. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math/bounds.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

namespace pathing {

// The answer to a path request; on success the way points run from start to end.
struct Path {
  bool error = false;
  std::vector<engine::Vector3> vectorPath;
};
using PathPtr = std::shared_ptr<Path>;

class GridGraph final : public engine::Component {
  ENGINE_COMPONENT(GridGraph, "pathing.GridGraph", engine::Component)

 public:
  GridGraph() = default;
  ~GridGraph() override;
  // Cells on the xz plane from `origin` (x, z); colliders on obstacleMask block the cells they
  // reach at scanHeight.
  int32_t columns = 64;
  int32_t rows = 64;
  float cellSize = 1;
  engine::Vector3 origin;
  int32_t obstacleMask = 0;
  float scanHeight = 0.5f;

  // The most recently made live graph; null when there is none.
  static GridGraph* Active();
  // Builds the grid and reads the obstacles again; false (and an error line) for a bad grid.
  bool UpdateGraphs();
  // Reads the obstacles again in the cells that the bounds reach on the xz plane, as an
  // obstacle that appeared, changed layer or went needs; the other cells keep what they have.
  // Builds the whole grid first when there is none yet. False for a bad grid.
  bool UpdateGraphs(const engine::Bounds& bounds);
  // A cell blocked or freed by hand (kept until an update reads its cell again).
  void SetBlocked(int32_t column, int32_t row, bool blocked);
  bool IsBlocked(engine::Vector3 position) const;
  // A grid A* path with way points where it turns; error when an end is off the grid or
  // walled in.
  PathPtr FindPath(engine::Vector3 start, engine::Vector3 end) const;
  // Whether the straight segment crosses only free cells.
  bool LineOfSight(engine::Vector3 a, engine::Vector3 b) const;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void Release();
  void ClearCell(int32_t column, int32_t row);
  void ScanCell(int32_t column, int32_t row);
  uintptr_t lib_ = 0;
  int32_t handle_ = -1;
};

// Pulls a seeker's or agent's paths tight: a way point goes when its neighbours see each other.
class FunnelModifier final : public engine::Component {
  ENGINE_COMPONENT(FunnelModifier, "pathing.FunnelModifier", engine::Component)

 public:
  FunnelModifier() = default;
  void Apply(Path& path) const;
};

class Seeker final : public engine::Component {
  ENGINE_COMPONENT(Seeker, "pathing.Seeker", engine::Component)

 public:
  using Callback = std::function<void(const PathPtr&)>;
  Seeker() = default;
  // Told of every completed path that has no callback of its own.
  Callback pathCallback;
  // Plans now and answers at the start of the next frame, on the main thread, after the
  // object's funnel modifier. A newer request drops an older one still pending.
  void StartPath(engine::Vector3 start, engine::Vector3 end, Callback callback = nullptr);
  bool IsDone() const { return pending_ == 0; }
  // The plan itself, at once (the agent and tests use it).
  PathPtr Plan(engine::Vector3 start, engine::Vector3 end) const;

 private:
  uint64_t pending_ = 0;
  uint64_t lastRequest_ = 0;
};

// Keeps a following agent's destination on a transform.
class DestinationSetter final : public engine::Component {
  ENGINE_COMPONENT(DestinationSetter, "pathing.DestinationSetter", engine::Component)

 public:
  DestinationSetter() = default;
  engine::Ref<engine::Transform> target;
};

// Plans towards its destination every repathRate seconds while canSearch is on, and moves and
// turns its object along the plan while canMove is on. Moves on the xz plane and keeps its
// height.
class FollowerAgent final : public engine::Component {
  ENGINE_COMPONENT(FollowerAgent, "pathing.FollowerAgent", engine::Component)

 public:
  FollowerAgent() = default;
  float maxSpeed = 1;
  float height = 2;
  float rotationSpeed = 360;  // degrees a second
  float repathRate = 0.5f;
  float maxAcceleration = 1000;
  float endReachedDistance = 0.2f;
  bool canMove = true;
  bool canSearch = true;
  // Where it heads; set by hand or kept by a destination setter.
  engine::Vector3 destination{kNoDestination, kNoDestination, kNoDestination};
  static constexpr float kNoDestination = 1e30f;

  // The end of the current plan is within endReachedDistance (horizontally).
  bool reachedEndOfPath() const { return reached_; }
  bool hasPath() const { return path_ != nullptr; }
  const PathPtr& path() const { return path_; }
  float speed() const { return speed_; }
  // Plans at the next step, whatever the interval.
  void SearchPath() { sinceRepath_ = repathRate; }
  // Puts the object at the position and drops the plan.
  void Teleport(engine::Vector3 position);

 protected:
  void OnStep() override;

 private:
  void Replan();
  void Follow(float dt);
  PathPtr path_;
  size_t next_ = 0;
  engine::Vector3 plannedFor_;
  float sinceRepath_ = 1e9f;
  float speed_ = 0;
  bool reached_ = false;
};

// The component types of this library, for making them by name.
void RegisterPathingTypes(engine::TypeRegistry& registry);

}  // namespace pathing
