/*
 * Renders a Value as text and compares two of them, in both cases by the alternative its variant
 * holds. ToString visits the variant: numbers go through FormatGeneral, arrays recurse into their
 * elements, and references print the name of what they point at. Equality is strict on kind and
 * compares arrays by content.
 */
#include "engine/value.h"

#include "engine/resources.h"

#include <cmath>
#include <cstdio>

namespace engine {

// Here digits counts significant digits, not decimals. %G picks the form by size: with 7 digits,
// 1234567 stays plain, while 12345678 becomes 1.234568E+07 and 0.00001 becomes 1E-05.
std::string FormatGeneral(double v, int digits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  std::string s = buf;
  // Exponent form: mantissa trimmed, exponent with sign and at least two digits ("1E+15").
  auto e = s.find('E');
  std::string mant = e == std::string::npos ? s : s.substr(0, e);
  if (mant.find('.') != std::string::npos) {
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    if (!mant.empty() && mant.back() == '.') mant.pop_back();
  }
  if (e == std::string::npos) return mant;
  std::string exp = s.substr(e + 1);
  char sign = '+';
  size_t i = 0;
  if (i < exp.size() && (exp[i] == '+' || exp[i] == '-')) sign = exp[i++];
  // The exponent ends up with two digits or more: 007 becomes 07, 5 becomes 05, and 100 stays.
  std::string digitsPart = exp.substr(i);
  while (digitsPart.size() > 2 && digitsPart.front() == '0') digitsPart.erase(0, 1);
  if (digitsPart.size() < 2) digitsPart = std::string(2 - digitsPart.size(), '0') + digitsPart;
  return mant + "E" + sign + digitsPart;
}

const char* Value::KindName(ValueKind k) {
  switch (k) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int32: return "int32";
    case ValueKind::Int64: return "int64";
    case ValueKind::Float: return "float";
    case ValueKind::Double: return "double";
    case ValueKind::String: return "string";
    case ValueKind::Array: return "array";
    case ValueKind::Payload: return "payload";
    case ValueKind::Object: return "object";
    case ValueKind::Asset: return "asset";
    case ValueKind::Vector2: return "Vector2";
    case ValueKind::Vector3: return "Vector3";
    case ValueKind::Vector4: return "Vector4";
    case ValueKind::Quaternion: return "Quaternion";
    case ValueKind::Color: return "Color";
  }
  return "?";
}

std::string Value::ToString() const {
  struct V {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    // The float widens to double on the way in; seven digits hide the noise this exposes, so 0.1f
    // prints 0.1 and not 0.100000001490116.
    std::string operator()(float f) const { return FormatGeneral(f, 7); }
    std::string operator()(double d) const { return FormatGeneral(d, 15); }
    std::string operator()(const std::string& s) const { return s; }
    // A null list and an empty one both print [].
    std::string operator()(const std::shared_ptr<ValueList>& l) const {
      std::string out = "[";
      if (l) {
        for (size_t i = 0; i < l->size(); ++i) {
          if (i) out += ", ";
          out += (*l)[i].ToString();
        }
      }
      return out + "]";
    }
    std::string operator()(const ValuePayload& p) const { return p.type ? p.type->name() : "payload"; }
    std::string operator()(const Ref<EngineObject>& r) const {
      EngineObject* o = r.get();
      return o ? o->name() : "null";
    }
    std::string operator()(const AssetPtr& a) const {
      const EngineObject* o = a.get();
      return o && o->alive() ? o->name() : "null";
    }
    std::string operator()(const Vector2& v) const { return v.ToString(); }
    std::string operator()(const Vector3& v) const { return v.ToString(); }
    std::string operator()(const Vector4& v) const { return v.ToString(); }
    std::string operator()(const Quaternion& v) const { return v.ToString(); }
    std::string operator()(const Color& v) const { return v.ToString(); }
  };
  return std::visit(V{}, v_);
}

bool Value::operator==(const Value& o) const {
  // Kinds must match before values count: int32 1 and int64 1 are not equal.
  if (v_.index() != o.v_.index()) return false;
  if (auto* a = std::get_if<std::shared_ptr<ValueList>>(&v_)) {
    auto* b = std::get_if<std::shared_ptr<ValueList>>(&o.v_);
    // The same pointer settles it without walking the list, and this also covers two null lists. A
    // null list and an empty one differ, although they print alike.
    if (*a == *b) return true;
    if (!*a || !*b) return false;
    return **a == **b;
  }
  // Floating-point rules apply here: NaN is unequal to itself, and -0 equals 0 although the two
  // print differently.
  return v_ == o.v_;
}

}  // namespace engine
