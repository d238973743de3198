#pragma once
// The one queue into a running battle: rage-skill requests pushed on any thread, drained in
// request order on the battle thread. Lock-free: pushers prepend to an atomic list, the battle
// thread takes the whole list at once and reverses it.
#include <atomic>
#include <utility>
#include <vector>

namespace Quarrin {

template <class T>
class RequestQueue {
 public:
  RequestQueue() = default;
  RequestQueue(const RequestQueue&) = delete;
  RequestQueue& operator=(const RequestQueue&) = delete;
  ~RequestQueue() { Free(m_head.exchange(nullptr)); }

  void Push(T* item) {
    Node* node = new Node{item, m_head.load(std::memory_order_relaxed)};
    while (!m_head.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
  }

  // Everything pushed so far, oldest first, into `out` (cleared first).
  void TakeAll(std::vector<T*>& out) {
    out.clear();
    Node* list = m_head.exchange(nullptr, std::memory_order_acquire);
    for (Node* n = list; n; n = n->next) out.push_back(n->item);
    Free(list);
    for (size_t i = 0, j = out.size(); i + 1 < j; ++i, --j) std::swap(out[i], out[j - 1]);
  }

 private:
  struct Node {
    T* item;
    Node* next;
  };
  static void Free(Node* n) {
    while (n) {
      Node* next = n->next;
      delete n;
      n = next;
    }
  }
  std::atomic<Node*> m_head{nullptr};
};

}  // namespace Quarrin
