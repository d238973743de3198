#pragma once
// The one registration layer through which scripts reach compiled operations. A binding is a
// dotted name and a typed callable; the table reads each script argument as the callable's
// parameter type asks (Marshal), calls it and hands the result back:
//
//   BindingTable t(domain);
//   t.Function("GameEventManager.RaiseEvent", [](GameEventTypes e, engine::ValueList a) { ... });
//   t.Method("Mevric.Patterns.Facade.HasCore", &Facade::HasProxy);   // the object comes first
//   t.Overloads("Mevric.Patterns.Mediator.SendNotification", f1, f2, f3);  // by argument count
//
// A script class extending a compiled base finds the bindings under that base's name as its
// inherited methods (`self:SendNotification("x")`). Numbers are converted between Lua's integers
// and floats as the parameter asks; any other mismatch raises a Lua error "bad argument #n".
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client_script/delegate_manager.h"
#include "client_script/marshal.h"
#include "platform_script/convert.h"

namespace Tolvane::Script {

namespace detail {

// Converts between Lua's number kinds as `want` asks; other values are returned unchanged.
engine::Value Coerce(const engine::Value& v, engine::ValueKind want);

template <class T>
void ReadArgument(AppDomain& d, const engine::Value& v, size_t index, T& out) {
  if (Marshal<T>::From(d, Coerce(v, Marshal<T>::kind), out)) return;
  throw script::BindingError("bad argument #" + std::to_string(index + 1) + " (" + TypeName<T>::Get() +
                             " expected, got " + DescribeValue(v) + ")");
}

template <class R, class... A, size_t... I>
engine::Value CallWith(AppDomain& d, const std::function<R(A...)>& f, const engine::ValueList& args,
                       std::index_sequence<I...>) {
  std::tuple<Plain<A>...> conv;
  (ReadArgument(d, args[I], I, std::get<I>(conv)), ...);
  if constexpr (std::is_void_v<R>) {
    std::apply(f, std::move(conv));
    return {};
  } else {
    return Marshal<Plain<R>>::To(d, std::apply(f, std::move(conv)));
  }
}

struct TypedBinding {
  int arity;
  std::function<engine::Value(AppDomain&, const engine::ValueList&)> call;
};

template <class R, class... A>
TypedBinding MakeTyped(std::function<R(A...)> f) {
  return TypedBinding{static_cast<int>(sizeof...(A)),
                      [f = std::move(f)](AppDomain& d, const engine::ValueList& args) {
                        return CallWith(d, f, args, std::index_sequence_for<A...>{});
                      }};
}

template <class F>
TypedBinding MakeTyped(F f) {
  using Fn = typename script::detail::Signature<std::decay_t<F>>::Fn;
  return MakeTyped(Fn(std::move(f)));
}

// A member function as a function of (object, arguments...).
template <class M> struct MemberFn;
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...)> {
  using Self = C;
  static auto Wrap(R (C::*m)(A...)) {
    return std::function<R(std::shared_ptr<C>, A...)>([m](std::shared_ptr<C> self, A... a) -> R {
      if (!self) throw script::BindingError("the object is null");
      return ((*self).*m)(std::forward<A>(a)...);
    });
  }
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const> {
  using Self = C;
  static auto Wrap(R (C::*m)(A...) const) {
    return std::function<R(std::shared_ptr<C>, A...)>([m](std::shared_ptr<C> self, A... a) -> R {
      if (!self) throw script::BindingError("the object is null");
      return ((*self).*m)(std::forward<A>(a)...);
    });
  }
};

}  // namespace detail

class BindingTable {
 public:
  explicit BindingTable(const std::shared_ptr<AppDomain>& domain) : domain_(domain) {}

  template <class F>
  BindingTable& Function(const std::string& name, F f) {
    Add(name, {detail::MakeTyped(std::move(f))});
    return *this;
  }
  template <class M>
  BindingTable& Method(const std::string& name, M member) {
    Add(name, {detail::MakeTyped(detail::MemberFn<M>::Wrap(member))});
    return *this;
  }
  // One name, chosen by the number of arguments.
  template <class... F>
  BindingTable& Overloads(const std::string& name, F... f) {
    Add(name, {detail::MakeTyped(std::move(f))...});
    return *this;
  }

  // A binding that takes its arguments as they come (forms no parameter list describes).
  BindingTable& Raw(const std::string& name, std::function<engine::Value(AppDomain&, const engine::ValueList&)> fn) {
    Add(name, {detail::TypedBinding{-1, std::move(fn)}});
    return *this;
  }

  size_t count() const { return count_; }

 private:
  void Add(const std::string& name, std::vector<detail::TypedBinding> overloads);

  std::weak_ptr<AppDomain> domain_;
  size_t count_ = 0;
};

// The bindings of the framework below the game root (logger, clock, event bus, MVC core,
// pages, network, translation client ...), registered with a new domain.
void RegisterCoreBindings(const std::shared_ptr<AppDomain>& domain);
// The JSON package's parse-to-object call, accepting script classes as targets.
void RegisterJsonRedirections(const std::shared_ptr<AppDomain>& domain);

}  // namespace Tolvane::Script
