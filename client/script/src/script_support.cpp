/*
 * Converts engine values to JSON and back, and feeds tree files to the tree runtime. Registered
 * exporters and importers are asked before the built-in rules, and JsonMapperUtil installs the
 * project's own, without which single-precision values cannot be read. TreeFileManager::Init sets
 * up the workspace and makes the manager. Each FileOpen then loads through the current resource
 * source, and FileClose gives the bundle back under the same path.
 */
#include "client_script/script_support.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "core/logger.h"
#include "core/world_owned.h"
#include "client_script/script_services.h"
#include "client_script/resource_source.h"
#include "engine/world.h"

namespace Tolvane {

namespace {

using OrderedJson = nlohmann::ordered_json;

// The shortest decimal text that reads back as the same single-precision value.
OrderedJson ShortestFloat(float f) {
  // JSON has no form for NaN or infinity, so they become null.
  if (!std::isfinite(f)) return OrderedJson(nullptr);
  char buf[32];
  // Without a precision argument to_chars picks the shortest text: 0.1f gives "0.1", where
  // widening to double would print 0.10000000149011612.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return OrderedJson(static_cast<double>(f));
  // The text is parsed again so that the tree holds a number and not a string. A whole value such
  // as 1.0f gives "1" and is therefore written as an integer.
  return OrderedJson::parse(std::string(buf, end), nullptr, false);
}

}  // namespace

JsonMapper::State& JsonMapper::S() { return CurrentOrWorld<Script::ScriptServices>().jsonMapper; }
JsonMapperUtil::State& JsonMapperUtil::S() { return CurrentOrWorld<Script::ScriptServices>().jsonMapperUtil; }
TreeFileManager::State& TreeFileManager::S() { return CurrentOrWorld<Script::ScriptServices>().treeFileManager; }

// ---- JSON mapper ----

void JsonMapper::RegisterExporter(engine::ValueKind kind, Exporter exporter) { S().s_exporters[kind] = std::move(exporter); }

void JsonMapper::RegisterImporter(engine::ValueKind target, Importer importer) {
  S().s_importers[target] = std::move(importer);
}

OrderedJson JsonMapper::ToJsonValue(const engine::Value& v) {
  using K = engine::ValueKind;
  // List elements come back through here, so an exporter applies to them too. The vector cases
  // below call ShortestFloat directly, so a Float exporter does not change their components.
  if (auto it = S().s_exporters.find(v.kind()); it != S().s_exporters.end()) return it->second(v);
  switch (v.kind()) {
    case K::None: return nullptr;
    case K::Bool: return v.As<bool>();
    case K::Int32: return v.As<int32_t>();
    case K::Int64: return v.As<int64_t>();
    case K::Float: return ShortestFloat(v.As<float>());
    case K::Double: return std::isfinite(v.As<double>()) ? OrderedJson(v.As<double>()) : OrderedJson(nullptr);
    case K::String: return v.As<std::string>();
    case K::Array: {
      OrderedJson out = OrderedJson::array();
      for (const auto& e : v.As<engine::ValueList>()) out.push_back(ToJsonValue(e));
      return out;
    }
    case K::Vector2: {
      const auto& p = v.As<engine::Vector2>();
      return OrderedJson{{"x", ShortestFloat(p.x)}, {"y", ShortestFloat(p.y)}};
    }
    case K::Vector3: {
      const auto& p = v.As<engine::Vector3>();
      return OrderedJson{{"x", ShortestFloat(p.x)}, {"y", ShortestFloat(p.y)}, {"z", ShortestFloat(p.z)}};
    }
    default: return nullptr;  // handles and payloads have no JSON form
  }
}

std::string JsonMapper::ToJson(const engine::Value& v) {
  // Writes compact text and leaves non-ASCII characters as they are. Invalid UTF-8 is replaced,
  // where the default handler would throw.
  return ToJsonValue(v).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<engine::Value> JsonMapper::ReadAs(const nlohmann::json& node, engine::ValueKind target) {
  using K = engine::ValueKind;
  // An importer is asked just for number nodes, so it may read a number without checking. Other
  // nodes go on to the rules below.
  if (auto it = S().s_importers.find(target); it != S().s_importers.end() && node.is_number()) return it->second(node);
  switch (target) {
    // None as target means that the node decides the kind.
    case K::None:
      if (node.is_null()) return engine::Value();
      if (node.is_boolean()) return engine::Value(node.get<bool>());
      if (node.is_number_integer()) {
        const int64_t i = node.get<int64_t>();
        // Integers take the smaller kind that holds them: 2147483647 comes back as Int32 and
        // 2147483648 as Int64.
        if (i >= INT32_MIN && i <= INT32_MAX) return engine::Value(static_cast<int32_t>(i));
        return engine::Value(i);
      }
      if (node.is_number()) return engine::Value(node.get<double>());
      if (node.is_string()) return engine::Value(node.get<std::string>());
      if (node.is_array()) {
        engine::ValueList list;
        for (const auto& e : node) {
          auto item = ReadAs(e, K::None);
          // One unreadable element fails the whole list, so [1, {}] gives no value.
          if (!item) return std::nullopt;
          list.push_back(std::move(*item));
        }
        return engine::Value(std::move(list));
      }
      return std::nullopt;  // objects need a target class
    case K::Int32:
      if (node.is_number_integer()) {
        const int64_t i = node.get<int64_t>();
        // 3000000000 is refused, not cut to 32 bits. A number written as 2.0 does not get this
        // far, since the parser holds it as floating point.
        if (i >= INT32_MIN && i <= INT32_MAX) return engine::Value(static_cast<int32_t>(i));
      }
      return std::nullopt;
    case K::Int64:
      if (node.is_number_integer()) return engine::Value(node.get<int64_t>());
      return std::nullopt;
    case K::Double:
      if (node.is_number()) return engine::Value(node.get<double>());
      return std::nullopt;
    case K::Bool:
      if (node.is_boolean()) return engine::Value(node.get<bool>());
      return std::nullopt;
    case K::String:
      if (node.is_string()) return engine::Value(node.get<std::string>());
      return std::nullopt;
    default: return std::nullopt;  // single precision needs a registered reader
  }
}

void JsonMapperUtil::RegitstCustom() {
  // Registration runs once for each state, so a later call does not overwrite exporters set in
  // between.
  if (S().Registed) return;
  JsonMapper::RegisterExporter(engine::ValueKind::Vector3, [](const engine::Value& v) {
    const auto& p = v.As<engine::Vector3>();
    // Takes the place of the built-in Vector3 form: (1, 2, 3) is written as {"x":1.0,"y":2.0},
    // without z.
    return OrderedJson{{"x", static_cast<double>(p.x)}, {"y", static_cast<double>(p.y)}};
  });
  // Replaces ShortestFloat for single values, so 0.1f is now written with its full double digits.
  JsonMapper::RegisterExporter(engine::ValueKind::Float,
                               [](const engine::Value& v) { return OrderedJson(static_cast<double>(v.As<float>())); });
  JsonMapper::RegisterImporter(engine::ValueKind::Float, [](const nlohmann::json& node) -> std::optional<engine::Value> {
    return engine::Value(static_cast<float>(node.get<double>()));
  });
  S().Registed = true;
}

// ---- tree files ----

void TreeFileManager::Init() {
  if (S().isInit) return;
  S().isInit = true;
  TreeWorkspace::FilePath() = "ramulet";
  TreeWorkspace::MetaFile() = "quarrin";
  TreeWorkspace::DefaultMetaFolder() = "";
  TreeWorkspace::Format() = TreeWorkspace::FileFormat::Bson;
  S().s_owned = std::make_unique<TreeFileManager>();  // made, it is the runtime's file manager
  // A plain pointer into s_owned, valid as long as that manager is kept.
  S().m_Instance = S().s_owned.get();
}

namespace {
std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::vector<std::byte> TreeFileManager::FileOpen(const std::string& filePath, const std::string& ext) {
  const std::string path = Lower(filePath);
  const size_t first = path.find('/');
  // Refuses both "trees" and "trees/", which have nothing after the first slash.
  if (first == std::string::npos || first + 1 >= path.size()) {
    Logger::LogError("[TreeFileManager] No tree name in " + filePath);
    return {};
  }
  const size_t second = path.find('/', first + 1);
  // The name is the second segment, while the whole path is the bundle. "Trees/Guard/Main" with
  // ".bytes" loads "guard.bytes" from bundle "trees/guard/main". The extension keeps its case.
  const std::string name = path.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  auto asset = std::dynamic_pointer_cast<engine::TextAsset>(
      Script::ResourceSource::Current().LoadAsset(path, name + ext, engine::AssetKind::Text));
  if (!asset) return {};
  // Returned by value, so the bytes stay valid after FileClose. An empty result can mean a failed
  // load or an empty file.
  return asset->bytes();
}

void TreeFileManager::FileClose(const std::string& filePath, const std::string&, const std::vector<std::byte>&) {
  // The path is lowered exactly as in FileOpen, otherwise the bundle name would not match the one
  // that was loaded.
  Script::ResourceSource::Current().UnloadSyncLoadedBundle(Lower(filePath));
}

}  // namespace Tolvane
