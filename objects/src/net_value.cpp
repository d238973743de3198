/*
 * Maps engine values to NetValueKind and back to zero values and printable names. Kind() works the
 * kind out from the engine value on each call, and PrintTo joins that kind's name with the value's
 * text.
 */
#include "objects/net_value.h"

#include <ostream>

const char* NetValueKindName(NetValueKind kind) {
  switch (kind) {
    case NetValueKind::None: return "none";
    case NetValueKind::Bool: return "bool";
    case NetValueKind::UInt8: return "uint8";
    case NetValueKind::Int16: return "int16";
    case NetValueKind::Int32: return "int32";
    case NetValueKind::Int64: return "int64";
    case NetValueKind::Float: return "float";
    case NetValueKind::Double: return "double";
    case NetValueKind::String: return "string";
    case NetValueKind::Object: return "object";
  }
  // Reached just by a number outside the enum, since the switch names its kinds without a default.
  return "unknown";
}

const engine::Value& NetValue::None() {
  // One shared empty value, so the returned reference stays valid after the call.
  static const engine::Value none;
  return none;
}

NetValueKind NetValue::Kind() const {
  if (!p_) return NetValueKind::None;
  switch (p_->kind()) {
    case engine::ValueKind::None: return NetValueKind::None;
    case engine::ValueKind::Bool: return NetValueKind::Bool;
    case engine::ValueKind::Int32: return NetValueKind::Int32;
    case engine::ValueKind::Int64: return NetValueKind::Int64;
    case engine::ValueKind::Float: return NetValueKind::Float;
    case engine::ValueKind::Double: return NetValueKind::Double;
    case engine::ValueKind::String: return NetValueKind::String;
    case engine::ValueKind::Payload:
      // The engine holds both small integers as payloads, so the stored C++ type has to be tested;
      // other payloads count as objects.
      if (p_->Is<uint8_t>()) return NetValueKind::UInt8;
      if (p_->Is<int16_t>()) return NetValueKind::Int16;
      return NetValueKind::Object;
    default: return NetValueKind::Object;
  }
}

NetValue ZeroOfKind(NetValueKind kind) {
  switch (kind) {
    case NetValueKind::Bool: return NetValue::Of(false);
    case NetValueKind::UInt8: return NetValue::Of(uint8_t{0});
    case NetValueKind::Int16: return NetValue::Of(int16_t{0});
    case NetValueKind::Int32: return NetValue::Of(int32_t{0});
    case NetValueKind::Int64: return NetValue::Of(int64_t{0});
    case NetValueKind::Float: return NetValue::Of(0.0f);
    case NetValueKind::Double: return NetValue::Of(0.0);
    // None, String and Object have no zero here and give an empty NetValue.
    default: return {};
  }
}

void PrintTo(const NetValue& v, std::ostream* os) {
  *os << NetValueKindName(v.Kind());
  if (!v.IsNone()) *os << " " << v.ToString();
}
