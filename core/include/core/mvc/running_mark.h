#pragma once
// The running mark of an adaptor operation: set while the script's override runs, so that a
// re-entered call (the override calling its base) takes the compiled behaviour. The mark is
// cleared on every way out of the scope, a script error thrown through it included, so one
// failing call does not switch the operation to its fallback for good.
namespace Mevric::Extend {

class RunningMark {
 public:
  explicit RunningMark(bool& mark) : mark_(mark) { mark_ = true; }
  ~RunningMark() { mark_ = false; }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  bool& mark_;
};

}  // namespace Mevric::Extend
