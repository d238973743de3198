// Bundle container and manifest text: reader, writer, checksum.
#include "engine/bundle_format.h"

#include <array>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

namespace engine {

using json = nlohmann::json;

namespace {

constexpr char kMagic[4] = {'E', 'B', 'N', 'D'};

uint64_t Align16(uint64_t v) { return (v + 15) & ~uint64_t{15}; }

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

uint16_t U16(const std::byte* p) { return static_cast<uint16_t>(std::to_integer<unsigned>(p[0]) | (std::to_integer<unsigned>(p[1]) << 8)); }
uint32_t U32(const std::byte* p) {
  return std::to_integer<uint32_t>(p[0]) | (std::to_integer<uint32_t>(p[1]) << 8) |
         (std::to_integer<uint32_t>(p[2]) << 16) | (std::to_integer<uint32_t>(p[3]) << 24);
}
void PutU16(std::vector<std::byte>& out, uint16_t v) {
  out.push_back(std::byte(v & 0xFF));
  out.push_back(std::byte(v >> 8));
}
void PutU32(std::vector<std::byte>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::byte((v >> (8 * i)) & 0xFF));
}

// No control characters; the JSON parser has already checked the UTF-8.
bool GoodPath(const std::string& p) {
  if (p.empty() || p.size() > kBundleMaxPathBytes) return false;
  for (char c : p)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool ReadItems(const json& doc, const char* key, bool scenes, uint64_t payload, std::vector<BundleItem>* out,
               std::string* error) {
  if (!doc.contains(key)) return true;
  const json& list = doc[key];
  if (!list.is_array()) return Fail(error, std::string("\"") + key + "\" is not a list");
  if (list.size() > kBundleMaxItems) return Fail(error, std::string("too many ") + key);
  std::set<std::pair<std::string, AssetKind>> seen;
  out->reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const json& e = list[i];
    std::string at = std::string(key) + " " + std::to_string(i);
    if (!e.is_object()) return Fail(error, at + " is not an object");
    auto path = e.find("path");
    auto offset = e.find("offset");
    auto size = e.find("size");
    if (path == e.end() || !path->is_string() || !GoodPath(path->get_ref<const std::string&>()))
      return Fail(error, at + ": bad path");
    if (offset == e.end() || !offset->is_number_unsigned()) return Fail(error, at + ": bad offset");
    if (size == e.end() || !size->is_number_unsigned()) return Fail(error, at + ": bad size");
    BundleItem item;
    item.path = path->get<std::string>();
    item.offset = offset->get<uint64_t>();
    item.size = size->get<uint64_t>();
    if (scenes) {
      item.kind = AssetKind::Scene;
    } else {
      auto kind = e.find("kind");
      if (kind == e.end() || !kind->is_string()) return Fail(error, at + ": bad kind");
      item.kind = AssetKindFromName(kind->get<std::string>());
      if (item.kind == AssetKind::Any || item.kind == AssetKind::Scene)
        return Fail(error, at + ": unknown kind \"" + kind->get<std::string>() + "\"");
    }
    if (item.offset > payload || item.size > payload - item.offset)
      return Fail(error, at + " (" + item.path + ") lies outside the payload");
    if (!seen.insert({Lower(item.path), item.kind}).second) return Fail(error, at + ": duplicate path " + item.path);
    out->push_back(std::move(item));
  }
  return true;
}

struct CrcTable {
  std::array<uint32_t, 256> t{};
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
  }
};

}  // namespace

bool ReadBundleHeader(std::span<const std::byte> header, uint32_t* indexLength, std::string* error) {
  if (header.size() < kBundleHeaderSize) return Fail(error, "truncated header");
  if (std::memcmp(header.data(), kMagic, 4) != 0) return Fail(error, "not a bundle (bad magic)");
  uint16_t version = U16(header.data() + 4);
  uint16_t flags = U16(header.data() + 6);
  if (version != kBundleVersion) return Fail(error, "unsupported bundle version " + std::to_string(version));
  if (flags != 0) return Fail(error, "unknown bundle flags " + std::to_string(flags));
  uint32_t len = U32(header.data() + 8);
  if (len == 0 || len > kBundleMaxIndexBytes) return Fail(error, "bad index length " + std::to_string(len));
  *indexLength = len;
  return true;
}

bool ParseBundleIndex(std::string_view text, uint32_t indexLength, uint64_t available, BundleIndex* out,
                      std::string* error) {
  if (text.size() != indexLength) return Fail(error, "truncated index");
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Fail(error, "index is not valid JSON");
  if (!doc.is_object()) return Fail(error, "index is not an object");
  auto name = doc.find("name");
  if (name == doc.end() || !name->is_string() || !GoodPath(name->get_ref<const std::string&>()))
    return Fail(error, "index has no valid name");
  auto payload = doc.find("payload");
  if (payload == doc.end() || !payload->is_number_unsigned()) return Fail(error, "index has no payload size");
  BundleIndex index;
  index.name = name->get<std::string>();
  index.payloadOffset = Align16(kBundleHeaderSize + uint64_t{indexLength});
  index.payloadSize = payload->get<uint64_t>();
  if (index.payloadOffset > available || index.payloadSize > available - index.payloadOffset)
    return Fail(error, "bundle " + index.name + " is truncated");
  if (!ReadItems(doc, "assets", false, index.payloadSize, &index.assets, error) ||
      !ReadItems(doc, "scenes", true, index.payloadSize, &index.scenes, error)) {
    if (error) *error = "bundle " + index.name + ": " + *error;
    return false;
  }
  *out = std::move(index);
  return true;
}

bool ReadBundleIndex(std::span<const std::byte> bytes, uint64_t available, BundleIndex* out, std::string* error) {
  uint32_t len = 0;
  if (!ReadBundleHeader(bytes, &len, error)) return false;
  if (bytes.size() - kBundleHeaderSize < len) return Fail(error, "truncated index");
  std::string_view text(reinterpret_cast<const char*>(bytes.data() + kBundleHeaderSize), len);
  return ParseBundleIndex(text, len, std::max<uint64_t>(available, bytes.size()), out, error);
}

uint32_t BundleCrc32(uint32_t crc, const void* data, size_t n) {
  static const CrcTable table;
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t c = ~crc;
  for (size_t i = 0; i < n; ++i) c = table.t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

BundleWriter& BundleWriter::Add(std::string path, AssetKind kind, std::string_view bytes) {
  assets_.push_back({std::move(path), kind, std::string(bytes)});
  return *this;
}

BundleWriter& BundleWriter::AddScene(std::string path, std::string_view text) {
  scenes_.push_back({std::move(path), AssetKind::Scene, std::string(text)});
  return *this;
}

std::vector<std::byte> BundleWriter::Finish() const {
  json index = json::object();
  index["name"] = name_;
  uint64_t at = 0;
  auto place = [&](const std::vector<Pending>& items, bool scenes) {
    json list = json::array();
    for (const auto& p : items) {
      json e = {{"path", p.path}, {"offset", at}, {"size", p.bytes.size()}};
      if (!scenes) e["kind"] = AssetKindName(p.kind);
      list.push_back(std::move(e));
      at = Align16(at + p.bytes.size());
    }
    return list;
  };
  index["assets"] = place(assets_, false);
  index["scenes"] = place(scenes_, true);
  index["payload"] = at;
  std::string text = index.dump();

  std::vector<std::byte> out;
  const uint64_t payloadOffset = Align16(kBundleHeaderSize + text.size());
  out.reserve(payloadOffset + at);
  for (char c : kMagic) out.push_back(std::byte(c));
  PutU16(out, kBundleVersion);
  PutU16(out, 0);
  PutU32(out, static_cast<uint32_t>(text.size()));
  for (char c : text) out.push_back(std::byte(c));
  out.resize(payloadOffset, std::byte{0});
  for (const auto* items : {&assets_, &scenes_})
    for (const auto& p : *items) {
      for (char c : p.bytes) out.push_back(std::byte(c));
      out.resize(Align16(out.size()), std::byte{0});
    }
  out.resize(payloadOffset + at, std::byte{0});
  return out;
}

bool BundleWriter::WriteFile(const std::filesystem::path& outPath, std::string* error) const {
  std::vector<std::byte> bytes = Finish();
  std::error_code ec;
  if (outPath.has_parent_path()) std::filesystem::create_directories(outPath.parent_path(), ec);
  std::filesystem::path temp = outPath;
  temp += ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::filesystem::remove(temp, ec);
      return Fail(error, "cannot write " + temp.string());
    }
  }
  std::filesystem::rename(temp, outPath, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Fail(error, "cannot rename " + temp.string() + " to " + outPath.string());
  }
  return true;
}

bool ParseManifest(std::string_view text, std::vector<ManifestEntry>* out, std::string* error) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Fail(error, "manifest is not a JSON object");
  auto list = doc.find("bundles");
  if (list == doc.end() || !list->is_array()) return Fail(error, "manifest has no bundle list");
  if (list->size() > kManifestMaxBundles) return Fail(error, "manifest lists too many bundles");
  std::vector<ManifestEntry> entries;
  std::set<std::string, std::less<>> names;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& e = (*list)[i];
    std::string at = "manifest bundle " + std::to_string(i);
    if (!e.is_object()) return Fail(error, at + " is not an object");
    auto name = e.find("name");
    if (name == e.end() || !name->is_string() || !GoodPath(name->get_ref<const std::string&>()))
      return Fail(error, at + ": bad name");
    ManifestEntry entry;
    entry.name = name->get<std::string>();
    if (auto v = e.find("variant"); v != e.end()) {
      if (!v->is_string()) return Fail(error, at + ": bad variant");
      entry.variant = v->get<std::string>();
      if (!entry.variant.empty()) {
        auto dot = entry.name.rfind('.');
        if (dot == std::string::npos || entry.name.substr(dot + 1) != entry.variant)
          return Fail(error, at + ": variant \"" + entry.variant + "\" does not end the name " + entry.name);
      }
    }
    if (auto d = e.find("deps"); d != e.end()) {
      if (!d->is_array()) return Fail(error, at + ": bad dependency list");
      for (const json& dep : *d) {
        if (!dep.is_string() || !GoodPath(dep.get_ref<const std::string&>())) return Fail(error, at + ": bad dependency");
        entry.deps.push_back(dep.get<std::string>());
      }
    }
    if (!names.insert(entry.name).second) return Fail(error, at + ": duplicate name " + entry.name);
    entries.push_back(std::move(entry));
  }
  for (const auto& e : entries)
    for (const auto& d : e.deps)
      if (!names.count(d)) return Fail(error, "bundle " + e.name + " depends on unknown bundle " + d);
  *out = std::move(entries);
  return true;
}

std::string WriteManifest(const std::vector<ManifestEntry>& entries) {
  json list = json::array();
  for (const auto& e : entries) {
    json j = {{"name", e.name}, {"variant", e.variant}, {"deps", e.deps}};
    list.push_back(std::move(j));
  }
  return json{{"bundles", std::move(list)}}.dump();
}

}  // namespace engine
