/*
 * Pairs plain data structs with the components that carry them on stage objects, and turns that
 * data into keyed values for export. A component that implements IExport answers one key and one
 * engine value, in several cases a text that its data struct builds in ToString. Completion has
 * two levels: each CompleteActionBase subclass renders its data as one quoted member, and
 * CompleteBehaviour gathers the members it refers to under the single key "complete". No rendered
 * text is cached, so an export sees the fields as they stand at the call.
 */
#pragma once
// The components designers place on stage objects in stage scenes. An export step outside the
// client writes their keys and values into the stage files; in a running game they are inert and
// only travel with scene data, so their fields and texts keep the form the stage reader expects.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/value.h"

namespace Tolvane {

// A plain C++ interface, not an engine type: the components that implement it still name
// engine::Component as their base in ENGINE_COMPONENT.
class IExport {
 public:
  virtual ~IExport() = default;
  virtual std::string Key() const = 0;
  virtual engine::Value Value() const = 0;
};

enum class ActionType : int32_t { Finish = 0, Condition = 1 };
// The numbers of this enum, TriggerFuncType and DieType reach the exported texts raised by one, so
// renumbering or reordering them changes what stage files say.
enum class TriggerObjType : int32_t { NPC = 0, Scene = 1 };
enum class TriggerFuncType : int32_t { UI = 0, Trigger = 1 };
enum class DieType : int32_t { Dialog = 0, Effect = 1 };
enum class ShowEnum : int32_t { Hide = 0, Show = 1 };
enum class DeleteEnum : int32_t { Reserve = 0, Delete = 1 };
enum class StateEnum : int32_t { Restore = 0, LyingDead = 1, Unlock = 2, HoldResource = 3 };

struct LevelConfig {
  int32_t id = 0;
  int32_t sceneId = 0;
  std::string desc;
  int32_t flag = 0;
  std::string sceneName;
  std::string levelName;
};

struct NpcData {
  std::string desc;
  int32_t id = 0;
  int32_t funcId = 0;
  std::string npcname;
  engine::Vector3 pos;
  int32_t select = 0;
  int32_t orientation = 0;
  std::string rotation;
  int32_t show = 0;
  // Held as text like rotation, but starts at "1", whereas an untouched rotation is an empty text.
  std::string scale = "1";
};

struct ActionData {
  int32_t id = 0;
  ActionType actionType = ActionType::Finish;
  std::string dialogueId;
  // "id,type" into id and actionType; throws std::invalid_argument for fewer than two pieces or a
  // piece that is not a whole number (an editor-time operation).
  void StringToFormat();
};

// The kinds count from 0 here and from 1 in the text: an NPC link with id 12 and the function
// Trigger gives "1,12,2", and an untouched link gives "1,0,1".
struct TriggerLinkData {
  TriggerObjType objType = TriggerObjType::NPC;
  int32_t id = 0;
  TriggerFuncType funcType = TriggerFuncType::UI;
  // "objType + 1,id,funcType + 1": the run-time link kind, its id and its function.
  std::string ToString() const;
};

// The text puts the kind before the id, the reverse of the field order: id 5 with Effect gives
// "2,5".
struct DieData {
  int32_t id = 0;
  DieType dieType = DieType::Dialog;
  std::string ToString() const;  // "dieType + 1,id"
};

struct UnlockInfo {
  int32_t npcID = 0;
  // A new entry starts at 1, while new ShowInfo and DeleteInfo entries start at their zero values,
  // Hide and Reserve.
  int32_t unlock = 1;
  std::string ToString() const;
};
struct ShowInfo {
  int32_t id = 0;
  ShowEnum showEnum = ShowEnum::Hide;
  std::string ToString() const;
};
struct DeleteInfo {
  int32_t id = 0;
  DeleteEnum deleteEnum = DeleteEnum::Reserve;
  std::string ToString() const;
};

// Declared ahead because DialogInfo holds a reference to it before the class is defined.
class ActionBehaviour;
struct DialogInfo {
  engine::Ref<ActionBehaviour> npc;
  int32_t index = 0;
  std::string ToString() const;  // "npc object name,index"
};

// This component and NpcBehaviour do not implement IExport, so they have no key, and their data
// has to be read straight from the public field.
class LevelBehaviour final : public engine::Component {
  ENGINE_COMPONENT(LevelBehaviour, "Tolvane.LevelBehaviour", engine::Component)
 public:
  LevelBehaviour() = default;
  LevelConfig levelConfig;
};

class NpcBehaviour final : public engine::Component {
  ENGINE_COMPONENT(NpcBehaviour, "Tolvane.NpcBehaviour", engine::Component)
 public:
  NpcBehaviour() = default;
  NpcData npcData;
};

// Its value is the list and not a text built here, unlike the link and die components, so the
// shape of ActionData itself is what the export receives.
class ActionBehaviour final : public engine::Component, public IExport {
  ENGINE_COMPONENT(ActionBehaviour, "Tolvane.ActionBehaviour", engine::Component)
 public:
  ActionBehaviour() = default;
  std::vector<ActionData> action;
  std::string Key() const override { return "action"; }
  engine::Value Value() const override;  // the list itself
};

class TriggerLinkBehaviour final : public engine::Component, public IExport {
  ENGINE_COMPONENT(TriggerLinkBehaviour, "Tolvane.TriggerLinkBehaviour", engine::Component)
 public:
  TriggerLinkBehaviour() = default;
  TriggerLinkData linkData;
  std::string Key() const override { return "triggerLink"; }
  engine::Value Value() const override { return engine::Value(linkData.ToString()); }
};

class DieBehaviour final : public engine::Component, public IExport {
  ENGINE_COMPONENT(DieBehaviour, "Tolvane.DieBehaviour", engine::Component)
 public:
  DieBehaviour() = default;
  DieData die;
  std::string Key() const override { return "die"; }
  engine::Value Value() const override { return engine::Value(die.ToString()); }
};

class OwnerBehaviour final : public engine::Component, public IExport {
  ENGINE_COMPONENT(OwnerBehaviour, "Tolvane.OwnerBehaviour", engine::Component)
 public:
  OwnerBehaviour() = default;
  // Only the object's name leaves through Value(), not the reference, so renaming the owner
  // changes the exported value.
  engine::Ref<engine::SceneObject> owner_;
  std::string Key() const override { return "owner"; }
  engine::Value Value() const override;  // the owner's object name, or null
};

// One completion member: "\"key\":\"value\"".
class CompleteActionBase : public engine::Component {
  ENGINE_COMPONENT(CompleteActionBase, "Tolvane.CompleteActionBase", engine::Component)
 public:
  virtual std::string Key() const = 0;
  virtual std::string Value() const = 0;
  // Joins the two overrides as they are, adding only the quotes and the colon: a StateAction set
  // to Unlock gives "state":"2".
  std::string ToString() const { return "\"" + Key() + "\":\"" + Value() + "\""; }

 protected:
  CompleteActionBase() = default;
};

class UnlockAction final : public CompleteActionBase {
  ENGINE_COMPONENT(UnlockAction, "Tolvane.UnlockAction", CompleteActionBase)
 public:
  UnlockAction() = default;
  std::vector<UnlockInfo> unlock;
  std::string Key() const override { return "unlock"; }
  std::string Value() const override;
};
class ShowAction final : public CompleteActionBase {
  ENGINE_COMPONENT(ShowAction, "Tolvane.ShowAction", CompleteActionBase)
 public:
  ShowAction() = default;
  std::vector<ShowInfo> show;
  std::string Key() const override { return "show"; }
  std::string Value() const override;
};
class DeleteAction final : public CompleteActionBase {
  ENGINE_COMPONENT(DeleteAction, "Tolvane.DeleteAction", CompleteActionBase)
 public:
  DeleteAction() = default;
  // The underscore is there because delete is a C++ keyword; the exported key comes from Key() and
  // has none.
  std::vector<DeleteInfo> delete_;
  std::string Key() const override { return "delete"; }
  std::string Value() const override;
};
class DialogAction final : public CompleteActionBase {
  ENGINE_COMPONENT(DialogAction, "Tolvane.DialogAction", CompleteActionBase)
 public:
  DialogAction() = default;
  std::vector<DialogInfo> action;
  // The same word as ActionBehaviour's key, but on another level: this one names a member inside
  // the "complete" text.
  std::string Key() const override { return "action"; }
  std::string Value() const override;
};
class StateAction final : public CompleteActionBase {
  ENGINE_COMPONENT(StateAction, "Tolvane.StateAction", CompleteActionBase)
 public:
  StateAction() = default;
  StateEnum state = StateEnum::Restore;
  std::string Key() const override { return "state"; }
  // Written as the bare enum number, without the added one that the trigger and die texts use:
  // LyingDead gives "1".
  std::string Value() const override { return std::to_string(static_cast<int32_t>(state)); }
};

class CompleteBehaviour final : public engine::Component, public IExport {
  ENGINE_COMPONENT(CompleteBehaviour, "Tolvane.CompleteBehaviour", engine::Component)
 public:
  CompleteBehaviour() = default;
  // References to the common base, so one list can mix the five action types; each entry is a
  // component of its own.
  std::vector<engine::Ref<CompleteActionBase>> complete;
  std::string Key() const override { return "complete"; }
  // Null for an empty list, else "{member,member}".
  engine::Value Value() const override;
};

// The export tool's settings.
struct Config {
  std::string sceneFolderPath, sceneExcelPath, stageFloderPath, genCodePath, JsonFloderPath;
  std::vector<std::string> npcTypes;
};

void RegisterStageAuthoringTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
