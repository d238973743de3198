#pragma once
// Arrow-guide volumes of a walk-around stage: one invisible trigger volume per guide group of
// the main player's stage; the player walking into volumes shows the arrows of the highest
// group whose conditions hold and hides every other group's.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "fx/effect_manager.h"
#include "tables/td_rpg_stage.h"

class TriggerManager;
namespace Tolvane {
class LoadAssetOperation;
}

// One volume, on its own scene object.
class TriggerObject : public engine::Component {
  ENGINE_COMPONENT(TriggerObject, "TriggerObject", engine::Component)

 public:
  using RowPtr = std::shared_ptr<const Pellon::TDRpgArrowGuide>;

  std::function<void(int32_t groupId)> OnEnterTrigger;

  // Keeps the row and its group's rows and the NPC lists, and sets the volume up: a row
  // without a model name gets no body and never fires.
  void InitEntity(RowPtr row);
  int32_t GetGroupId() const { return m_TDData ? m_TDData->groupId() : 0; }
  const RowPtr& tdData() const { return m_TDData; }
  bool IsRun() const;
  bool IsHideRun() const;
  bool IsShowRun() const;
  void Play();
  void PlayArrowEffect();
  void ClearEffect();
  void GC();
  bool showsArrows() const { return !m_EffectObjectList.empty(); }
  size_t arrowCount() const { return m_EffectObjectList.size(); }

  // The player's volume events (the physics step reports them; tests call them).
  void OnContactBegin(engine::Collider& other) override;
  void OnContactEnd(engine::Collider& other) override;
  void PlayerEntered();
  void PlayerLeft();
  // The model load is pending (detached from the bundle manager's callbacks and polled).
  bool modelLoading() const { return static_cast<bool>(m_ModelLoad); }
  engine::SceneObject* model() const { return m_Model.get(); }

 protected:
  void OnStep() override;
  void OnDestroyed() override;

 private:
  void FinishModelLoad();
  std::shared_ptr<Tolvane::LoadAssetOperation> m_ModelLoad;
  engine::Ref<engine::SceneObject> m_Model;
  std::vector<EffectObjectPtr> m_EffectObjectList;
  std::vector<RowPtr> m_RpgArrowGuide;
  RowPtr m_TDData;
  std::optional<std::vector<int32_t>> m_ShowNpcIdList, m_HideNpcIdList;
};

class TriggerManager : public ManagerTemplate<TriggerManager> {
  ENGINE_COMPONENT(TriggerManager, "TriggerManager", ManagerTemplate<TriggerManager>)

 public:
  // What the stage layer answers: whether a stage is cleared (no volumes are built for it)
  // and whether an NPC's stage object is cleared or absent. By default StageManager's
  // IsUnLock and IsClearance answer.
  struct StagePort {
    std::function<bool(int32_t stageId)> isStageCleared;
    std::function<bool(int32_t npcId)> isClearance;
  };
  void SetStagePort(StagePort port) { m_Port = std::move(port); }
  bool IsClearance(int32_t npcId) const { return !m_Port.isClearance || m_Port.isClearance(npcId); }

  // Every volume built for the current stage.
  static std::vector<engine::Ref<TriggerObject>> triggerObjects();

  // The volumes of the main player's stage ("StageId"); nothing for a cleared stage.
  void CreateTrigger();
  TriggerObject* CreateTrigger(const TriggerObject::RowPtr& row);
  // Forgets every volume (their objects go with the stage scene).
  static void ClearTrigger();

  void EnterTriggerObject(TriggerObject* trigger);
  void ExitTriggerObject(TriggerObject* trigger);
  // The player came back into the volume showing arrows: off the exit list, nothing replayed.
  void ReenterTriggerObject(TriggerObject* trigger);
  void PlayMax();
  TriggerObject* GetExits(const Pellon::TDRpgArrowGuide& row) const;
  static int32_t SortHandler(const TriggerObject& left, const TriggerObject& right);

  TriggerObject* current() const { return m_CurTriggerObject.get(); }
  size_t enteredCount() const { return m_EnterTriggerObjList.size(); }
  size_t exitedCount() const { return m_ExitTriggerObjList.size(); }

 protected:
  void InitManager() override;
  void OnDestroyed() override;

 private:
  using List = std::vector<engine::Ref<TriggerObject>>;
  static bool IsExits(const TriggerObject* trigger, const List& list);
  static bool TriggerObjAdd(TriggerObject* trigger, List& list);
  bool IsDeleteExit(TriggerObject* trigger);
  void DeleteObj();
  void ClearListData();
  void RegisterHandlers();
  void UnregisterHandlers();
  void OnGroupEntered(int32_t groupId);

  void OnGameRestart(GameEventTypes, const engine::ValueList&);
  void OnEnterScene(GameEventTypes, const engine::ValueList&);
  void OnExitScene(GameEventTypes, const engine::ValueList&);
  void OnEntityStateChange(GameEventTypes, const engine::ValueList&);

  List m_TriggerObjects;
  List m_EnterTriggerObjList;
  List m_ExitTriggerObjList;
  engine::Ref<TriggerObject> m_CurTriggerObject;
  StagePort m_Port;
};
