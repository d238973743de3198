/*
 * Turns an ordinary C++ callable into a BindingDef that takes a ValueList. Typed works out the
 * signature, MakeTyped records the parameter kinds and count, and each call goes through
 * CallTyped, which reads every argument through ValueTraits, calls the function and converts the
 * result back. Failures in count or type are thrown as BindingError before the function runs. The
 * primary ValueTraits template has no body, so a parameter type without a specialization fails to
 * compile.
 */
#pragma once
// Conversions between C++ types and engine::Value for typed bindings and delegates.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform_script/types.h"

namespace script {

// kind: what a script value is read as; From: false when the value is of another kind;
// To: the value handed to the script.
template <class T, class = void>
struct ValueTraits;

// Base for types read without conversion: when TryGet finds no T, From returns false and leaves
// out untouched. The kind here is a default that each specialization below hides with its own.
template <class T>
struct ExactTraits {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(const engine::Value& v, T& out) {
    if (const T* p = v.TryGet<T>()) {
      out = *p;
      return true;
    }
    return false;
  }
  static engine::Value To(const T& v) { return engine::Value(v); }
};

template <> struct ValueTraits<bool> : ExactTraits<bool> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Bool;
};
template <> struct ValueTraits<int32_t> : ExactTraits<int32_t> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Int32;
};
template <> struct ValueTraits<int64_t> : ExactTraits<int64_t> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Int64;
};
template <> struct ValueTraits<float> : ExactTraits<float> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Float;
};
template <> struct ValueTraits<double> : ExactTraits<double> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Double;
};

// Strings and lists are references in scripts: nil reads as empty.
template <> struct ValueTraits<std::string> {
  static constexpr engine::ValueKind kind = engine::ValueKind::String;
  static bool From(const engine::Value& v, std::string& out) {
    if (v.IsNone()) { out.clear(); return true; }
    if (auto* p = v.TryGet<std::string>()) { out = *p; return true; }
    return false;
  }
  static engine::Value To(const std::string& v) { return engine::Value(v); }
};

template <> struct ValueTraits<engine::ValueList> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Array;
  static bool From(const engine::Value& v, engine::ValueList& out) {
    if (v.IsNone()) { out.clear(); return true; }
    if (auto* p = v.TryGet<engine::ValueList>()) { out = *p; return true; }
    return false;
  }
  static engine::Value To(const engine::ValueList& v) { return engine::Value(v); }
};

// Accepts anything, nil included, for callables that want to inspect the value themselves.
template <> struct ValueTraits<engine::Value> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(const engine::Value& v, engine::Value& out) { out = v; return true; }
  static engine::Value To(const engine::Value& v) { return v; }
};

template <> struct ValueTraits<ScriptObject> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Payload;
  static bool From(const engine::Value& v, ScriptObject& out) {
    if (v.IsNone()) { out = {}; return true; }
    if (auto* p = AsScriptObject(v)) { out = *p; return true; }
    return false;
  }
  // An invalid object goes out as nil, matching From, which reads nil as an empty object.
  static engine::Value To(const ScriptObject& v) { return v.valid() ? ToValue(v) : engine::Value(); }
};

// A compiled object carried as a payload; nil reads as null.
template <class T>
struct ValueTraits<std::shared_ptr<T>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Payload;
  static bool From(const engine::Value& v, std::shared_ptr<T>& out) {
    if (v.IsNone()) { out.reset(); return true; }
    // A payload of another type gives null and so fails. Unlike the other traits, this one
    // overwrites out even then.
    out = v.PayloadShared<T>();
    return out != nullptr;
  }
  static engine::Value To(const std::shared_ptr<T>& v) {
    return v ? engine::Value::Payload(v) : engine::Value();
  }
};

namespace detail {

template <class T> using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// Lambdas and functors are resolved through their operator(), which then matches one of the member
// forms below. A generic lambda or an overloaded operator() has no single address, so it does not
// compile here.
template <class F> struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A> struct Signature<R (*)(A...)> { using Fn = std::function<R(A...)>; };
template <class R, class... A> struct Signature<R(A...)> { using Fn = std::function<R(A...)>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...)> { using Fn = std::function<R(A...)>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const> { using Fn = std::function<R(A...)>; };

template <class R, class... A, size_t... I>
engine::Value CallTyped(const std::function<R(A...)>& f, const engine::ValueList& args,
                        std::index_sequence<I...>) {
  // Holds the arguments by value, so that a parameter such as const std::string& has something to
  // refer to during the call. The plain types must be default constructible, and a non-const
  // lvalue reference parameter does not compile.
  std::tuple<Plain<A>...> conv;
  // Runs for the arguments from left to right, so the first bad one is reported, counted from 1.
  // When the kinds agree but reading fails, as with a payload of another class, the message says
  // "one of another type" instead of naming the same kind twice.
  auto convert = [&](auto index, auto& slot) {
    using T = Plain<decltype(slot)>;
    if (ValueTraits<T>::From(args[index], slot)) return;
    const engine::ValueKind got = args[index].kind();
    throw BindingError("bad argument #" + std::to_string(index + 1) + " (" +
                       engine::Value::KindName(ValueTraits<T>::kind) + " expected, got " +
                       (got == ValueTraits<T>::kind ? std::string("one of another type")
                                                    : std::string(engine::Value::KindName(got))) +
                       ")");
  };
  (convert(I, std::get<I>(conv)), ...);
  // A void function has no result to convert, so the script gets an empty value.
  if constexpr (std::is_void_v<R>) {
    std::apply(f, std::move(conv));
    return {};
  } else {
    return ValueTraits<Plain<R>>::To(std::apply(f, std::move(conv)));
  }
}

template <class R, class... A>
BindingDef MakeTyped(std::function<R(A...)> f) {
  BindingDef def;
  def.kinds = {ValueTraits<Plain<A>>::kind...};
  def.arity = static_cast<int>(sizeof...(A));
  def.fn = [f = std::move(f)](const engine::ValueList& args) {
    // Must come before CallTyped, which indexes args by parameter position without a check of its
    // own. A missing trailing argument is not filled with nil: two parameters and one argument
    // give "2 argument(s) expected, got 1".
    if (args.size() != sizeof...(A))
      throw BindingError(std::to_string(sizeof...(A)) + " argument(s) expected, got " +
                         std::to_string(args.size()));
    return CallTyped(f, args, std::index_sequence_for<A...>{});
  };
  return def;
}

}  // namespace detail

// A binding from a typed callable: arguments are read as the parameter types ask, the
// argument count must match, the result goes back converted.
//   domain.Register("Tolvane.Logger.Log", script::Typed([](std::string s) { ... }));
template <class F>
BindingDef Typed(F f) {
  using Fn = typename detail::Signature<std::decay_t<F>>::Fn;
  // The binding keeps its own copy of the callable, so whatever it captures by reference must
  // outlive the binding. std::function needs a copyable callable, so a lambda with a move-only
  // capture does not compile.
  return detail::MakeTyped(Fn(std::move(f)));
}

}  // namespace script
