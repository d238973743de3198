#pragma once
// Script functions held by compiled code: delegates and routine iterators.
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform_script/convert.h"
#include "platform_script/types.h"

namespace script {

// Identity of a delegate made from a script function: the Lua function and its domain.
struct DelegateIdentity {
  const void* function = nullptr;
  uint64_t domain = 0;
  bool operator==(const DelegateIdentity&) const = default;
};

// A Lua function kept by reference. Calls go through the function's own domain; a script
// error, a closed domain or a call from another thread is reported to the domain's error
// sink (or the console) and comes back as the failed result.
class ScriptFunction {
 public:
  ScriptFunction() = default;
  // Empty when the value is not a script function.
  static std::optional<ScriptFunction> From(const engine::Value& v);
  static std::optional<ScriptFunction> From(const ScriptObject& o);

  // The arguments of one call kept on the caller's stack, so that a delegate or an event
  // handler called every frame builds no list on the heap. Holds up to kCapacity values.
  class CallArgs {
   public:
    static constexpr size_t kCapacity = 8;

    CallArgs() = default;
    template <class... V>
      requires(sizeof...(V) <= kCapacity && (!std::is_same_v<std::remove_cvref_t<V>, CallArgs> && ...))
    explicit CallArgs(V&&... v) : values_{engine::Value(std::forward<V>(v))...}, size_(sizeof...(V)) {}
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;

    // False, and nothing added, once full.
    bool Add(engine::Value v) {
      if (size_ == kCapacity) return false;
      values_[size_++] = std::move(v);
      return true;
    }
    size_t size() const { return size_; }
    Args args() const { return Args(values_.data(), size_); }
    operator Args() const { return args(); }

   private:
    std::array<engine::Value, kCapacity> values_{};
    size_t size_ = 0;
  };

  CallResult Call(Args args = {}, engine::ValueKind expect = engine::ValueKind::None) const;
  // `f.Call({a, b})`: the values live in the caller's frame for the call.
  CallResult Call(std::initializer_list<engine::Value> args,
                  engine::ValueKind expect = engine::ValueKind::None) const {
    return Call(Args(args.begin(), args.size()), expect);
  }
  // `f.CallWith(a, b)`: each argument made a value on the stack.
  template <class... V>
  CallResult CallWith(V&&... v) const {
    const CallArgs args(std::forward<V>(v)...);
    return Call(args.args());
  }

  const ScriptObject& object() const { return fn_; }
  DelegateIdentity identity() const { return {fn_.identity(), fn_.domainId()}; }
  explicit operator bool() const { return fn_.valid(); }
  bool operator==(const ScriptFunction& o) const { return identity() == o.identity(); }

 private:
  explicit ScriptFunction(ScriptObject fn) : fn_(std::move(fn)) {}
  ScriptObject fn_;
};

template <class Sig>
class ScriptDelegate;

// A script function behind a compiled signature: arguments go in as values, the result comes
// back as R (R's empty value when the call fails). Two delegates of the same Lua function
// compare equal, so a handler registered from a script can be unregistered by it.
template <class R, class... A>
class ScriptDelegate<R(A...)> {
 public:
  ScriptDelegate() = default;
  explicit ScriptDelegate(ScriptFunction f) : f_(std::move(f)) {}

  static std::optional<ScriptDelegate> From(const engine::Value& v) {
    if (auto f = ScriptFunction::From(v)) return ScriptDelegate(std::move(*f));
    return std::nullopt;
  }

  R operator()(A... a) const {
    const ScriptFunction::CallArgs args(ValueTraits<detail::Plain<A>>::To(a)...);
    if constexpr (std::is_void_v<R>) {
      f_.Call(args);
    } else {
      using T = detail::Plain<R>;
      CallResult r = f_.Call(args, ValueTraits<T>::kind);
      T out{};
      if (r.ok() && !ValueTraits<T>::From(r.value, out)) out = T{};
      return out;
    }
  }

  std::function<R(A...)> function() const { return *this; }
  DelegateIdentity identity() const { return f_.identity(); }
  const ScriptFunction& target() const { return f_; }
  explicit operator bool() const { return static_cast<bool>(f_); }
  bool operator==(const ScriptDelegate& o) const { return f_ == o.f_; }

 private:
  ScriptFunction f_;
};

// A routine iterator over a script value: a function or coroutine (each resume is one step,
// the first yielded value is Current), or a script object with MoveNext/get_Current/Dispose
// (also the explicitly named "System.Collections.IEnumerator.get_Current" and
// "System.IDisposable.Dispose"). Null for other values. A script error ends the iteration
// (MoveNext false) and is reported with its traceback.
std::shared_ptr<IScriptIterator> MakeIterator(const engine::Value& v);

}  // namespace script
