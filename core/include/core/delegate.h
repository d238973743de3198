#pragma once
// Callables with identity. Handlers are removed by identity (target and member, or the same
// delegate copied), never by comparing std::function objects, which C++ cannot do.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Tolvane {

struct DelegateKey {
  const void* target = nullptr;
  unsigned char member[2 * sizeof(void*)] = {};
  uint64_t serial = 0;  // distinct per anonymous callable; 0 for bound ones
  bool operator==(const DelegateKey& o) const {
    return target == o.target && serial == o.serial && std::memcmp(member, o.member, sizeof member) == 0;
  }
};

namespace detail {
inline std::atomic<uint64_t> g_delegateSerial{1};
}

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  Delegate() = default;

  // A free function: its address is its identity.
  Delegate(R (*fn)(A...)) : fn_(fn) {  // NOLINT: implicit on purpose
    key_.target = reinterpret_cast<const void*>(fn);
  }

  // Any other callable: unique identity, shared by the copies of this delegate.
  template <class F, class = std::enable_if_t<!std::is_pointer_v<std::decay_t<F>> &&
                                              !std::is_same_v<std::decay_t<F>, Delegate> &&
                                              std::is_invocable_r_v<R, F&, A...>>>
  Delegate(F&& f) : fn_(std::forward<F>(f)) {  // NOLINT: implicit on purpose
    key_.serial = detail::g_delegateSerial.fetch_add(1, std::memory_order_relaxed);
  }

  // A callable with an identity the caller chooses (a script function reference, for instance).
  static Delegate WithKey(std::function<R(A...)> f, const void* target, uint64_t tag) {
    Delegate d;
    d.fn_ = std::move(f);
    d.key_.target = target;
    std::memcpy(d.key_.member, &tag, sizeof tag);
    return d;
  }

  // A member function of an object: (object, member) is the identity.
  template <class T, class M>
  static Delegate Bind(T* obj, M member) {
    static_assert(sizeof(M) <= sizeof(DelegateKey::member), "member pointer too large");
    Delegate d;
    d.fn_ = [obj, member](A... a) -> R { return (obj->*member)(std::forward<A>(a)...); };
    d.key_.target = obj;
    std::memcpy(d.key_.member, &member, sizeof member);
    return d;
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  R operator()(A... a) const { return fn_(std::forward<A>(a)...); }
  bool operator==(const Delegate& o) const { return key_ == o.key_; }
  const DelegateKey& key() const { return key_; }
  const void* target() const { return key_.target; }

 private:
  std::function<R(A...)> fn_;
  DelegateKey key_;
};

// A multicast list: adding appends, removing takes out the last equal handler, a call walks
// the handlers in subscription order. Subscribing is safe from any thread (the list is
// replaced atomically); calls see the list as it was when they began.
template <class Sig>
class MulticastDelegate;

template <class... A>
class MulticastDelegate<void(A...)> {
 public:
  using Handler = Delegate<void(A...)>;
  using List = std::vector<Handler>;

  void Add(Handler h) {
    if (!h) return;
    Update([&](List& l) { l.push_back(h); });  // copied: the change may be retried
  }
  void Remove(const Handler& h) {
    Update([&](List& l) {
      for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (*it == h) {
          l.erase(std::next(it).base());
          break;
        }
    });
  }
  MulticastDelegate& operator+=(Handler h) { Add(std::move(h)); return *this; }
  MulticastDelegate& operator-=(const Handler& h) { Remove(h); return *this; }

  bool HasHandlers() const {
    auto l = list_.load();
    return l && !l->empty();
  }
  std::shared_ptr<const List> Snapshot() const { return list_.load(); }
  void Invoke(A... a) const {
    auto l = list_.load();
    if (!l) return;
    for (const auto& h : *l) h(a...);
  }
  void Clear() { list_.store(nullptr); }

 private:
  template <class F>
  void Update(F&& change) {
    auto cur = list_.load();
    for (;;) {
      auto next = std::make_shared<List>(cur ? *cur : List{});
      change(*next);
      std::shared_ptr<const List> desired = next->empty() ? nullptr : std::shared_ptr<const List>(next);
      if (list_.compare_exchange_weak(cur, desired)) return;
    }
  }
  std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace Tolvane
