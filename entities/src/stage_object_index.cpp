/*
 * Maps stage indexes of three or four underscore-separated integers to stages; Add and
 * GetBaseStage both go through Parse, so stored and looked-up keys are built alike.
 */
#include "entities/stage_object_index.h"

#include "entity_props.h"
#include "objects/net_object.h"

std::vector<int32_t> StageObjectIndex::Parse(std::string_view stageIndex) {
  std::vector<int32_t> parts;
  while (true) {
    const size_t cut = stageIndex.find('_');
    int32_t v = 0;
    if (!entity_props::ParseInt(stageIndex.substr(0, cut), &v)) return {};
    parts.push_back(v);
    if (cut == std::string_view::npos) break;
    stageIndex.remove_prefix(cut + 1);
    // A separator after the fourth number means a fifth part: "1_2_3_4" passes, "1_2_3_4_5" gives
    // the empty result.
    if (parts.size() == 4) return {};
  }
  if (parts.size() < 3) return {};
  return parts;
}

bool StageObjectIndex::Add(std::string_view stageIndex, BaseStagePtr stage) {
  std::vector<int32_t> key = Parse(stageIndex);
  if (key.empty() || !stage) return false;
  // A repeated key replaces the earlier stage.
  stages_.insert_or_assign(std::move(key), std::move(stage));
  return true;
}

BaseStagePtr StageObjectIndex::GetBaseStage(const NetObject& object) {
  // A set lookup replaces the table entirely, even when it returns null.
  if (lookup) return lookup(object);
  NetValue v = object.GetPropertyUnsafe("StageIndex");
  const std::string* text = v.TryGet<std::string>();
  if (!text) return nullptr;
  std::vector<int32_t> key = Parse(*text);
  if (key.empty()) return nullptr;
  auto it = stages_.find(key);
  return it == stages_.end() ? nullptr : it->second;
}
