/*
 * Runs job bodies over index ranges in batches, on worker threads or, when there are none, on the
 * thread that completes the job. Schedule records a job in open_ and either hangs it on an
 * unfinished predecessor or passes it to Release, which queues its batches. The last batch to end
 * calls Finish, which releases the followers and wakes waiting tokens. mutex_ guards the queue,
 * the open list and job progress, and is not held while a body runs. RayBatch builds on this to
 * cast its queries against one snapshot of the colliders.
 */
#include "engine/jobs.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

namespace detail {
// A follower and its predecessor own each other through after and waiting. Finish empties waiting
// and Release clears after, which breaks the cycle and lets the states be freed.
struct JobState {
  JobSystem* system = nullptr;
  JobSystem::Body body;
  int32_t count = 0;
  int32_t batch = 1;
  std::shared_ptr<JobState> after;
  // Guarded by the system's mutex.
  bool released = false;     // its batches are queued (or, inline, it may run)
  int32_t pending = 0;       // batches queued or running
  bool done = false;
  std::vector<std::shared_ptr<JobState>> waiting;  // jobs that run after this one
};
}  // namespace detail

namespace {

class JobStage final : public WorldSubsystem {
 public:
  explicit JobStage(int workers) : jobs(workers) {}
  JobSystem jobs;
  void OnPhase(Phase phase, World&) override {
    if (phase == Phase::End) jobs.CompleteAll();
  }
};

}  // namespace

JobSystem::JobSystem(int workers) {
  // Zero or a negative number starts no thread, and an empty threads_ is what selects inline
  // running everywhere else.
  for (int i = 0; i < std::clamp(workers, 0, 64); ++i)
    threads_.emplace_back([this](std::stop_token stop) { WorkerLoop(stop); });
}

JobSystem::~JobSystem() {
  // Must come before the stop request: Complete waits for batches that only running workers can
  // finish.
  CompleteAll();
  for (auto& t : threads_) t.request_stop();
  wake_.notify_all();
  threads_.clear();
}

JobSystem& JobSystem::Of(World& world) {
  if (auto* s = world.GetSubsystem<JobStage>()) return s->jobs;
  return world.AddSubsystem<JobStage>(world.options().jobWorkers).jobs;
}

JobToken JobSystem::Schedule(Body body, int32_t count, int32_t batch, JobToken after) {
  auto job = std::make_shared<detail::JobState>();
  job->system = this;
  job->body = std::move(body);
  job->count = std::max(count, 0);
  job->batch = std::max(batch, 1);
  std::lock_guard lock(mutex_);
  open_.push_back(job);
  // done is read under the lock that Finish holds, so a job cannot join a waiting list that has
  // already been handed out.
  if (after.state_ && !after.state_->done) {
    job->after = after.state_;
    after.state_->waiting.push_back(job);
  } else {
    Release(job);
  }
  return JobToken(job);
}

void JobSystem::Release(const std::shared_ptr<detail::JobState>& job) {
  job->released = true;
  job->after.reset();
  if (threads_.empty()) return;  // runs at Complete()
  if (job->count == 0) return Finish(job);
  // A count of 10 with batch 4 queues [0,4), [4,8) and [8,10). The caller holds the mutex
  // throughout, so no worker can bring pending to zero before the last batch is counted.
  for (int32_t b = 0; b < job->count; b += job->batch) {
    // Batches never pass the count, whatever the batch size.
    const int32_t end = job->count - b <= job->batch ? job->count : b + job->batch;
    queue_.push_back({job, b, end});
    ++job->pending;
  }
  wake_.notify_all();
}

void JobSystem::Finish(const std::shared_ptr<detail::JobState>& job) {
  job->done = true;
  std::erase(open_, job);
  std::vector<std::shared_ptr<detail::JobState>> next = std::move(job->waiting);
  // A follower with no items finishes inside Release, so the two methods can recurse along a chain
  // of jobs.
  for (auto& w : next) Release(w);
  doneCv_.notify_all();
}

void JobSystem::RunInline(const std::shared_ptr<detail::JobState>& job) {
  std::shared_ptr<detail::JobState> first;
  {
    std::lock_guard lock(mutex_);
    if (job->done) return;
    first = job->after;
  }
  if (first) RunInline(first);  // releases this job when it finishes
  for (int32_t b = 0; b < job->count; b += job->batch)
    job->body(b, job->count - b <= job->batch ? job->count : b + job->batch);
  std::lock_guard lock(mutex_);
  Finish(job);
}

void JobSystem::WorkerLoop(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // After a stop request this still returns true while work is queued, so a worker leaves only
    // once the queue is empty.
    if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
    Work w = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    w.job->body(w.begin, w.end);
    lock.lock();
    if (--w.job->pending == 0) Finish(w.job);
  }
}

void JobSystem::CompleteAll() {
  for (;;) {
    std::shared_ptr<detail::JobState> job;
    {
      std::lock_guard lock(mutex_);
      if (open_.empty()) return;
      // Copied out so the lock can be dropped first; Complete takes the same mutex.
      job = open_.front();
    }
    JobToken(job).Complete();
  }
}

void JobToken::Complete() {
  if (!state_) return;
  JobSystem& sys = *state_->system;
  if (sys.threads_.empty()) return sys.RunInline(state_);
  std::unique_lock lock(sys.mutex_);
  sys.doneCv_.wait(lock, [&] { return state_->done; });
}

bool JobToken::done() const {
  if (!state_) return true;
  std::lock_guard lock(state_->system->mutex_);
  return state_->done;
}

JobToken RayBatch::Schedule(JobSystem& jobs, int32_t batch, JobToken after) {
  // The body captures this and reads shapes_ and queries_, so the batch must stay in place and
  // unchanged until the job is done. hits_ needs one slot per query; batches write separate slots
  // and need no lock.
  shapes_ = physics().Snapshot();
  std::fill(hits_.begin(), hits_.end(), std::nullopt);
  return jobs.Schedule(
      [this](int32_t begin, int32_t end) {
        for (int32_t i = begin; i < end; ++i) {
          const Query& q = queries_[static_cast<size_t>(i)];
          std::optional<RayHit> best;
          for (const ColliderSnapshot& s : shapes_) {
            // The range test keeps the shift valid for 32 bits. A mask of 5 accepts layers 0 and
            // 2.
            if (s.layer < 0 || s.layer >= 32 || !((static_cast<uint32_t>(q.layerMask) >> s.layer) & 1u)) continue;
            auto h = s.Raycast(q.ray, q.maxDistance);
            if (h && (!best || h->distance < best->distance)) best = h;
          }
          hits_[static_cast<size_t>(i)] = best;
        }
      },
      static_cast<int32_t>(queries_.size()), batch, std::move(after));
}

}  // namespace engine
