#pragma once
// The bundle container (".bundle") and the manifest text, shared by the engine's reader, the
// packer and the tests. All integers little-endian:
//
//   "EBND"  u16 version (1)  u16 flags (0)  u32 index length  index  zero padding  payload
//
// The index is UTF-8 JSON; the payload starts at the next multiple of 16 after it:
//   {"name":"config/building","payload":832,
//    "assets":[{"path":"building.txt","kind":"text","offset":0,"size":812}],
//    "scenes":[{"path":"assets/scenes/game/rpg.scene","offset":816,"size":14}]}
// Offsets count from the start of the payload; the writer starts each item 16-byte aligned.
// Asset kinds are the engine's kind names ("text", "template", "data", "shadervariants",
// "manifest" ...); scenes are scene files (engine-scene/1).
//
// Manifest (the asset "AssetBundleManifest" of the bundle "main"):
//   {"bundles":[{"name":"x.cn","variant":"cn","deps":["shader/mfm"]}]}
// Every dependency names a bundle of the list; a variant is the text after the name's last ".".
//
// Readers check every field before anything is used and answer false with a reason.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"

namespace engine {

inline constexpr uint16_t kBundleVersion = 1;
inline constexpr size_t kBundleHeaderSize = 12;
inline constexpr uint32_t kBundleMaxIndexBytes = 16u << 20;
inline constexpr size_t kBundleMaxItems = size_t{1} << 16;
inline constexpr size_t kBundleMaxPathBytes = 1024;
inline constexpr size_t kManifestMaxBundles = size_t{1} << 17;

// Asset paths compare without regard to ASCII case.
bool EqualNoCaseAscii(std::string_view a, std::string_view b);

struct BundleItem {
  std::string path;
  AssetKind kind = AssetKind::Text;  // Scene for scene items
  uint64_t offset = 0;               // from the start of the payload
  uint64_t size = 0;
};

struct BundleIndex {
  std::string name;
  uint64_t payloadOffset = 0;  // from the start of the bundle
  uint64_t payloadSize = 0;
  std::vector<BundleItem> assets;
  std::vector<BundleItem> scenes;
  uint64_t totalSize() const { return payloadOffset + payloadSize; }
};

// The 12-byte header: false when it is not a bundle of this version (or has unknown flags).
bool ReadBundleHeader(std::span<const std::byte> header, uint32_t* indexLength, std::string* error);
// Validates the index text of a bundle whose first `available` bytes exist (a file's size less
// the bundle's offset in it): every item must lie inside the payload, the payload inside those
// bytes.
bool ParseBundleIndex(std::string_view json, uint32_t indexLength, uint64_t available, BundleIndex* out,
                      std::string* error);
// Header and index from the bundle's first bytes (`available` as above; at least bytes.size()).
bool ReadBundleIndex(std::span<const std::byte> bytes, uint64_t available, BundleIndex* out, std::string* error);

// Standard CRC-32 (the zip polynomial), continued from `crc` (0 to start).
uint32_t BundleCrc32(uint32_t crc, const void* data, size_t n);

// Builds a bundle in memory. Paths and kinds are written as given (tests build odd ones).
class BundleWriter {
 public:
  explicit BundleWriter(std::string name) : name_(std::move(name)) {}
  BundleWriter& Add(std::string path, AssetKind kind, std::string_view bytes);
  BundleWriter& AddScene(std::string path, std::string_view json);
  std::vector<std::byte> Finish() const;
  // Writes Finish() to a temporary file beside `out`, then renames it.
  bool WriteFile(const std::filesystem::path& out, std::string* error) const;
  const std::string& name() const { return name_; }

 private:
  struct Pending {
    std::string path;
    AssetKind kind;
    std::string bytes;
  };
  std::string name_;
  std::vector<Pending> assets_;
  std::vector<Pending> scenes_;
};

struct ManifestEntry {
  std::string name;
  std::string variant;            // "" when the bundle has none
  std::vector<std::string> deps;  // direct dependencies
};

bool ParseManifest(std::string_view json, std::vector<ManifestEntry>* out, std::string* error);
std::string WriteManifest(const std::vector<ManifestEntry>& entries);

}  // namespace engine
