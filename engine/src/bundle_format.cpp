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

// The index is read with a SAX handler: it is parsed at every bundle open, and building a DOM
// for it costs more than the rest of the open. Values are collected as found, then checked.
struct Scalar {
  enum Type : uint8_t { Missing, String, Unsigned, Other };
  Type type = Missing;
  std::string text;
  uint64_t number = 0;

  static Scalar Of(Type t) {
    Scalar s;
    s.type = t;
    return s;
  }
};

struct RawItem {
  Scalar path, kind, offset, size;
  bool isObject = true;
};

// Depths: 1 inside the root object, 2 inside an "assets" or "scenes" list, 3 inside an item.
// Containers anywhere else are skipped whole; a value of the wrong type is kept as Other.
class IndexSax {
 public:
  Scalar name, payload;
  bool listBad[2] = {false, false};
  std::vector<RawItem> lists[2];  // assets, scenes
  bool tooMany = false;

  bool null() { return Put(Scalar::Of(Scalar::Other)); }
  bool boolean(bool) { return Put(Scalar::Of(Scalar::Other)); }
  bool number_integer(int64_t v) {
    if (v < 0) return Put(Scalar::Of(Scalar::Other));
    return number_unsigned(static_cast<uint64_t>(v));
  }
  bool number_unsigned(uint64_t v) {
    Scalar s = Scalar::Of(Scalar::Unsigned);
    s.number = v;
    return Put(std::move(s));
  }
  bool number_float(double, const std::string&) { return Put(Scalar::Of(Scalar::Other)); }
  bool string(std::string& v) {
    Scalar s = Scalar::Of(Scalar::String);
    s.text = std::move(v);
    return Put(std::move(s));
  }
  bool binary(json::binary_t&) { return Put(Scalar::Of(Scalar::Other)); }
  bool key(std::string& k) {
    if (skip_ == 0) key_ = std::move(k);
    return true;
  }
  bool start_object(size_t) { return Open(false); }
  bool start_array(size_t) { return Open(true); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  int ListOf(const std::string& k) const { return k == "assets" ? 0 : k == "scenes" ? 1 : -1; }

  bool Open(bool array) {
    bool descend = false;
    if (skip_ == 0) {
      if (depth_ == 0) {
        descend = !array;
      } else if (depth_ == 1 && array && ListOf(key_) >= 0) {
        list_ = ListOf(key_);
        lists[list_].clear();
        listBad[list_] = false;
        descend = true;
      } else if (depth_ == 2) {
        if (!AddItem(!array)) return false;
        descend = !array;
      } else if (!Put(Scalar::Of(Scalar::Other))) {
        return false;
      }
    }
    ++depth_;
    if (!descend) ++skip_;
    return true;
  }
  bool Close() {
    --depth_;
    if (skip_ > 0) --skip_;
    else if (depth_ == 1) list_ = -1;
    return true;
  }
  bool AddItem(bool isObject) {
    if (lists[list_].size() >= kBundleMaxItems) {
      tooMany = true;
      return false;
    }
    lists[list_].emplace_back().isObject = isObject;
    return true;
  }
  bool Put(Scalar v) {
    if (skip_ > 0) return true;
    if (depth_ == 1) {
      if (key_ == "name") name = std::move(v);
      else if (key_ == "payload") payload = std::move(v);
      else if (ListOf(key_) >= 0) listBad[ListOf(key_)] = true;
    } else if (depth_ == 2) {
      return AddItem(false);
    } else if (depth_ == 3) {
      RawItem& item = lists[list_].back();
      if (key_ == "path") item.path = std::move(v);
      else if (key_ == "kind") item.kind = std::move(v);
      else if (key_ == "offset") item.offset = std::move(v);
      else if (key_ == "size") item.size = std::move(v);
    }
    return true;
  }

  int depth_ = 0;
  int skip_ = 0;
  int list_ = -1;
  std::string key_;
};

bool CheckItems(std::vector<RawItem>& raw, const char* key, bool scenes, uint64_t payload, std::vector<BundleItem>* out,
                std::string* error) {
  std::set<std::pair<std::string, AssetKind>> seen;  // used for long lists only
  const bool pairwise = raw.size() <= 16;
  out->reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    RawItem& e = raw[i];
    std::string at = std::string(key) + " " + std::to_string(i);
    if (!e.isObject) return Fail(error, at + " is not an object");
    if (e.path.type != Scalar::String || !GoodPath(e.path.text)) return Fail(error, at + ": bad path");
    if (e.offset.type != Scalar::Unsigned) return Fail(error, at + ": bad offset");
    if (e.size.type != Scalar::Unsigned) return Fail(error, at + ": bad size");
    BundleItem item;
    item.path = std::move(e.path.text);
    item.offset = e.offset.number;
    item.size = e.size.number;
    if (scenes) {
      item.kind = AssetKind::Scene;
    } else {
      if (e.kind.type != Scalar::String) return Fail(error, at + ": bad kind");
      item.kind = AssetKindFromName(e.kind.text);
      if (item.kind == AssetKind::Any || item.kind == AssetKind::Scene)
        return Fail(error, at + ": unknown kind \"" + e.kind.text + "\"");
    }
    if (item.offset > payload || item.size > payload - item.offset)
      return Fail(error, at + " (" + item.path + ") lies outside the payload");
    bool duplicate = false;
    if (pairwise) {
      for (const auto& earlier : *out)
        if (earlier.kind == item.kind && EqualNoCaseAscii(earlier.path, item.path)) duplicate = true;
    } else {
      duplicate = !seen.insert({Lower(item.path), item.kind}).second;
    }
    if (duplicate) return Fail(error, at + ": duplicate path " + item.path);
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

bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}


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
  // Only an object is an index; anything else (or broken JSON) stops here.
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '{') {
    if (!json::accept(text)) return Fail(error, "index is not valid JSON");
    return Fail(error, "index is not an object");
  }
  IndexSax sax;
  if (!json::sax_parse(text, &sax)) {
    if (sax.tooMany) return Fail(error, "too many items");
    return Fail(error, "index is not valid JSON");
  }
  if (sax.name.type != Scalar::String || !GoodPath(sax.name.text)) return Fail(error, "index has no valid name");
  if (sax.payload.type != Scalar::Unsigned) return Fail(error, "index has no payload size");
  BundleIndex index;
  index.name = std::move(sax.name.text);
  index.payloadOffset = Align16(kBundleHeaderSize + uint64_t{indexLength});
  index.payloadSize = sax.payload.number;
  if (index.payloadOffset > available || index.payloadSize > available - index.payloadOffset)
    return Fail(error, "bundle " + index.name + " is truncated");
  const char* keys[2] = {"assets", "scenes"};
  std::vector<BundleItem>* dest[2] = {&index.assets, &index.scenes};
  for (int k = 0; k < 2; ++k) {
    if (sax.listBad[k]) return Fail(error, "bundle " + index.name + ": \"" + keys[k] + "\" is not a list");
    if (!CheckItems(sax.lists[k], keys[k], k == 1, index.payloadSize, dest[k], error)) {
      if (error) *error = "bundle " + index.name + ": " + *error;
      return false;
    }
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
