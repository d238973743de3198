#include "resources/protocol_fix.h"

#include "engine/world.h"

namespace Tolvane {

ENGINE_RESET_HOOK(&ProtocolFix::ResetClassState);

std::string ProtocolFix::WithScheme(std::string_view url, bool https) {
  if (url.starts_with("https://")) url.remove_prefix(8);
  if (url.starts_with("http://")) url.remove_prefix(7);
  return (https ? std::string("https://") : std::string("http://")) + std::string(url);
}

std::string ProtocolFix::Apply(std::string_view url) {
  if (installed) return installed(url);
  return WithScheme(url, false);
}

}  // namespace Tolvane
