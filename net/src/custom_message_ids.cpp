/*
 * Builds one constant name table per direction from the message list macros; both lookup overloads
 * scan their own table through Find, so client and server ids may share a number.
 */
#include "net/custom_message_ids.h"

#include <array>

namespace {

#define GC_CUSTOM_NAME(name, value) CustomMessageName{#name, value},
constexpr CustomMessageName kClientNames[] = {GC_CLIENT_CUSTOM_MESSAGES(GC_CUSTOM_NAME)};
constexpr CustomMessageName kServerNames[] = {GC_SERVER_CUSTOM_MESSAGES(GC_CUSTOM_NAME)};
#undef GC_CUSTOM_NAME

// Linear scan: the first match wins, and an unknown id yields an empty view.
std::string_view Find(std::span<const CustomMessageName> names, int32_t id) {
  for (const auto& n : names)
    if (n.id == id) return n.name;
  return {};
}

}  // namespace

std::span<const CustomMessageName> ClientCustomMessageNames() { return kClientNames; }
std::span<const CustomMessageName> ServerCustomMessageNames() { return kServerNames; }

std::string_view CustomMessageNameOf(CLIENT_CUSTOM_MESSAGE_ENUM id) {
  return Find(kClientNames, static_cast<int32_t>(id));
}
std::string_view CustomMessageNameOf(SERVER_CUSTOM_MESSAGE_ENUM id) {
  return Find(kServerNames, static_cast<int32_t>(id));
}
