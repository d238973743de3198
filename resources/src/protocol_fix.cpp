/*
 * Gives a URL the wanted scheme, through the function installed for the current world or, without
 * one, by making it plain http.
 */
#include "resources/protocol_fix.h"

#include "core/world_owned.h"
#include "engine/world.h"
#include "resources/resource_services.h"

namespace Tolvane {

ProtocolFix::State& ProtocolFix::S() { return CurrentOrWorld<ResourceServices>().protocolFix; }

std::string ProtocolFix::WithScheme(std::string_view url, bool https) {
  // Any known scheme comes off first, so the result does not carry two.
  if (url.starts_with("https://")) url.remove_prefix(8);
  if (url.starts_with("http://")) url.remove_prefix(7);
  return (https ? std::string("https://") : std::string("http://")) + std::string(url);
}

std::string ProtocolFix::Apply(std::string_view url) {
  if (const Fn& installed = S().installed) return installed(url);
  return WithScheme(url, false);
}

}  // namespace Tolvane
