#pragma once
// Lenient property reads for the entities: a property read as the type the entity wants,
// whatever kind the server stored it as. Absent or unreadable values give 0 or "".
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "objects/net_object.h"

namespace entity_props {

// A decimal number at the text's start; 0 when unreadable.
inline float ParseFloat(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && std::isfinite(v) ? v : 0;
}

// The whole text as a decimal 32-bit number.
inline bool ParseInt(std::string_view s, int32_t* out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The whole text as a decimal number, else 0 (a bad effect id in a cell plays nothing).
inline int32_t IntOrZero(std::string_view s) {
  int32_t v = 0;
  return ParseInt(s, &v) ? v : 0;
}

inline float PropertyFloat(NetObject& o, std::string_view name) {
  NetValue v = o.GetProperty(name);
  if (v.IsNone()) return 0;
  if (auto* f = v.TryGet<float>()) return *f;
  if (auto* d = v.TryGet<double>()) return static_cast<float>(*d);
  if (auto* i = v.TryGet<int32_t>()) return static_cast<float>(*i);
  if (auto* l = v.TryGet<int64_t>()) return static_cast<float>(*l);
  if (auto* s = v.TryGet<std::string>()) return ParseFloat(*s);
  return 0;
}

inline int64_t PropertyInt(NetObject& o, std::string_view name) {
  NetValue v = o.GetProperty(name);
  if (v.IsNone()) return 0;
  if (auto* b = v.TryGet<bool>()) return *b ? 1 : 0;
  if (auto* i = v.TryGet<int32_t>()) return *i;
  if (auto* l = v.TryGet<int64_t>()) return *l;
  if (auto* f = v.TryGet<float>()) return std::isfinite(*f) ? static_cast<int64_t>(std::clamp(*f, -1e9f, 1e9f)) : 0;
  return 0;
}

// The value as a 32-bit number; values outside the range give 0.
inline int32_t PropertyInt32(NetObject& o, std::string_view name) {
  const int64_t v = PropertyInt(o, name);
  return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : 0;
}

inline bool PropertyBool(NetObject& o, std::string_view name) { return PropertyInt(o, name) != 0; }

inline std::string PropertyText(NetObject& o, std::string_view name) {
  NetValue v = o.GetProperty(name);
  if (v.IsNone()) return {};
  if (auto* s = v.TryGet<std::string>()) return *s;
  return v.ToString();
}

}  // namespace entity_props
