#pragma once
// Boxing of the integer kinds that engine::Value has no slot for. They are kept as payloads of
// their exact type, so a boxed int16 is never read back as an int32 and the conversions to
// protocol items can tell a uint8 from a bool.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/value.h"

template <class T>
engine::Value BoxValue(T v) {
  if constexpr (std::is_enum_v<T>) {
    return BoxValue(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                       std::is_same_v<T, float> || std::is_same_v<T, double>) {
    return engine::Value(v);
  } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> ||
                       std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> ||
                       std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t>) {
    return engine::Value::Payload(std::make_shared<T>(v));
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    return engine::Value(std::string_view(v));
  } else {
    static_assert(sizeof(T) == 0, "no boxed form for this type");
  }
}

// Exact-kind test and read of a boxed value, for the payload kinds as for the native ones.
template <class T>
const T* UnboxExact(const engine::Value& v) {
  return v.TryGet<T>();
}
