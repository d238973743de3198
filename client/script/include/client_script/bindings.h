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
// and floats as the parameter asks; any other mismatch raises a Lua error naming the operation
// and the argument ("bad argument #2 to 'Tolvane.Voice.RecordStart' (string expected, got
// number)"), and so does a wrong argument count.
//
// One class's surface is declared in one place, under the class's name:
//
//   t.Class("Tolvane.Voice").Function("RecordStart", &Voice::RecordStart).Function("IsPlaying", &Voice::IsPlaying);
//
// Every registration is listed in the domain (AppDomain::bindings()) with its parameter forms,
// which `game-client --list-bindings` prints.
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client_script/delegate_manager.h"
#include "client_script/marshal.h"
#include "platform_script/convert.h"

namespace Tolvane::Script {

// The object a binding works on; a null one is a script error naming it.
template <class T>
T& NeedObject(T* p, const char* what) {
  if (!p) throw script::BindingError(std::string(what) + " is null");
  return *p;
}
template <class T>
T& NeedObject(const std::shared_ptr<T>& p, const char* what) {
  return NeedObject(p.get(), what);
}
// The same, named by the object's script type.
template <class T>
T& Need(T* p) {
  return NeedObject(p, TypeName<T>::Get().c_str());
}

namespace detail {

// Converts between Lua's number kinds as `want` asks; other values are returned unchanged.
engine::Value Coerce(const engine::Value& v, engine::ValueKind want);

template <class T>
void ReadArgument(AppDomain& d, const engine::Value& v, size_t index, T& out) {
  try {
    if (Marshal<T>::From(d, Coerce(v, Marshal<T>::kind), out)) return;
  } catch (const script::BindingError& e) {  // a conversion's own reason (delegates, records)
    throw script::BindingError("bad argument #" + std::to_string(index + 1) + " (" + e.what() + ")");
  }
  throw script::BindingError("bad argument #" + std::to_string(index + 1) + " (" + TypeName<T>::Get() +
                             " expected, got " + DescribeValue(v) + ")");
}

}  // namespace detail

// (object, function or nil): the object, and the function to set (none clears it).
template <class T>
std::pair<T*, std::optional<script::ScriptFunction>> ObjectAndFunction(AppDomain& d, const engine::ValueList& args) {
  if (args.size() != 2) throw script::BindingError("expected 2 arguments, got " + std::to_string(args.size()));
  T* obj = nullptr;
  detail::ReadArgument(d, args[0], 0, obj);
  if (args[1].IsNone()) return {&Need(obj), std::nullopt};
  auto fn = script::ScriptFunction::From(args[1]);
  if (!fn) throw script::BindingError("bad argument #2 (function expected, got " + DescribeValue(args[1]) + ")");
  return {&Need(obj), fn};
}

// A script list argument (argument `index`, from 1): the table itself, to be refilled in place.
const script::ScriptObject& ListArgument(const engine::Value& v, int index);
// The Vector3 items of a script list: from the table, or from values already read into a list.
std::vector<engine::Vector3> ReadVector3List(AppDomain& d, const script::ScriptObject& table, int index);
std::vector<engine::Vector3> ReadVector3List(AppDomain& d, const engine::Value& v, int index);

// An engine object for a script, nil for none.
inline engine::Value ObjectValue(engine::EngineObject* o) {
  return o ? engine::Value(engine::Ref<engine::EngineObject>(o)) : engine::Value();
}

namespace detail {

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
  std::string form;  // "(string, int) -> bool", for the listing
  script::FastForm fast;  // optional: a read of one compiled object without the generic path
  std::vector<engine::ValueKind> kinds;  // optional: how each argument is read (see Raw)
};

template <class R, class... A>
std::string FormOf() {
  std::string out = "(" + JoinTypeNames<Plain<A>...>() + ")";
  if constexpr (!std::is_void_v<R>) out += " -> " + TypeName<Plain<R>>::Get();
  return out;
}

template <class R, class... A>
TypedBinding MakeTyped(std::function<R(A...)> f) {
  return TypedBinding{static_cast<int>(sizeof...(A)),
                      [f = std::move(f)](AppDomain& d, const engine::ValueList& args) {
                        return CallWith(d, f, args, std::index_sequence_for<A...>{});
                      },
                      FormOf<R, A...>(), {}, {}};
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

class ClassBinding;

class BindingTable {
 public:
  explicit BindingTable(const std::shared_ptr<AppDomain>& domain) : domain_(domain) {}

  // The operations of one class, named under its full name.
  ClassBinding Class(std::string fullName);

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

  // A binding that takes its arguments as they come (forms no parameter list describes);
  // `form` describes them for the listing.
  BindingTable& Raw(const std::string& name, std::function<engine::Value(AppDomain&, const engine::ValueList&)> fn,
                    std::string form = "(...)") {
    Add(name, {detail::TypedBinding{-1, std::move(fn), std::move(form), {}, {}}});
    return *this;
  }
  // The same with a fast form for calls of one compiled object (fn still answers the rest
  // and raises the errors).
  BindingTable& Raw(const std::string& name, std::function<engine::Value(AppDomain&, const engine::ValueList&)> fn,
                    std::string form, script::FastForm fast) {
    Add(name, {detail::TypedBinding{-1, std::move(fn), std::move(form), std::move(fast), {}}});
    return *this;
  }

  // The same with the kind each argument is read as (ValueKind::Payload: a table arrives as
  // the script object itself, never as an array copy).
  BindingTable& Raw(const std::string& name, std::function<engine::Value(AppDomain&, const engine::ValueList&)> fn,
                    std::string form, std::vector<engine::ValueKind> kinds) {
    Add(name, {detail::TypedBinding{-1, std::move(fn), std::move(form), {}, std::move(kinds)}});
    return *this;
  }

  size_t count() const { return count_; }

 private:
  void Add(const std::string& name, std::vector<detail::TypedBinding> overloads);

  std::weak_ptr<AppDomain> domain_;
  size_t count_ = 0;
};

// The operations of one class: the same registrations as the table's, named "<class>.<op>".
class ClassBinding {
 public:
  ClassBinding(BindingTable& table, std::string fullName) : t_(table), prefix_(std::move(fullName) + ".") {}

  template <class F>
  ClassBinding& Function(const std::string& op, F f) {
    t_.Function(prefix_ + op, std::move(f));
    return *this;
  }
  template <class M>
  ClassBinding& Method(const std::string& op, M member) {
    t_.Method(prefix_ + op, member);
    return *this;
  }
  template <class... F>
  ClassBinding& Overloads(const std::string& op, F... f) {
    t_.Overloads(prefix_ + op, std::move(f)...);
    return *this;
  }
  ClassBinding& Raw(const std::string& op, std::function<engine::Value(AppDomain&, const engine::ValueList&)> fn,
                    std::string form = "(...)") {
    t_.Raw(prefix_ + op, std::move(fn), std::move(form));
    return *this;
  }
  ClassBinding& Raw(const std::string& op, std::function<engine::Value(AppDomain&, const engine::ValueList&)> fn,
                    std::string form, script::FastForm fast) {
    t_.Raw(prefix_ + op, std::move(fn), std::move(form), std::move(fast));
    return *this;
  }
  ClassBinding& Raw(const std::string& op, std::function<engine::Value(AppDomain&, const engine::ValueList&)> fn,
                    std::string form, std::vector<engine::ValueKind> kinds) {
    t_.Raw(prefix_ + op, std::move(fn), std::move(form), std::move(kinds));
    return *this;
  }

 private:
  BindingTable& t_;
  std::string prefix_;
};

inline ClassBinding BindingTable::Class(std::string fullName) { return ClassBinding(*this, std::move(fullName)); }

// A script callback as a handler of another parameter form (an event of const std::string&
// taking an Action<string>), keeping its identity so that the script can unsubscribe it.
template <class To, class From>
To Rekey(const From& d) {
  if (!d) throw script::BindingError("bad argument #1 (function expected, got nil)");
  uint64_t tag = 0;
  std::memcpy(&tag, d.key().member, sizeof tag);
  return To::WithKey([d](const auto&... a) { d(a...); }, d.target(), tag);
}

// One line per binding, sorted by name: "Tolvane.Voice.RecordStart(string) -> int"; a name
// with several forms gets one line per form.
std::string ListBindings(const AppDomain& domain);

// The bindings of the framework below the game root (logger, clock, event bus, MVC core,
// pages, network, translation client ...), registered with a new domain.
void RegisterCoreBindings(const std::shared_ptr<AppDomain>& domain);
// The JSON package's parse-to-object call, accepting script classes as targets.
void RegisterJsonRedirections(const std::shared_ptr<AppDomain>& domain);
// The bundle manager and its load operations, the package file streams, the SDK proxy, the
// telemetry collections, the web view and the native bridges (voice, picker, keyboard).
void RegisterResourceBindings(const std::shared_ptr<AppDomain>& domain);
// The config tables: every table's look-ups, row lists and column getters (generated from the
// schemas), the table manager's load, the const slots, the schema-less table and the table-file
// cursor.
void RegisterTableBindings(const std::shared_ptr<AppDomain>& domain);
// The start-up step ids (Tolvane.StartupContants) as script constants.
void RegisterStartupConstants(const std::shared_ptr<AppDomain>& domain);

}  // namespace Tolvane::Script
