#pragma once
// Script support services: the JSON mapper with the system's own writers and reader, and the
// behaviour-tree file loader that reads tree files from the bundles.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client_script/platform_types.h"
#include "engine/value.h"

namespace Tolvane {

// The JSON reader and writer scripts and compiled code serialise with. Custom writers replace
// the default form of a value kind; custom readers convert a JSON value into a target kind.
// Without them a 3-D vector is written with its three components, a single-precision number by
// its shortest decimal text, and a JSON number is not read into a single-precision target.
class JsonMapper {
 public:
  JsonMapper() = delete;
  using Exporter = std::function<nlohmann::ordered_json(const engine::Value&)>;
  using Importer = std::function<std::optional<engine::Value>(const nlohmann::json&)>;

  static void RegisterExporter(engine::ValueKind kind, Exporter exporter);
  // A reader for JSON numbers (`fromDouble`: read as double) into values of `target`.
  static void RegisterImporter(engine::ValueKind target, Importer importer);
  static size_t ExporterCount() { return S().s_exporters.size(); }
  static size_t ImporterCount() { return S().s_importers.size(); }

  static nlohmann::ordered_json ToJsonValue(const engine::Value& v);
  static std::string ToJson(const engine::Value& v);
  // The JSON value read as `target` (None: as it comes); none when it cannot be.
  static std::optional<engine::Value> ReadAs(const nlohmann::json& node, engine::ValueKind target);


 private:

 public:
  // One client's writers and readers.
  struct State {
    std::map<engine::ValueKind, Exporter> s_exporters;
    std::map<engine::ValueKind, Importer> s_importers;
  };

 private:
  static State& S();
};

class JsonMapperUtil {
 public:
  JsonMapperUtil() = delete;
  // The vector writer (x and y only, widened to double), the single-precision writer (its exact
  // double widening) and the double-to-single reader; once per process.
  static void RegitstCustom();

 public:
  static bool& Registed() { return S().Registed; }

 public:
  // One client's registration.
  struct State {
    bool Registed = false;
  };

 private:
  static State& S();
};

// The behaviour-tree runtime's loader: a tree T requested with extension E is the text asset
// "t" + E of the bundle "<tree folder>/t", all lower case.
class TreeFileManager final : public TreeFileManagerBase {
 public:

  static void Init();
  std::vector<std::byte> FileOpen(const std::string& filePath, const std::string& ext) override;
  void FileClose(const std::string& filePath, const std::string& ext, const std::vector<std::byte>& bytes) override;


 private:

 public:
  static TreeFileManager*& m_Instance() { return S().m_Instance; }
  static bool& isInit() { return S().isInit; }

 public:
  // One client's tree loader.
  struct State {
    TreeFileManager* m_Instance = nullptr;
    bool isInit = false;
    std::unique_ptr<TreeFileManager> s_owned;
  };

 private:
  static State& S();
};

}  // namespace Tolvane
