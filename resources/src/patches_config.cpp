/*
 * Reads the patch list and the small update cache file from JSON, and holds the rules for archive
 * names and numbers in text form. A list is first read into a mirror of plain strings, then each
 * value is checked and converted into the final config. Any broken rule throws, and FromJSON logs
 * it and returns null, so a list is taken whole or not at all. The cache file is treated more
 * gently: a missing or bad one gives default values.
 */
#include "resources/patches_config.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

#include "core/logger.h"
#include "resources/file_sandbox.h"
#include "resources/update_manager.h"

namespace Tolvane {
namespace {

using nlohmann::json;

// Thrown by the reading helpers below for a broken rule of the list, and caught in FromJSON, so it
// does not reach callers.
struct ListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An absent member gives the fallback, but one that is present with another type, null included,
// refuses the whole list.
std::string Member(const json& obj, const char* key, const std::string& fallback, const char* where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_string()) throw ListError(std::string(where) + " \"" + key + "\" is not a string");
  return it->get<std::string>();
}

// Numbers stand in the list as strings. The error names both the member and the archive, so the
// bad entry can be found from the log.
uint32_t U32(const std::string& text, const char* what, const std::string& name) {
  auto v = PatchNaming::ParseU32(text);
  if (!v) throw ListError(std::string(what) + " of " + name + " is not an unsigned 32-bit number: \"" + text + "\"");
  return *v;
}

int32_t I32(const std::string& text, const char* what, const std::string& name) {
  auto v = PatchNaming::ParseI32(text);
  if (!v) throw ListError(std::string(what) + " of " + name + " is not a signed 32-bit number: \"" + text + "\"");
  return *v;
}

// The array `key` of the list, when present: every item an object with the string members
// Name, Size and Crc, then what `more` reads of its own kind.
template <class Item, class More>
void ReadItems(const json& doc, const char* key, const char* what, std::optional<std::vector<Item>>& out, More more) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  if (!it->is_array()) throw ListError(std::string("\"") + key + "\" is not an array");
  // Filling the optional before the loop keeps an empty array apart from an absent one: FromJSON
  // accepts the first and refuses the second.
  auto& list = out.emplace();
  for (const auto& item : *it) {
    if (!item.is_object()) throw ListError(std::string("a ") + what + " item is not an object");
    Item p;
    p.Name = Member(item, "Name", p.Name, what);
    p.Size = Member(item, "Size", p.Size, what);
    p.Crc = Member(item, "Crc", p.Crc, what);
    // Runs after Name is read, because its error messages quote p.Name.
    more(item, p);
    list.push_back(std::move(p));
  }
}

PatchesJSON ReadMirror(std::string_view text) {
  // With exceptions off, bad text comes back as a discarded value and gets the same kind of error
  // as the other rules.
  json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) throw ListError("not JSON");
  if (!doc.is_object()) throw ListError("not a JSON object");
  PatchesJSON out;
  out.MaxVersion = Member(doc, "MaxVersion", out.MaxVersion, "list");
  ReadItems(doc, "Package", "package", out.Package, [](const json& item, PackagesJSONItem& p) {
    p.Auto = Member(item, "Auto", p.Auto, "package");
    if (auto s = item.find("SegCrc"); s != item.end()) {
      if (!s->is_array()) throw ListError("\"SegCrc\" of " + p.Name + " is not an array");
      for (const auto& c : *s) {
        if (!c.is_string()) throw ListError("\"SegCrc\" of " + p.Name + " holds a value that is not a string");
        // Kept as text here. PackageUpdater converts the values when a download starts, so a
        // segment checksum that is not a number refuses that one download and not the list.
        p.SegCrc.push_back(c.get<std::string>());
      }
    }
  });
  ReadItems(doc, "Patch", "patch", out.Patch, [](const json&, PatchesJSONItem&) {});
  return out;
}

// Names are later appended to a directory path, so one with a separator or ".." could point
// outside it.
void CheckName(const std::string& name) {
  if (!PatchNaming::IsPlainArchiveName(name))
    throw ListError("archive name is not a plain file name ending in .pkg: \"" + name + "\"");
}

void LogListError(const std::string& why) {
  Logger::LogException(std::make_exception_ptr(std::runtime_error("[PatchesConfig] Invalid patch list: " + why)));
}

}  // namespace

// ---- naming ----

namespace PatchNaming {

// Takes plain digits only, without sign or spaces. Leading zeros are allowed, so "007" is 7.
std::optional<uint32_t> ParseU32(std::string_view text) {
  // Ten digits are enough for the largest value, 4294967295, and keep the 64-bit sum from
  // overflowing: "4294967296" is read in full and then fails the range test.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(v);
}

// The sign is taken off before the length test, so "-2147483648" still has its ten digits, and a
// lone "-" is refused as empty. The 64-bit sum can hold 2147483648 before it is negated.
std::optional<int32_t> ParseI32(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

// Splits at "_" and "." and picks the version by the number of pieces. "12.pkg" has version 12 and
// no type set, "main_12.pkg" has type main and version 12, and "main_5_12.pkg" takes its third
// piece, again 12.
PatchName Parse(std::string_view name) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // The loop runs one step past the end to close the last piece, so even an empty name gives one
  // piece and pieces[0] exists.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '_' || name[i] == '.') {
      pieces.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  PatchName out;
  const bool firstIsNumber = ParseI32(pieces[0]).has_value();
  auto versionFrom = [&](size_t i) {
    if (auto v = ParseI32(pieces[i])) out.version = *v;
    else out.valid = false;
  };
  if (!firstIsNumber) out.type = std::string(pieces[0]);
  // Other shapes, such as "main.pkg", set no version and are not marked invalid. Only a piece in
  // the version's place that is not a number does that, as in "main_x.pkg".
  if (pieces.size() == 2 && firstIsNumber) versionFrom(0);
  else if (pieces.size() == 3) versionFrom(1);
  else if (pieces.size() == 4 && !firstIsNumber) versionFrom(2);
  return out;
}

// Needs an underscore: "main_12.pkg" gives "main", but "main.pkg" gives an empty type, where Parse
// would give "main".
std::string PackageType(std::string_view name) {
  const size_t cut = name.find('_');
  return cut == std::string_view::npos ? std::string() : std::string(name.substr(0, cut));
}

bool IsPlainArchiveName(std::string_view name) {
  constexpr std::string_view kExt = ".pkg";
  // The bare extension ".pkg" is refused, since something must stand before it.
  if (name.size() <= kExt.size() || name.substr(name.size() - kExt.size()) != kExt) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // Compared as unsigned, so the bytes of UTF-8 letters, from 0x80 up, pass and are not taken
    // for control characters below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace PatchNaming

// ---- PatchesConfig ----

std::unique_ptr<PatchesConfig> PatchesConfig::FromJSON(std::string_view text, const std::string& patchesDir,
                                                       const std::string& packagesDir) {
  // Empty text gives null without a log entry, unlike the other refusals.
  if (text.empty()) return nullptr;
  try {
    PatchesJSON mirror = ReadMirror(text);
    if (mirror.MaxVersion.empty()) throw ListError("\"MaxVersion\" is empty");
    if (!mirror.Package) throw ListError("no \"Package\" array");
    if (!mirror.Patch) throw ListError("no \"Patch\" array");

    auto config = std::make_unique<PatchesConfig>();
    config->MaxVersion = I32(mirror.MaxVersion, "\"MaxVersion\"", "the list");
    for (auto& item : *mirror.Package) {
      CheckName(item.Name);
      auto pkg = std::make_shared<Package>();
      pkg->Name = item.Name;
      pkg->Size = U32(item.Size, "\"Size\"", item.Name);
      pkg->Crc = U32(item.Crc, "\"Crc\"", item.Name);
      pkg->Auto = I32(item.Auto, "\"Auto\"", item.Name);
      pkg->SegCrc = std::move(item.SegCrc);
      // Joined without a separator, so the directory must bring its own: "packages/" and
      // "main_12.pkg" give "packages/main_12.pkg".
      pkg->Path = packagesDir + item.Name;
      pkg->Type = PatchNaming::PackageType(item.Name);
      config->Packages.push_back(std::move(pkg));
    }
    for (auto& item : *mirror.Patch) {
      CheckName(item.Name);
      auto patch = std::make_shared<Patch>();
      patch->Name = item.Name;
      patch->Crc = U32(item.Crc, "\"Crc\"", item.Name);
      patch->Size = U32(item.Size, "\"Size\"", item.Name);
      patch->Path = patchesDir + item.Name;
      const PatchName parsed = PatchNaming::Parse(item.Name);
      if (!parsed.valid) throw ListError("the version piece of " + item.Name + " is not a number");
      patch->Type = parsed.type;
      patch->Version = parsed.version;
      // Patches are looked up by name, so a second one with the same name is refused and does not
      // vanish silently in the map.
      if (config->Patches.count(item.Name)) throw ListError("two patches named " + item.Name);
      bool known = false;
      // Each type is listed once, in the order in which the list first names it.
      for (const auto& t : config->PatchTypes) known = known || t == parsed.type;
      if (!known) config->PatchTypes.push_back(parsed.type);
      config->Patches.emplace(item.Name, std::move(patch));
    }
    return config;
  } catch (const ListError& e) {
    LogListError(e.what());
  } catch (const std::exception& e) {
    LogListError(e.what());
  }
  return nullptr;
}

std::unique_ptr<PatchesConfig> PatchesConfig::FromJSON(std::string_view text) {
  return FromJSON(text, UpdateManager::settings().PatchesPath, UpdateManager::settings().PackagesPath);
}

PatchPtr PatchesConfig::FindPatchByName(const std::string& name) const {
  auto it = Patches.find(name);
  return it == Patches.end() ? nullptr : it->second;
}

// ---- UpdateCacheDataConfig ----

UpdateCacheDataConfig UpdateCacheDataConfig::Load(const std::string& path, const FileSandbox& sandbox) {
  // No file is the normal first start and gives the defaults without a log entry. A file that is
  // there but cannot be used is logged.
  UpdateCacheDataConfig out;
  if (sandbox.FileLength(path) < 0) return out;
  auto fail = [&](const std::string& why) {
    Logger::LogException(
        std::make_exception_ptr(std::runtime_error("[UpdateCacheDataConfig] Cannot read " + path + ": " + why)));
    // A fresh object and not out, which may already hold some of the members read before the bad
    // one.
    return UpdateCacheDataConfig{};
  };
  auto text = sandbox.ReadText(path, 1 << 20);
  if (!text) return fail("unreadable");
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  auto str = [&](const char* key, std::string& field) {
    auto it = doc.find(key);
    // Absent counts as success and leaves the default, so a file without some members still loads.
    if (it == doc.end()) return true;
    if (!it->is_string()) return false;
    field = it->get<std::string>();
    return true;
  };
  auto i32 = [&](const char* key, int32_t& field) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_number_integer()) return false;
    const auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    field = static_cast<int32_t>(v);
    return true;
  };
  if (!str("LastAppVersion", out.LastAppVersion) || !str("PatchesResVersion", out.PatchesResVersion) ||
      !i32("LocalResVersion", out.LocalResVersion) ||
      !i32("MaxResVersionFirstDownload", out.MaxResVersionFirstDownload))
    return fail("a member has the wrong type");
  return out;
}

std::string UpdateCacheDataConfig::ToJSON() const {
  nlohmann::ordered_json doc;
  doc["LastAppVersion"] = LastAppVersion;
  doc["PatchesResVersion"] = PatchesResVersion;
  doc["LocalResVersion"] = LocalResVersion;
  doc["MaxResVersionFirstDownload"] = MaxResVersionFirstDownload;
  // Bytes that are not valid UTF-8 are replaced, where the default handler would throw and the
  // save would fail.
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool UpdateCacheDataConfig::Save(const std::string& path, const FileSandbox& sandbox) const {
  return sandbox.WriteAtomic(path, ToJSON());
}

UpdateCacheDataConfig UpdateCacheDataConfig::Load() {
  return Load(UpdateManager::settings().CacheJsonPath, UpdateManager::Sandbox());
}

bool UpdateCacheDataConfig::Save() const { return Save(UpdateManager::settings().CacheJsonPath, UpdateManager::Sandbox()); }

}  // namespace Tolvane
