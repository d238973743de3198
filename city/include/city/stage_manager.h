#pragma once
// Walk-around stages: the stage description file of one stage id ("dict_stage_{id}" in bundle
// "stage/dict_stage_{id}") read into one BaseStage per stage object, grouped by function type,
// and the look-ups the entities and the scripts make on them. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/singleton.h"
#include "objects/stage_records.h"
#include "tables/td_stage_common.h"

class NetObject;

// The identity of a walk-around stage.
class DefalutStage {
 public:
  int32_t stageId = 0;
  int32_t sceneId = 0;
};

// The active path-finding grid as the scripts see it.
struct PathGridSize {
  int32_t mapNodeWidth = 0;
  int32_t mapNodeHeight = 0;
  float mapNodeSize = 0;
};

// Reads one stage description into records. Refuses wrong kinds with one line naming the file and
// the field ("dict_stage_12: monster[3].pos: expected 3 numbers"); nesting beyond kMaxDepth is
// refused before anything is built.
class StageFileReader {
 public:
  static constexpr int kMaxDepth = 32;
  using Lists = std::map<int32_t, std::vector<std::shared_ptr<BaseStage>>>;

  struct Result {
    bool ok = false;
    std::string error;  // "name: field: expected ..." when not ok
    int32_t stageId = 0;
    int32_t sceneId = 0;
  };

  // Fills `lists` (the sixteen lists, already emptied) in file order; on a fault the lists read
  // before it keep their objects. `setData` derives the table-based fields of each object.
  static Result Read(std::string_view name, std::string_view text, Lists& lists, bool setData = true);
};

class StageManager : public ManagerTemplate<StageManager> {
  ENGINE_COMPONENT(StageManager, "StageManager", ManagerTemplate<StageManager>)

 public:
  static constexpr const char* kClearancedStageRec = "ClearancedStageRec";
  // Function types in file order with their keys (type 16 has none).
  struct TypeKey {
    int32_t type;
    const char* key;
  };
  static const std::vector<TypeKey>& TypeKeys();

  const DefalutStage& defalutStage() const { return *m_DefalutStage; }
  DefalutStage& mutableDefalutStage() { return *m_DefalutStage; }

  // Reads the stage file of that id; ids of 0 or less are ignored. A missing asset leaves the
  // loaded stage as it was. A malformed file empties every list first, logs the field at fault,
  // keeps what was read before it, raises no EntityStageCreate and leaves no stage loaded.
  void LoadLevel(int32_t stageID);
  // Loads from text directly (tests, tools); the asset name is used in error lines.
  bool LoadText(std::string_view name, std::string_view text);
  int32_t requestedStageId() const { return m_RequestedStageId; }
  // A stage is loaded and its look-ups answer.
  bool loaded() const { return m_Loaded; }

  // By the object's "StageIndex": three parts (stage, type, id) or four (stage, type, funcId, id).
  BaseStagePtr GetBaseStage(const NetObject* netObject);
  BaseStagePtr GetBaseStage(std::string_view stageIndex);
  BaseStagePtr GetBaseStage(int32_t stageId, int32_t stageType, int32_t id);
  // The spawn point of a spawned object: its stageIndexData is rewritten on every call.
  BaseStagePtr GetBaseStage(int32_t stageId, int32_t stageType, int32_t id, int32_t functionId);
  BaseStagePtr GetBaseStageData(int32_t rpgFuncType, int32_t id) const;
  BaseStagePtr GetBaseStageData(int32_t id) const;
  const ActionData* GetActionData(int32_t rpgFuncType, int32_t id, int32_t index) const;

  // A type's list, or null for a type without one.
  const std::vector<std::shared_ptr<BaseStage>>* List(int32_t rpgFuncType) const;

  // The model name of a stage object's look by object type (1 hero prototype, 2 army
  // prototype, 3 building NPC, 4 hero instance's prototype, 5 army enemy model); "" otherwise.
  static std::string GetModel(int32_t objectType, int32_t objectId);
  // The main player has cleared the stage (a row of "ClearancedStageRec" holds it in column 0).
  static bool IsUnLock(int32_t stageId);
  // False only when the stage view holds the NPC with "State" 0.
  static bool IsClearance(int32_t npcid);
  static std::optional<PathGridSize> GetPathGridSize();
  // The skeleton of the main player's role row (by "RoleKey"); "" without a player or a row.
  static std::string GetSkeletonName();
  void InitNetworkMessage() {}

 protected:
  void InitManager() override;

 private:
  void ClearLists();

  std::unique_ptr<DefalutStage> m_DefalutStage = std::make_unique<DefalutStage>();
  StageFileReader::Lists m_BaseStageDictionary;
  int32_t m_RequestedStageId = 0;
  bool m_Loaded = false;
};

// Derives the table-based fields of a stage object from its type's config row.
void SetStageData(BaseStage& stage, int32_t funcType);
