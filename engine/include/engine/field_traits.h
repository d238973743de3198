/*
 * Picks, by a field's C++ type, the code that reads it from JSON, copies it into a clone and
 * converts it to and from a Value. Read and FromValue report a mismatch by returning false, and
 * the containers and structs reach their parts through the same traits, so nested types work by
 * recursion. FieldReader supplies the JSON view and carries the ReadContext that resolves
 * references in files; CloneContext plays that part for references during cloning. A new field
 * type needs a specialisation visible wherever its traits are used, or it falls to the primary
 * template.
 */
#pragma once
// How a serialised field is read from a scene, template or data file, cloned by Instantiate
// and boxed. Supported: bool, integers, float, double, strings, enums, Ref<T>, AssetRef<T>,
// described structs (a static Describe(TypeBuilder<S>&)), std::vector of these; the math
// types add their own specialisations.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/int2.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/ref.h"
#include "engine/value.h"

namespace engine {

class Asset;
class FieldReader;
template <class T> class TypeBuilder;
template <class T> class AssetRef;
struct TypeInfo;

// What a reader resolves references through (the file's object ids, the asset loaders).
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // {"obj":3} or {"obj":3,"comp":"engine.Camera"}: the object or component, null if unknown.
  virtual EngineObject* ResolveObject(int64_t fileId, std::string_view componentType) = 0;
  // {"asset":"tex/a","kind":"texture"}
  virtual std::shared_ptr<Asset> ResolveAsset(std::string_view name, std::string_view kind) = 0;
};

// A read-only view of one JSON value of a file being read.
class FieldReader {
 public:
  // Keeps bare pointers: the JSON document and the context must outlive the reader and the views
  // taken from it.
  FieldReader(const void* json, ReadContext* ctx) : json_(json), ctx_(ctx) {}

  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  bool isInteger() const;
  bool isString() const;
  bool isArray() const;
  bool isObject() const;

  bool GetBool(bool& out) const;
  bool GetInt(int64_t& out) const;     // integers only
  bool GetDouble(double& out) const;   // any number
  bool GetString(std::string& out) const;

  size_t size() const;                 // array or object size
  // Callers here check isArray and stay below size() before asking for an element.
  FieldReader At(size_t i) const;      // array element
  bool Has(std::string_view key) const;
  FieldReader Member(std::string_view key) const;  // null view when absent

  ReadContext* context() const { return ctx_; }

 private:
  // Untyped so that this header need not include the JSON library.
  const void* json_;  // const nlohmann::json*
  ReadContext* ctx_;
};

// Maps references into a cloned hierarchy onto the copies.
class CloneContext {
 public:
  virtual ~CloneContext() = default;
  // The copy of `original` when it lies in the cloned hierarchy, else `original` itself.
  virtual EngineObject* Remap(EngineObject* original) = 0;
};

namespace detail {
// Engine objects may have a Describe too, as components do, but they are referred to through Ref
// and not held by value, so they are kept out of the struct traits.
template <class S>
concept DescribedStruct = !std::is_base_of_v<EngineObject, S> && requires(TypeBuilder<S>& b) { S::Describe(b); };
// The field table of a described struct (built once).
template <class S> const TypeInfo& StructInfo();
// The untyped pointer must address an object of the very type that info describes; the struct
// traits below pair the two.
bool ReadStructFields(const TypeInfo& info, void* object, const FieldReader& r);
void CloneStructFields(const TypeInfo& info, const void* src, void* dst, CloneContext& ctx);
// A number beyond a float's range is refused (converting it would be undefined).
bool ReadFloat(const FieldReader& r, float& out);
}  // namespace detail

// The Enable slot lets the specialisations below select whole families of types. Their conditions
// must not overlap, since a type matching two of them would be ambiguous.
template <class M, class Enable = void>
struct FieldTraits {
  // Anything else: copied by assignment, not readable from files.
  static bool Read(M&, const FieldReader&) { return false; }
  static void Clone(const M& src, M& dst, CloneContext&) { dst = src; }
  static Value ToValue(const M&) { return {}; }
  static bool FromValue(M&, const Value&) { return false; }
};

template <>
struct FieldTraits<bool> {
  static bool Read(bool& v, const FieldReader& r) { return r.GetBool(v); }
  static void Clone(const bool& s, bool& d, CloneContext&) { d = s; }
  static Value ToValue(bool v) { return Value(v); }
  static bool FromValue(bool& v, const Value& x) {
    if (auto* p = x.TryGet<bool>()) return v = *p, true;
    return false;
  }
};

template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  // Reads through int64_t and refuses what the field cannot hold instead of wrapping: for a
  // uint8_t, 255 is stored, while 256 and -1 return false and leave v as it was.
  static bool Read(I& v, const FieldReader& r) {
    int64_t x;
    if (!r.GetInt(x)) return false;
    if constexpr (std::is_unsigned_v<I>) {
      // The sign is tested before the cast: -1 would turn into 18446744073709551615, which a
      // uint64_t field would accept.
      if (x < 0 || static_cast<uint64_t>(x) > std::numeric_limits<I>::max()) return false;
    } else {
      if (x < std::numeric_limits<I>::min() || x > std::numeric_limits<I>::max()) return false;
    }
    v = static_cast<I>(x);
    return true;
  }
  static void Clone(const I& s, I& d, CloneContext&) { d = s; }
  static Value ToValue(I v) {
    // Signed types of up to 4 bytes are boxed as int32_t, the rest as int64_t. A uint32_t needs
    // the wider box, as 4294967295 does not fit an int32_t; a uint8_t takes it too.
    if constexpr (sizeof(I) <= 4 && std::is_signed_v<I>) return Value(static_cast<int32_t>(v));
    else return Value(static_cast<int64_t>(v));
  }
  static bool FromValue(I& v, const Value& x) {
    int64_t n;
    // Either integer box is accepted whatever the field's width, then range-checked: an int64_t
    // box holding 5 fits an int8_t field, one holding 200 does not.
    if (auto* a = x.TryGet<int32_t>()) n = *a;
    else if (auto* b = x.TryGet<int64_t>()) n = *b;
    else return false;
    if constexpr (std::is_unsigned_v<I>) {
      if (n < 0 || static_cast<uint64_t>(n) > std::numeric_limits<I>::max()) return false;
    } else {
      if (n < std::numeric_limits<I>::min() || n > std::numeric_limits<I>::max()) return false;
    }
    v = static_cast<I>(n);
    return true;
  }
};

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static bool Read(F& v, const FieldReader& r) {
    if constexpr (std::is_same_v<F, float>) {
      return detail::ReadFloat(r, v);
    } else {
      double x;
      if (!r.GetDouble(x)) return false;
      v = static_cast<F>(x);
      return true;
    }
  }
  static void Clone(const F& s, F& d, CloneContext&) { d = s; }
  static Value ToValue(F v) { return Value(v); }
  static bool FromValue(F& v, const Value& x) {
    // The boxed type must match exactly, so a float field refuses a boxed double or integer.
    if (auto* a = x.TryGet<F>()) return v = *a, true;
    return false;
  }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  // Files give the number, not the enumerator's name. Only the underlying type's range is checked:
  // for an enum on uint8_t, 200 is accepted even if no enumerator has it, and 300 is refused.
  static bool Read(E& v, const FieldReader& r) {
    U u;
    if (!FieldTraits<U>::Read(u, r)) return false;
    v = static_cast<E>(u);
    return true;
  }
  static void Clone(const E& s, E& d, CloneContext&) { d = s; }
  // The box follows the underlying type: EventTriggerType gives an int32_t, MoveDirection, on
  // uint8_t, an int64_t.
  static Value ToValue(E v) { return FieldTraits<U>::ToValue(static_cast<U>(v)); }
  static bool FromValue(E& v, const Value& x) {
    U u;
    if (!FieldTraits<U>::FromValue(u, x)) return false;
    v = static_cast<E>(u);
    return true;
  }
};

template <>
struct FieldTraits<std::string> {
  static bool Read(std::string& v, const FieldReader& r) { return r.GetString(v); }
  static void Clone(const std::string& s, std::string& d, CloneContext&) { d = s; }
  static Value ToValue(const std::string& v) { return Value(v); }
  static bool FromValue(std::string& v, const Value& x) {
    if (auto* p = x.TryGet<std::string>()) return v = *p, true;
    return false;
  }
};

namespace detail {
bool ReadObjectRef(const FieldReader& r, EngineObject*& out);
}

template <class T>
struct FieldTraits<Ref<T>> {
  static bool Read(Ref<T>& v, const FieldReader& r) {
    EngineObject* o = nullptr;
    if (!detail::ReadObjectRef(r, o)) return false;
    T* t = dynamic_cast<T*>(o);
    // A null object is a valid empty reference; a non-null one of another type is an error and
    // leaves v alone.
    if (o && !t) return false;
    v = Ref<T>(t);
    return true;
  }
  static void Clone(const Ref<T>& s, Ref<T>& d, CloneContext& ctx) {
    T* o = s.get();
    // Remap returns the base type, hence the cast back to T. An empty reference stays empty
    // without asking the context.
    d = o ? Ref<T>(dynamic_cast<T*>(ctx.Remap(o))) : Ref<T>();
  }
  // Boxed as a reference to the base class, so a Value needs one reference type for all T;
  // FromValue checks the real type again.
  static Value ToValue(const Ref<T>& v) { return Value(Ref<EngineObject>(v)); }
  static bool FromValue(Ref<T>& v, const Value& x) {
    auto* p = x.TryGet<Ref<EngineObject>>();
    if (!p) return false;
    EngineObject* o = p->get();
    T* t = dynamic_cast<T*>(o);
    if (o && !t) return false;
    v = Ref<T>(t);
    return true;
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static bool Read(std::vector<E>& v, const FieldReader& r) {
    if (!r.isArray()) return false;
    // Filled apart and moved in at the end, so one bad element leaves the field's old contents
    // whole.
    std::vector<E> out(r.size());
    for (size_t i = 0; i < out.size(); ++i)
      if (!FieldTraits<E>::Read(out[i], r.At(i))) return false;
    v = std::move(out);
    return true;
  }
  static void Clone(const std::vector<E>& s, std::vector<E>& d, CloneContext& ctx) {
    // Clearing first makes every element start fresh, and also means s and d must be different
    // vectors. Elements are cloned one by one, since assigning the vector would leave references
    // inside it pointing at the originals.
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<E>::Clone(s[i], d[i], ctx);
  }
  static Value ToValue(const std::vector<E>& v) {
    ValueList out;
    out.reserve(v.size());
    // Elements that have no boxed form, such as Rect, become empty Values, so the list keeps its
    // length but cannot be read back by FromValue.
    for (const auto& e : v) out.push_back(FieldTraits<E>::ToValue(e));
    return Value(std::move(out));
  }
  static bool FromValue(std::vector<E>& v, const Value& x) {
    auto* list = x.TryGet<ValueList>();
    if (!list) return false;
    std::vector<E> out(list->size());
    for (size_t i = 0; i < out.size(); ++i)
      if (!FieldTraits<E>::FromValue(out[i], (*list)[i])) return false;
    v = std::move(out);
    return true;
  }
};

template <class S>
struct FieldTraits<S, std::enable_if_t<detail::DescribedStruct<S>>> {
  static bool Read(S& v, const FieldReader& r) { return detail::ReadStructFields(detail::StructInfo<S>(), &v, r); }
  static void Clone(const S& s, S& d, CloneContext& ctx) {
    // The assignment carries over members missing from the field table, such as an event's
    // listeners. It must come first: done after the table's pass, it would overwrite the remapped
    // references with the originals.
    d = s;
    detail::CloneStructFields(detail::StructInfo<S>(), &s, &d, ctx);
  }
  static Value ToValue(const S&) { return {}; }
  static bool FromValue(S&, const Value&) { return false; }
};

namespace detail {
// [a, b, ...] of exactly n numbers.
bool ReadFloats(const FieldReader& r, float* out, size_t n);
}  // namespace detail

// Math types read from arrays: [x, y], [x, y, z], [x, y, z, w], [r, g, b, a], rects [x, y, w, h].
template <class M, size_t N>
struct MathFieldTraits {
  // The count must match, so a colour given as [r, g, b] is refused and v keeps its value.
  static bool Read(M& v, const FieldReader& r) {
    float f[N];
    if (!detail::ReadFloats(r, f, N)) return false;
    v = Make(f);
    return true;
  }
  static void Clone(const M& s, M& d, CloneContext&) { d = s; }
  // Relies on M taking its parts in the file's order. The last branch reads f[3], so N may be only
  // 2, 3 or 4.
  static M Make(const float* f) {
    if constexpr (N == 2) return M{f[0], f[1]};
    else if constexpr (N == 3) return M{f[0], f[1], f[2]};
    else return M{f[0], f[1], f[2], f[3]};
  }
};

template <> struct FieldTraits<Vector2> : MathFieldTraits<Vector2, 2> {
  static Value ToValue(const Vector2& v) { return Value(v); }
  static bool FromValue(Vector2& v, const Value& x) { return x.Is<Vector2>() ? (v = x.As<Vector2>(), true) : false; }
};
template <> struct FieldTraits<Vector3> : MathFieldTraits<Vector3, 3> {
  static Value ToValue(const Vector3& v) { return Value(v); }
  static bool FromValue(Vector3& v, const Value& x) { return x.Is<Vector3>() ? (v = x.As<Vector3>(), true) : false; }
};
template <> struct FieldTraits<Vector4> : MathFieldTraits<Vector4, 4> {
  static Value ToValue(const Vector4& v) { return Value(v); }
  static bool FromValue(Vector4& v, const Value& x) { return x.Is<Vector4>() ? (v = x.As<Vector4>(), true) : false; }
};
template <> struct FieldTraits<Quaternion> : MathFieldTraits<Quaternion, 4> {
  static Value ToValue(const Quaternion& v) { return Value(v); }
  static bool FromValue(Quaternion& v, const Value& x) {
    return x.Is<Quaternion>() ? (v = x.As<Quaternion>(), true) : false;
  }
};
template <> struct FieldTraits<Color> : MathFieldTraits<Color, 4> {
  static Value ToValue(const Color& v) { return Value(v); }
  static bool FromValue(Color& v, const Value& x) { return x.Is<Color>() ? (v = x.As<Color>(), true) : false; }
};
// Rects can be read and cloned but not boxed: ToValue gives an empty Value and FromValue refuses.
template <> struct FieldTraits<Rect> : MathFieldTraits<Rect, 4> {
  static Value ToValue(const Rect&) { return {}; }
  static bool FromValue(Rect&, const Value&) { return false; }
};
// Does not use MathFieldTraits, because a float cannot hold every int32_t: 16777217 would come out
// as 16777216.
template <> struct FieldTraits<Int2> {
  static bool Read(Int2& v, const FieldReader& r) {
    if (!r.isArray() || r.size() != 2) return false;
    int64_t a, b;
    // The order matters: a and b have no value until their GetInt succeeds, and the range tests
    // come after both.
    if (!r.At(0).GetInt(a) || !r.At(1).GetInt(b) || a < INT32_MIN || a > INT32_MAX || b < INT32_MIN || b > INT32_MAX)
      return false;
    v = Int2{static_cast<int32_t>(a), static_cast<int32_t>(b)};
    return true;
  }
  static void Clone(const Int2& s, Int2& d, CloneContext&) { d = s; }
  static Value ToValue(const Int2&) { return {}; }
  static bool FromValue(Int2&, const Value&) { return false; }
};

}  // namespace engine
