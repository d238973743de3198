#pragma once
// Jobs: work split into batches over an index range, run by the world's worker threads, or,
// with no workers (World::Options::jobWorkers 0), on the calling thread at Complete(). A job
// may wait for another. Every job still open at the End phase is completed there, so none
// outlives its frame. Job bodies see only their own data: a ray batch casts against collider
// snapshots taken when it was scheduled.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/physics.h"

namespace engine {

class World;
class JobSystem;

namespace detail {
struct JobState;
}

// A scheduled job. Empty tokens are complete.
class JobToken {
 public:
  JobToken() = default;
  // Waits until the job (and what it waits for) has run; with no workers, runs it here.
  void Complete();
  bool done() const;
  explicit operator bool() const { return state_ != nullptr; }

 private:
  friend class JobSystem;
  explicit JobToken(std::shared_ptr<detail::JobState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::JobState> state_;
};

class JobSystem {
 public:
  using Body = std::function<void(int32_t begin, int32_t end)>;

  explicit JobSystem(int workers);
  ~JobSystem();
  JobSystem(const JobSystem&) = delete;
  JobSystem& operator=(const JobSystem&) = delete;

  // The world's job system, with the world's worker count (made on first use).
  static JobSystem& Of(World& world);

  // Runs `body` over [0, count) in batches of `batch` indices (at least 1), after `after`.
  // A count of 0 or less is a job with nothing to do.
  JobToken Schedule(Body body, int32_t count, int32_t batch = 1, JobToken after = {});
  // Completes every open job (the End phase does this).
  void CompleteAll();
  int workers() const { return static_cast<int>(threads_.size()); }

 private:
  friend class JobToken;
  struct Work {
    std::shared_ptr<detail::JobState> job;
    int32_t begin, end;
  };
  void Release(const std::shared_ptr<detail::JobState>& job);  // under mutex_
  void Finish(const std::shared_ptr<detail::JobState>& job);   // under mutex_
  void RunInline(const std::shared_ptr<detail::JobState>& job);
  void WorkerLoop(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable doneCv_;
  std::deque<Work> queue_;
  std::vector<std::shared_ptr<detail::JobState>> open_;
  std::vector<std::jthread> threads_;
};

// Ray casts run as a job: the colliders are snapshotted at Schedule, on the calling (main)
// thread, so moves after scheduling do not change the results.
class RayBatch {
 public:
  struct Query {
    Ray ray;
    float maxDistance = Physics::kInfinity;
    int32_t layerMask = -1;
  };

  explicit RayBatch(std::vector<Query> queries) : queries_(std::move(queries)), hits_(queries_.size()) {}

  JobToken Schedule(JobSystem& jobs, int32_t batch = 1, JobToken after = {});
  // The nearest hit of each query; read after the token completes.
  const std::vector<std::optional<RayHit>>& hits() const { return hits_; }
  const std::vector<Query>& queries() const { return queries_; }

 private:
  std::vector<Query> queries_;
  std::vector<ColliderSnapshot> shapes_;
  std::vector<std::optional<RayHit>> hits_;
};

}  // namespace engine
