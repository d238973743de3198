/*
 * Looks up display texts by key and puts them into UI components. The Strings asset stores
 * parallel Keys and Values lists, from which BuildMap makes the lookup map; Instance loads it on
 * first use. TextReplace fills its texts once on waking, while TextHelper can be applied
 * repeatedly.
 */
#include "ui/strings.h"

#include "core/logger.h"
#include "core/world_owned.h"
#include "engine/scene_object.h"
#include "resources/resource_manager.h"

namespace Tolvane {

namespace {
struct LoadedStrings {
  std::shared_ptr<Strings> asset;
};
}  // namespace

Strings& Strings::Instance() {
  LoadedStrings& loaded = CurrentOrWorld<LoadedStrings>();
  if (!loaded.asset) {
    loaded.asset = ResourceManager::IsInitialized()
                       ? std::dynamic_pointer_cast<Strings>(ResourceManager::LoadAsset(std::string(ASSET_PATH), engine::AssetKind::Data))
                       : nullptr;
    if (!loaded.asset) {
      Logger::LogWarning(std::string(ASSET_PATH) + " not exists");
      // An empty table is kept in place of a failed load, so the load and its warning are not
      // repeated and Get returns the keys. The first call should therefore come after
      // ResourceManager is initialized.
      loaded.asset = std::make_shared<Strings>();
    }
    // Only the two lists are registered as fields, so the map has to be built after loading.
    loaded.asset->BuildMap();
  }
  return *loaded.asset;
}

// An unknown key is returned as its own text, which makes it visible on screen.
std::string Strings::Get(const std::string& key) const {
  auto it = Map.find(key);
  return it == Map.end() ? key : it->second;
}

void Strings::UpdateData(std::vector<std::string> keys, std::vector<std::string> values) {
  Keys = std::move(keys);
  Values = std::move(values);
  BuildMap();
}

// Pairs the lists by position up to the shorter one: 5 keys and 4 values give at most 4 entries.
// For a repeated key the first value stays.
void Strings::BuildMap() {
  Map.clear();
  Map.reserve(Keys.size());
  size_t repeated = 0;
  for (size_t i = 0; i < Keys.size() && i < Values.size(); ++i)
    if (!Map.emplace(Keys[i], Values[i]).second) ++repeated;
  if (Keys.size() != Values.size() || repeated)
    Logger::LogWarning(std::string(ASSET_PATH) + ": " + std::to_string(Keys.size()) + " keys, " +
                       std::to_string(Values.size()) + " values, " + std::to_string(repeated) + " repeated keys");
}

void Strings::Describe(engine::TypeBuilder<Strings>& t) { t.Field("Keys", &Strings::Keys).Field("Values", &Strings::Values); }

void TextReplace::OnAwake() {
  for (const TextData& d : textData)
    if (engine::Text* text = d.component.get()) text->text = Strings::Instance().Get(d.key);
  // Removes this component once its texts are set; they do not follow a later UpdateData.
  engine::Destroy(*this);
}

void TextHelper::Apply() {
  if (engine::Dropdown* d = dropDown.get(); d && !dropDownKeys.empty()) {
    d->ClearOptions();
    std::vector<std::string> texts;
    texts.reserve(dropDownKeys.size());
    for (const std::string& key : dropDownKeys) texts.push_back(Strings::Instance().Get(key));
    d->AddOptions(texts);
    // texts has at least one entry here, because dropDownKeys was checked to be non-empty. The
    // caption is set to the first option.
    if (engine::Text* caption = d->captionText.get()) caption->text = texts.front();
  }
  if (engine::Text* t = text.get(); t && !textKey.empty()) t->text = Strings::Instance().Get(textKey);
}

void TextHelper::Describe(engine::TypeBuilder<TextHelper>& t) {
  t.Field("text", &TextHelper::text)
      .Field("textKey", &TextHelper::textKey)
      .Field("dropDown", &TextHelper::dropDown)
      .Field("dropDownKeys", &TextHelper::dropDownKeys);
}

void RegisterStringsTypes(engine::TypeRegistry& registry) {
  registry.Add<Strings>();
  registry.Add<TextReplace>();
  registry.Add<TextHelper>();
}

}  // namespace Tolvane
