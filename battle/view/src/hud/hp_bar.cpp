/*
 * Places health bars over squads and heroes and turns hit points into an image fill. SetHp only
 * sets a goal; the late step runs UpdatePos, which projects the bar through two cameras and eases
 * the shown fill towards that goal. A squad bar sits over its unit models until a SquadSnapshot is
 * bound, then takes position, height and hit points from the atomics that Publish fills from an
 * Actor. Set-up order matters: cameras and images are looked up first, because a fill image that
 * is not yet held is skipped silently.
 */
#include "battle_view/hud/hp_bar.h"
#include "hud/bar_elements.h"

#include <cmath>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/driver/game_unit.h"
#include "engine/scene_object.h"
#include "battle_view/units/army_unit.h"
#include "engine/world.h"
#include "tables/td_army.h"
#include "ui/ui_bind.h"
#include "ui/ui_root.h"

namespace battle_view {

// Each field is atomic on its own, but relaxed order ties none of them together, so a reader may
// see the centre of one publish beside the hit points of another. That suits a display, not a
// decision that needs matching values.
void SquadSnapshot::Publish(const Quarrin::Actor& actor) {
  alive.store(actor.isAlive, std::memory_order_relaxed);
  totalHp.store(actor.totalHp, std::memory_order_relaxed);
  centreX.store(actor.Center().x.ToFloat(), std::memory_order_relaxed);
  // The simulation's plane is x and y; its y becomes the world's z, as height is the world's y.
  centreZ.store(actor.Center().y.ToFloat(), std::memory_order_relaxed);
  isAir.store(actor.isAirForce, std::memory_order_relaxed);
  if (actor.isAirForce) {
    float sum = 0;
    int n = 0;
    for (const auto& u : actor.units) {
      // Fallen units are left out so that they do not drag the mean height of the living.
      if (!u || !u->isAlive) continue;
      sum += u->y.ToFloat();
      ++n;
    }
    // With no living unit the last height stays, which also avoids a division by zero.
    if (n > 0) meanHeight.store(sum / static_cast<float>(n), std::memory_order_relaxed);
  }
}

}  // namespace battle_view

// ---- HpBar ----

void HpBar::TakeCameras() {
  // A camera already held is kept, so set-up may call this again to pick up one that was missing
  // before.
  if (!m_MainCamera) m_MainCamera = engine::Camera::Main();
  if (!m_UICamera)
    if (auto* root = UIRoot::S()) m_UICamera = root->uiCamera();
}

using namespace battle_view::bar_elements;

void HpBar::FindFills(const char* blueName, const char* redName) {
  blue = FindImage(owner(), blueName);
  red = FindImage(owner(), redName);
}

// Leaves m_HpImg alone: ShowPlayerHp or ShowMonsterHp picks the fill afterwards, and both rely on
// the images found here.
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

// Sets the goal and leaves the image to EaseFill. With a maximum of 120, a value of 30 gives 0.25,
// while 150 is held at 1 and -5 at 0.
void HpBar::SetHp(int32_t value) {
  m_Hp = value;
  // No maximum to measure against shows an empty bar rather than a division by zero.
  m_CurHpFill = m_MaxHp > 0 ? std::clamp(static_cast<float>(value) / static_cast<float>(m_MaxHp), 0.0f, 1.0f) : 0.0f;
  m_hpChange = true;
}

// The viewport position serves as common ground between the cameras: the anchor is projected by
// the world camera, and the UI camera turns the result into a place on its own side. If either
// camera is missing, the bar stays where it was.
void HpBar::PlaceAt(const engine::Vector3& anchor) {
  auto* world = m_MainCamera.get();
  auto* ui = m_UICamera.get();
  if (!world || !ui) return;
  transform().SetPosition(ui->ViewportToWorld(world->WorldToViewport(anchor)));
}

void HpBar::EaseFill() {
  if (!m_hpChange) return;
  // Each call closes the fraction kEase of the gap that is left, so the speed follows the number
  // of calls, not elapsed time.
  m_HpFill += (m_CurHpFill - m_HpFill) * kEase;
  // A fractional step alone would approach the goal without a clear end; within kSnap the fill
  // takes the exact value and the work stops until the next SetHp.
  if (std::fabs(m_CurHpFill - m_HpFill) < kSnap) {
    m_HpFill = m_CurHpFill;
    m_hpChange = false;
  }
  if (auto* img = m_HpImg.get()) img->SetFillAmount(m_HpFill);
}

// A lost target stops the placing but not the easing, so a change already under way still
// finishes.
void HpBar::UpdatePos() {
  if (auto* t = target.get()) PlaceAt(t->position() + engine::Vector3(0, m_Offset, 0));
  EaseFill();
}

// Needs FindFills first, because m_HpImg takes whatever blue holds at this moment.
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
  // The bar is moved before it is switched on, so it does not appear for a moment at its old
  // place.
  if (show && target) UpdatePos();
  owner().SetActive(show);
}

void HpBar::ShowHpBar() {
  SetShow(true);
  // A due time instead of a routine per hit: a hit only moves the time.
  m_HideAt = engine::World::Current().time().gameTime() + kShowSeconds;
}

void HpBar::OnLateStep() {
  // A negative m_HideAt means that no hide is pending. The small tolerance keeps rounding in the
  // summed time from delaying the hide by one more step.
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
                                        bool isPvP, const BarPlace& at) {
  (void)defIsEnemy;  // the stage rule colours by camp alone
  // InitComponent finds the level label that the colour step may write to, so it has to come
  // first. Bind comes last and switches the bar from the models to the snapshot.
  auto& bar = Create(at);
  bar.SetUnits(units);
  bar.InitComponent(false);
  bar.InitRpgColor(isPvP, static_cast<int32_t>(actor.camp), actor.id);
  bar.Bind(std::move(snapshot));
  return &bar;
}

ArmyHpBar& ArmyHpBar::Create(const BarPlace& at) {
  return NewBarObject(at, "ArmyHpBar").AddComponent<ArmyHpBar>();
}

void ArmyHpBar::InitComponent(bool isNeedHide) {
  TakeCameras();
  m_LevelLabel = FindElement<engine::Text>(owner(), "txt_Lv");
  SetShow(!isNeedHide);
}

ArmyHpBar* ArmyHpBar::CreateRpgGroupHpBar(int32_t id, const std::vector<IGameUnit*>& units, int32_t camp,
                                          bool defIsEnemy, bool isPvP, const BarPlace& at) {
  (void)defIsEnemy;  // the stage rule colours by camp alone
  auto& bar = Create(at);
  bar.SetUnits(units);
  bar.InitComponent(false);
  bar.InitRpgColor(isPvP, camp, id);
  return &bar;
}

ArmyHpBar* ArmyHpBar::CreateSiegeGroupHpBar(int32_t armyId, const std::vector<IGameUnit*>& units, int32_t camp,
                                            bool defIsEnemy, const BarPlace& at) {
  // Checked before anything is created, so an empty group leaves no stray object behind; the
  // caller gets null.
  if (units.empty()) return nullptr;
  auto& bar = Create(at);
  bar.SetUnits(units);
  bar.InitComponent(false);
  bar.InitSiegeColor(defIsEnemy, camp);
  // The army row's level and its prototype's quality; without both the template's stay.
  if (auto army = Pellon::TDArmyTable::GetData(armyId))
    if (auto pro = Pellon::TDArmyProTable::GetData(army->prototype())) bar.ShowLevel(army->level(), pro->quality());
  return &bar;
}

ArmyHpBar* ArmyHpBar::CreatePvpGroupHpBar(int32_t id, const std::vector<IGameUnit*>& units, int32_t camp,
                                          bool isRobot, bool isEnemy, const BarPlace& at) {
  auto& bar = Create(at);
  bar.SetUnits(units);
  // An enemy's bar starts hidden and needs a later SetShow or ShowHpBar to appear.
  bar.InitComponent(isEnemy);
  bar.InitPvpColor(isRobot, isEnemy, camp, id);
  return &bar;
}

// The maximum is the sum of the units' hit points at this moment. Null entries and entries without
// a unit add nothing. The sum runs in 64 bits and is then held to the int32_t range, so large
// squads cannot wrap to a negative maximum.
void ArmyHpBar::SetUnits(std::vector<IGameUnit*> units) {
  m_Units = std::move(units);
  int64_t sum = 0;
  for (IGameUnit* u : m_Units)
    if (auto* unit = u ? u->GetUnit() : nullptr) sum += unit->hp;
  m_MaxHp = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
  m_Hp = m_MaxHp;
  // Starting level with the maximum means the first snapshot triggers SetHp only if its total
  // differs.
  m_LastHp = m_MaxHp;
}

void ArmyHpBar::InitRpgColor(bool isPvP, int32_t camp, int32_t id) {
  FindFills("img_hpBlue", "img_hpRed");
  // In PvP the template's own colours and level stay as they are.
  if (isPvP) return;
  if (camp == 1) {
    ShowMonsterHp();
    // An id of 0 means there is no row to look up, so the template's level stays.
    if (id) ShowMonsterLevel(id);
  } else {
    ShowPlayerHp();
    if (id) ShowPlayerLevel(id, 1);
  }
}

void ArmyHpBar::InitSiegeColor(bool defIsEnemy, int32_t camp) {
  FindFills("img_hpBlue", "img_hpRed");
  // Camp 1 is red if the defender is the enemy, otherwise camp 0 is; any other camp number comes
  // out blue.
  const bool enemy = defIsEnemy ? camp == 1 : camp == 0;
  if (enemy) ShowMonsterHp();
  else ShowPlayerHp();
}

void ArmyHpBar::InitPvpColor(bool isRobot, bool isEnemy, int32_t camp, int32_t id) {
  FindFills("img_hpBlue", "img_hpRed");
  const bool red = camp == 0 ? !isEnemy : isEnemy;
  if (red) ShowMonsterHp();
  else ShowPlayerHp();
  // Camp 0 and human opponents read their level from the army table, robots from the army instance
  // table, so the same id means different rows depending on the branch.
  if (camp == 0) ShowPlayerLevel(id, 1);
  else if (isRobot) ShowMonsterLevel(id);
  else ShowPvpEnemyLevel(id);
}

void ArmyHpBar::ShowLevel(int32_t level, int32_t quality) {
  if (auto* label = m_LevelLabel.get()) label->text = std::to_string(level);
  // Quality 3, for example, selects the sprite army_quality3.
  m_LevelSprite = "army_quality" + std::to_string(quality);
  SetSpriteByName(FindImage(owner(), "img_LvBg"), m_LevelSprite);
}

// Type 2 reads the instance table and type 1 the army table; any other type leaves the level
// untouched.
void ArmyHpBar::ShowPlayerLevel(int32_t id, int32_t playertype) {
  if (playertype == 2) {
    ShowMonsterLevel(id);
  } else if (playertype == 1) {
    ShowPvpEnemyLevel(id);
  }
}

void ArmyHpBar::ShowMonsterLevel(int32_t id) {
  if (!Pellon::TDArmyInstTable::HasData(id)) return;
  if (auto inst = Pellon::TDArmyInstTable::GetData(id)) ShowLevel(inst->level(), inst->quality());
}

// Level and quality come from two rows, the army's and its prototype's. If either is missing
// nothing changes, so the label and its background never show a mixed pair.
void ArmyHpBar::ShowPvpEnemyLevel(int32_t id) {
  if (!Pellon::TDArmyTable::HasData(id)) return;
  auto army = Pellon::TDArmyTable::GetData(id);
  if (!army) return;
  auto pro = Pellon::TDArmyProTable::HasData(army->prototype()) ? Pellon::TDArmyProTable::GetData(army->prototype())
                                                                  : nullptr;
  if (pro) ShowLevel(army->level(), pro->quality());
}

// From here on UpdatePos reads the snapshot instead of the unit models. The snapshot is shared, so
// it stays valid for the bar even if the publishing side lets go of it.
void ArmyHpBar::Bind(std::shared_ptr<battle_view::SquadSnapshot> snapshot) {
  m_Snapshot = std::move(snapshot);
  m_IsBattleing = true;
}

void ArmyHpBar::SetActor(Quarrin::Actor* actor) {
  // Set-up, before the battle thread starts: the bar may read the squad once here.
  if (!actor) return;
  actor->hpBar = this;
  auto snap = std::make_shared<battle_view::SquadSnapshot>();
  // Filled before it is bound, because UpdatePos would take a snapshot with alive still false as a
  // fallen squad and stop the bar for good.
  snap->Publish(*actor);
  Bind(std::move(snap));
}

void ArmyHpBar::UpdatePos() {
  // Once set, this ends all further placing and easing; nothing in these methods clears it.
  if (m_Stopped) return;
  if (!m_IsBattleing || !m_Snapshot) {
    engine::Vector3 sum;
    int n = 0;
    for (IGameUnit* u : m_Units)
      if (auto* o = u ? u->obj() : nullptr) {
        sum = sum + o->transform().position();
        ++n;
      }
    // Before the battle the anchor is the mean of the models that exist; if there are none, the
    // bar stays put.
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
  // SetHp runs only on a change, so a steady squad does not restart the easing every step.
  if (total != m_LastHp) {
    m_LastHp = total;
    SetHp(static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
  }
  // Air squads carry the bar above their mean height, while ground squads are taken to stand at
  // height 0.
  const float y = s.isAir.load(std::memory_order_relaxed) ? s.meanHeight.load(std::memory_order_relaxed) + hpbarY : hpbarY;
  PlaceAt({s.centreX.load(std::memory_order_relaxed), y, s.centreZ.load(std::memory_order_relaxed)});
  EaseFill();
}

// ---- HeroHpBar ----

HeroHpBar* HeroHpBar::Create(int32_t maxHp, engine::Transform* target, const battle_view::UnitViewState* hero,
                             const BarPlace& at) {
  auto& bar = NewBarObject(at, "HeroHpBar").AddComponent<HeroHpBar>();
  // Init runs before the hero is attached, so rage starts at 0 and is first read from the hero by
  // RageChange.
  bar.Init(maxHp, target);
  bar.heroUnit = hero;
  return &bar;
}

void HeroHpBar::Init(int32_t maxHp, engine::Transform* t) {
  TakeCameras();
  m_MaxHp = m_Hp = maxHp;
  target = t;
  m_Icon = FindImage(owner(), "img_Icon");
  playerHp = FindImage(owner(), "img_PlayerHp");
  monsterHp = FindImage(owner(), "img_MonsterHp");
  m_Level = FindElement<engine::Text>(owner(), "txt_level");
  m_Rage = FindImage(owner(), "img_rage");
  // Gives SetHp an image to fill even if no side has been chosen yet.
  m_HpImg = playerHp;
  SetRage(0);
  UpdatePos();
}

void HeroHpBar::ShowPlayerHp() {
  if (auto* p = playerHp.get()) p->owner().SetActive(true);
  if (auto* m = monsterHp.get()) m->owner().SetActive(false);
  m_HpImg = playerHp;
  SetElementActive(owner(), "img_LevelBg1", true);
  SetElementActive(owner(), "img_LevelBg2", false);
}

void HeroHpBar::ShowMonsterHp() {
  if (auto* m = monsterHp.get()) m->owner().SetActive(true);
  if (auto* p = playerHp.get()) p->owner().SetActive(false);
  m_HpImg = monsterHp;
  SetElementActive(owner(), "img_LevelBg1", false);
  SetElementActive(owner(), "img_LevelBg2", true);
}

void HeroHpBar::SetRage(float fill) {
  // Clamping does not remove a NaN, so any value that is not finite becomes an empty rage bar.
  if (auto* r = m_Rage.get()) r->SetFillAmount(std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f);
}

void HeroHpBar::SetHeroConfig(int32_t type, int32_t basePower, float level, float height) {
  m_IconSprite = "job" + std::to_string(type);
  SetSpriteByName(m_Icon.get(), m_IconSprite);
  m_HpImg = playerHp;
  if (auto* l = m_Level.get()) {
    // The default text form of a number: no trailing zeros ("3", "2.5").
    std::string s = std::to_string(level);
    // std::to_string writes six decimals: 2.500000 becomes 2.5, and 3.000000 loses its zeros and
    // then the point. Stopping at the point keeps the zero of a level such as 10.
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    l->text = s;
  }
  SetOffset(height);
  // Power is on a scale of 0 to 100, so 50 fills half.
  SetRage(static_cast<float>(basePower) / 100.0f);
}

void HeroHpBar::SetHeroInstConfig(int32_t type, int32_t basePower, int32_t level, float height) {
  m_IconSprite = "job" + std::to_string(type);
  SetSpriteByName(m_Icon.get(), m_IconSprite);
  // The counterpart of SetHeroConfig for heroes with a whole-number level; later hit point changes
  // go to the monster fill.
  m_HpImg = monsterHp;
  if (auto* l = m_Level.get()) l->text = std::to_string(level);
  SetOffset(height);
  SetRage(static_cast<float>(basePower) / 100.0f);
}

void HeroHpBar::RageChange() {
  if (heroUnit) SetRage(heroUnit->rage.load(std::memory_order_relaxed) / 100.0f);
}
