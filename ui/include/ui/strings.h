#pragma once
// The client's own key → text asset for fixed labels, and the component that puts its texts on
// text components once when it is created and then removes itself. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "engine/ui_controls.h"
#include "engine/ui_graphics.h"

namespace Tolvane {

class Strings : public engine::DataAsset {
  ENGINE_DATA_ASSET(Strings, "Tolvane.Strings", engine::DataAsset)

 public:
  Strings() = default;
  static constexpr std::string_view ASSET_PATH = "assets/strings/strings.asset";

  // Serialised: parallel lists, the text of Keys[i] is Values[i].
  std::vector<std::string> Keys;
  std::vector<std::string> Values;

  // The loaded asset of the current context or world, loaded on first use; a missing asset
  // logs once and answers every key with itself.
  static Strings& Instance();
  // The text for `key`, or the key itself.
  std::string Get(const std::string& key) const;
  void UpdateData(std::vector<std::string> keys, std::vector<std::string> values);
  // Rebuilds the map from the lists: a key without a value, or a repeated key (the first one
  // stays), is logged and skipped instead of failing the whole asset.
  void BuildMap();

  static void Describe(engine::TypeBuilder<Strings>& t);

 private:
  std::unordered_map<std::string, std::string> Map;
};

struct TextData {
  engine::Ref<engine::Text> component;
  std::string key;
  std::string value;  // not read at run time
};

class TextReplace : public engine::Component {
  ENGINE_COMPONENT(TextReplace, "TextReplace", engine::Component)

 public:
  TextReplace() = default;
  std::vector<TextData> textData;
  // Puts every entry's text on its component, then removes this component.
  void OnAwake();

 protected:
  void OnCreated() override { OnAwake(); }
};

// Puts the texts of one label and one drop-down list's options when it is created.
class TextHelper : public engine::Component {
  ENGINE_COMPONENT(TextHelper, "Tolvane.TextHelper", engine::Component)

 public:
  TextHelper() = default;
  engine::Ref<engine::Text> text;
  std::string textKey;
  engine::Ref<engine::Dropdown> dropDown;
  std::vector<std::string> dropDownKeys;
  void Apply();
  static void Describe(engine::TypeBuilder<TextHelper>& t);

 protected:
  void OnCreated() override { Apply(); }
};

void RegisterStringsTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
