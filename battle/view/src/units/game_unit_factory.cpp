#include "battle_view/units/game_unit_factory.h"

#include "battle_sim/battle/actor.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/units/army_unit.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "ui/ui_root.h"

GameUnitFactory::~GameUnitFactory() = default;

engine::SceneObject& GameUnitFactory::uiFollowObj() {
  if (auto* f = m_Follow.get()) return *f;
  auto& follow = engine::SceneObject::CreateWithRect("battlefollow");
  if (auto* root = UIRoot::S())
    if (auto* panel = root->panelRoot()) follow.transform().SetParent(panel, false);
  follow.transform().SetLocalPosition({0, 0, 0});
  m_Follow = &follow;
  if (!uiCamera)
    if (auto* root = UIRoot::S()) uiCamera = root->uiCamera();
  if (!deployCamera) deployCamera = engine::Camera::Main();
  m_Texts.m_MainCamera = deployCamera;
  m_Texts.m_UICamera = uiCamera;
  m_Texts.Cache(&follow.transform());
  return follow;
}

battle_headless::UnitMaker GameUnitFactory::Maker() {
  return [this](Quarrin::TreeWorkspace* ws, const battle_headless::UnitTypeDef& type, bool airTroop,
                bool summoned) -> Quarrin::UnitPtr {
    if (airTroop) return nullptr;  // flyers keep their own unit kind for now
    auto view = std::make_shared<ArmyUnit>(ws);
    if (summoned) {
      // Battle thread: handed over with the rest of this tick's summons.
      view->SetUpdater(m_Updater);
      m_Summoned.units.push_back(view.get());
      m_Summoned.types.push_back(&type);
      if (m_Updater) m_Updater->addUnits.Enqueue(view.get());
    } else {
      m_Views.push_back(view.get());
      m_ViewTypes.push_back(&type);
    }
    return view;
  };
}

void GameUnitFactory::Dress(ArmyUnit& view, const battle_headless::UnitTypeDef* type) {
  engine::SceneObject& follow = uiFollowObj();
  view.damageTexts = &m_Texts;
  view.hpBarTemplate = unitHpPrefab;
  engine::SceneObject* model = modelSource && type ? modelSource(*type) : nullptr;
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
  if (!updater.actionUnits) updater.actionUnits = std::make_shared<BattleUpdater::UnitQueue>(BattleUpdater::kActionRing);
  updater.betweenTicks = [this] { BetweenTicks(); };
  for (size_t i = 0; i < m_Views.size(); ++i) {
    ArmyUnit& v = *m_Views[i];
    v.SetUpdater(&updater);
    v.PublishState();
    Dress(v, m_ViewTypes[i]);
    updater.addUnits.Enqueue(&v);
  }
}

void GameUnitFactory::BetweenTicks() {
  if (!m_Summoned.units.empty()) {
    auto data = std::make_shared<SummonLoadData>(std::move(m_Summoned));
    m_Summoned = {};
    for (ArmyUnit* u : data->units) u->PublishState();
    // No skip, no models: the views stay in the battle, their loads are dropped.
    if (!m_Updater || !m_Updater->isSkipping()) {
      if (data->units.size() > 1) {
        data->snapshot = std::make_shared<battle_view::SquadSnapshot>();
        m_SummonSquads.push_back({data->units.front(), data->snapshot});
      }
      m_LoadDatas.Enqueue(std::move(data));
    }
  }
  for (const auto& s : m_SummonSquads)
    if (s.first && s.first->leader) s.snapshot->Publish(*s.first->leader);
}

void GameUnitFactory::Load(SummonLoadData& data) {
  std::vector<IGameUnit*> views;
  for (size_t i = 0; i < data.units.size(); ++i) {
    Dress(*data.units[i], i < data.types.size() ? data.types[i] : nullptr);
    views.push_back(data.units[i]);
  }
  if (data.units.size() > 1 && data.snapshot) {
    Quarrin::Actor none(nullptr);  // the camp is all the stage rule reads; the squad is the battle thread's
    none.camp = data.units.front()->GetCamp();
    if (auto* bar = ArmyHpBar::CreateSummonHpBar(none, views, data.snapshot, defIsEnemy, false)) {
      bar->transform().SetParent(&uiFollowObj().transform(), false);
      bar->m_MainCamera = deployCamera;
      bar->m_UICamera = uiCamera;
      m_SquadBars.emplace_back(bar);
    }
  }
  ++m_LoadsDone;
}

void GameUnitFactory::DoLoads() {
  // Only what was queued when the frame began: a burst of summons spreads over frames.
  const size_t n = m_LoadDatas.SizeApprox();
  std::shared_ptr<SummonLoadData> data;
  for (size_t i = 0; i < n && m_LoadDatas.TryDequeue(data); ++i) Load(*data);
}

void GameUnitFactory::OnDestroyed() {
  m_Texts.Clear();
  if (auto* f = m_Follow.get()) engine::Destroy(*f);
  m_Follow = nullptr;
}
