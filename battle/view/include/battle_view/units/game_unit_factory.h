#pragma once
// GameUnitFactory: makes the battle's unit views (through the headless factories' unit maker),
// gives them their models, bars and texts before the battle, and loads the models of summoned
// views on the main thread, at most what was queued when the frame began.
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "battle_config/skill_config.h"
#include "battle_headless/unit_factory.h"
#include "battle_view/driver/handover.h"
#include "battle_view/hud/damage_text.h"
#include "battle_view/hud/hp_bar.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/resources.h"

class ArmyUnit;
class BattleUpdater;
struct WallDamageTotal;

namespace Pellon {
class TableSet;
class TDArmy;
class TDArmyPro;
class TDArmyInst;
class TDHero;
class TDHeroPro;
class TDHeroInst;
class TDTurretArmyPro;
class TDTurretArmy;
}  // namespace Pellon
namespace battle_headless {
class TreeLibrary;
class TreeRuntime;
}  // namespace battle_headless

namespace battle_view {
// Set-up unit type names to army prototype ids.
using UnitLooks = std::map<std::string, int32_t, std::less<>>;
// A look file's text ({"looks": {"spearman": 2001001}}): false, `out` untouched and one line in
// `error` naming `name` and the field, unless it is an object of ids from 1 to 2^31 - 1.
bool ReadUnitLooks(std::string_view text, const std::string& name, UnitLooks& out, std::string& error);
}  // namespace battle_view

// What a view's model is found by: its army prototype row when it has one (the first model
// name for army rows, the second for army-instance rows), else its set-up unit type.
struct UnitModelKey {
  const battle_headless::UnitTypeDef* type = nullptr;
  int32_t proID = 0;
  bool instance = false;
  battle_headless::UnitKind kind = battle_headless::UnitKind::Troop;
};

// The views of one summon made in one tick, handed to the main thread for their models.
struct SummonLoadData {
  std::vector<IGameUnit*> units;
  std::vector<UnitModelKey> models;  // each unit's
  std::shared_ptr<battle_view::SquadSnapshot> snapshot;  // the squad bar's, when more than one
  int32_t effect = 0;  // played at each unit's model when it is dressed (0: none)
  int32_t squadId = 0;  // the squad's army id (its bar's level)
};

class GameUnitFactory : public engine::Component, public Quarrin::IArmyFactory, public Pellon::IBuffPreloader {
  ENGINE_COMPONENT(GameUnitFactory, "GameUnitFactory", engine::Component)

 public:
  static constexpr const char* UNIT_HPBAR_PATH = "assets/ui/panelui/battle/hpbar.prefab";
  static constexpr const char* HERO_HPBAR_PATH = "assets/ui/panelui/battle/herohpbar.prefab";
  static constexpr const char* ARMY_HPBAR_PATH = "assets/ui/panelui/battle/armyhpbar.prefab";
  static constexpr const char* BATTLE_FOLLOW_PATH = "assets/ui/panelui/battle/battlefollow.prefab";
  static constexpr const char* kCharacterBundle = "characters/{0}";

  GameUnitFactory();
  ~GameUnitFactory() override;

  // A model for a unit type (null: the view stays without one). Main thread.
  using ModelSource = std::function<engine::SceneObject*(const battle_headless::UnitTypeDef& type)>;
  ModelSource modelSource;
  // Every unit type's model a copy of one template (a soldier of the sample package); false,
  // modelSource unchanged, when the template does not load.
  bool UseModelTemplate(const std::string& bundle, const std::string& asset);
  // The model of every view of one kind ("hero", "flyer", "turret", "wall" or "station"), ahead
  // of modelSource: a copy of a package template. False, nothing changed, for another kind name
  // or a template that does not load.
  bool UseKindTemplate(std::string_view kind, const std::string& bundle, const std::string& asset);
  // The model of an army prototype row: the template named by its model column from
  // "characters/{abName}", scaled by the row's scale; null (logged once per prototype) when the
  // row or the template is missing. A view with a prototype row tries this first.
  engine::SceneObject* ProtoModel(int32_t proID, bool instance);
  // Set-up unit types to army prototype rows, read from the look file beside the set-up
  // ({"looks": {"spearman": 2001001}}); types without one keep modelSource.
  battle_view::UnitLooks looks;
  // Reads the look file; false (with the reason in `error`) when it is malformed. A missing
  // file is no look file.
  bool ReadLooks(const std::string& path, std::string& error);

  // ---- units from table rows (main thread before the battle; summons on the battle thread) ----
  // The workspace units, squads and skills are made in: the battle's, or the factory's own
  // over a tree folder (UseTrees).
  Quarrin::TreeWorkspace* workspace = nullptr;
  void UseTrees(const std::string& folder);
  // Skill rows (null: the skill tables as loaded when first needed).
  std::shared_ptr<const Quarrin::ISkillTable> skillTable;
  // Development by army prototype per side, and barracks by race per side.
  std::map<int32_t, Quarrin::ArmyDevelopData> atkArmyDevelops, defArmyDevelops;

  // A flying soldier made from the rows stays a bare unit (the scripts dress flyers through
  // the set-up's views); anything else is an ArmyUnit view, kept for Attach like the set-up's.
  // (Summoned flyers, from the rows or the set-up, are flyer views.)
  Quarrin::UnitPtr CreateUnitByAiType(int32_t aiType);
  Quarrin::UnitPtr CreateArmyUnit(const Pellon::TDArmy& config, const Pellon::TDArmyPro& proConfig);
  Quarrin::UnitPtr CreateArmyInstUnit(const Pellon::TDArmyInst& config, const Pellon::TDArmyPro& proConfig);
  // The deployment's forms: a view on a model the group already placed, bound to it and kept
  // until the factory goes (`soliderNum` is not used). Soldier views take the prototype row.
  Quarrin::Unit* CreateArmyUnit(engine::SceneObject* obj, const Pellon::TDArmy& config,
                                const std::shared_ptr<const Pellon::TDArmyPro>& proConfig, int32_t soliderNum);
  Quarrin::Unit* CreateArmyInstUnit(engine::SceneObject* obj, const Pellon::TDArmyInst& config,
                                    const std::shared_ptr<const Pellon::TDArmyPro>& proConfig, int32_t soliderNum);
  Quarrin::HeroUnit* CreateHeroUnit(engine::SceneObject* obj, const std::shared_ptr<const Pellon::TDHero>& config,
                             const std::shared_ptr<const Pellon::TDHeroPro>& proConfig);
  Quarrin::HeroUnit* CreateHeroInstUnit(engine::SceneObject* obj, const std::shared_ptr<const Pellon::TDHeroInst>& config,
                                 const std::shared_ptr<const Pellon::TDHeroPro>& proConfig);
  // The deployment groups' bars: the squad bar's template under the follow canvas, and a hero's
  // bar (the boss bar for a prototype of Phyle 6, else the hero bar) over its view; null for
  // a unit that is no hero view. Answers the bar's object.
  BarPlace GroupBarPlace();
  engine::SceneObject* CreateDeployHeroBar(Quarrin::HeroUnit& hero, const Pellon::TDHeroPro& proConfig, bool defIsEnemy);
  // Holds a unit made for the scripts until the factory goes (they keep only its address).
  Quarrin::Unit* Keep(Quarrin::UnitPtr unit) {
    m_Kept.push_back(unit);
    return unit.get();
  }
  // The fills: stats from the row in fixed point and the prototype's tree loaded and current
  // (false, logged, when it does not load; the stats are set either way).
  static bool SetArmyUnitConfig(Quarrin::Unit& unit, const Pellon::TDArmy& c, const Pellon::TDArmyPro& p);
  static bool SetArmyInstUnitConfig(Quarrin::Unit& unit, const Pellon::TDArmyInst& c, const Pellon::TDArmyPro& p);
  static bool SetSiegeArmyUnitConfig(Quarrin::Unit& unit, const Pellon::TDArmy& c, const Pellon::TDArmyPro& p);
  static bool SetSiegeArmyInstUnitConfig(Quarrin::Unit& unit, const Pellon::TDArmyInst& c,
                                         const Pellon::TDArmyPro& p);
  static bool SetSiegeArmyUnitConfig(Quarrin::Unit& unit, const Pellon::TDTurretArmy& c,
                                     const Pellon::TDTurretArmyPro& p);
  static bool SetHeroUnitConfig(Quarrin::HeroUnit& unit, const Pellon::TDHero& c, const Pellon::TDHeroPro& p);
  static bool SetHeroInstUnitConfig(Quarrin::HeroUnit& unit, const Pellon::TDHeroInst& c,
                                    const Pellon::TDHeroPro& p);

  // Skills: each non-zero id's row, a new skill of this workspace, SkillInit. A missing row is
  // skipped after the table's line.
  void LoadUnitSkill(Quarrin::Unit* unit, const std::vector<int32_t>& skills, bool preLoadSummonAssets,
                     bool isPreLoadSummon);
  void LoadArmyUnitSkill(Quarrin::Unit* unit, int32_t star, int32_t proID, bool preLoadSummonAssets,
                         bool isPreLoadSummon);
  void LoadArmyUnitSkill(Quarrin::Unit* unit, const Pellon::TDArmy& config, bool preLoadSummonAssets,
                         bool isPreLoadSummon);
  void LoadInstArmyUnitSkill(Quarrin::Unit* unit, const Pellon::TDArmyInst& config, bool preLoadSummonAssets,
                             bool isPreLoadSummon);
  void SkillInit(const std::shared_ptr<Quarrin::Skill>& skill, const Quarrin::SkillConfigPtr& config,
                 Quarrin::Unit* performer, bool preLoadSummonAssets, bool isPreLoadSummon);
  // Summon preloading: the summoned army's skills built (not attached) and its trees loaded.
  // Each army is preloaded once per factory, so summons that name each other end.
  void PreLoadMonsterSummonSkill(Quarrin::Unit* performer, int32_t summonID) override;
  void PreLoadPlayerSummonSkill(const Pellon::BuffConfig& buff, Quarrin::Unit* performer, int32_t summonID) override;
  void PreLoadPlayerSummonSkill(const Quarrin::Skill& skill, Quarrin::Unit* performer, int32_t summonID);
  void LoadBuffTree(const std::string& behavior) override;

  // Battle thread: a summon from the army tables (the battle's army factory when it was built
  // from rows). A missing army row logs and ends the battle (BattleError), as headless.
  void SummonArmy(Quarrin::SummonData& data) override;
  // The level and star of a summon (fills data.level and data.star).
  void GetSummonLevelAndStar(Quarrin::SummonData& data) const;
  // Templates and the cameras the bars and texts project with (tests and the client set them).
  engine::Ref<engine::SceneObject> unitHpPrefab;
  engine::Ref<engine::SceneObject> armyHpPrefab;
  engine::Ref<engine::SceneObject> heroHpPrefab;
  engine::Ref<engine::Camera> deployCamera;
  engine::Ref<engine::Camera> uiCamera;
  // The follow canvas bars and texts live under; made on first read.
  engine::SceneObject& uiFollowObj();
  DamageTexts& damageTexts() { return m_Texts; }
  // Whether the player defends (own bars on the defenders).
  bool defIsEnemy = true;

  // The unit maker for the battle's set-up (main thread) and summons (battle thread): ground
  // troops become ArmyUnit views (SummonUnit for summons), flyers (summoned ones too), heroes,
  // walls, turrets and garrison soldiers views of their kind; other summoned kinds stay bare units.
  battle_headless::UnitMaker Maker();
  // After the battle is made and its driver created: models, bars and the driver's alive list
  // for the set-up's views; summons from then on reach the driver.
  void Attach(BattleUpdater& updater);

  // A model a deployment group hands to the battle for the next set-up view of that unit type
  // (models of one type in the set-up's order): the view is dressed in it, no new model made.
  // Main thread, before Attach.
  void HandOverModel(const std::string& typeName, engine::SceneObject& model);
  // Handed-over models no view has taken yet.
  size_t handedOverLeft() const;

  const std::vector<ArmyUnit*>& views() const { return m_Views; }
  // The set-up's heroes, flyers, walls, turrets and stations, in making order.
  struct OtherView {
    IGameUnit* view = nullptr;
    UnitModelKey key;
  };
  const std::vector<OtherView>& otherViews() const { return m_OtherViews; }
  // The summoned views whose load ran, in load order (main thread).
  const std::vector<IGameUnit*>& summonedViews() const { return m_SummonedViews; }
  // What the battle's walls received, summed (the scripts read and reset it).
  const std::shared_ptr<WallDamageTotal>& wallTotals() const { return m_WallTotals; }
  size_t pendingLoads() const { return m_LoadDatas.SizeApprox(); }
  int loadsDone() const { return m_LoadsDone; }
  const std::vector<engine::Ref<ArmyHpBar>>& squadBars() const { return m_SquadBars; }

  // Battle thread, between ticks: hands this tick's summoned views over as one load, and
  // publishes the summoned squads' snapshots.
  void BetweenTicks();
  // Main thread: one frame of loads (the frame step's body).
  void DoLoads();

 protected:
  void OnStep() override { DoLoads(); }
  void OnDestroyed() override;

 private:
  void Dress(ArmyUnit& view, const UnitModelKey& key);
  template <class View>
  void DressView(View& view, const UnitModelKey& key);
  void DressOther(IGameUnit& view, const UnitModelKey& key);
  std::vector<OtherView> m_OtherViews;
  std::vector<IGameUnit*> m_SummonedViews;
  std::shared_ptr<WallDamageTotal> m_WallTotals;
  void Load(SummonLoadData& data);
  engine::SceneObject* ModelFor(const UnitModelKey& key);
  struct BarAsset {
    std::shared_ptr<engine::TemplateAsset> asset;
    bool tried = false;
  };
  engine::SceneObject* BarTemplate(const char* path, BarAsset& held);
  UnitModelKey KeyOf(const battle_headless::UnitTypeDef& type,
                     battle_headless::UnitKind kind = battle_headless::UnitKind::Troop) const;
  std::map<battle_headless::UnitKind, std::shared_ptr<engine::TemplateAsset>> m_KindTemplates;
  Quarrin::TreeWorkspace& Workspace();
  void BindDeployView(Quarrin::Unit& unit, engine::SceneObject* obj, const std::shared_ptr<const Pellon::TDArmyPro>& proConfig);
  const Quarrin::ISkillTable* Skills();
  void SkillInit(const std::shared_ptr<Quarrin::Skill>& skill, const Quarrin::SkillConfigPtr& config,
                 Quarrin::Unit* performer, bool preLoadSummonAssets, bool isPreLoadSummon, std::set<int32_t>& chain);
  void PreLoadSummonAsset(const Pellon::TDArmyPro& proConfig);
  void PreLoadPlayerSummon(const Quarrin::ValueTypeMap& values, Quarrin::Unit* performer, int32_t summonID);
  Quarrin::UnitPtr MakeSummoned(const Quarrin::SummonData& data, const Pellon::TDArmyPro& pro,
                                const Pellon::TDArmy* army, const Pellon::TDArmyInst* inst, size_t i);

  engine::Ref<engine::SceneObject> m_Follow;
  DamageTexts m_Texts;
  BattleUpdater* m_Updater = nullptr;
  std::vector<ArmyUnit*> m_Views;  // the set-up's, main thread
  std::vector<UnitModelKey> m_ViewModels;
  std::shared_ptr<battle_headless::TreeLibrary> m_TreeLibrary;
  std::unique_ptr<battle_headless::TreeRuntime> m_OwnWorkspace;
  std::set<int32_t> m_PreloadedMonsters, m_PreloadedPlayers;  // summon preloads done
  std::set<int32_t> m_MissingModels;  // prototypes whose model was reported missing
  Pellon::TableSet* m_Tables = nullptr;
  Quarrin::UnitList m_Kept;
  std::map<std::string, std::deque<engine::Ref<engine::SceneObject>>> m_HandedOver;
  BarAsset m_UnitHpAsset, m_ArmyHpAsset, m_HeroHpAsset;  // the bar templates, held while the factory lives  // the tables of the thread that made the factory
  // Battle thread.
  SummonLoadData m_Summoned;
  struct SummonSquad {
    IGameUnit* first = nullptr;  // its squad is the first unit's leader once it has one
    std::shared_ptr<battle_view::SquadSnapshot> snapshot;
  };
  std::vector<SummonSquad> m_SummonSquads;
  battle_view::HandoverQueue<std::shared_ptr<SummonLoadData>> m_LoadDatas{64};
  std::vector<engine::Ref<ArmyHpBar>> m_SquadBars;
  int m_LoadsDone = 0;
};
