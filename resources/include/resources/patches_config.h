#pragma once
// The patch list "Patches.json" published per application version and locale, the naming rule of
// patch files, and the update-cache file in which the updater remembers versions between runs.
//
// Every scalar of the list is a JSON string of decimal digits (a bare JSON number is not
// accepted). Any defect discards the whole list: text that is not JSON, a number out of range, a
// version piece that is not a number, two patches of one name, or an archive name that is not a
// plain file name ending in ".pkg" (no "/", "\", "..", NUL or control character), since names
// become local paths.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/res_pkg.h"

namespace Tolvane {

class FileSandbox;

// Plain mirrors of the file; absent members keep these defaults.
struct PackagesJSONItem {
  std::string Name;
  std::string Size = "0";
  std::string Crc = "0";
  std::string Auto = "0";
  std::vector<std::string> SegCrc;
};

struct PatchesJSONItem {
  std::string Name;
  std::string Size = "0";
  std::string Crc = "0";
};

struct PatchesJSON {
  std::string MaxVersion = "0";
  std::optional<std::vector<PackagesJSONItem>> Package;  // absent: the list is invalid
  std::optional<std::vector<PatchesJSONItem>> Patch;
};

// Type and version of a patch file name. `valid` is false when a piece that must be a version
// is not a signed 32-bit number.
struct PatchName {
  std::string type;
  int32_t version = 0;
  bool valid = true;
};

namespace PatchNaming {
PatchName Parse(std::string_view name);
// The text before the first "_", or empty.
std::string PackageType(std::string_view name);
// A plain file name ending in ".pkg" that is safe to join to a directory.
bool IsPlainArchiveName(std::string_view name);
// Strict decimal parsers: digits only (a leading "-" for the signed form), no blanks, in range.
std::optional<uint32_t> ParseU32(std::string_view text);
std::optional<int32_t> ParseI32(std::string_view text);
}  // namespace PatchNaming

class PatchesConfig {
 public:
  int32_t MaxVersion = 0;
  std::vector<PackagePtr> Packages;          // file order
  std::map<std::string, PatchPtr> Patches;   // by name
  std::vector<std::string> PatchTypes;       // distinct types, order of first appearance

  // Parses a patch list; nothing when the text is not a valid list (logged as an exception).
  // Local paths are the directory texts followed directly by the archive names.
  static std::unique_ptr<PatchesConfig> FromJSON(std::string_view text, const std::string& patchesDir,
                                                 const std::string& packagesDir);
  // The same with the patch updater's directories.
  static std::unique_ptr<PatchesConfig> FromJSON(std::string_view text);

  PatchPtr FindPatchByName(const std::string& name) const;
};

class UpdateCacheDataConfig {
 public:
  std::string LastAppVersion;
  std::string PatchesResVersion;
  int32_t LocalResVersion = 0;
  int32_t MaxResVersionFirstDownload = 0;

  // Reads the cache file; a missing file gives the defaults, a broken one too (logged as an
  // exception). Members absent from the file keep their defaults.
  static UpdateCacheDataConfig Load(const std::string& path, const FileSandbox& sandbox);
  // At the patch updater's cache path.
  static UpdateCacheDataConfig Load();

  // Compact JSON, members in declaration order; replaces the file through a temporary file.
  // False (logged) when it could not be written; the record in memory stays as it is.
  bool Save(const std::string& path, const FileSandbox& sandbox) const;
  bool Save() const;

  std::string ToJSON() const;
};

}  // namespace Tolvane
