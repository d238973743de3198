#pragma once
// The record of one resource archive known to the patch updater.
#include <cstdint>
#include <optional>
#include <string>

namespace Tolvane {

struct ResPkg {
  std::optional<std::string> Type;  // "" for an archive of asset bundles, else the archive kind
  std::string Name;                 // the archive's file name
  uint32_t Size = 0;
  std::string Path;                 // the local file
  bool IsNew = false;               // downloaded in the current update pass

  // Archives of asset bundles are the ones mounted after a patch pass.
  bool IsBundlePatch() const { return Type.has_value() && Type->empty(); }
};

}  // namespace Tolvane
