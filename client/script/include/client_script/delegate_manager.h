#pragma once
// The domain's delegate registry. A script callback crosses into compiled code in two steps:
// its shape (an action of some parameter types, or a function of them with a result type) must
// be registered, and a converter must be registered for the compiled delegate type expected;
// the converter wraps the script function in a delegate of that type, whose calls pass their
// arguments to the script in order and hand its result back unchanged. A shape or target that is
// not registered is refused when the script passes the callback.
//
// Registrations are kept in order so that tools and tests can read them. Converter objects are
// made once per process and registered again with every new domain.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/logger.h"
#include "client_script/marshal.h"

namespace Tolvane::Script {

class IDelegateConvertor {
 public:
  virtual ~IDelegateConvertor() = default;
  virtual std::type_index Target() const = 0;
  // The registered shape the script function is taken as.
  virtual std::type_index Shape() const = 0;
  virtual bool ShapeNeedsRegistration() const = 0;  // an action without parameters needs none
  // A delegate of the target type (in the std::any) bound to a closure that holds the function.
  virtual std::any Convert(AppDomain& domain, const script::ScriptFunction& fn) const = 0;
};

struct DelegateRegistration {
  enum class Kind : uint8_t { Action, Function, Converter };
  Kind kind;
  std::string text;  // the shape's parameter (and result) types, or the converter's target
  std::type_index shape;
  const IDelegateConvertor* converter = nullptr;
};

namespace detail {

template <class T> struct DelegateSigOf;
template <class Sig> struct DelegateSigOf<Tolvane::Delegate<Sig>> { using type = Sig; };
template <class T> struct BaseDelegateOf { using type = typename T::Base; };
template <class Sig> struct BaseDelegateOf<Tolvane::Delegate<Sig>> { using type = Tolvane::Delegate<Sig>; };
template <class T> using BaseDelegate = typename BaseDelegateOf<T>::type;

template <class Sig> struct ShapeOf;
template <class... A> struct ShapeOf<void(A...)> {
  using type = ActionShape<Plain<A>...>;
  static constexpr bool kEmpty = sizeof...(A) == 0;
};
template <class R, class... A> struct ShapeOf<R(A...)> {
  using type = FuncShape<Plain<R>, Plain<A>...>;
  static constexpr bool kEmpty = false;
};

// The generic action or function a script function becomes: arguments marshalled in order,
// the result marshalled back; a failed call gives the result type's empty value (the failure
// is reported by the domain).
template <class Sig> class GenericDelegate;
template <class R, class... A>
class GenericDelegate<R(A...)> {
 public:
  GenericDelegate(script::ScriptFunction fn, std::weak_ptr<AppDomain> domain)
      : fn_(std::move(fn)), domain_(std::move(domain)) {}

  R operator()(const A&... a) const {
    auto domain = domain_.lock();
    if (!domain) {
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
    // On the stack: delegates are called every frame (timers, bars, event handlers).
    const script::ScriptFunction::CallArgs args(Marshal<Plain<A>>::To(*domain, a)...);
    if constexpr (std::is_void_v<R>) {
      fn_.Call(args);
    } else {
      using P = Plain<R>;
      script::CallResult r = fn_.Call(args, Marshal<P>::kind);
      P out{};
      if (r.ok()) {
        try {
          if (!Marshal<P>::From(*domain, r.value, out)) {
            Tolvane::Logger::LogError("[DelegateManager] A script callback gave " + DescribeValue(r.value) +
                                      " where " + TypeName<P>::Get() + " is expected");
            out = P{};
          }
        } catch (const std::exception& e) {
          Tolvane::Logger::LogError(std::string("[DelegateManager] ") + e.what());
          out = P{};
        }
      }
      return out;
    }
  }

  const script::ScriptFunction& function() const { return fn_; }

 private:
  script::ScriptFunction fn_;
  std::weak_ptr<AppDomain> domain_;
};

template <class T, class Sig> struct Bind;
template <class T, class R, class... A>
struct Bind<T, R(A...)> {
  static T Make(GenericDelegate<R(Plain<A>...)> act) {
    const script::DelegateIdentity id = act.function().identity();
    std::function<R(A...)> fn = [act = std::move(act)](A... a) -> R { return act(a...); };
    return T(BaseDelegate<T>::WithKey(std::move(fn), id.function, id.domain));
  }
};
template <class Sig> struct PlainSig;
template <class R, class... A> struct PlainSig<R(A...)> { using type = R(Plain<A>...); };

}  // namespace detail

template <class T>
class DelegateConvertor final : public IDelegateConvertor {
 public:
  using Sig = typename detail::DelegateSigOf<detail::BaseDelegate<T>>::type;

  std::type_index Target() const override { return typeid(T); }
  std::type_index Shape() const override { return typeid(typename detail::ShapeOf<Sig>::type); }
  bool ShapeNeedsRegistration() const override { return !detail::ShapeOf<Sig>::kEmpty; }
  std::any Convert(AppDomain& domain, const script::ScriptFunction& fn) const override {
    detail::GenericDelegate<typename detail::PlainSig<Sig>::type> act(fn, domain.weak_from_this());
    return detail::Bind<T, Sig>::Make(std::move(act));
  }

  // The one converter of T in this process.
  static const DelegateConvertor& Instance() {
    static const DelegateConvertor instance;
    return instance;
  }
};

class DelegateManager {
 public:
  using Kind = DelegateRegistration::Kind;

  // A shape of script callbacks without result.
  template <class... A> void RegisterMethodDelegate() {
    Add(Kind::Action, JoinTypeNames<A...>(), typeid(ActionShape<A...>), nullptr);
  }
  // A shape with a result (last type argument first here: result, then parameters).
  template <class R, class... A> void RegisterFunctionDelegate() {
    std::string args = JoinTypeNames<A...>();
    Add(Kind::Function, "(" + args + ") -> " + TypeName<R>::Get(), typeid(FuncShape<R, A...>), nullptr);
  }
  // The converter to T, shown as `targetName`.
  template <class T> void RegisterDelegateConvertor(std::string targetName) {
    const IDelegateConvertor& c = DelegateConvertor<T>::Instance();
    Add(Kind::Converter, std::move(targetName), c.Shape(), &c);
  }

  const std::vector<DelegateRegistration>& registrations() const { return regs_; }
  size_t Count(Kind kind) const;
  bool HasShape(std::type_index shape) const { return shapes_.count(shape) != 0; }
  const IDelegateConvertor* FindConvertor(std::type_index target) const;

  // A delegate of type T for a script function; none, with the reason, when the value is no
  // function or the shape or converter is not registered.
  template <class T>
  std::optional<T> Convert(AppDomain& domain, const engine::Value& value, std::string& why) const {
    auto fn = script::ScriptFunction::From(value);
    if (!fn) {
      why = "a function is expected, got " + DescribeValue(value);
      return std::nullopt;
    }
    const IDelegateConvertor* c = FindConvertor(typeid(T));
    // Generic actions and functions need their shape only.
    if constexpr (IsGenericDelegate<T>::value)
      if (!c) c = &DelegateConvertor<T>::Instance();
    if (!c || !Admits(*c, why)) {
      if (!c) why = "no delegate converter is registered for this callback type";
      return std::nullopt;
    }
    return std::any_cast<T>(c->Convert(domain, *fn));
  }

 private:
  void Add(Kind kind, std::string text, std::type_index shape, const IDelegateConvertor* converter);
  bool Admits(const IDelegateConvertor& c, std::string& why) const;

  std::vector<DelegateRegistration> regs_;
  std::unordered_set<std::type_index> shapes_;
  std::unordered_map<std::type_index, const IDelegateConvertor*> convertors_;
};

template <class T>
std::optional<T> ConvertDelegate(AppDomain& domain, const engine::Value& fn, std::string& why) {
  return domain.delegateManager().Convert<T>(domain, fn, why);
}

}  // namespace Tolvane::Script
