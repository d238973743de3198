#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Listeners added at run time, called in the order added. A listener added or removed while
// the event runs takes effect from the next call.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  // An id for RemoveListener; 0 for an empty function (which is not kept).
  int AddListener(Listener fn) {
    if (!fn) return 0;
    listeners_.push_back({++lastId_, std::move(fn)});
    return lastId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Invoke(Args... args) const {
    auto snapshot = listeners_;
    for (auto& e : snapshot) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};

}  // namespace engine
