#pragma once
// Calls from the scripts into a running battle. The battle's lists belong to the battle thread,
// so a script on another thread posts its call here and the battle thread runs it between ticks;
// the caller waits on the call's future. Calls still queued when the battle goes away are
// dropped, and their futures report a broken promise.
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "battle/rage_queue.h"

namespace Quarrin {

class BattleManager;

class ScriptCallQueue {
 public:
  using Call = std::function<void(BattleManager&)>;

  ScriptCallQueue() = default;
  ScriptCallQueue(const ScriptCallQueue&) = delete;
  ScriptCallQueue& operator=(const ScriptCallQueue&) = delete;
  ~ScriptCallQueue() {
    m_queue.TakeAll(m_scratch);
    for (Call* c : m_scratch) delete c;
  }

  // Any thread.
  void Post(Call call) { m_queue.Push(new Call(std::move(call))); }

  // Battle thread: runs every call posted so far, oldest first.
  void RunAll(BattleManager& battle) {
    m_queue.TakeAll(m_scratch);
    std::vector<std::unique_ptr<Call>> calls;
    for (Call* c : m_scratch) calls.emplace_back(c);
    m_scratch.clear();
    for (const auto& c : calls) (*c)(battle);
  }

  // Any thread: a call whose result arrives through the future.
  template <class R, class F>
  std::future<R> Ask(F query) {
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> result = promise->get_future();
    Post([promise, query = std::move(query)](BattleManager& battle) { promise->set_value(query(battle)); });
    return result;
  }

 private:
  RequestQueue<Call> m_queue;
  std::vector<Call*> m_scratch;
};

}  // namespace Quarrin
