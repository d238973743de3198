/*
 * Makes the units a battle or its deployment asks for and gives them models, bars and damage
 * texts. Maker hands the simulation views without models; Attach later ties those of the set-up to
 * the updater and dresses them. Views summoned during the battle collect in m_Summoned on the
 * battle thread, BetweenTicks publishes their state and passes them on through m_LoadDatas, and
 * DoLoads dresses them a frame's worth at a time. The callbacks given to the simulation and the
 * updater hold a pointer to this factory, so it has to outlive them.
 */
#include "battle_view/units/game_unit_factory.h"

#include "battle_sim/battle/actor.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/hero_unit.h"
#include "battle_view/units/siege_views.h"
#include "battle_view/units/soldier_views.h"
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "battle_headless/tree_runtime.h"
#include "battle_view/units/sample_models.h"
#include "city/gpu_animator.h"
#include "engine/console.h"
#include "fx/effect_manager.h"
#include "engine/format.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "resources/resource_manager.h"
#include "tables/table_set.h"
#include "tables/td_army.h"
#include "tables/td_hero.h"
#include "ui/ui_root.h"

GameUnitFactory::GameUnitFactory()
    : m_WallTotals(std::make_shared<WallDamageTotal>()), m_Tables(Pellon::TableSet::Current()) {}

GameUnitFactory::~GameUnitFactory() = default;

// Made on first use and then returned from m_Follow, so bars and damage texts share one parent.
engine::SceneObject& GameUnitFactory::uiFollowObj() {
  if (auto* f = m_Follow.get()) return *f;
  auto& follow = engine::SceneObject::CreateWithRect("battlefollow");
  if (auto* root = UIRoot::S())
    if (auto* panel = root->panelRoot()) follow.transform().SetParent(panel, false);
  follow.transform().SetLocalPosition({0, 0, 0});
  m_Follow = &follow;
  // Cameras set before the first call win; the defaults fill in just what is unset. They are
  // passed to m_Texts here, when the follow object is made.
  if (!uiCamera)
    if (auto* root = UIRoot::S()) uiCamera = root->uiCamera();
  if (!deployCamera) deployCamera = engine::Camera::Main();
  m_Texts.m_MainCamera = deployCamera;
  m_Texts.m_UICamera = uiCamera;
  m_Texts.Cache(&follow.transform());
  return follow;
}

// A look listed under the type's name beats the set-up's own id: a type with proID 12 and a look
// of 30 gets 30. The key keeps the address of the type, so the type must outlive it.
UnitModelKey GameUnitFactory::KeyOf(const battle_headless::UnitTypeDef& type, battle_headless::UnitKind kind) const {
  UnitModelKey key{&type, type.proID, false, kind};
  if (auto it = looks.find(type.name); it != looks.end()) key.proID = it->second;
  return key;
}

namespace battle_view {

// All or nothing: entries are gathered in a local map and out is replaced after the last one has
// passed, so a bad entry leaves the caller's looks as they were.
bool ReadUnitLooks(std::string_view text, const std::string& name, UnitLooks& out, std::string& error) {
  // With exceptions switched off, broken text comes back as a discarded value, which the next
  // check turns into an error message.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = name + ": expected a JSON object";
    return false;
  }
  auto l = doc.find("looks");
  if (l == doc.end() || !l->is_object()) {
    error = name + ": looks: expected an object of unit type names";
    return false;
  }
  UnitLooks read;
  for (auto it = l->begin(); it != l->end(); ++it) {
    const auto& v = it.value();
    // The range is checked at full width, before the value is narrowed to 32 bits. Unsigned
    // numbers have a branch of their own, because a huge one read as signed could turn out wrong.
    // So 1 and 2147483647 pass, while 0, -3, 2.5, "7" and 2147483648 are refused.
    const bool ok = v.is_number_unsigned() ? v.get<uint64_t>() >= 1 && v.get<uint64_t>() <= INT32_MAX
                                           : v.is_number_integer() && v.get<int64_t>() >= 1 && v.get<int64_t>() <= INT32_MAX;
    if (!ok) {
      error = name + ": looks." + it.key() + ": expected an army prototype id";
      return false;
    }
    read[it.key()] = static_cast<int32_t>(v.get<int64_t>());
  }
  out = std::move(read);
  return true;
}

}  // namespace battle_view

bool GameUnitFactory::ReadLooks(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // no look file: the set-up's own proIDs only
  std::stringstream text;
  text << in.rdbuf();
  // The path serves as the name in error messages. When the text is refused, looks stays
  // unchanged.
  return battle_view::ReadUnitLooks(text.str(), path, looks, error);
}

engine::SceneObject* GameUnitFactory::ProtoModel(int32_t proID, bool instance) {
  auto missing = [&](const std::string& why) -> engine::SceneObject* {
    // insert reports true just the first time an id goes in, so a missing model is logged once per
    // id however many units ask for it.
    if (m_MissingModels.insert(proID).second) engine::Console::Current().Write(engine::Channel::Error, why);
    return nullptr;
  };
  // An id that is not in the table is no error here: null comes back without a message and
  // ModelFor tries its next source.
  if (proID <= 0 || !Pellon::TDArmyProTable::HasData(proID)) return nullptr;
  auto pro = Pellon::TDArmyProTable::GetData(proID);
  const std::string bundle = engine::Format(kCharacterBundle, std::string(pro->abName()));
  const std::string name(instance ? pro->prefab2() : pro->prefab1());
  auto tmpl = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundle, name, engine::AssetKind::Template);
  // The bundle can go at once, since tmpl holds the template until the copy below is made.
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
  engine::SceneObject* root = tmpl ? tmpl->root() : nullptr;
  if (!root) return missing(engine::Format("TDArmyPro {0}: no model \"{1}\" in {2}; its views stay without one", proID, name, bundle));
  auto copy = engine::Instantiate(*root);
  engine::SceneObject* model = copy.get();
  if (!model) return missing(engine::Format("TDArmyPro {0}: model \"{1}\" did not copy", proID, name));
  // A scale of 0, a negative one or one that is not finite would hide or spoil the model, so it
  // counts as 1; 1.2 stays 1.2.
  const float s = pro->scale() > 0 && std::isfinite(pro->scale()) ? pro->scale() : 1.0f;
  model->transform().SetLocalScale({s, s, s});
  model->SetActive(true);
  battle_view::PrepareBakedModel(*model);
  return model;
}

void GameUnitFactory::HandOverModel(const std::string& typeName, engine::SceneObject& model) {
  // Models wait in a queue per type name and are taken in the order they were given.
  m_HandedOver[typeName].emplace_back(&model);
}

// Counts the models that still exist: with three queued and one of them destroyed since, the
// result is 2.
size_t GameUnitFactory::handedOverLeft() const {
  size_t n = 0;
  for (const auto& [name, models] : m_HandedOver)
    for (const auto& m : models) n += m ? 1 : 0;
  return n;
}

// Tries the sources from the most specific to the most general and takes the first that yields a
// model: handed-over models, the prototype's, the template of the kind, then modelSource. Null
// means that none did; the callers then leave the view without a model but still give it a bar.
engine::SceneObject* GameUnitFactory::ModelFor(const UnitModelKey& key) {
  // A model the deployment handed over: the group's own soldier goes on in the battle.
  if (key.type)
    if (auto it = m_HandedOver.find(key.type->name); it != m_HandedOver.end())
      while (!it->second.empty()) {
        // Copied before the pop, which destroys the queue's own reference.
        engine::Ref<engine::SceneObject> model = it->second.front();
        it->second.pop_front();
        // The model was destroyed while it waited; the loop goes on to the next one.
        if (!model) continue;
        // Made for the deployment: its shaders and animators readied as the battle's own are.
        battle_view::PrepareKindModel(*model);
        return model.get();
      }
  // A prototype that gives no model is not the end: the search falls through to the kind's
  // template.
  if (key.proID > 0)
    if (auto* m = ProtoModel(key.proID, key.instance)) return m;
  if (auto it = m_KindTemplates.find(key.kind); it != m_KindTemplates.end())
    if (engine::SceneObject* root = it->second->root())
      if (engine::SceneObject* model = engine::Instantiate(*root).get()) {
        if (key.type) model->SetName(root->name() + "_" + key.type->name);
        model->SetActive(true);
        battle_view::PrepareKindModel(*model);
        return model;
      }
  // modelSource takes the type by reference, so a key without a type cannot use it.
  return modelSource && key.type ? modelSource(*key.type) : nullptr;
}

bool GameUnitFactory::UseKindTemplate(std::string_view kind, const std::string& bundle, const std::string& asset) {
  using Kind = battle_headless::UnitKind;
  static constexpr std::pair<std::string_view, Kind> kKinds[] = {
      {"hero", Kind::Hero}, {"flyer", Kind::AirTroop}, {"turret", Kind::Turret}, {"wall", Kind::Wall},
      {"station", Kind::Station}};
  // A name outside this table is refused, and soldiers are not in it; their shared template is set
  // through UseModelTemplate.
  const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.first == kind; });
  if (found == std::end(kKinds) || !Tolvane::ResourceManager::IsInitialized()) return false;
  auto tmpl = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundle, asset, engine::AssetKind::Template);
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
  if (!tmpl || !tmpl->root()) return false;
  // Stored after the checks, so a failed load keeps the template this kind had before, while a
  // second good load replaces it.
  m_KindTemplates[found->second] = std::move(tmpl);
  return true;
}

bool GameUnitFactory::UseModelTemplate(const std::string& bundle, const std::string& asset) {
  auto tmpl = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundle, asset, engine::AssetKind::Template);
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
  if (!tmpl || !tmpl->root()) return false;
  // The function holds the template by value, so the template lives as long as modelSource does. A
  // failed load returns earlier and leaves the former source in place.
  modelSource = [tmpl](const battle_headless::UnitTypeDef& type) -> engine::SceneObject* {
    engine::SceneObject* root = tmpl->root();
    if (!root) return nullptr;
    engine::SceneObject* model = engine::Instantiate(*root).get();
    if (!model) return nullptr;
    model->SetName("soldier_" + type.name);
    model->SetActive(true);
    battle_view::PrepareBakedModel(*model);
    return model;
  };
  return true;
}

// Returns the function with which the simulation makes its units. The shared pointer it returns is
// what owns a view: the lists here keep plain pointers, so the views must stay alive while those
// lists are in use.
battle_headless::UnitMaker GameUnitFactory::Maker() {
  using Kind = battle_headless::UnitKind;
  return [this](Quarrin::TreeWorkspace* ws, const battle_headless::UnitTypeDef& type, Kind kind,
                bool summoned) -> Quarrin::UnitPtr {
    if (kind == Kind::AirTroop && summoned) {
      // Battle thread: handed over with the rest of this tick's summons.
      auto v = std::make_shared<AirForceArmyUnit>(ws);
      v->SetUpdater(m_Updater);
      // units and models run in parallel, so that Load can pair them by index; each push to one
      // needs a push to the other. No model is made here, because this runs on the battle thread.
      m_Summoned.units.push_back(v.get());
      m_Summoned.models.push_back(KeyOf(type, kind));
      if (m_Updater) m_Updater->addUnits.Enqueue(v.get());
      return v;
    }
    if (kind != Kind::Troop) {
      // Other summoned kinds stay bare units.
      if (summoned) return nullptr;
      Quarrin::UnitPtr made;
      IGameUnit* view = nullptr;
      switch (kind) {
        case Kind::AirTroop: { auto v = std::make_shared<AirForceArmyUnit>(ws); view = v.get(); made = v; break; }
        case Kind::Hero: { auto v = std::make_shared<HeroUnit>(ws); view = v.get(); made = v; break; }
        case Kind::Wall: { auto v = std::make_shared<WallUnit>(ws); view = v.get(); made = v; break; }
        case Kind::Turret: { auto v = std::make_shared<TurretUnit>(ws); view = v.get(); made = v; break; }
        case Kind::Station: { auto v = std::make_shared<StationUnit>(ws); view = v.get(); made = v; break; }
        case Kind::Troop: break;
      }
      // Kept with its key until Attach, which gives it the updater, a model and a bar.
      if (view) m_OtherViews.push_back({view, KeyOf(type, kind)});
      return made;
    }
    std::shared_ptr<ArmyUnit> view;
    if (summoned) {
      // Battle thread: handed over with the rest of this tick's summons.
      view = std::make_shared<SummonUnit>(ws);
      view->SetUpdater(m_Updater);
      m_Summoned.units.push_back(view.get());
      m_Summoned.models.push_back(KeyOf(type));
      if (m_Updater) m_Updater->addUnits.Enqueue(view.get());
    } else {
      view = std::make_shared<ArmyUnit>(ws);
      // m_Views and m_ViewModels belong together index by index; Attach dresses view i with key i.
      m_Views.push_back(view.get());
      m_ViewModels.push_back(KeyOf(type));
    }
    return view;
  };
}

// Takes the same steps as Dress for the other kinds of view. It is a template because DressOther
// passes each view as its own concrete type.
template <class View>
void GameUnitFactory::DressView(View& view, const UnitModelKey& key) {
  engine::SceneObject& follow = uiFollowObj();
  if (!unitHpPrefab) unitHpPrefab = BarTemplate(UNIT_HPBAR_PATH, m_UnitHpAsset);
  view.damageTexts = &m_Texts;
  view.hpBarTemplate = unitHpPrefab;
  // Decided at compile time, since the other views need not have these hero members at all.
  if constexpr (std::is_same_v<View, HeroUnit>) {
    if (!heroHpPrefab) heroHpPrefab = BarTemplate(HERO_HPBAR_PATH, m_HeroHpAsset);
    view.heroBarTemplate = heroHpPrefab;
    view.barCanvas = &follow.transform();
  }
  if (engine::SceneObject* model = ModelFor(key)) {
    const auto& s = view.viewState();
    // Placed before SetSceneObject, from the state published last.
    model->transform().SetPosition({s.x.load(std::memory_order_relaxed), s.height.load(std::memory_order_relaxed),
                                    s.z.load(std::memory_order_relaxed)});
    view.SetSceneObject(model);
  }
  if (auto* bar = view.CreateHpBar(&follow.transform(), defIsEnemy)) {
    bar->m_MainCamera = deployCamera;
    bar->m_UICamera = uiCamera;
  }
}

// Finds the concrete type by trying the casts in turn; a view that matches none is left undressed.
void GameUnitFactory::DressOther(IGameUnit& v, const UnitModelKey& key) {
  if (auto* h = dynamic_cast<HeroUnit*>(&v)) return DressView(*h, key);
  if (auto* a = dynamic_cast<AirForceArmyUnit*>(&v)) return DressView(*a, key);
  if (auto* t = dynamic_cast<TurretUnit*>(&v)) return DressView(*t, key);
  if (auto* st = dynamic_cast<StationUnit*>(&v)) return DressView(*st, key);
  if (auto* w = dynamic_cast<WallUnit*>(&v)) {
    // Walls that come without totals of their own share the factory's single one.
    if (!w->totals) w->totals = m_WallTotals;
    DressView(*w, key);
    w->ShowSetUp(w->hp);
  }
}

engine::SceneObject* GameUnitFactory::BarTemplate(const char* path, BarAsset& held) {
  // Loaded once per factory from the package (bundle name = path); none without a package.
  if (!held.tried && Tolvane::ResourceManager::IsInitialized()) {
    // Marked before the load, so a template that fails to load is not asked for again for each
    // bar. While the resource manager is not ready nothing is marked, and a later call can still
    // load it.
    held.tried = true;
    held.asset = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(path, path, engine::AssetKind::Template);
    // The factory holds the template itself, as the model loads do.
    if (held.asset) Tolvane::ResourceManager::UnloadSyncLoadedBundle(path);
  }
  return held.asset ? held.asset->root() : nullptr;
}

// The order matters. The bar template must be in place before CreateHpBar copies it, and the model
// must be set before the bar, which follows the model's transform. A view for which no model is
// found still gets its bar.
void GameUnitFactory::Dress(ArmyUnit& view, const UnitModelKey& key) {
  engine::SceneObject& follow = uiFollowObj();
  if (!unitHpPrefab) unitHpPrefab = BarTemplate(UNIT_HPBAR_PATH, m_UnitHpAsset);
  view.damageTexts = &m_Texts;
  view.hpBarTemplate = unitHpPrefab;
  engine::SceneObject* model = ModelFor(key);
  if (model) {
    const auto& s = view.viewState();
    model->transform().SetPosition({s.x.load(std::memory_order_relaxed), s.height.load(std::memory_order_relaxed),
                                    s.z.load(std::memory_order_relaxed)});
    view.SetSceneObject(model);
  }
  if (auto* bar = view.CreateHpBar(&follow.transform(), defIsEnemy)) {
    bar->m_MainCamera = deployCamera;
    bar->m_UICamera = uiCamera;
  }
}

void GameUnitFactory::Attach(BattleUpdater& updater) {
  m_Updater = &updater;
  // Needed before any view can announce its actions: AddActions skips the announcement as long as
  // this queue is missing. A queue the updater already has is kept.
  if (!updater.actionUnits) updater.actionUnits = std::make_shared<BattleUpdater::UnitQueue>(BattleUpdater::kActionRing);
  updater.betweenTicks = [this] { BetweenTicks(); };
  for (size_t i = 0; i < m_Views.size(); ++i) {
    ArmyUnit& v = *m_Views[i];
    v.SetUpdater(&updater);
    // Published before dressing, because Dress takes the model's place and the bar's hp from the
    // published state.
    v.PublishState();
    Dress(v, m_ViewModels[i]);
    updater.addUnits.Enqueue(&v);
  }
  for (auto& [view, key] : m_OtherViews) {
    view->SetUpdater(&updater);
    view->PublishState();
    DressOther(*view, key);
    updater.addUnits.Enqueue(view);
  }
  // Summons make models of their own; a handed-over model no view took would stand idle.
  for (auto& [name, models] : m_HandedOver)
    for (auto& m : models)
      if (engine::SceneObject* left = m.get()) engine::Destroy(*left);
  m_HandedOver.clear();
}

void GameUnitFactory::BetweenTicks() {
  // Takes over the whole batch the tick has summoned, so that the battle thread starts the next
  // tick with an empty one.
  if (!m_Summoned.units.empty()) {
    auto data = std::make_shared<SummonLoadData>(std::move(m_Summoned));
    // Sets the moved-from batch to a definite empty state before new summons are added to it.
    m_Summoned = {};
    // Done here, while no tick is running, so that the later load finds a valid place and hp for
    // each view.
    for (IGameUnit* u : data->units) u->PublishState();
    // No skip, no models: the views stay in the battle, their loads are dropped.
    if (!m_Updater || !m_Updater->isSkipping()) {
      // A single summon gets no squad bar, so it needs no snapshot. For two or more, the first
      // unit stands for the squad.
      if (data->units.size() > 1) {
        data->snapshot = std::make_shared<battle_view::SquadSnapshot>();
        m_SummonSquads.push_back({data->units.front(), data->snapshot});
      }
      m_LoadDatas.Enqueue(std::move(data));
    }
  }
  // Refreshes each summoned squad's snapshot from its leader between ticks, so the bar can read
  // the snapshot instead of the battle thread's squad. A squad whose first unit or leader is gone
  // keeps its last snapshot.
  for (const auto& s : m_SummonSquads)
    if (Quarrin::Unit* first = s.first ? s.first->GetUnit() : nullptr; first && first->leader)
      s.snapshot->Publish(*first->leader);
}

void GameUnitFactory::Load(SummonLoadData& data) {
  std::vector<IGameUnit*> views;
  for (size_t i = 0; i < data.units.size(); ++i) {
    IGameUnit* u = data.units[i];
    // A unit without a matching key gets an empty one and is still dressed.
    const UnitModelKey key = i < data.models.size() ? data.models[i] : UnitModelKey{};
    if (auto* soldier = dynamic_cast<ArmyUnit*>(u)) Dress(*soldier, key);
    else DressOther(*u, key);
    // Comes after the dressing, since the effect plays where the new model stands; without a model
    // there is no effect.
    if (data.effect > 0)
      if (engine::SceneObject* model = u->obj()) EffectManager::Play(data.effect, model->transform().position());
    views.push_back(u);
    m_SummonedViews.push_back(u);
  }
  if (data.units.size() > 1 && data.snapshot) {
    Quarrin::Actor none(nullptr);  // the camp is all the stage rule reads; the squad is the battle thread's
    none.camp = data.units.front()->GetUnit()->camp;
    none.id = data.squadId;
    if (!armyHpPrefab) armyHpPrefab = BarTemplate(ARMY_HPBAR_PATH, m_ArmyHpAsset);
    if (auto* bar = ArmyHpBar::CreateSummonHpBar(none, views, data.snapshot, defIsEnemy, false,
                                                 {armyHpPrefab.get(), &uiFollowObj().transform()})) {
      bar->m_MainCamera = deployCamera;
      bar->m_UICamera = uiCamera;
      m_SquadBars.emplace_back(bar);
    }
  }
  ++m_LoadsDone;
}

// With five loads queued at the start and two more arriving meanwhile, five are done now and two
// wait for the next frame. The size is approximate, so a failed dequeue also ends the loop.
void GameUnitFactory::DoLoads() {
  // Only what was queued when the frame began: a burst of summons spreads over frames.
  const size_t n = m_LoadDatas.SizeApprox();
  std::shared_ptr<SummonLoadData> data;
  for (size_t i = 0; i < n && m_LoadDatas.TryDequeue(data); ++i) Load(*data);
}

void GameUnitFactory::OnDestroyed() {
  m_UnitHpAsset = {};
  m_ArmyHpAsset = {};
  m_HeroHpAsset = {};
  // The texts were set up under the follow object, so they are cleared before it is destroyed.
  // With m_Follow reset, a later uiFollowObj makes a new one.
  m_Texts.Clear();
  if (auto* f = m_Follow.get()) engine::Destroy(*f);
  m_Follow = nullptr;
}

// ---- the deployment's views ----

BarPlace GameUnitFactory::GroupBarPlace() {
  // Group bars of the deployment use the same template and parent as the bars of summoned squads.
  if (!armyHpPrefab) armyHpPrefab = BarTemplate(ARMY_HPBAR_PATH, m_ArmyHpAsset);
  return {armyHpPrefab.get(), &uiFollowObj().transform()};
}

engine::SceneObject* GameUnitFactory::CreateDeployHeroBar(Quarrin::HeroUnit& unit, const Pellon::TDHeroPro& proConfig,
                                                          bool defIsEnemy) {
  // The caller passes the simulation's hero; one that is not this view's HeroUnit has no bar to
  // make and gives null.
  auto* hero = dynamic_cast<HeroUnit*>(&unit);
  if (!hero) return nullptr;
  engine::SceneObject& follow = uiFollowObj();
  if (!unitHpPrefab) unitHpPrefab = BarTemplate(UNIT_HPBAR_PATH, m_UnitHpAsset);
  if (!heroHpPrefab) heroHpPrefab = BarTemplate(HERO_HPBAR_PATH, m_HeroHpAsset);
  // Set before either kind of bar is made, so both find their templates and canvas in place.
  hero->damageTexts = &m_Texts;
  hero->hpBarTemplate = unitHpPrefab;
  hero->heroBarTemplate = heroHpPrefab;
  hero->barCanvas = &follow.transform();
  constexpr int32_t kBossPhyle = 6;
  // Decides between the two bars: heroes of this phyle get the boss bar, all others the ordinary
  // one. Either way the caller receives the object that carries the bar, or null if none was made.
  if (proConfig.phyle() == kBossPhyle) {
    BossHpBar* boss = hero->CreateBossHpBar();
    return boss ? &boss->owner() : nullptr;
  }
  HpBar* bar = hero->CreateHpBar(&follow.transform(), defIsEnemy);
  if (!bar) return nullptr;
  bar->m_MainCamera = deployCamera;
  bar->m_UICamera = uiCamera;
  return &bar->owner();
}

Quarrin::HeroUnit* GameUnitFactory::CreateHeroUnit(engine::SceneObject* obj, const std::shared_ptr<const Pellon::TDHero>& config,
                                          const std::shared_ptr<const Pellon::TDHeroPro>& proConfig) {
  // Both rows are required; without either, null is returned before anything is made.
  if (!config || !proConfig) return nullptr;
  auto hero = std::make_shared<HeroUnit>(obj, &Workspace());
  SetHeroUnitConfig(*hero, *config, *proConfig);
  hero->SetHeroConfig(config);
  hero->SetProConfig(proConfig);
  // The local shared pointer ends with this function, so the plain pointer returned stays valid
  // through what Keep holds. The caller does not own the hero.
  Keep(hero);
  return hero.get();
}

Quarrin::HeroUnit* GameUnitFactory::CreateHeroInstUnit(engine::SceneObject* obj,
                                              const std::shared_ptr<const Pellon::TDHeroInst>& config,
                                              const std::shared_ptr<const Pellon::TDHeroPro>& proConfig) {
  if (!config || !proConfig) return nullptr;
  auto hero = std::make_shared<HeroUnit>(obj, &Workspace());
  // Follows the same steps as CreateHeroUnit, but fills the hero from an instance row and stores
  // that row in its place.
  SetHeroInstUnitConfig(*hero, *config, *proConfig);
  hero->SetHeroInstConfig(config);
  hero->SetProConfig(proConfig);
  Keep(hero);
  return hero.get();
}

