#pragma once
// The compiled delegate shapes that scripts' callbacks are converted to, and the type names the
// delegate registry shows. Each wrapper is a distinct type, so that a generic action of (int)
// and an engine UI action of (int) are told apart as conversion targets, as the runtime they
// come from tells them apart.
//
// Parameters of class types travel as pointers (the object is the caller's; scripts only pass
// it on); numbers, texts, boxed values and script objects travel as values.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/delegate.h"
#include "engine/value.h"
#include "platform_script/types.h"

namespace Tolvane::Script {

namespace detail {
template <class Sig>
struct DelegateWrapper : Tolvane::Delegate<Sig> {
  using Base = Tolvane::Delegate<Sig>;
  using Base::Base;
  DelegateWrapper() = default;
  DelegateWrapper(Base d) : Base(std::move(d)) {}  // NOLINT: implicit on purpose
};

template <class T> struct CarrierOf { using type = T*; };
template <> struct CarrierOf<int32_t> { using type = int32_t; };
template <> struct CarrierOf<int64_t> { using type = int64_t; };
template <> struct CarrierOf<script::ScriptObject> { using type = script::ScriptObject; };
}  // namespace detail

// How a T is passed to a comparison or filter.
template <class T> using Carrier = typename detail::CarrierOf<T>::type;

// A generic action and function of the given types (System-style Action and Func).
template <class... A> struct Action : detail::DelegateWrapper<void(A...)> {
  using detail::DelegateWrapper<void(A...)>::DelegateWrapper;
};
template <class R, class... A> struct Func : detail::DelegateWrapper<R(A...)> {
  using detail::DelegateWrapper<R(A...)>::DelegateWrapper;
};
// The engine's UI callback type.
template <class... A> struct UIAction : detail::DelegateWrapper<void(A...)> {
  using detail::DelegateWrapper<void(A...)>::DelegateWrapper;
};
// Sort comparison: negative, zero or positive.
template <class T> struct Comparison : detail::DelegateWrapper<int32_t(Carrier<T>, Carrier<T>)> {
  using detail::DelegateWrapper<int32_t(Carrier<T>, Carrier<T>)>::DelegateWrapper;
};
// Filter: true keeps the item.
template <class T> struct Predicate : detail::DelegateWrapper<bool(Carrier<T>)> {
  using detail::DelegateWrapper<bool(Carrier<T>)>::DelegateWrapper;
};

template <class T> struct IsGenericDelegate : std::false_type {};
template <class... A> struct IsGenericDelegate<Action<A...>> : std::true_type {};
template <class R, class... A> struct IsGenericDelegate<Func<R, A...>> : std::true_type {};

// Keys of the registered shapes.
template <class... A> struct ActionShape {};
template <class R, class... A> struct FuncShape {};

// ---- type names (what the registry shows) ----

// Types without a declared name show as "object" (binding errors only; every type the
// registry names is declared in type_names.h).
template <class T, class = void> struct TypeName {
  static std::string Get() { return "object"; }
};
template <class T> struct TypeName<std::shared_ptr<T>> {
  static std::string Get() { return TypeName<T>::Get(); }
};

template <class T> struct TypeName<T*> {
  static std::string Get() { return TypeName<T>::Get(); }
};

#define TOLVANE_SCRIPT_TYPE_NAME(Type, Text) \
  template <> struct TypeName<Type> {        \
    static std::string Get() { return Text; } \
  };

TOLVANE_SCRIPT_TYPE_NAME(bool, "bool")
TOLVANE_SCRIPT_TYPE_NAME(int32_t, "int")
TOLVANE_SCRIPT_TYPE_NAME(uint32_t, "uint")
TOLVANE_SCRIPT_TYPE_NAME(int64_t, "long")
TOLVANE_SCRIPT_TYPE_NAME(float, "float")
TOLVANE_SCRIPT_TYPE_NAME(char16_t, "char")
TOLVANE_SCRIPT_TYPE_NAME(std::string, "string")
TOLVANE_SCRIPT_TYPE_NAME(engine::Value, "object")
TOLVANE_SCRIPT_TYPE_NAME(engine::ValueList, "object[]")
TOLVANE_SCRIPT_TYPE_NAME(script::ScriptObject, "ScriptObject")

template <class T> struct TypeName<std::vector<T>> {
  static std::string Get() { return TypeName<T>::Get() + "[]"; }
};

template <class... A> std::string JoinTypeNames() {
  std::string out;
  ((out += (out.empty() ? "" : ", ") + TypeName<A>::Get()), ...);
  return out;
}

template <class... A> struct TypeName<Action<A...>> {
  static std::string Get() { return "Action<" + JoinTypeNames<A...>() + ">"; }
};
template <class R, class... A> struct TypeName<Func<R, A...>> {
  static std::string Get() {
    std::string args = JoinTypeNames<A...>();
    return "Func<" + args + (args.empty() ? "" : ", ") + TypeName<R>::Get() + ">";
  }
};
template <class... A> struct TypeName<UIAction<A...>> {
  static std::string Get() {
    std::string args = JoinTypeNames<A...>();
    return args.empty() ? "UIAction" : "UIAction<" + args + ">";
  }
};
template <class T> struct TypeName<Comparison<T>> {
  static std::string Get() { return "Comparison<" + TypeName<T>::Get() + ">"; }
};
template <class T> struct TypeName<Predicate<T>> {
  static std::string Get() { return "Predicate<" + TypeName<T>::Get() + ">"; }
};

}  // namespace Tolvane::Script
