#pragma once
// Curves as fields read from templates, for the components that declare one:
// {"keys": [[time, value] or [time, value, inTangent, outTangent], ...], "preWrapMode": 0-2,
// "postWrapMode": 0-2} (Clamp, Loop, PingPong; absent: Clamp).
#include "engine/field_traits.h"
#include "engine/math/curve.h"

namespace engine {

template <> struct FieldTraits<Curve> {
  static bool Read(Curve& v, const FieldReader& r);
  static void Clone(const Curve& s, Curve& d, CloneContext&) { d = s; }
  static Value ToValue(const Curve&) { return {}; }
  static bool FromValue(Curve&, const Value&) { return false; }
};

}  // namespace engine
