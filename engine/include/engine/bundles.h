#pragma once
// Asset bundles, the engine side: open a bundle (engine/bundle_format.h) from a real file at a
// byte offset or from bytes, load its assets by path, reach its scenes through Scenes. The
// package file system is not read here: callers pass a real path and offset, or the bytes.
//
//   auto b = world.bundles().OpenFile(path, 0, offset);       // null and an error when invalid
//   auto text = b->Load<engine::TextAsset>("building", engine::AssetKind::Text);
//   auto req = b->LoadAsync("uiroot.prefab", engine::AssetKind::Template);  // done at a later phase 1
//   world.scenes().LoadAsync(b->scenePaths().front(), engine::LoadMode::Single);
//   b->Close(false);                                            // loaded assets stay usable
//
// Asynchronous forms complete at phase 1 of a later frame (after each kind's latency, the world's
// by default); reading a request's result before that completes it at once. A bundle name may be
// open once: opening a second bundle of that name fails until the first is closed. Assets are
// looked up by path, file name or file name without extension, ignoring ASCII case; loading one
// asset twice gives the same object until a sweep drops it unused. Main thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async_op.h"
#include "engine/bundle_format.h"
#include "engine/resources.h"

namespace engine {

class World;
class Bundles;
class Bundle;

// The bundle list with variants and dependencies (the asset "AssetBundleManifest" of "main").
class BundleManifest final : public Asset {
 public:
  // Null and *error when malformed.
  static std::shared_ptr<BundleManifest> FromJson(std::string_view text, std::string* error);
  AssetKind kind() const override { return AssetKind::Manifest; }

  std::vector<std::string> allBundles() const;
  // Names of the bundles that have a variant.
  std::vector<std::string> variantBundles() const;
  std::vector<std::string> dependencies(std::string_view name) const;  // direct
  // Every dependency at every depth, depth-first pre-order, each once, the bundle itself never.
  std::vector<std::string> dependencyClosure(std::string_view name) const;
  const std::vector<ManifestEntry>& entries() const { return entries_; }

 private:
  BundleManifest() = default;
  const ManifestEntry* Find(std::string_view name) const;
  std::vector<ManifestEntry> entries_;
  std::map<std::string, size_t, std::less<>> byName_;
};

// Shader variants as recorded data: warming up only counts.
class ShaderVariantCollection final : public Asset {
 public:
  struct Variant {
    std::string shader;
    std::vector<std::string> keywords;
  };
  // {"variants":[{"shader":"Mobile/Diffuse","keywords":["FOG_ON"]}]}; null and *error when malformed.
  static std::shared_ptr<ShaderVariantCollection> FromJson(std::string_view text, std::string* error);
  AssetKind kind() const override { return AssetKind::ShaderVariants; }
  const std::vector<Variant>& variants() const { return variants_; }
  void WarmUp() { ++warmUps_; }
  int warmUpCount() const { return warmUps_; }
  bool isWarmedUp() const { return warmUps_ > 0; }

 private:
  ShaderVariantCollection() = default;
  std::vector<Variant> variants_;
  int warmUps_ = 0;
};

class BundleRequest final : public AsyncOp {
 public:
  // Completes the request at once when it is still pending; null when the open failed.
  std::shared_ptr<Bundle> bundle();

 private:
  friend class Bundles;
  std::shared_ptr<Bundle> bundle_;
};

class AssetRequest final : public AsyncOp {
 public:
  // Completes the request at once when it is still pending; null when the bundle lacks it.
  AssetPtr asset();
  template <class T> std::shared_ptr<T> asset() { return std::dynamic_pointer_cast<T>(asset()); }

 private:
  friend class Bundle;
  AssetPtr asset_;
};

class Bundle : public std::enable_shared_from_this<Bundle> {
 public:
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::string& name() const { return index_.name; }
  bool closed() const { return closed_; }
  const BundleIndex& index() const { return index_; }

  // Kind Any takes the first match of any kind. Null when missing; null and an error when the
  // bundle is closed or the asset's data is malformed.
  AssetPtr Load(std::string_view path, AssetKind kind = AssetKind::Any);
  template <class T> std::shared_ptr<T> Load(std::string_view path, AssetKind kind = AssetKind::Any) {
    return std::dynamic_pointer_cast<T>(Load(path, kind));
  }
  std::shared_ptr<AssetRequest> LoadAsync(std::string_view path, AssetKind kind = AssetKind::Any);
  bool Contains(std::string_view path, AssetKind kind = AssetKind::Any) const;

  std::vector<std::string> assetPaths() const;
  std::vector<std::string> scenePaths() const;
  // The text of a scene item (by path or name), or nothing.
  bool ReadScene(std::string_view pathOrName, std::string* text) const;

  // Closes the bundle: no further loads. destroyLoaded marks every asset loaded from it dead, so
  // references read empty (holders keep the memory); otherwise they stay usable.
  void Close(bool destroyLoaded);

  // Engine sources only: where the bundle's bytes are.
  struct Source;

 private:
  friend class Bundles;
  Bundle() = default;
  const BundleItem* Find(const std::vector<BundleItem>& items, std::string_view path, AssetKind kind) const;
  bool ReadItem(const BundleItem& item, std::vector<std::byte>* out, std::string* error) const;

  Bundles* owner_ = nullptr;
  BundleIndex index_;
  std::unique_ptr<Source> source_;
  std::map<const BundleItem*, AssetPtr> loaded_;
  bool closed_ = false;
};

class Bundles {
 public:
  // bytes → asset; null (after logging why) when malformed.
  using Loader = std::function<AssetPtr(std::string_view path, std::vector<std::byte> bytes)>;

  explicit Bundles(World& world);
  ~Bundles();
  Bundles(const Bundles&) = delete;
  Bundles& operator=(const Bundles&) = delete;

  // A bundle stored in a real file from `offset` on. A nonzero crc must equal the CRC-32 of the
  // bundle's bytes. Null and a console error when unreadable, invalid or already open by name.
  std::shared_ptr<Bundle> OpenFile(const std::filesystem::path& path, uint32_t crc = 0, uint64_t offset = 0);
  std::shared_ptr<Bundle> OpenBytes(std::vector<std::byte> bytes);
  std::shared_ptr<BundleRequest> OpenFileAsync(const std::filesystem::path& path, uint32_t crc = 0,
                                               uint64_t offset = 0);
  std::shared_ptr<BundleRequest> OpenBytesAsync(std::vector<std::byte> bytes);

  // Drops every cached asset that nothing else holds, at a later phase 1; a later load makes a
  // new object.
  std::shared_ptr<AsyncOp> SweepUnused();
  int sweepCount() const { return sweeps_; }

  // Tests: while held, no bundle, asset or sweep operation completes by itself (reading a
  // result still completes it). Releasing lets due ones complete at the next phase 1.
  void HoldCompletions(bool hold);
  bool holdingCompletions() const { return hold_; }

  // Frames each kind of operation takes; negative: the world's latency.
  struct Latency {
    int bundle = -1;
    int asset = -1;
    int sweep = -1;
  } latency;

  // The open bundle of that name, or null.
  std::shared_ptr<Bundle> Find(std::string_view name) const;
  std::vector<std::shared_ptr<Bundle>> open() const;  // in open order

  // A kind's loader; text, templates and data assets use the built-in resources' loaders unless
  // one is registered here.
  void RegisterLoader(AssetKind kind, Loader loader);

  // An asset reference in a scene, template or data asset: the built-in resources first, then
  // the open bundles in open order.
  AssetPtr ResolveReference(std::string_view name, AssetKind kind);

  // Closes every bundle without destroying loaded assets (world teardown).
  void Clear();

 private:
  friend class Bundle;
  friend class BundleRequest;
  friend class AssetRequest;
  std::shared_ptr<Bundle> Adopt(std::unique_ptr<Bundle::Source> source, uint64_t available, uint32_t crc,
                                const std::filesystem::path* path, uint64_t offset);
  static std::string Where(const std::filesystem::path* path, uint64_t offset);
  void Forget(Bundle& bundle);
  void Submit(const std::shared_ptr<AsyncOp>& op, std::function<void()> complete, int latency);
  void Finish(AsyncOp& op);
  AssetPtr Decode(const Bundle& bundle, const BundleItem& item, std::vector<std::byte> bytes);

  World& world_;
  std::vector<std::weak_ptr<Bundle>> open_;
  std::vector<std::weak_ptr<Bundle>> made_;
  std::map<AssetKind, Loader> loaders_;
  std::vector<std::weak_ptr<AsyncOp>> pending_;
  bool hold_ = false;
  int sweeps_ = 0;
};

}  // namespace engine
