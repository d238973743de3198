#pragma once
// An engine operation that completes at phase 1 (Async) of a later frame: scene loads,
// resource loads, later bundle requests. Awaitable from routines.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class AsyncOp {
 public:
  AsyncOp() = default;
  virtual ~AsyncOp() = default;
  AsyncOp(const AsyncOp&) = delete;
  AsyncOp& operator=(const AsyncOp&) = delete;

  bool done() const { return done_; }
  // Frames elapsed over the operation's latency; 1 once done.
  float progress() const;
  int priority = 0;  // recorded; completion order stays creation order
  // Runs at completion (at once when already done).
  void OnDone(std::function<void(AsyncOp&)> fn);

 private:
  friend class World;
  friend class Bundles;
  uint64_t startFrame_ = 0;
  uint64_t dueFrame_ = 0;
  bool done_ = false;
  bool held_ = false;  // kept pending past its due frame (completing it early still works)
  std::vector<std::function<void(AsyncOp&)>> onDone_;
};

}  // namespace engine
