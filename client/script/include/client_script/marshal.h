#pragma once
// How compiled values cross into scripts and back. Marshal<T>:
//   kind                           what a script argument is read as (numbers are converted)
//   From(domain, value, out) → bool false when the value is not a T (out left as it was)
//   To(domain, value) → Value
//
// Compiled objects of the MVC core and the UI pages cross as payloads of Mevric::Object; a
// compiled object that is an adaptor crosses as its script object, and a script object arriving
// where a compiled object is expected stands for its adaptor. Scene objects and components cross
// as engine object handles; other class types as opaque pointers that scripts only pass on
// (valid for the call they arrive in). Script functions arriving where a compiled delegate is
// expected are converted by the domain's delegate registry.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/mvc/object.h"
#include "client_script/adaptor.h"
#include "client_script/app_domain.h"
#include "client_script/delegate_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/value.h"
#include "platform_script/convert.h"
#include "platform_script/function.h"

template <class T> class QuickList;

namespace Tolvane::Script {

template <class T, class = void> struct Marshal;

template <class T> using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// Converts a script function to a compiled delegate type through the registry (delegate_manager.h).
template <class T> std::optional<T> ConvertDelegate(AppDomain& domain, const engine::Value& fn, std::string& why);

namespace detail {
template <class T> struct IsDelegate : std::false_type {};
template <class Sig> struct IsDelegate<Tolvane::Delegate<Sig>> : std::true_type {};
template <class T, class = void> struct HasDelegateBase : std::false_type {};
template <class T>
struct HasDelegateBase<T, std::void_t<typename T::Base>> : IsDelegate<typename T::Base> {};
template <class T> constexpr bool kIsDelegateType = IsDelegate<T>::value || HasDelegateBase<T>::value;

template <class T> constexpr bool kScriptValue =
    std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, engine::ValueList> || std::is_same_v<T, engine::Value> ||
    std::is_same_v<T, script::ScriptObject>;

template <class T> constexpr bool kEngineMath =
    std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3> ||
    std::is_same_v<T, engine::Vector4> || std::is_same_v<T, engine::Quaternion> ||
    std::is_same_v<T, engine::Color>;

// The adaptor of a script value, or null.
std::shared_ptr<AdaptorBase> AdaptorOfValue(AppDomain& domain, const engine::Value& v);
}  // namespace detail

// Numbers, texts, boxed values, arrays and script objects.
template <class T>
struct Marshal<T, std::enable_if_t<detail::kScriptValue<T>>> {
  static constexpr engine::ValueKind kind = script::ValueTraits<T>::kind;
  static bool From(AppDomain&, const engine::Value& v, T& out) { return script::ValueTraits<T>::From(v, out); }
  static engine::Value To(AppDomain&, const T& v) { return script::ValueTraits<T>::To(v); }
};

template <>
struct Marshal<uint32_t> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Int64;
  static bool From(AppDomain&, const engine::Value& v, uint32_t& out) {
    const int64_t* p = v.TryGet<int64_t>();
    if (!p || *p < 0 || *p > 0xFFFFFFFFll) return false;
    out = static_cast<uint32_t>(*p);
    return true;
  }
  static engine::Value To(AppDomain&, uint32_t v) { return engine::Value(static_cast<int64_t>(v)); }
};

template <>
struct Marshal<char16_t> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Int32;
  static bool From(AppDomain&, const engine::Value& v, char16_t& out) {
    const int32_t* p = v.TryGet<int32_t>();
    if (!p || *p < 0 || *p > 0xFFFF) return false;
    out = static_cast<char16_t>(*p);
    return true;
  }
  static engine::Value To(AppDomain&, char16_t v) { return engine::Value(static_cast<int32_t>(v)); }
};

template <class T>
struct Marshal<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Int32;
  static bool From(AppDomain&, const engine::Value& v, T& out) {
    const int32_t* p = v.TryGet<int32_t>();
    if (!p) return false;
    out = static_cast<T>(*p);
    return true;
  }
  static engine::Value To(AppDomain&, T v) { return engine::Value(static_cast<int32_t>(v)); }
};

template <class T>
struct Marshal<T, std::enable_if_t<detail::kEngineMath<T>>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain&, const engine::Value& v, T& out) {
    if (const T* p = v.TryGet<T>()) return out = *p, true;
    return false;
  }
  static engine::Value To(AppDomain&, const T& v) { return engine::Value(v); }
};

template <>
struct Marshal<std::optional<std::string>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain&, const engine::Value& v, std::optional<std::string>& out) {
    if (v.IsNone()) return out.reset(), true;
    if (const auto* s = v.TryGet<std::string>()) return out = *s, true;
    return false;
  }
  static engine::Value To(AppDomain&, const std::optional<std::string>& v) {
    return v ? engine::Value(*v) : engine::Value();
  }
};

template <>
struct Marshal<std::vector<std::string>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Array;
  static bool From(AppDomain&, const engine::Value& v, std::vector<std::string>& out) {
    if (v.IsNone()) return out.clear(), true;
    const auto* list = v.TryGet<engine::ValueList>();
    if (!list) return false;
    std::vector<std::string> items;
    items.reserve(list->size());
    for (const auto& e : *list) {
      const auto* s = e.TryGet<std::string>();
      if (!s) return false;
      items.push_back(*s);
    }
    out = std::move(items);
    return true;
  }
  static engine::Value To(AppDomain&, const std::vector<std::string>& v) {
    engine::ValueList list(v.begin(), v.end());
    return engine::Value(std::move(list));
  }
};

template <>
struct Marshal<QuickList<engine::Value>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  template <class Q> static engine::Value To(AppDomain&, const Q& list) {
    engine::ValueList out;
    out.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return engine::Value(std::move(out));
  }
};

// Shared compiled objects: MVC objects and pages as Mevric::Object payloads, interfaces that
// adaptors implement, records as exact payloads.
template <class T>
struct Marshal<std::shared_ptr<T>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain& d, const engine::Value& v, std::shared_ptr<T>& out) {
    if (v.IsNone()) return out.reset(), true;
    if constexpr (std::is_polymorphic_v<T>) {
      if (auto adaptor = detail::AdaptorOfValue(d, v)) {
        out = std::dynamic_pointer_cast<T>(adaptor);
        return out != nullptr;
      }
    }
    if constexpr (std::is_base_of_v<Mevric::Object, T>) {
      out = std::dynamic_pointer_cast<T>(v.PayloadShared<Mevric::Object>());
    } else {
      out = v.PayloadShared<T>();
    }
    return out != nullptr;
  }
  static engine::Value To(AppDomain&, const std::shared_ptr<T>& p) {
    if (!p) return {};
    if constexpr (std::is_polymorphic_v<T>) {
      if (const auto* a = dynamic_cast<const AdaptorBase*>(p.get()); a && a->instance().valid())
        return script::ToValue(a->instance());
    }
    if constexpr (std::is_base_of_v<Mevric::Object, T>) {
      return engine::Value::Payload(std::shared_ptr<Mevric::Object>(p));
    } else {
      return engine::Value::Payload(std::const_pointer_cast<std::remove_const_t<T>>(p));
    }
  }
};

// How an object pointer crosses: opaque unless its type is declared an engine object
// (TOLVANE_SCRIPT_ENGINE_OBJECT) or an adaptor (TOLVANE_SCRIPT_ADAPTOR_TYPE). Declared, not
// deduced: the type may be incomplete where a signature names it.
enum class PointerKind { Opaque, EngineObject, Adaptor };
template <class T> struct PointerKindOf : std::integral_constant<PointerKind, PointerKind::Opaque> {};
#define TOLVANE_SCRIPT_ENGINE_OBJECT(Type)                                    \
  template <>                                                                 \
  struct Tolvane::Script::PointerKindOf<Type>                                 \
      : std::integral_constant<Tolvane::Script::PointerKind, Tolvane::Script::PointerKind::EngineObject> {};
#define TOLVANE_SCRIPT_ADAPTOR_TYPE(Type)                                     \
  template <>                                                                 \
  struct Tolvane::Script::PointerKindOf<Type>                                 \
      : std::integral_constant<Tolvane::Script::PointerKind, Tolvane::Script::PointerKind::Adaptor> {};

template <class T> constexpr PointerKind kPointerKind = PointerKindOf<std::remove_const_t<T>>::value;

// Engine objects: handles both ways.
template <class T>
struct Marshal<T*, std::enable_if_t<kPointerKind<T> == PointerKind::EngineObject>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain&, const engine::Value& v, T*& out) {
    if (v.IsNone()) return out = nullptr, true;
    const auto* ref = v.TryGet<engine::Ref<engine::EngineObject>>();
    if (!ref) return false;
    out = dynamic_cast<T*>(ref->get());
    return out != nullptr || !ref->get();
  }
  static engine::Value To(AppDomain&, T* p) {
    return p ? engine::Value(engine::Ref<engine::EngineObject>(const_cast<std::remove_const_t<T>*>(p)))
             : engine::Value();
  }
};

// Any other object by pointer: an opaque payload that scripts only pass on.
template <class T>
struct Marshal<T*, std::enable_if_t<kPointerKind<T> == PointerKind::Opaque>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain&, const engine::Value& v, T*& out) {
    if (v.IsNone()) return out = nullptr, true;
    auto p = v.PayloadShared<T*>();
    if (!p) return false;
    out = *p;
    return true;
  }
  static engine::Value To(AppDomain&, T* p) {
    return p ? engine::Value::Payload(std::make_shared<T*>(p)) : engine::Value();
  }
};

// Adaptors by pointer: their script objects.
template <class T>
struct Marshal<T*, std::enable_if_t<kPointerKind<T> == PointerKind::Adaptor>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain& d, const engine::Value& v, T*& out) {
    if (v.IsNone()) return out = nullptr, true;
    auto a = detail::AdaptorOfValue(d, v);
    out = dynamic_cast<T*>(a.get());
    return out != nullptr;
  }
  static engine::Value To(AppDomain&, T* p) {
    return p && p->instance().valid() ? script::ToValue(p->instance()) : engine::Value();
  }
};

// Compiled delegates: made from script functions through the delegate registry.
template <class T>
struct Marshal<T, std::enable_if_t<detail::kIsDelegateType<T>>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain& d, const engine::Value& v, T& out) {
    if (v.IsNone()) return out = T(), true;
    std::string why;
    auto made = ConvertDelegate<T>(d, v, why);
    if (!made) throw script::BindingError(why);
    out = std::move(*made);
    return true;
  }
  static engine::Value To(AppDomain&, const T&) { return {}; }  // compiled delegates stay compiled
};

// Class handles: a full class name, or a script class itself.
template <>
struct Marshal<Mevric::Type> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain& d, const engine::Value& v, Mevric::Type& out);
  static engine::Value To(AppDomain&, const Mevric::Type& t) { return engine::Value(t.FullName()); }
};

// Routine handles ride as payloads.
template <>
struct Marshal<engine::RoutineHandle> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain&, const engine::Value& v, engine::RoutineHandle& out) {
    if (v.IsNone()) return out = {}, true;
    auto p = v.PayloadShared<engine::RoutineHandle>();
    if (!p) return false;
    out = *p;
    return true;
  }
  static engine::Value To(AppDomain&, const engine::RoutineHandle& h) {
    return engine::Value::Payload(std::make_shared<engine::RoutineHandle>(h));
  }
};

// Script iterators for the routine runner: a script object of an iterator class (through its
// adaptor), a function or a coroutine.
template <>
struct Marshal<std::shared_ptr<engine::IRoutineSource>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain& d, const engine::Value& v, std::shared_ptr<engine::IRoutineSource>& out);
  static engine::Value To(AppDomain&, const std::shared_ptr<engine::IRoutineSource>&) { return {}; }
};

// Engine assets (bundle loads) as asset handles both ways.
template <>
struct Marshal<engine::AssetPtr> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain&, const engine::Value& v, engine::AssetPtr& out) {
    if (v.IsNone()) return out.reset(), true;
    const auto* p = v.TryGet<engine::AssetPtr>();
    if (!p) return false;
    out = *p;
    return true;
  }
  static engine::Value To(AppDomain&, const engine::AssetPtr& p) { return p ? engine::Value(p) : engine::Value(); }
};

namespace detail {
template <class T>
concept ScriptRecord = std::is_class_v<T> && requires(T& t) { T::VisitFields(t, [](const char*, auto&) {}); };
// Reads a record's fields from a script table by their names; false (the reason in why) for a
// field of another kind. Missing fields keep their defaults.
template <class T>
bool ReadRecord(AppDomain& d, const script::ScriptObject& table, T& out, std::string& why);
}  // namespace detail

// Records that list their fields (VisitFields: the SDK's event data), from script tables whose
// keys are the field names. They go the other way as JSON text, not as tables.
template <class T>
struct Marshal<T, std::enable_if_t<detail::ScriptRecord<T> && !detail::kScriptValue<T>>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain& d, const engine::Value& v, T& out) {
    const script::ScriptObject* o = script::AsScriptObject(v);
    if (!o || !o->IsTable()) return false;
    std::string why;
    T record{};
    if (!detail::ReadRecord(d, *o, record, why)) throw script::BindingError(why);
    out = std::move(record);
    return true;
  }
};

// The names scripts see for the value kinds of failed conversions.
std::string DescribeValue(const engine::Value& v);

namespace detail {
template <class T>
bool ReadRecord(AppDomain& d, const script::ScriptObject& table, T& out, std::string& why) {
  bool ok = true;
  T::VisitFields(out, [&](const char* name, auto& field) {
    using F = Plain<decltype(field)>;
    if (!ok) return;
    if constexpr (std::is_same_v<F, std::string>) {
      script::CallResult r = d.domain().GetField(table, name, engine::ValueKind::String);
      if (!r.ok()) {
        why = std::string("field '") + name + "' (" + r.error + ")";
        ok = false;
      } else if (const auto* s = r.value.TryGet<std::string>()) {
        field = *s;
      }
    } else if constexpr (ScriptRecord<F>) {
      script::CallResult r = d.domain().GetField(table, name);
      const script::ScriptObject* inner = script::AsScriptObject(r.value);
      if (r.ok() && r.value.IsNone()) return;
      if (!r.ok() || !inner || !inner->IsTable()) {
        why = std::string("field '") + name + "' (table expected)";
        ok = false;
        return;
      }
      ok = ReadRecord(d, *inner, field, why);
    }
  });
  return ok;
}
}  // namespace detail

}  // namespace Tolvane::Script

TOLVANE_SCRIPT_ENGINE_OBJECT(engine::EngineObject)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::SceneObject)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Component)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Transform)
