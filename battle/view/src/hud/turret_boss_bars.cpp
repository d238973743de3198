/*
 * Drives the turret group's bar with its ammunition slots, and the boss bar whose hit points are
 * split into several stacked segments. For a turret, AddBullet and ChangeBullet update the bullet
 * counts and RefreshBulletGos rebuilds the slots from them. For a boss, Init finds the elements,
 * SetBoss cuts the segments through InitHp, and each SetHp then runs BossHpChange, which moves
 * between segments as needed. UpdatePos places both bars; it eases the turret's fill, but on the
 * boss bar only the yellow trail, as the front fill jumps at once.
 */
#include "battle_view/hud/turret_boss_bars.h"

#include <algorithm>
#include <cmath>

#include "battle_sim/battle/actor.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/units/hero_unit.h"
#include "engine/console.h"
#include "engine/format.h"
#include "hud/bar_elements.h"
#include "tables/td_battle_scene.h"
#include "tables/td_hero.h"

using namespace battle_view::bar_elements;

// ---- TurretHpBar ----

TurretHpBar* TurretHpBar::CreateSiegeGroupHpBar(int32_t turretArmyId, const std::vector<IGameUnit*>& units,
                                                Quarrin::Camp camp, int32_t level, bool defIsEnemy, const BarPlace& at) {
  // InitColor reads the fills, the turret id and the wall level, so all three are set before it is
  // called.
  auto& bar = NewBarObject(at, "TurretHpBar").AddComponent<TurretHpBar>();
  bar.TakeCameras();
  bar.FindFills("img_hpBlue", "img_hpRed");
  bar.wallLevel = level;
  bar.m_TurretArmyId = turretArmyId;
  bar.m_Units = units;
  int64_t total = 0;
  for (IGameUnit* u : units)
    if (Quarrin::Unit* s = u ? u->GetUnit() : nullptr) total += s->hp;
  // Summed in 64 bits and held to the int32_t range, so a large group cannot overflow its maximum.
  bar.m_MaxHp = bar.m_Hp = static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
  bar.InitColor(defIsEnemy, camp);
  bar.SetShow(true);
  return &bar;
}

void TurretHpBar::InitColor(bool defIsEnemy, Quarrin::Camp camp) {
  // Red marks the enemy: the defender if defIsEnemy is set, otherwise the attacker.
  const bool isRed = defIsEnemy ? camp == Quarrin::Camp::Defender : camp == Quarrin::Camp::Attacker;
  if (isRed) ShowMonsterHp();
  else ShowPlayerHp();
  // The level shows only with the group's turret row.
  if (m_TurretArmyId <= 0 || !Pellon::TDTurretArmyTable::HasData(m_TurretArmyId)) return;
  auto row = Pellon::TDTurretArmyTable::GetData(m_TurretArmyId);
  if (auto* l = FindElement<engine::Text>(owner(), "txt_Lv")) l->text = std::to_string(wallLevel);
  if (row && Pellon::TDTurretArmyProTable::HasData(row->prototype()))
    SetSpriteByName(FindImage(owner(), "img_LvBg"),
                    "army_quality" + std::to_string(Pellon::TDTurretArmyProTable::GetData(row->prototype())->quality()));
}

void TurretHpBar::SetActor(Quarrin::Actor* actor) {
  m_Actor = actor;
  m_IsBattleing = true;
}

// Keeps the divisor at 1 or more, even before the first AddBullet has set a cost.
int32_t TurretHpBar::PerCost() const { return perCostBullet >= 1 ? perCostBullet : 1; }

void TurretHpBar::AddBullet(const BulletInfo& info) {
  // Cost and maximum attacks are held once for the whole bar, so the latest bullet added decides
  // them for every id.
  perCostBullet = info.perCostBullet;
  if (perCostBullet < 1) {
    // Bullets per attack below 1 would divide by zero or count backwards.
    engine::Console::Current().Write(
        engine::Channel::Warning,
        engine::Format("[TurretHpBar] bullet {0}: perCostBullet {1} below 1, counted as 1", info.bulletId, info.perCostBullet));
    perCostBullet = 1;
  }
  maxAttackTimes = info.maxAttackTimes;
  // Must follow the cost above, because the count is divided by it: 7 bullets at 2 per attack add
  // 3 attacks.
  AddTotalBulletTimes(info.count);
  bulletDic[info.bulletId] += info.count;
  RefreshBulletGos();
}

void TurretHpBar::AddTotalBulletTimes(int32_t bulletCount) {
  totalBulletTimes += static_cast<int32_t>(std::floor(static_cast<double>(bulletCount) / PerCost()));
}

// Sets the count outright and leaves totalBulletTimes alone, which is how spent bullets show up as
// used attacks. At 2 per attack, a single id going from 10 to 6 leaves 3 of 5 attacks, so 2 count
// as used.
void TurretHpBar::ChangeBullet(int32_t bulletId, int32_t count) {
  bulletDic[bulletId] = count;
  RefreshBulletGos();
}

// Works out how many attacks are still on offer and shows one slot for each, as far as bullets and
// slots reach. The slots are rebuilt from bulletDic every time, so calling it again with the same
// counts gives the same picture.
void TurretHpBar::RefreshBulletGos() {
  const int32_t per = PerCost();
  int64_t remaining = 0;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (const auto& [id, count] : bulletDic) {
    const auto attacks = static_cast<int32_t>(std::floor(static_cast<double>(count) / per));
    remaining += attacks;
    pairs.emplace_back(id, attacks);
  }
  // With 10 attacks in total, 7 remaining and a maximum of 5, 3 are used and 2 are still offered.
  const int64_t used = totalBulletTimes - remaining;
  curAttackTimes = used < 0 ? 0 : static_cast<int32_t>(std::clamp<int64_t>(maxAttackTimes - used, INT32_MIN, INT32_MAX));
  // Highest id first, so when slots run short the lowest ids are the ones left out.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  auto* content = owner().transform().FindDescendant("Content");
  // The attack count above is already updated by now; only the drawing depends on the Content
  // element.
  if (!content) return;
  const int slots = content->childCount();
  m_SlotSprites.resize(static_cast<size_t>(slots));
  // More attacks used than offered gives a negative offer; then every slot is offered.
  const int offered = curAttackTimes < 0 ? slots : std::min(curAttackTimes, slots);
  // Free slots, taken from the back. With 3 offered, id 20 with 2 attacks takes slots 2 and 1, and
  // id 10 gets slot 0 however many attacks it has.
  std::vector<int> wait;
  for (int i = 0; i < slots; ++i) {
    if (i < offered) wait.push_back(i);
    else content->child(i)->owner().SetActive(false);
  }
  for (const auto& [id, attacks] : pairs) {
    int32_t quality = 0;
    if (Pellon::TDBulletArmyTable::HasData(id)) quality = Pellon::TDBulletArmyTable::GetData(id)->quality();
    // The range test keeps the index into kBulletNames within 0 to 3; an id without a row counts
    // as quality 0.
    const std::string name = quality >= 0 && quality <= 3 ? kBulletNames[quality] : "";
    for (int32_t k = 0; k < attacks && !wait.empty(); ++k) {
      const int slot = wait.back();
      wait.pop_back();
      auto& go = content->child(slot)->owner();
      SetSpriteByName(go.GetComponent<engine::Image>(), name);
      m_SlotSprites[static_cast<size_t>(slot)] = name;
      go.SetActive(true);
    }
    if (wait.empty()) break;
  }
  // Offered slots that no bullet filled are hidden, so they do not keep showing an earlier sprite.
  for (int slot : wait) content->child(slot)->owner().SetActive(false);
}

void TurretHpBar::UpdatePos() {
  // Over the group's models: their mean height plus the bar's own.
  engine::Vector3 sum;
  int n = 0;
  for (IGameUnit* u : m_Units)
    if (engine::SceneObject* o = u ? u->obj() : nullptr) {
      sum = sum + o->transform().position();
      ++n;
    }
  // Without any model the bar stays where it is, while the fill below still eases.
  if (n > 0) PlaceAt(sum * (1.0f / static_cast<float>(n)) + engine::Vector3(0, hpbarY, 0));
  EaseFill();
}

// ---- BossHpBar ----

BossHpBar* BossHpBar::Create(const BarPlace& at) { return &NewBarObject(at, "BossHpBar").AddComponent<BossHpBar>(); }

void BossHpBar::Init(int32_t maxHp, engine::Transform* t) {
  TakeCameras();
  m_MaxHp = m_Hp = maxHp;
  target = t;
  m_CurImg = FindImage(owner(), "img_cur");
  m_YellowImg = FindImage(owner(), "img_yellow");
  m_BottomImg = FindImage(owner(), "img_bottom");
  m_NumText = FindElement<engine::Text>(owner(), "txt_Num");
  m_RageImg = FindImage(owner(), "img_rage");
  if (auto* r = m_RageImg.get()) r->SetFillAmount(0);
  m_LevelText = FindElement<engine::Text>(owner(), "txt_level");
  // Cleared first so that a second Init does not append four more colours and upset the wrapping
  // in GetColor.
  m_HpColors.clear();
  for (int i = 1; i <= 4; ++i) m_HpColors.emplace_back(FindImage(owner(), ("img_hp" + std::to_string(i)).c_str()));
  m_HpImg = m_CurImg;
  UpdatePos();
}

void BossHpBar::SetBoss(HeroUnit* boss) {
  // Stored before InitHp, which takes the configuration id from m_Boss and the current hit points
  // through BossHp.
  m_Boss = boss;
  if (!boss) return;
  InitHp(BossHp());
  // The callback lives on the boss and may be called after the bar is gone, so it holds a Ref and
  // checks it on every call.
  engine::Ref<BossHpBar> self = this;
  boss->rageChangeCall = [self] {
    if (auto* b = self.get()) b->RageChange();
  };
  if (auto* l = m_LevelText.get()) {
    // The default text form of a number: no trailing zeros ("3", "2.5").
    std::string t = std::to_string(boss->level.ToFloat());
    if (t.find('.') != std::string::npos) {
      while (!t.empty() && t.back() == '0') t.pop_back();
      if (!t.empty() && t.back() == '.') t.pop_back();
    }
    l->text = t;
  }
  SetOffset(boss->Height());
}

// With a boss attached the live view state is the source; m_Hp serves only without one.
int32_t BossHpBar::BossHp() const {
  return m_Boss ? m_Boss->viewState().hp.load(std::memory_order_relaxed) : m_Hp;
}

// Colours are numbered from 1 and wrap around: with four of them, 5 gives the first again and 0
// gives the fourth. The second modulo keeps negative numbers in range.
engine::Image* BossHpBar::GetColor(int index) const {
  if (m_HpColors.empty()) return nullptr;
  const int n = static_cast<int>(m_HpColors.size());
  return m_HpColors[static_cast<size_t>(((index - 1) % n + n) % n)].get();
}

void BossHpBar::SetNum(int32_t n) {
  m_Num = n < 1 ? "X0" : "X" + std::to_string(n);
  if (auto* t = m_NumText.get()) t->text = m_Num;
}

const std::string& BossHpBar::numText() const { return m_Num; }
float BossHpBar::curFill() const { return m_CurFill; }
float BossHpBar::yellowFill() const { return m_YellowFill; }

// Cuts the hit points into equal segments. A row with 1000 hit points and a bloodCount of 4 makes
// 250 each; a boss with 1100 then gets 1100 / 250 = 4 segments, stretched to 275 so that they
// cover the total exactly. Without a usable row the count is 0 and the layers are hidden.
void BossHpBar::InitHp(int32_t totalHp) {
  int32_t bloodCount = 0, rowHp = 0;
  const int32_t configId = m_Boss ? m_Boss->configID : 0;
  if (configId != 0 && Pellon::TDHeroInstTable::HasData(configId)) {
    auto row = Pellon::TDHeroInstTable::GetData(configId);
    bloodCount = row->bloodCount();
    rowHp = row->hp();
  }
  const int32_t segment = bloodCount > 0 ? rowHp / bloodCount : 0;
  m_HpLoopCount = segment > 0 ? totalHp / segment : 0;
  m_SingleHp = m_HpLoopCount > 0 ? static_cast<float>(totalHp) / static_cast<float>(m_HpLoopCount) : 0;
  m_RemainHp = m_LastHp = totalHp;
  m_CurHp = m_YelloHp = m_SingleHp;
  ShowHpColor(m_HpLoopCount);
  SetNum(m_HpLoopCount);
  BossHpChange(totalHp);
}

void BossHpBar::SetHp(int32_t value) {
  m_Hp = value;
  // With a boss attached the display follows its view state, not the value passed in.
  BossHpChange(BossHp());
}

// Changes only the stored numbers; the segments stay as InitHp cut them.
void BossHpBar::SetMaxHp(int32_t maxHp) { m_MaxHp = m_Hp = maxHp; }

void BossHpBar::RageChange() {
  if (!m_Boss) return;
  if (auto* r = m_RageImg.get())
    r->SetFillAmount(std::clamp(m_Boss->viewState().rage.load(std::memory_order_relaxed) / 100.0f, 0.0f, 1.0f));
}

// Here n is the number of segments left: the front layer takes colour n and the layer behind it n
// - 1, so emptying the front uncovers the next segment.
void BossHpBar::ShowHpColor(int32_t n) {
  auto show = [](engine::Image* img, bool on) {
    if (img) img->owner().SetActive(on);
  };
  auto take = [this](engine::Image* layer, int color) {
    if (!layer) return;
    if (engine::Image* c = GetColor(color)) layer->sprite = c->sprite;
  };
  if (n < 1) {
    show(m_BottomImg.get(), false);
    show(m_YellowImg.get(), false);
    show(m_CurImg.get(), false);
    m_CurColor = m_BottomColor = 0;
  } else if (n == 1) {
    // The last segment has nothing behind it, so the bottom layer goes away.
    show(m_BottomImg.get(), false);
    take(m_CurImg.get(), 1);
    m_CurColor = 1;
    m_BottomColor = 0;
  } else {
    show(m_BottomImg.get(), true);
    show(m_YellowImg.get(), true);
    show(m_CurImg.get(), true);
    take(m_CurImg.get(), n);
    take(m_BottomImg.get(), n - 1);
    // With 5 segments left the front has colour 1 and the bottom colour 4, matching the wrap in
    // GetColor.
    m_CurColor = (n - 1) % 4 + 1;
    m_BottomColor = (n - 2) % 4 + 1;
  }
}

// Works out the front segment afresh from the hit points that remain. Divides by m_SingleHp, so it
// relies on the check at the top of BossHpChange.
void BossHpBar::ResetSegment() {
  if (m_RemainHp < 1) {
    m_CurHp = 0;
    SetNum(0);
    return;
  }
  // Rounded up so that a part-filled segment counts: 600 left at 275 each is 3 segments, with 50
  // in the front one.
  const auto n = static_cast<int32_t>(std::ceil(static_cast<double>(m_RemainHp) / m_SingleHp));
  SetNum(n);
  ShowHpColor(n);
  m_CurHp = std::fmod(static_cast<float>(m_RemainHp), m_SingleHp);
  // An exact multiple leaves a whole segment, not an empty one.
  if (m_CurHp <= 0) m_CurHp = m_SingleHp;
  // The yellow trail starts level with the new segment, so no trail is carried over from the one
  // just emptied.
  m_YelloHp = m_CurHp;
  m_CurFill = m_CurHp / m_SingleHp;
  m_YellowFill = m_CurFill;
}

void BossHpBar::BossHpChange(int32_t hp) {
  // Without segments the display stays as set up.
  if (m_HpLoopCount < 1 || !(m_SingleHp > 0)) return;
  // Damage is the difference from the last value, and healing makes it negative. From 1100 to 800
  // with segments of 275, the front falls to -25, and ResetSegment then finds 3 segments with 250
  // in the front.
  m_CurHp -= static_cast<float>(m_LastHp - hp);
  m_LastHp = hp;
  m_RemainHp = hp;
  // Healing past the top of the front segment moves back up to an earlier one.
  if (m_CurHp > m_SingleHp) ResetSegment();
  if (m_RemainHp < 0) {
    m_RemainHp = 0;
    m_CurHp = 0;
    SetNum(0);
  } else if (m_CurHp <= 0) {
    if (m_RemainHp < 1) {
      m_CurHp = 0;
      SetNum(0);
    } else {
      ResetSegment();
    }
  }
  m_CurFill = m_CurHp / m_SingleHp;
  if (auto* c = m_CurImg.get()) c->SetFillAmount(m_CurFill);
  // On healing or a new segment the trail joins the front fill at once; after damage it stays
  // behind and UpdatePos eases it down.
  if (m_CurHp >= m_YelloHp) {
    m_YelloHp = m_CurHp;
    m_YellowFill = m_CurFill;
  }
  if (auto* y = m_YellowImg.get()) y->SetFillAmount(m_YellowFill);
}

void BossHpBar::UpdatePos() {
  if (auto* t = target.get()) PlaceAt(t->position() + engine::Vector3(0, m_Offset, 0));
  if (m_YellowFill > m_CurFill) {
    m_YellowFill += (m_CurFill - m_YellowFill) * kYellowEase;
    // Keeps the trail from dropping below the front fill.
    if (m_YellowFill < m_CurFill) m_YellowFill = m_CurFill;
    if (auto* y = m_YellowImg.get()) y->SetFillAmount(m_YellowFill);
  }
}
