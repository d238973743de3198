#include "battle_view/hud/hp_bar.h"

#include <cmath>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/driver/game_unit.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui/ui_bind.h"
#include "ui/ui_root.h"

namespace battle_view {

void SquadSnapshot::Publish(const Quarrin::Actor& actor) {
  alive.store(actor.isAlive, std::memory_order_relaxed);
  totalHp.store(actor.totalHp, std::memory_order_relaxed);
  centreX.store(actor.Center().x.ToFloat(), std::memory_order_relaxed);
  centreZ.store(actor.Center().y.ToFloat(), std::memory_order_relaxed);
  isAir.store(actor.isAirForce, std::memory_order_relaxed);
  if (actor.isAirForce) {
    float sum = 0;
    int n = 0;
    for (const auto& u : actor.units) {
      if (!u || !u->isAlive) continue;
      sum += u->y.ToFloat();
      ++n;
    }
    if (n > 0) meanHeight.store(sum / static_cast<float>(n), std::memory_order_relaxed);
  }
}

}  // namespace battle_view

// ---- HpBar ----

void HpBar::TakeCameras() {
  if (!m_MainCamera) m_MainCamera = engine::Camera::Main();
  if (!m_UICamera)
    if (auto* root = UIRoot::S()) m_UICamera = root->uiCamera();
}

namespace {
// Through the bar's UIBind; a copy of a template whose bind lists were not carried over finds
// the element by name below the bar.
engine::Image* FindImage(engine::SceneObject& bar, const char* name) {
  if (auto* bind = bar.GetComponent<UIBind>())
    if (auto* img = bind->Find<engine::Image>(name)) return img;
  auto* t = bar.transform().FindDescendant(name);
  return t ? t->owner().GetComponent<engine::Image>() : nullptr;
}
}  // namespace

void HpBar::FindFills(const char* blueName, const char* redName) {
  blue = FindImage(owner(), blueName);
  red = FindImage(owner(), redName);
}

void HpBar::Init(int32_t maxHp, engine::Transform* t) {
  TakeCameras();
  m_MaxHp = m_Hp = maxHp;
  target = t;
  FindFills("img_Blue", "img_Red");
  UpdatePos();
}

void HpBar::SetMaxHp(int32_t maxHp) {
  m_MaxHp = m_Hp = maxHp;
  if (auto* img = m_HpImg.get()) img->SetFillAmount(1);
}

void HpBar::SetHp(int32_t value) {
  m_Hp = value;
  // No maximum to measure against shows an empty bar rather than a division by zero.
  m_CurHpFill = m_MaxHp > 0 ? std::clamp(static_cast<float>(value) / static_cast<float>(m_MaxHp), 0.0f, 1.0f) : 0.0f;
  m_hpChange = true;
}

void HpBar::PlaceAt(const engine::Vector3& anchor) {
  auto* world = m_MainCamera.get();
  auto* ui = m_UICamera.get();
  if (!world || !ui) return;
  transform().SetPosition(ui->ViewportToWorld(world->WorldToViewport(anchor)));
}

void HpBar::EaseFill() {
  if (!m_hpChange) return;
  m_HpFill += (m_CurHpFill - m_HpFill) * kEase;
  if (std::fabs(m_CurHpFill - m_HpFill) < kSnap) {
    m_HpFill = m_CurHpFill;
    m_hpChange = false;
  }
  if (auto* img = m_HpImg.get()) img->SetFillAmount(m_HpFill);
}

void HpBar::UpdatePos() {
  if (auto* t = target.get()) PlaceAt(t->position() + engine::Vector3(0, m_Offset, 0));
  EaseFill();
}

void HpBar::ShowPlayerHp() {
  if (auto* b = blue.get()) b->owner().SetActive(true);
  if (auto* r = red.get()) r->owner().SetActive(false);
  m_HpImg = blue;
}

void HpBar::ShowMonsterHp() {
  if (auto* r = red.get()) r->owner().SetActive(true);
  if (auto* b = blue.get()) b->owner().SetActive(false);
  m_HpImg = red;
}

void HpBar::SetShow(bool show) {
  m_IsShow = show;
  if (show && target) UpdatePos();
  owner().SetActive(show);
}

void HpBar::ShowHpBar() {
  SetShow(true);
  // A due time instead of a routine per hit: a hit only moves the time.
  m_HideAt = engine::World::Current().time().gameTime() + kShowSeconds;
}

void HpBar::OnLateStep() {
  if (m_HideAt >= 0 && engine::World::Current().time().gameTime() >= m_HideAt - 1e-6) {
    m_HideAt = -1;
    SetShow(false);
    return;
  }
  UpdatePos();
}

// ---- ArmyHpBar ----

ArmyHpBar* ArmyHpBar::CreateSummonHpBar(Quarrin::Actor& actor, const std::vector<IGameUnit*>& units,
                                        std::shared_ptr<battle_view::SquadSnapshot> snapshot, bool defIsEnemy,
                                        bool isPvP) {
  (void)defIsEnemy;  // the stage rule colours by camp alone
  auto& go = engine::SceneObject::CreateWithRect("ArmyHpBar");
  auto& bar = go.AddComponent<ArmyHpBar>();
  bar.TakeCameras();
  bar.SetUnits(units);
  bar.InitRpgColor(isPvP, static_cast<int32_t>(actor.camp));
  bar.SetShow(true);
  bar.Bind(std::move(snapshot));
  return &bar;
}

void ArmyHpBar::SetUnits(std::vector<IGameUnit*> units) {
  m_Units = std::move(units);
  int64_t sum = 0;
  for (IGameUnit* u : m_Units)
    if (auto* unit = u ? u->GetUnit() : nullptr) sum += unit->hp;
  m_MaxHp = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
  m_Hp = m_MaxHp;
  m_LastHp = m_MaxHp;
}

void ArmyHpBar::InitRpgColor(bool isPvP, int32_t camp) {
  FindFills("img_hpBlue", "img_hpRed");
  if (isPvP) return;
  if (camp == 1) ShowMonsterHp();
  else ShowPlayerHp();
}

void ArmyHpBar::Bind(std::shared_ptr<battle_view::SquadSnapshot> snapshot) {
  m_Snapshot = std::move(snapshot);
  m_IsBattleing = true;
}

void ArmyHpBar::SetActor(Quarrin::Actor* actor) {
  // Set-up, before the battle thread starts: the bar may read the squad once here.
  if (!actor) return;
  actor->hpBar = this;
  auto snap = std::make_shared<battle_view::SquadSnapshot>();
  snap->Publish(*actor);
  Bind(std::move(snap));
}

void ArmyHpBar::UpdatePos() {
  if (m_Stopped) return;
  if (!m_IsBattleing || !m_Snapshot) {
    engine::Vector3 sum;
    int n = 0;
    for (IGameUnit* u : m_Units)
      if (auto* o = u ? u->obj() : nullptr) {
        sum = sum + o->transform().position();
        ++n;
      }
    if (n > 0) PlaceAt(sum * (1.0f / static_cast<float>(n)) + engine::Vector3(0, hpbarY, 0));
    return;
  }
  const auto& s = *m_Snapshot;
  if (!s.alive.load(std::memory_order_relaxed)) {
    SetShow(false);
    m_Stopped = true;
    return;
  }
  const int64_t total = s.totalHp.load(std::memory_order_relaxed);
  if (total != m_LastHp) {
    m_LastHp = total;
    SetHp(static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
  }
  const float y = s.isAir.load(std::memory_order_relaxed) ? s.meanHeight.load(std::memory_order_relaxed) + hpbarY : hpbarY;
  PlaceAt({s.centreX.load(std::memory_order_relaxed), y, s.centreZ.load(std::memory_order_relaxed)});
  EaseFill();
}
