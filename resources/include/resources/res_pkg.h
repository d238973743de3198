#pragma once
// Records of the downloadable archives named by the patch list: packages (large archives fetched
// in segments) and patches (archives fetched whole, chained by version).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tolvane {

// One resource archive known to the patch updater.
struct ResPkg {
  virtual ~ResPkg() = default;

  std::string Type;  // empty for an archive of asset bundles, else the kind taken from its name
  std::string Name;  // file name of the archive
  uint32_t Size = 0;
  std::string Path;  // local file path
  bool IsNew = false;  // fetched (or re-verified) in the current update pass

  // Archives of asset bundles, which the start-up mounts into the package file system.
  bool IsBundlePatch() const { return Type.empty(); }
  virtual bool IsPackage() const { return false; }
};

struct Package final : ResPkg {
  int32_t Auto = 0;                // 1: fetched by every pass; otherwise on demand only
  std::vector<std::string> SegCrc;  // CRC-32 of each 8 MiB segment, as texts
  // CRC-32 of the whole archive; a package is accepted only once its file matches it.
  uint32_t Crc = 0;
  bool IsPackage() const override { return true; }
};

struct Patch final : ResPkg {
  uint32_t Crc = 0;      // expected checksum of the whole file
  int32_t Version = 0;   // from the name
  uint32_t CurCrc = 0;   // checksum of the file on disk, computed during a pass
  bool Ready = false;    // present and verified in the current pass
};

using ResPkgPtr = std::shared_ptr<ResPkg>;
using PackagePtr = std::shared_ptr<Package>;
using PatchPtr = std::shared_ptr<Patch>;

}  // namespace Tolvane
