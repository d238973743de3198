#pragma once
// The vocabulary tree files may use: agent types with their properties and methods, and the
// enumerations trees compare against. Filled once before any tree loads, then only read (it
// may be shared by every thread). Registration mistakes are programming errors and throw
// std::logic_error; tree files are checked against the registry at load.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform_bt/agent.h"
#include "platform_bt/value.h"

namespace bt {

class Agent;
class Registry;

struct Member {
  enum class Role : uint8_t { Property, Method };
  std::string name;
  Role role = Role::Method;
  ValueType type;                 // property type, or the method's return type (Void: none)
  std::vector<ValueType> params;  // methods only
  std::function<Value(Agent&)> get;                                    // properties
  std::function<void(Agent&, const Value&)> set;                       // writable properties
  std::function<Agent*(Agent&, int64_t)> element;                      // list properties: null outside
  std::function<std::vector<Agent*>(Agent&)> items;                    // list properties: the whole list
  std::function<void(Agent&, std::vector<Agent*>)> setList;            // writable list properties
  std::function<Value(Agent&, std::span<const Value>)> call;           // methods
};

class AgentType {
 public:
  const std::string& name() const { return name_; }
  const AgentType* base() const { return base_; }
  // Own members first, then the bases'.
  const Member* Find(std::string_view member) const;
  // This type is `other` or derives from it.
  bool IsA(const AgentType& other) const;
  bool Matches(const Agent& agent) const { return isInstance_(agent); }
  // This type's own members by name (not the bases').
  const std::map<std::string, Member, std::less<>>& members() const { return members_; }

 private:
  friend class Registry;
  template <class T>
  friend class TypeBuilder;
  std::string name_;
  const AgentType* base_ = nullptr;
  std::function<bool(const Agent&)> isInstance_;
  std::map<std::string, Member, std::less<>> members_;
};

// How a C++ type crosses into tree values. Specialise it for further value types (for example a
// fixed-point number as Int) before registering members that use them.
template <class T, class = void>
struct ValueTraits;

template <>
struct ValueTraits<bool> {
  static ValueType Type(const Registry&) { return {Kind::Bool}; }
  static Value To(bool v) { return v; }
  static bool From(const Value& v) { return std::get<bool>(v); }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static ValueType Type(const Registry&) {
    ValueType t{Kind::Int};
    t.min = static_cast<int64_t>(std::numeric_limits<T>::min());
    if constexpr (sizeof(T) >= sizeof(int64_t) && std::is_unsigned_v<T>)
      t.max = std::numeric_limits<int64_t>::max();
    else
      t.max = static_cast<int64_t>(std::numeric_limits<T>::max());
    return t;
  }
  static Value To(T v) { return static_cast<int64_t>(v); }
  static T From(const Value& v) { return static_cast<T>(std::get<int64_t>(v)); }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static ValueType Type(const Registry&) { return {Kind::Float}; }
  static Value To(T v) { return static_cast<double>(v); }
  static T From(const Value& v) { return static_cast<T>(std::get<double>(v)); }
};

template <>
struct ValueTraits<std::string> {
  static ValueType Type(const Registry&) { return {Kind::String}; }
  static Value To(std::string v) { return v; }
  static std::string From(const Value& v) { return std::get<std::string>(v); }
};

template <>
struct ValueTraits<std::string_view> {
  static ValueType Type(const Registry&) { return {Kind::String}; }
  static Value To(std::string_view v) { return std::string(v); }
  static std::string_view From(const Value& v) { return std::get<std::string>(v); }
};

template <>
struct ValueTraits<Status> {
  static ValueType Type(const Registry&) { return {Kind::Status}; }
  static Value To(Status v) { return static_cast<int64_t>(v); }
  static Status From(const Value& v) { return static_cast<Status>(std::get<int64_t>(v)); }
};

template <class T>
struct ValueTraits<T*, std::enable_if_t<std::is_base_of_v<Agent, T>>> {
  static ValueType Type(const Registry&) { return {Kind::Agent}; }
  static Value To(T* v) { return static_cast<Agent*>(v); }
  static T* From(const Value& v) { return dynamic_cast<T*>(std::get<Agent*>(v)); }
};

// Enumerations are Int values tied to their registered item names.
template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E> && !std::is_same_v<E, Status>>> {
  static ValueType Type(const Registry& reg);
  static Value To(E v) { return static_cast<int64_t>(v); }
  static E From(const Value& v) { return static_cast<E>(std::get<int64_t>(v)); }
};

namespace detail {

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
};

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
  using type = std::tuple<Rest...>;
};

// The tree-facing parameters: a member pointer's own, a callable's after the agent.
template <class F, bool = std::is_member_function_pointer_v<F>>
struct ArgsOf {
  using type = typename DropFirst<typename Signature<F>::Args>::type;
};
template <class F>
struct ArgsOf<F, true> {
  using type = typename Signature<F>::Args;
};

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class R>
ValueType ReturnType(const Registry& reg) {
  if constexpr (std::is_void_v<R>)
    return {Kind::Void};
  else
    return ValueTraits<Plain<R>>::Type(reg);
}

// Calls `f(self, args...)` (a member pointer or a callable taking the agent first).
template <class R, class Args, class T, class F, size_t... I>
Value Invoke(F& f, T& self, std::span<const Value> args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    std::invoke(f, self, ValueTraits<Plain<std::tuple_element_t<I, Args>>>::From(args[I])...);
    return {};
  } else {
    return ValueTraits<Plain<R>>::To(std::invoke(f, self, ValueTraits<Plain<std::tuple_element_t<I, Args>>>::From(args[I])...));
  }
}

template <class Args, size_t... I>
std::vector<ValueType> ParamTypes(const Registry& reg, std::index_sequence<I...>) {
  return {ValueTraits<Plain<std::tuple_element_t<I, Args>>>::Type(reg)...};
}

}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(Registry& reg, AgentType& type) : reg_(reg), type_(type) {}

  // Inherit every member of an already registered base type.
  TypeBuilder& Base(std::string_view baseName);

  // A data member; writable unless const.
  template <class C, class M>
    requires(!std::is_function_v<M>)
  TypeBuilder& Prop(std::string name, M C::*field) {
    static_assert(std::is_base_of_v<C, T>);
    Member m = NewMember(std::move(name), Member::Role::Property);
    m.type = ValueTraits<std::remove_cv_t<M>>::Type(reg_);
    m.get = [field](Agent& a) { return ValueTraits<std::remove_cv_t<M>>::To(static_cast<T&>(a).*field); };
    if constexpr (!std::is_const_v<M>)
      m.set = [field](Agent& a, const Value& v) { static_cast<T&>(a).*field = ValueTraits<M>::From(v); };
    return Add(std::move(m));
  }

  // A read-only property through a getter callable `(T&) -> R`.
  template <class G>
  TypeBuilder& Getter(std::string name, G get) {
    using R = detail::Plain<std::invoke_result_t<G&, T&>>;
    Member m = NewMember(std::move(name), Member::Role::Property);
    m.type = ValueTraits<R>::Type(reg_);
    m.get = [get = std::move(get)](Agent& a) mutable { return ValueTraits<R>::To(std::invoke(get, static_cast<T&>(a))); };
    return Add(std::move(m));
  }

  // A read-write property through a getter `(T&) -> R` and a setter `(T&, R)`.
  template <class G, class S>
  TypeBuilder& Prop(std::string name, G get, S set) {
    using R = detail::Plain<std::invoke_result_t<G&, T&>>;
    Getter(name, std::move(get));
    Member& m = type_.members_.find(name)->second;
    m.set = [set = std::move(set)](Agent& a, const Value& v) mutable { std::invoke(set, static_cast<T&>(a), ValueTraits<R>::From(v)); };
    return *this;
  }

  // A list of agents (`std::vector<A*>` member): trees read it by element, "$name[i]".
  template <class C, class A>
  TypeBuilder& List(std::string name, std::vector<A*> C::*field) {
    static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<Agent, A>);
    Member m = NewMember(std::move(name), Member::Role::Property);
    m.type = {Kind::AgentList};
    m.element = [field](Agent& a, int64_t i) -> Agent* {
      const auto& list = static_cast<T&>(a).*field;
      return i >= 0 && static_cast<uint64_t>(i) < list.size() ? list[static_cast<size_t>(i)] : nullptr;
    };
    m.items = [field](Agent& a) {
      const auto& list = static_cast<T&>(a).*field;
      return std::vector<Agent*>(list.begin(), list.end());
    };
    return Add(std::move(m));
  }

  // A list trees also write, whole (`{"set": ["name", "$otherList"]}`) or by element
  // (`{"set": ["name[i]", agent]}`): `write(T&, std::vector<Agent*>)` gets the new list and
  // decides what of it to keep (an agent of another class arrives as it is, or null).
  template <class C, class A, class W>
  TypeBuilder& List(std::string name, std::vector<A*> C::*field, W write) {
    const std::string key = name;
    List(std::move(name), field);
    Member& m = type_.members_.find(key)->second;
    m.setList = [write = std::move(write)](Agent& a, std::vector<Agent*> list) mutable {
      std::invoke(write, static_cast<T&>(a), std::move(list));
    };
    return *this;
  }

  // A member function of T (or a base), or a callable taking `T&` first.
  template <class F>
  TypeBuilder& Method(std::string name, F f) {
    using Sig = detail::Signature<F>;
    using Args = typename detail::ArgsOf<F>::type;
    using R = typename Sig::Ret;
    constexpr size_t n = std::tuple_size_v<Args>;
    Member m = NewMember(std::move(name), Member::Role::Method);
    m.type = detail::ReturnType<R>(reg_);
    m.params = detail::ParamTypes<Args>(reg_, std::make_index_sequence<n>{});
    m.call = [f = std::move(f)](Agent& a, std::span<const Value> args) mutable {
      return detail::Invoke<R, Args>(f, static_cast<T&>(a), args, std::make_index_sequence<std::tuple_size_v<Args>>{});
    };
    return Add(std::move(m));
  }

 private:
  Member NewMember(std::string name, Member::Role role) {
    Member m;
    m.name = std::move(name);
    m.role = role;
    return m;
  }
  TypeBuilder& Add(Member m);

  Registry& reg_;
  AgentType& type_;
};

class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Registers (or extends) the agent type T under `name`.
  template <class T>
  TypeBuilder<T> Type(std::string name) {
    static_assert(std::is_base_of_v<Agent, T>, "tree agents derive from bt::Agent");
    AgentType& t = AddType(std::move(name), [](const Agent& a) { return dynamic_cast<const T*>(&a) != nullptr; });
    return TypeBuilder<T>(*this, t);
  }

  template <class E>
  const EnumInfo& Enum(std::string name, std::initializer_list<std::pair<const char*, E>> items) {
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, int64_t>> list;
    for (const auto& [item, value] : items) list.emplace_back(item, static_cast<int64_t>(value));
    return AddEnum(std::move(name), std::type_index(typeid(E)), std::move(list));
  }

  const AgentType* FindType(std::string_view name) const;
  const EnumInfo* FindEnum(std::string_view name) const;
  // The registered enumeration of a C++ enum type; nullptr for none (then it is a plain Int).
  const EnumInfo* EnumOf(std::type_index type) const;

 private:
  template <class T>
  friend class TypeBuilder;
  AgentType& AddType(std::string name, std::function<bool(const Agent&)> isInstance);
  const EnumInfo& AddEnum(std::string name, std::type_index type, std::vector<std::pair<std::string, int64_t>> items);
  const AgentType* TypeOrThrow(std::string_view name) const;

  std::map<std::string, std::unique_ptr<AgentType>, std::less<>> types_;
  std::map<std::string, std::unique_ptr<EnumInfo>, std::less<>> enums_;
  std::map<std::type_index, const EnumInfo*> enumByType_;
};

template <class E>
ValueType ValueTraits<E, std::enable_if_t<std::is_enum_v<E> && !std::is_same_v<E, Status>>>::Type(const Registry& reg) {
  using U = std::underlying_type_t<E>;
  ValueType t = ValueTraits<U>::Type(reg);
  t.enumInfo = reg.EnumOf(std::type_index(typeid(E)));
  return t;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Base(std::string_view baseName) {
  const AgentType* base = reg_.TypeOrThrow(baseName);
  if (base == &type_ || base->IsA(type_)) throw std::logic_error("bt: type " + type_.name_ + " cannot derive from itself");
  type_.base_ = base;
  return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Add(Member m) {
  std::string key = m.name;
  if (key.empty()) throw std::logic_error("bt: empty member name on " + type_.name_);
  if (!type_.members_.emplace(std::move(key), std::move(m)).second)
    throw std::logic_error("bt: member registered twice on " + type_.name_);
  return *this;
}

}  // namespace bt
