#pragma once
// Type registry: full names ("Pellon.TableMgr"), factories, the hooks a component type
// overrides, serialised fields and by-name methods.
//
//   class Hud : public engine::Component {
//     ENGINE_COMPONENT(Hud, "Pellon.Hud", engine::Component)
//    public:
//     static constexpr int kExecutionOrder = 100;          // optional, default 0
//     static void Describe(engine::TypeBuilder<Hud>& t) {  // optional
//       t.Field("speed", &Hud::speed).Field("target", &Hud::target).Method("DoDestroy", &Hud::DoDestroy);
//     }
//     float speed = 1;
//     engine::Ref<engine::SceneObject> target;
//     void DoDestroy();
//    protected:
//     void OnStep() override;
//   };
//
// Registration is explicit, one hand-written list per library (RegisterCoreTypes(registry)),
// so that no linker drops a type that is only ever made by name.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/field_traits.h"
#include "engine/object.h"
#include "engine/value.h"

namespace engine {

class Component;
class Collider;
class Camera;
class Routine;

enum class TypeKind : uint8_t { Object, Component, DataAsset, Struct };

// Hooks a component type may override; the registry records which ones it does, so that the
// frame's phase lists hold only components with work.
enum Hook : uint32_t {
  kHookCreated = 1u << 0,
  kHookEnabled = 1u << 1,
  kHookDisabled = 1u << 2,
  kHookStarted = 1u << 3,
  kHookFixedStep = 1u << 4,
  kHookStep = 1u << 5,
  kHookLateStep = 1u << 6,
  kHookDestroyed = 1u << 7,
  kHookFocusChanged = 1u << 8,
  kHookPauseChanged = 1u << 9,
  kHookQuitting = 1u << 10,
  kHookContactBegin = 1u << 11,
  kHookContactEnd = 1u << 12,
  kHookParentChanged = 1u << 13,
  kHookRectSizeChanged = 1u << 14,
  kHookVisibilityChanged = 1u << 15,
  kHookAboutToDraw = 1u << 16,
};

struct FieldInfo {
  std::string name;
  // `object` is the owner: an EngineObject* for objects, the struct itself for structs.
  std::function<bool(void* object, const FieldReader&)> read;  // false: wrong kind, default kept
  std::function<void(const void* src, void* dst, CloneContext&)> clone;
  std::function<Value(const void* object)> get;            // none when not boxable
  std::function<bool(void* object, const Value&)> set;     // false: wrong kind
};

enum class ArgKind : uint8_t { None, Int, Float, String, Value };

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  bool hasResult = false;  // the method returns a value (a routine counts)
  // Called only with an argument of the right kind (see TypeInfo::Invoke).
  std::function<void(EngineObject&, const Value&)> call;
};

using FieldTable = std::vector<FieldInfo>;
using MethodTable = std::vector<MethodInfo>;
using FactoryFn = std::unique_ptr<EngineObject> (*)();

struct TypeInfo {
  std::string_view fullName;
  const TypeInfo* base = nullptr;
  TypeKind kind = TypeKind::Object;
  uint32_t hookMask = 0;
  int executionOrder = 0;
  FactoryFn create = nullptr;  // null: not default-constructible
  FieldTable fields;           // the base's first
  MethodTable methods;         // the base's first; a later entry of one name overrides

  bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
  bool Has(Hook h) const { return (hookMask & h) != 0; }
  // Text after the last "." ("TableMgr").
  std::string_view shortName() const;
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
};

// Per-world lookup by full name.
class TypeRegistry {
 public:
  void Add(const TypeInfo& info);
  template <class T> void Add() { Add(T::StaticType()); }
  const TypeInfo* Find(std::string_view fullName) const;
  size_t size() const { return byName_.size(); }

 private:
  std::map<std::string, const TypeInfo*, std::less<>> byName_;
};

// The engine's own types (Transform, Camera ...); the world registers them itself.
void RegisterEngineTypes(TypeRegistry& registry);

// Calls `method` on `target` with `arg`. Logs and returns false for a bad argument.
bool InvokeMethod(EngineObject& target, const MethodInfo& method, const Value& arg);

namespace detail {

template <class A> struct ArgOf;
template <> struct ArgOf<int32_t> { static constexpr ArgKind kind = ArgKind::Int; };
template <> struct ArgOf<float> { static constexpr ArgKind kind = ArgKind::Float; };
template <> struct ArgOf<std::string> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgOf<std::string_view> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgOf<Value> { static constexpr ArgKind kind = ArgKind::Value; };

template <class A> decltype(auto) UnboxArg(const Value& v) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, Value>) return (v);
  else if constexpr (std::is_same_v<D, std::string_view>) return std::string_view(v.As<std::string>());
  else return v.As<D>();
}

// Starts a routine returned by a by-name method on the receiving component.
void StartReturnedRoutine(EngineObject& self, Routine&& routine);

template <class R> void Finish(EngineObject& self, R&& result) {
  if constexpr (std::is_same_v<std::remove_cvref_t<R>, Routine>) StartReturnedRoutine(self, std::move(result));
  else (void)self, (void)result;
}

template <class T, class C, class R>
void BindMethodImpl(MethodInfo& m, R (C::*fn)()) {
  m.arg = ArgKind::None;
  m.hasResult = !std::is_void_v<R>;
  m.call = [fn](EngineObject& o, const Value&) {
    auto* self = static_cast<T*>(&o);
    if constexpr (std::is_void_v<R>) (self->*fn)();
    else Finish(o, (self->*fn)());
  };
}

template <class T, class C, class R, class A>
void BindMethodImpl(MethodInfo& m, R (C::*fn)(A)) {
  m.arg = ArgOf<std::remove_cvref_t<A>>::kind;
  m.hasResult = !std::is_void_v<R>;
  m.call = [fn](EngineObject& o, const Value& v) {
    auto* self = static_cast<T*>(&o);
    if constexpr (std::is_void_v<R>) (self->*fn)(UnboxArg<A>(v));
    else Finish(o, (self->*fn)(UnboxArg<A>(v)));
  };
}

template <class T, class F> void BindMethod(MethodInfo& m, F fn) { BindMethodImpl<T>(m, fn); }

}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M, class C>
  TypeBuilder& Field(std::string_view name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldInfo f;
    f.name = std::string(name);
    f.read = [member](void* o, const FieldReader& r) { return FieldTraits<M>::Read(Self(o)->*member, r); };
    f.clone = [member](const void* s, void* d, CloneContext& ctx) {
      FieldTraits<M>::Clone(Self(s)->*member, Self(d)->*member, ctx);
    };
    f.get = [member](const void* o) { return FieldTraits<M>::ToValue(Self(o)->*member); };
    f.set = [member](void* o, const Value& v) { return FieldTraits<M>::FromValue(Self(o)->*member, v); };
    for (auto& existing : info_.fields)
      if (existing.name == f.name) {
        existing = std::move(f);
        return *this;
      }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field kept behind a getter and a setter (state the setter must maintain). Reading a
  // file sets it; cloning leaves it to the object's own copy of its state.
  template <class M, class C>
  TypeBuilder& Property(std::string_view name, M (C::*getter)() const, void (C::*setter)(M)) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldInfo f;
    f.name = std::string(name);
    f.read = [setter](void* o, const FieldReader& r) {
      M v{};
      if (!FieldTraits<M>::Read(v, r)) return false;
      (Self(o)->*setter)(v);
      return true;
    };
    f.clone = [](const void*, void*, CloneContext&) {};
    f.get = [getter](const void* o) { return FieldTraits<M>::ToValue((Self(o)->*getter)()); };
    f.set = [setter](void* o, const Value& x) {
      M v{};
      if (!FieldTraits<M>::FromValue(v, x)) return false;
      (Self(o)->*setter)(v);
      return true;
    };
    for (auto& existing : info_.fields)
      if (existing.name == f.name) {
        existing = std::move(f);
        return *this;
      }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class F>
  TypeBuilder& Method(std::string_view name, F fn) {
    static_assert(std::is_member_function_pointer_v<F>);
    MethodInfo m;
    m.name = std::string(name);
    detail::BindMethod<T>(m, fn);
    for (auto& existing : info_.methods)
      if (existing.name == m.name) {
        existing = std::move(m);
        return *this;
      }
    info_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  static T* Self(void* o) {
    if constexpr (std::is_base_of_v<EngineObject, T>) return static_cast<T*>(static_cast<EngineObject*>(o));
    else return static_cast<T*>(o);
  }
  static const T* Self(const void* o) {
    if constexpr (std::is_base_of_v<EngineObject, T>)
      return static_cast<const T*>(static_cast<const EngineObject*>(o));
    else return static_cast<const T*>(o);
  }
  TypeInfo& info_;
};

namespace detail {

template <class T, class Base>
TypeInfo MakeTypeInfo(std::string_view fullName, TypeKind kind, uint32_t hookMask, int order, FactoryFn create,
                      void (*describe)(TypeBuilder<T>&)) {
  TypeInfo info;
  info.fullName = fullName;
  info.kind = kind;
  if constexpr (!std::is_same_v<T, Base>) {
    const TypeInfo& base = Base::StaticType();
    info.base = &base;
    info.fields = base.fields;
    info.methods = base.methods;
  }
  info.hookMask = hookMask;
  info.executionOrder = order;
  info.create = create;
  TypeBuilder<T> builder(info);
  describe(builder);
  return info;
}

}  // namespace detail

namespace detail {
template <class S>
const TypeInfo& StructInfo() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.kind = TypeKind::Struct;
    TypeBuilder<S> b(i);
    S::Describe(b);
    return i;
  }();
  return info;
}
}  // namespace detail

namespace detail {
// Reaches a type's optional parts whatever their access (types befriend it).
struct TypeAccess {
  template <class S> static int Order() {
    if constexpr (requires { S::kExecutionOrder; }) return S::kExecutionOrder;
    else return 0;
  }
  template <class S> static std::unique_ptr<EngineObject> Create() {
    if constexpr (requires { new S(); }) return std::unique_ptr<EngineObject>(new S());
    else return nullptr;
  }
  template <class S> static void Describe(TypeBuilder<S>& b) {
    if constexpr (requires { S::Describe(b); }) S::Describe(b);
    else (void)b;
  }
};
}  // namespace detail

// Hook detection needs the class's own access, so it is spelled out inside the class body.
#define ENGINE_DETAIL_HOOK(Type, fn, Sig, bit) \
  (std::is_same_v<decltype(&Type::fn), Sig> ? 0u : static_cast<uint32_t>(::engine::bit))
#define ENGINE_DETAIL_HOOK_MASK(Type)                                                                        \
  (ENGINE_DETAIL_HOOK(Type, OnCreated, void (::engine::Component::*)(), kHookCreated) |                      \
   ENGINE_DETAIL_HOOK(Type, OnEnabled, void (::engine::Component::*)(), kHookEnabled) |                      \
   ENGINE_DETAIL_HOOK(Type, OnDisabled, void (::engine::Component::*)(), kHookDisabled) |                    \
   ENGINE_DETAIL_HOOK(Type, OnStarted, void (::engine::Component::*)(), kHookStarted) |                      \
   ENGINE_DETAIL_HOOK(Type, OnFixedStep, void (::engine::Component::*)(), kHookFixedStep) |                  \
   ENGINE_DETAIL_HOOK(Type, OnStep, void (::engine::Component::*)(), kHookStep) |                            \
   ENGINE_DETAIL_HOOK(Type, OnLateStep, void (::engine::Component::*)(), kHookLateStep) |                    \
   ENGINE_DETAIL_HOOK(Type, OnDestroyed, void (::engine::Component::*)(), kHookDestroyed) |                  \
   ENGINE_DETAIL_HOOK(Type, OnFocusChanged, void (::engine::Component::*)(bool), kHookFocusChanged) |        \
   ENGINE_DETAIL_HOOK(Type, OnPauseChanged, void (::engine::Component::*)(bool), kHookPauseChanged) |        \
   ENGINE_DETAIL_HOOK(Type, OnQuitting, void (::engine::Component::*)(), kHookQuitting) |                    \
   ENGINE_DETAIL_HOOK(Type, OnContactBegin, void (::engine::Component::*)(::engine::Collider&),              \
                      kHookContactBegin) |                                                                   \
   ENGINE_DETAIL_HOOK(Type, OnContactEnd, void (::engine::Component::*)(::engine::Collider&), kHookContactEnd) | \
   ENGINE_DETAIL_HOOK(Type, OnParentChanged, void (::engine::Component::*)(), kHookParentChanged) |          \
   ENGINE_DETAIL_HOOK(Type, OnRectSizeChanged, void (::engine::Component::*)(), kHookRectSizeChanged) |      \
   ENGINE_DETAIL_HOOK(Type, OnVisibilityChanged, void (::engine::Component::*)(bool),                        \
                      kHookVisibilityChanged) |                                                              \
   ENGINE_DETAIL_HOOK(Type, OnAboutToDraw, void (::engine::Component::*)(::engine::Camera&), kHookAboutToDraw))

#define ENGINE_DETAIL_TYPE(Type, FullName, BaseType, Kind, Mask)                                         \
 public:                                                                                                 \
  using EngineSelf [[maybe_unused]] = Type;                                                                          \
  using EngineBase [[maybe_unused]] = BaseType;                                                                          \
  static const ::engine::TypeInfo& StaticType() {                                                       \
    static const ::engine::TypeInfo info = ::engine::detail::MakeTypeInfo<Type, BaseType>(              \
        FullName, Kind, Mask, ::engine::detail::TypeAccess::Order<Type>(),                                \
        &::engine::detail::TypeAccess::Create<Type>, &::engine::detail::TypeAccess::Describe<Type>);             \
    return info;                                                                                         \
  }                                                                                                      \
  const ::engine::TypeInfo& type() const override { return StaticType(); }                               \
                                                                                                         \
 private:                                                                                                \
  friend struct ::engine::detail::TypeAccess;                                                            \
  friend class ::engine::World;

// In the body of a component class; leaves the access at private.
#define ENGINE_COMPONENT(Type, FullName, BaseType) \
  ENGINE_DETAIL_TYPE(Type, FullName, BaseType, ::engine::TypeKind::Component, ENGINE_DETAIL_HOOK_MASK(Type))

// In the body of a data asset class (derived from engine::DataAsset); leaves the access at private.
#define ENGINE_DATA_ASSET(Type, FullName, BaseType) \
  ENGINE_DETAIL_TYPE(Type, FullName, BaseType, ::engine::TypeKind::DataAsset, 0u)

}  // namespace engine
