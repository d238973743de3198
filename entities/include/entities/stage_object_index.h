#pragma once
// The walk-around stage's objects as the entities look them up: stage descriptions by their
// stage index ("stage_type_id", or "stage_type_n_id"), the run-time type and whether a scene
// switch is loading. The stage layer fills it as it loads a stage; tests fill it directly.
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "entities/base_entity.h"

class StageObjectIndex final : public IEntityStages {
 public:
  // False (nothing stored) for a text that is not three or four whole numbers joined by "_".
  bool Add(std::string_view stageIndex, BaseStagePtr stage);
  void Clear() { stages_.clear(); }
  size_t size() const { return stages_.size(); }

  // None for an empty or malformed "StageIndex", or one that names no stored object.
  BaseStagePtr GetBaseStage(const NetObject& object) override;
  int32_t RpgRuntimeType() const override { return runtimeTypeSource ? runtimeTypeSource() : runtimeType; }
  bool IsLoading() const override { return loadingSource ? loadingSource() : loading; }

  int32_t runtimeType = 0;
  bool loading = false;
  // The stage layer's answers, in place of the stored objects and values when set: its look-up
  // (which knows the loaded stage and the spawn points), the run-time type and the scene switch.
  std::function<BaseStagePtr(const NetObject&)> lookup;
  std::function<int32_t()> runtimeTypeSource;
  std::function<bool()> loadingSource;

  // The parts of a stage index, or empty when it is malformed.
  static std::vector<int32_t> Parse(std::string_view stageIndex);

 private:
  std::map<std::vector<int32_t>, BaseStagePtr> stages_;
};
