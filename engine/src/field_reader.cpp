/*
 * Reads typed values out of parsed JSON without throwing on a wrong type: getters return false,
 * and lookups that miss give a reader on null. That lets callers chain Member and At and check
 * once at the end. The helpers below build floats, object references and curves on those getters,
 * and refuse values that do not fit. A reader does not own its JSON, so the document must outlive
 * it.
 */
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/curve_field.h"
#include "engine/field_traits.h"

namespace engine {
namespace {
using json = nlohmann::json;
const json* J(const void* p) { return static_cast<const json*>(p); }
// One shared null that lives for the rest of the program, so a reader pointing at it never
// dangles.
const json& Null() {
  static const json n;
  return n;
}
}  // namespace

bool FieldReader::isNull() const { return !json_ || J(json_)->is_null(); }
bool FieldReader::isBool() const { return json_ && J(json_)->is_boolean(); }
bool FieldReader::isNumber() const { return json_ && J(json_)->is_number(); }
bool FieldReader::isInteger() const { return json_ && J(json_)->is_number_integer(); }
bool FieldReader::isString() const { return json_ && J(json_)->is_string(); }
bool FieldReader::isArray() const { return json_ && J(json_)->is_array(); }
bool FieldReader::isObject() const { return json_ && J(json_)->is_object(); }

bool FieldReader::GetBool(bool& out) const {
  // Nothing is coerced, so 1 is not taken as true; a refused read leaves out as it was.
  if (!isBool()) return false;
  out = J(json_)->get<bool>();
  return true;
}

bool FieldReader::GetInt(int64_t& out) const {
  if (!isInteger()) return false;
  const json& j = *J(json_);
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    // Unsigned values reach beyond int64_t: 9223372036854775808 is refused instead of turning
    // negative.
    if (u > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(u);
  } else {
    out = j.get<int64_t>();
  }
  return true;
}

bool FieldReader::GetDouble(double& out) const {
  // Integers pass as well, so 1 and 1.0 both read as a double.
  if (!isNumber()) return false;
  out = J(json_)->get<double>();
  return true;
}

bool FieldReader::GetString(std::string& out) const {
  if (!isString()) return false;
  out = J(json_)->get<std::string>();
  return true;
}

size_t FieldReader::size() const {
  // The library gives size 1 for a string or number; here such values count as having no elements.
  if (!json_ || !(J(json_)->is_array() || J(json_)->is_object())) return 0;
  return J(json_)->size();
}

FieldReader FieldReader::At(size_t i) const {
  // Indexing a const JSON array out of range is undefined, so the bound is checked first.
  if (!isArray() || i >= J(json_)->size()) return {&Null(), ctx_};
  return {&(*J(json_))[i], ctx_};
}

bool FieldReader::Has(std::string_view key) const { return isObject() && J(json_)->contains(key); }

FieldReader FieldReader::Member(std::string_view key) const {
  if (!isObject()) return {&Null(), ctx_};
  auto it = J(json_)->find(key);
  if (it == J(json_)->end()) return {&Null(), ctx_};
  return {&*it, ctx_};
}

namespace detail {
namespace {
// A number beyond a float's range is refused, not converted (the conversion is undefined).
bool NarrowFloat(double d, float& out) {
  // The negated range test also refuses NaN, for which both comparisons are false.
  if (!(d >= -static_cast<double>(std::numeric_limits<float>::max()) &&
        d <= static_cast<double>(std::numeric_limits<float>::max())))
    return false;
  out = static_cast<float>(d);
  return true;
}
}  // namespace

bool ReadFloat(const FieldReader& r, float& out) {
  double d;
  return r.GetDouble(d) && NarrowFloat(d, out);
}

// The length must match exactly. A bad element stops the read with the earlier ones already
// written, so callers should drop the output on failure.
bool ReadFloats(const FieldReader& r, float* out, size_t n) {
  if (!r.isArray() || r.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!ReadFloat(r.At(i), out[i])) return false;
  }
  return true;
}

// An explicit or absent null is a valid empty reference and succeeds. An id that resolves to
// nothing is a failure, so the two cases stay apart for the caller.
bool ReadObjectRef(const FieldReader& r, EngineObject*& out) {
  if (r.isNull()) {
    out = nullptr;
    return true;
  }
  int64_t id;
  if (!r.isObject() || !r.Member("obj").GetInt(id) || !r.context()) return false;
  std::string comp;
  // The result is ignored because the member is optional; without it the name stays empty.
  r.Member("comp").GetString(comp);
  out = r.context()->ResolveObject(id, comp);
  return out != nullptr;
}
}  // namespace detail

// Builds everything in locals and assigns to v only at the end, so a refused curve leaves the old
// one whole.
bool FieldTraits<Curve>::Read(Curve& v, const FieldReader& r) {
  const FieldReader keys = r.Member("keys");
  if (!r.isObject() || !keys.isArray()) return false;
  std::vector<Keyframe> out(keys.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const FieldReader k = keys.At(i);
    float f[4] = {0, 0, 0, 0};
    const size_t n = k.isArray() ? k.size() : 0;
    // A key has two or four numbers; [0, 1] gives f = {0, 1, 0, 0}, the missing two staying zero.
    if ((n != 2 && n != 4) || !detail::ReadFloats(k, f, n)) return false;
    out[i] = Keyframe(f[0], f[1], f[2], f[3]);
  }
  WrapMode modes[2] = {WrapMode::Clamp, WrapMode::Clamp};
  const char* names[2] = {"preWrapMode", "postWrapMode"};
  for (int i = 0; i < 2; ++i) {
    // An absent mode means Clamp, while one that is present but wrong fails the whole read.
    if (!r.Has(names[i])) continue;
    int64_t m;
    // The range is checked before the cast, so no value beyond the last mode reaches the enum.
    if (!r.Member(names[i]).GetInt(m) || m < 0 || m > static_cast<int64_t>(WrapMode::PingPong)) return false;
    modes[i] = static_cast<WrapMode>(m);
  }
  v = Curve(std::move(out));
  v.preWrapMode = modes[0];
  v.postWrapMode = modes[1];
  return true;
}

}  // namespace engine
