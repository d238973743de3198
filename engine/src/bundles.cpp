// Asset bundles: opening, asset loads, scenes, requests, the sweep.
#include "engine/bundles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/scene_object.h"
#include "engine/scenes.h"
#include "engine/world.h"

namespace engine {

using json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Where a bundle's bytes are

struct Bundle::Source {
  virtual ~Source() = default;
  virtual uint64_t available() const = 0;  // bytes from the bundle's start to the end of its source
  virtual bool Read(uint64_t at, void* dst, size_t n) const = 0;
};

namespace {

class FileBytes final : public Bundle::Source {
 public:
  static std::unique_ptr<FileBytes> Open(const std::filesystem::path& path, uint64_t offset, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = std::string("cannot open: ") + std::strerror(errno);
      return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      *error = "not a regular file";
      return nullptr;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (offset > size) {
      ::close(fd);
      *error = "offset " + std::to_string(offset) + " lies past the end of the file";
      return nullptr;
    }
    return std::unique_ptr<FileBytes>(new FileBytes(fd, offset, size - offset));
  }
  ~FileBytes() override { ::close(fd_); }
  uint64_t available() const override { return available_; }
  bool Read(uint64_t at, void* dst, size_t n) const override {
    if (at > available_ || n > available_ - at) return false;
    auto* p = static_cast<char*>(dst);
    while (n > 0) {
      ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(base_ + at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      at += static_cast<uint64_t>(got);
      n -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  FileBytes(int fd, uint64_t base, uint64_t available) : fd_(fd), base_(base), available_(available) {}
  int fd_;
  uint64_t base_;
  uint64_t available_;
};

class MemoryBytes final : public Bundle::Source {
 public:
  explicit MemoryBytes(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
  uint64_t available() const override { return bytes_.size(); }
  bool Read(uint64_t at, void* dst, size_t n) const override {
    if (at > bytes_.size() || n > bytes_.size() - at) return false;
    if (n) std::memcpy(dst, bytes_.data() + at, n);
    return true;
  }

 private:
  std::vector<std::byte> bytes_;
};

std::string_view FileName(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Stem(std::string_view path) {
  std::string_view file = FileName(path);
  auto dot = file.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string Text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Assets of their own kinds

std::shared_ptr<BundleManifest> BundleManifest::FromJson(std::string_view text, std::string* error) {
  std::vector<ManifestEntry> entries;
  if (!ParseManifest(text, &entries, error)) return nullptr;
  auto m = std::shared_ptr<BundleManifest>(new BundleManifest());
  m->entries_ = std::move(entries);
  for (size_t i = 0; i < m->entries_.size(); ++i) m->byName_.emplace(m->entries_[i].name, i);
  m->SetName("AssetBundleManifest");
  return m;
}

const ManifestEntry* BundleManifest::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &entries_[it->second];
}

std::vector<std::string> BundleManifest::allBundles() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.name);
  return out;
}

std::vector<std::string> BundleManifest::variantBundles() const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (!e.variant.empty()) out.push_back(e.name);
  return out;
}

std::vector<std::string> BundleManifest::dependencies(std::string_view name) const {
  const ManifestEntry* e = Find(name);
  return e ? e->deps : std::vector<std::string>{};
}

std::vector<std::string> BundleManifest::dependencyClosure(std::string_view name) const {
  std::vector<std::string> out;
  const ManifestEntry* root = Find(name);
  if (!root) return out;
  std::vector<const ManifestEntry*> seen{root};
  // Explicit stack of (entry, next dependency) so a deep chain cannot exhaust the call stack.
  std::vector<std::pair<const ManifestEntry*, size_t>> stack{{root, 0}};
  while (!stack.empty()) {
    auto& [entry, next] = stack.back();
    if (next == entry->deps.size()) {
      stack.pop_back();
      continue;
    }
    const ManifestEntry* dep = Find(entry->deps[next++]);
    if (!dep || std::find(seen.begin(), seen.end(), dep) != seen.end()) continue;
    seen.push_back(dep);
    out.push_back(dep->name);
    stack.push_back({dep, 0});
  }
  return out;
}

std::shared_ptr<ShaderVariantCollection> ShaderVariantCollection::FromJson(std::string_view text, std::string* error) {
  json doc = json::parse(text, nullptr, false);
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  if (doc.is_discarded() || !doc.is_object()) return fail("shader variants are not a JSON object");
  auto list = doc.find("variants");
  if (list == doc.end() || !list->is_array()) return fail("shader variants have no variant list");
  auto c = std::shared_ptr<ShaderVariantCollection>(new ShaderVariantCollection());
  for (const json& v : *list) {
    if (!v.is_object() || !v.contains("shader") || !v["shader"].is_string()) return fail("a shader variant has no shader");
    Variant out;
    out.shader = v["shader"].get<std::string>();
    if (v.contains("keywords")) {
      if (!v["keywords"].is_array()) return fail("a shader variant has a bad keyword list");
      for (const json& k : v["keywords"]) {
        if (!k.is_string()) return fail("a shader variant has a bad keyword");
        out.keywords.push_back(k.get<std::string>());
      }
    }
    c->variants_.push_back(std::move(out));
  }
  return c;
}

// ---------------------------------------------------------------------------------------------
// Requests

std::shared_ptr<Bundle> BundleRequest::bundle() {
  if (!done())
    if (World* w = World::TryCurrent()) w->CompleteNow(*this);
  return bundle_;
}

AssetPtr AssetRequest::asset() {
  if (!done())
    if (World* w = World::TryCurrent()) w->CompleteNow(*this);
  return asset_;
}

// ---------------------------------------------------------------------------------------------
// Bundle

Bundle::~Bundle() = default;

const BundleItem* Bundle::Find(const std::vector<BundleItem>& items, std::string_view path, AssetKind kind) const {
  auto wanted = [&](const BundleItem& i) { return kind == AssetKind::Any || i.kind == kind; };
  for (const auto& i : items)
    if (wanted(i) && EqualNoCaseAscii(i.path, path)) return &i;
  for (const auto& i : items)
    if (wanted(i) && EqualNoCaseAscii(FileName(i.path), path)) return &i;
  for (const auto& i : items)
    if (wanted(i) && EqualNoCaseAscii(Stem(i.path), path)) return &i;
  return nullptr;
}

bool Bundle::ReadItem(const BundleItem& item, std::vector<std::byte>* out, std::string* error) const {
  if (!source_) {
    *error = "closed";
    return false;
  }
  // The index check keeps every item inside the payload, and the payload inside the source.
  out->resize(static_cast<size_t>(item.size));
  if (!source_->Read(index_.payloadOffset + item.offset, out->data(), out->size())) {
    *error = "cannot read " + item.path;
    return false;
  }
  return true;
}

AssetPtr Bundle::Load(std::string_view path, AssetKind kind) {
  ENGINE_MAIN_THREAD();
  if (closed_ || !owner_) {
    Console::Current().Write(Channel::Error, "[Bundle] " + name() + " is closed; cannot load " + std::string(path));
    return nullptr;
  }
  const BundleItem* item = Find(index_.assets, path, kind);
  if (!item) return nullptr;
  if (auto it = loaded_.find(item); it != loaded_.end() && it->second->alive()) return it->second;
  std::vector<std::byte> bytes;
  std::string error;
  if (!ReadItem(*item, &bytes, &error)) {
    Console::Current().Write(Channel::Error, "[Bundle] " + name() + ": " + error);
    return nullptr;
  }
  AssetPtr asset = owner_->Decode(*this, *item, std::move(bytes));
  if (!asset) return nullptr;
  loaded_[item] = asset;
  return asset;
}

std::shared_ptr<AssetRequest> Bundle::LoadAsync(std::string_view path, AssetKind kind) {
  ENGINE_MAIN_THREAD();
  auto req = std::make_shared<AssetRequest>();
  if (!owner_) {
    Console::Current().Write(Channel::Error, "[Bundle] " + name() + " outlived its world");
    return req;
  }
  std::weak_ptr<Bundle> self = weak_from_this();
  std::weak_ptr<AssetRequest> weak = req;
  owner_->Submit(
      req,
      [self, weak, p = std::string(path), kind] {
        auto r = weak.lock();
        auto b = self.lock();
        // A bundle closed meanwhile gives nothing, quietly: its holder let it go.
        if (r && b && !b->closed()) r->asset_ = b->Load(p, kind);
      },
      owner_->latency.asset);
  return req;
}

bool Bundle::Contains(std::string_view path, AssetKind kind) const { return Find(index_.assets, path, kind) != nullptr; }

std::vector<std::string> Bundle::assetPaths() const {
  std::vector<std::string> out;
  for (const auto& i : index_.assets) out.push_back(i.path);
  return out;
}

std::vector<std::string> Bundle::scenePaths() const {
  std::vector<std::string> out;
  for (const auto& i : index_.scenes) out.push_back(i.path);
  return out;
}

bool Bundle::ReadScene(std::string_view pathOrName, std::string* text) const {
  if (closed_) return false;
  const BundleItem* item = Find(index_.scenes, pathOrName, AssetKind::Scene);
  if (!item) return false;
  std::vector<std::byte> bytes;
  std::string error;
  if (!ReadItem(*item, &bytes, &error)) {
    Console::Current().Write(Channel::Error, "[Bundle] " + name() + ": " + error);
    return false;
  }
  *text = Text(bytes);
  return true;
}

void Bundle::Close(bool destroyLoaded) {
  if (closed_) return;
  closed_ = true;
  auto loaded = std::move(loaded_);
  loaded_.clear();
  if (destroyLoaded && World::TryCurrent())
    for (auto& [item, asset] : loaded)
      if (asset->alive()) DestroyNow(*asset);
  source_.reset();
  if (owner_) owner_->Forget(*this);
}

// ---------------------------------------------------------------------------------------------
// Bundles

Bundles::Bundles(World& world) : world_(world) {
  RegisterLoader(AssetKind::Manifest, [this](std::string_view path, std::vector<std::byte> bytes) -> AssetPtr {
    std::string error;
    auto m = BundleManifest::FromJson(Text(bytes), &error);
    if (!m) world_.console().Write(Channel::Error, "[Bundles] " + std::string(path) + ": " + error);
    return m;
  });
  RegisterLoader(AssetKind::ShaderVariants, [this](std::string_view path, std::vector<std::byte> bytes) -> AssetPtr {
    std::string error;
    auto c = ShaderVariantCollection::FromJson(Text(bytes), &error);
    if (!c) world_.console().Write(Channel::Error, "[Bundles] " + std::string(path) + ": " + error);
    return c;
  });
  world.scenes().AddResolver([this](std::string_view pathOrName) -> std::optional<SceneDesc> {
    for (const auto& b : open()) {
      std::string text;
      if (b->ReadScene(pathOrName, &text)) return SceneDesc::FromJson(std::move(text));
    }
    return std::nullopt;
  });
}

Bundles::~Bundles() { Clear(); }

void Bundles::RegisterLoader(AssetKind kind, Loader loader) { loaders_[kind] = std::move(loader); }

AssetPtr Bundles::Decode(const Bundle& bundle, const BundleItem& item, std::vector<std::byte> bytes) {
  const Loader* load = nullptr;
  if (auto it = loaders_.find(item.kind); it != loaders_.end()) load = &it->second;
  if (!load) load = world_.resources().FindLoader(item.kind);
  if (!load) {
    world_.console().Write(Channel::Error, "[Bundles] " + bundle.name() + ": no loader for " +
                                               AssetKindName(item.kind) + " asset " + item.path);
    return nullptr;
  }
  std::string name(Stem(item.path));
  AssetPtr asset;
  try {
    asset = (*load)(name, std::move(bytes));
  } catch (...) {
    world_.LogException("Bundles loader " + std::string(AssetKindName(item.kind)));
  }
  if (!asset) return nullptr;
  if (asset->kind() != AssetKind::Manifest) asset->SetName(name);
  return asset;
}

std::string Bundles::Where(const std::filesystem::path* path, uint64_t offset) {
  if (!path) return "from memory";
  return path->string() + (offset ? " at " + std::to_string(offset) : "");
}

std::shared_ptr<Bundle> Bundles::Adopt(std::unique_ptr<Bundle::Source> source, uint64_t available, uint32_t crc,
                                       const std::filesystem::path* path, uint64_t offset) {
  Console& con = world_.console();
  auto fail = [&](const std::string& why) -> std::shared_ptr<Bundle> {
    con.Write(Channel::Error, "[Bundles] Cannot open bundle " + Where(path, offset) + ": " + why);
    return nullptr;
  };
  // Header and index usually come in one read.
  std::string head(static_cast<size_t>(std::min<uint64_t>(available, 1024)), '\0');
  uint32_t indexLength = 0;
  std::string error;
  if (head.size() < kBundleHeaderSize || !source->Read(0, head.data(), head.size())) return fail("truncated header");
  if (!ReadBundleHeader(std::as_bytes(std::span(head)), &indexLength, &error)) return fail(error);
  if (available - kBundleHeaderSize < indexLength) return fail("truncated index");
  std::string rest;
  std::string_view text;
  if (kBundleHeaderSize + indexLength <= head.size()) {
    text = std::string_view(head).substr(kBundleHeaderSize, indexLength);
  } else {
    rest.resize(indexLength);
    if (!source->Read(kBundleHeaderSize, rest.data(), rest.size())) return fail("cannot read the index");
    text = rest;
  }
  auto bundle = std::shared_ptr<Bundle>(new Bundle());
  if (!ParseBundleIndex(text, indexLength, available, &bundle->index_, &error)) return fail(error);
  if (crc != 0) {
    uint32_t got = 0;
    std::vector<char> chunk(64 * 1024);
    for (uint64_t at = 0, total = bundle->index_.totalSize(); at < total;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), total - at));
      if (!source->Read(at, chunk.data(), n)) return fail("cannot read the bundle");
      got = BundleCrc32(got, chunk.data(), n);
      at += n;
    }
    if (got != crc) return fail("checksum mismatch");
  }
  if (Find(bundle->name())) return fail("a bundle named " + bundle->name() + " is already loaded");
  bundle->owner_ = this;
  bundle->source_ = std::move(source);
  open_.push_back(bundle);
  std::erase_if(made_, [](const std::weak_ptr<Bundle>& w) { return w.expired(); });
  made_.push_back(bundle);
  return bundle;
}

std::shared_ptr<Bundle> Bundles::OpenFile(const std::filesystem::path& path, uint32_t crc, uint64_t offset) {
  ENGINE_MAIN_THREAD();
  std::string error;
  auto source = FileBytes::Open(path, offset, &error);
  if (!source) {
    world_.console().Write(Channel::Error, "[Bundles] Cannot open bundle " + Where(&path, offset) + ": " + error);
    return nullptr;
  }
  uint64_t available = source->available();
  return Adopt(std::move(source), available, crc, &path, offset);
}

std::shared_ptr<Bundle> Bundles::OpenBytes(std::vector<std::byte> bytes) {
  ENGINE_MAIN_THREAD();
  uint64_t available = bytes.size();
  return Adopt(std::make_unique<MemoryBytes>(std::move(bytes)), available, 0, nullptr, 0);
}

std::shared_ptr<BundleRequest> Bundles::OpenFileAsync(const std::filesystem::path& path, uint32_t crc, uint64_t offset) {
  ENGINE_MAIN_THREAD();
  auto req = std::make_shared<BundleRequest>();
  std::weak_ptr<BundleRequest> weak = req;
  Submit(
      req,
      [this, weak, path, crc, offset] {
        if (auto r = weak.lock()) r->bundle_ = OpenFile(path, crc, offset);
      },
      latency.bundle);
  return req;
}

std::shared_ptr<BundleRequest> Bundles::OpenBytesAsync(std::vector<std::byte> bytes) {
  ENGINE_MAIN_THREAD();
  auto req = std::make_shared<BundleRequest>();
  std::weak_ptr<BundleRequest> weak = req;
  auto held = std::make_shared<std::vector<std::byte>>(std::move(bytes));
  Submit(
      req,
      [this, weak, held] {
        if (auto r = weak.lock()) r->bundle_ = OpenBytes(std::move(*held));
      },
      latency.bundle);
  return req;
}

std::shared_ptr<AsyncOp> Bundles::SweepUnused() {
  ENGINE_MAIN_THREAD();
  auto op = std::make_shared<AsyncOp>();
  Submit(
      op,
      [this] {
        ++sweeps_;
        for (const auto& b : open())
          for (auto it = b->loaded_.begin(); it != b->loaded_.end();)
            it = it->second.use_count() == 1 ? b->loaded_.erase(it) : std::next(it);
      },
      latency.sweep);
  return op;
}

void Bundles::Submit(const std::shared_ptr<AsyncOp>& op, std::function<void()> complete, int frames) {
  std::erase_if(pending_, [](const std::weak_ptr<AsyncOp>& w) {
    auto p = w.lock();
    return !p || p->done();
  });
  op->held_ = hold_;
  pending_.push_back(op);
  world_.Schedule(op, std::move(complete), frames);
}

void Bundles::HoldCompletions(bool hold) {
  ENGINE_MAIN_THREAD();
  hold_ = hold;
  for (const auto& w : pending_)
    if (auto op = w.lock()) op->held_ = hold;
}

std::shared_ptr<Bundle> Bundles::Find(std::string_view name) const {
  for (const auto& w : open_)
    if (auto b = w.lock(); b && !b->closed_ && b->name() == name) return b;
  return nullptr;
}

std::vector<std::shared_ptr<Bundle>> Bundles::open() const {
  std::vector<std::shared_ptr<Bundle>> out;
  for (const auto& w : open_)
    if (auto b = w.lock(); b && !b->closed_) out.push_back(std::move(b));
  return out;
}

void Bundles::Forget(Bundle& bundle) {
  std::erase_if(open_, [&](const std::weak_ptr<Bundle>& w) {
    auto b = w.lock();
    return !b || b.get() == &bundle;
  });
}

AssetPtr Bundles::ResolveReference(std::string_view name, AssetKind kind) {
  if (AssetPtr a = world_.resources().Load(name, kind)) return a;
  for (const auto& b : open())
    if (AssetPtr a = b->Load(name, kind)) return a;
  return nullptr;
}

void Bundles::Clear() {
  for (const auto& b : open()) b->Close(false);
  // Closed bundles may outlive the world in their holders: they must not reach back.
  for (const auto& w : made_)
    if (auto b = w.lock()) b->owner_ = nullptr;
  made_.clear();
  open_.clear();
  pending_.clear();
  hold_ = false;
}

}  // namespace engine
