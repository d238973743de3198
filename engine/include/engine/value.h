#pragma once
// Boxed value shared by the event bus, custom messages, native messages and the script
// bridge. Kinds are exact: an int32 is never read back as an int64.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/ref.h"

namespace engine {

class Asset;
using AssetPtr = std::shared_ptr<Asset>;
class Value;
using ValueList = std::vector<Value>;

// Object: a handle to a scene object or component. Asset: a loaded asset.
enum class ValueKind : uint8_t {
  None, Bool, Int32, Int64, Float, Double, String, Array, Payload, Object, Asset,
  Vector2, Vector3, Vector4, Quaternion, Color,
};

class BadValueCast : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A typed payload the engine does not look into (script objects, game records).
struct ValuePayload {
  std::shared_ptr<void> ptr;
  const std::type_info* type = nullptr;
  bool operator==(const ValuePayload& o) const { return ptr == o.ptr; }
};

class Value {
 public:
  Value() = default;
  Value(bool v) : v_(v) {}
  Value(int32_t v) : v_(v) {}
  Value(int64_t v) : v_(v) {}
  Value(float v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(const char* v) : v_(std::string(v ? v : "")) {}
  Value(ValueList v) : v_(std::make_shared<ValueList>(std::move(v))) {}
  Value(Ref<EngineObject> v) : v_(v) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<EngineObject, T>>>
  Value(Ref<T> v) : v_(Ref<EngineObject>(v)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<EngineObject, T>>>
  Value(T* v) : v_(Ref<EngineObject>(v)) {}
  Value(AssetPtr v) : v_(std::move(v)) {}
  Value(Vector2 v) : v_(v) {}
  Value(Vector3 v) : v_(v) {}
  Value(Vector4 v) : v_(v) {}
  Value(Quaternion v) : v_(v) {}
  Value(Color v) : v_(v) {}
  template <class T, class = std::enable_if_t<std::is_convertible_v<T*, Asset*> && !std::is_same_v<T, Asset>>>
  Value(std::shared_ptr<T> v) : v_(AssetPtr(std::move(v))) {}

  template <class T>
  static Value Payload(std::shared_ptr<T> p) {
    Value out;
    out.v_ = ValuePayload{std::static_pointer_cast<void>(std::move(p)), &typeid(T)};
    return out;
  }

  ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
  bool IsNone() const { return kind() == ValueKind::None; }

  template <class T> bool Is() const {
    if constexpr (kIsVariant<T>) return std::holds_alternative<Stored<T>>(v_);
    else return PayloadPtr<T>() != nullptr;
  }

  // Throws BadValueCast when the kind differs (a programming error).
  template <class T> const T& As() const {
    if constexpr (std::is_same_v<T, ValueList>) {
      if (auto* p = std::get_if<std::shared_ptr<ValueList>>(&v_)) return **p;
    } else if constexpr (kIsVariant<T>) {
      if (auto* p = std::get_if<T>(&v_)) return *p;
    } else {
      if (auto* p = PayloadPtr<T>()) return *p;
    }
    throw BadValueCast(std::string("Value holds ") + KindName(kind()) + ", not the requested type");
  }

  // Null when the kind differs.
  template <class T> const T* TryGet() const {
    if constexpr (std::is_same_v<T, ValueList>) {
      auto* p = std::get_if<std::shared_ptr<ValueList>>(&v_);
      return p ? p->get() : nullptr;
    } else if constexpr (kIsVariant<T>) {
      return std::get_if<T>(&v_);
    } else {
      return PayloadPtr<T>();
    }
  }

  // The payload itself (object and type), or null for other kinds.
  const ValuePayload* payload() const { return std::get_if<ValuePayload>(&v_); }

  template <class T> std::shared_ptr<T> PayloadShared() const {
    auto* p = std::get_if<ValuePayload>(&v_);
    if (!p || !p->type || *p->type != typeid(T)) return nullptr;
    return std::static_pointer_cast<T>(p->ptr);
  }

  // Display text: "True"/"False", numbers in general format (15 significant digits for
  // doubles, 7 for floats), strings as they are, arrays as "[a, b]", none as "", objects and
  // assets by name ("null" once destroyed), math types in their own text ("(1.0, 2.0, 3.0)").
  std::string ToString() const;

  bool operator==(const Value& o) const;

  static const char* KindName(ValueKind k);

 private:
  using Variant = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                               std::shared_ptr<ValueList>, ValuePayload, Ref<EngineObject>, AssetPtr, Vector2,
                               Vector3, Vector4, Quaternion, Color>;
  template <class T>
  using Stored = std::conditional_t<std::is_same_v<T, ValueList>, std::shared_ptr<ValueList>, T>;
  template <class T>
  static constexpr bool kIsVariant =
      std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
      std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
      std::is_same_v<T, ValueList> || std::is_same_v<T, Ref<EngineObject>> || std::is_same_v<T, AssetPtr> ||
      std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
      std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>;

  template <class T> const T* PayloadPtr() const {
    auto* p = std::get_if<ValuePayload>(&v_);
    if (!p || !p->type || *p->type != typeid(T)) return nullptr;
    return static_cast<const T*>(p->ptr.get());
  }

  Variant v_;
};

// Number texts in the runtime's general format, shared by Value and the formatters.
std::string FormatGeneral(double v, int significantDigits);

}  // namespace engine
