#pragma once
// Two bars over the plain bar: a turret group's, with one icon per attack its loaded bullets
// still allow, and a boss hero's, as a stack of coloured segments with a remaining count, a
// trailing yellow layer and a rage gauge. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/hud/hp_bar.h"

class HeroUnit;
class IGameUnit;
namespace Quarrin {
class Actor;
enum class Camp : int32_t;
}  // namespace Quarrin

class TurretHpBar final : public HpBar {
  ENGINE_COMPONENT(TurretHpBar, "TurretHpBar", HpBar)

 public:
  // What the scripts load into the bar, one record per bullet kind.
  struct BulletInfo {
    int32_t bulletId = 0;
    int32_t count = 0;
    int32_t perCostBullet = 1;
    int32_t maxAttackTimes = 0;
  };
  // Icon sprites by a bullet row's quality (0: none).
  static constexpr const char* kBulletNames[4] = {"", "com_cq_icon_zidantong", "com_cq_icon_zidanyin",
                                                  "com_cq_icon_zidanjin"};
  static constexpr float kBarY = 5;

  TurretHpBar() = default;

  // A copy of the turret template under `at.parent` over a group's unit views (shown): the
  // siege colour rule, the wall's level with the turret row's prototype quality when the
  // group's turret row exists.
  static TurretHpBar* CreateSiegeGroupHpBar(int32_t turretArmyId, const std::vector<IGameUnit*>& units,
                                            Quarrin::Camp camp, int32_t wallLevel, bool defIsEnemy,
                                            const BarPlace& at = {});
  void SetActor(Quarrin::Actor* actor) override;

  void AddBullet(const BulletInfo& info);
  void AddTotalBulletTimes(int32_t bulletCount);
  void ChangeBullet(int32_t bulletId, int32_t count);
  void CleanTotalBulletTimes() { totalBulletTimes = 0; }
  void RefreshBulletGos();
  void UpdatePos() override;

  float hpbarY = kBarY;
  int32_t wallLevel = 0;
  std::map<int32_t, int32_t> bulletDic;
  int32_t perCostBullet = 1;
  int32_t maxAttackTimes = 0;
  int32_t totalBulletTimes = 0;
  int32_t curAttackTimes = 0;
  bool isBattleing() const { return m_IsBattleing; }
  // Per icon slot of "Content", the sprite last set on it ("" for none yet).
  const std::vector<std::string>& slotSprites() const { return m_SlotSprites; }

 private:
  void InitColor(bool defIsEnemy, Quarrin::Camp camp);
  int32_t PerCost() const;
  std::vector<IGameUnit*> m_Units;
  Quarrin::Actor* m_Actor = nullptr;
  int32_t m_TurretArmyId = 0;
  bool m_IsBattleing = false;
  std::vector<std::string> m_SlotSprites;
};

class BossHpBar final : public HpBar {
  ENGINE_COMPONENT(BossHpBar, "BossHpBar", HpBar)

 public:
  static constexpr float kYellowEase = 0.1f;
  BossHpBar() = default;

  // A copy of the boss template (or a bare widget) under `at.parent`.
  static BossHpBar* Create(const BarPlace& at);
  void Init(int32_t maxHp, engine::Transform* target) override;
  void SetBoss(HeroUnit* boss);
  void InitHp(int32_t totalHp);
  void SetHp(int32_t value) override;
  void SetMaxHp(int32_t maxHp) override;
  void RageChange();
  engine::Image* GetColor(int index) const;
  void UpdatePos() override;

  float singleHp() const { return m_SingleHp; }
  float curHp() const { return m_CurHp; }
  int32_t hpLoopCount() const { return m_HpLoopCount; }
  const std::string& numText() const;
  float curFill() const;
  float yellowFill() const;
  engine::Image* curLayer() const { return m_CurImg.get(); }
  engine::Image* yellowLayer() const { return m_YellowImg.get(); }
  engine::Image* bottomLayer() const { return m_BottomImg.get(); }
  // The colour elements (1 to 4) the current and bottom layers show; 0 when hidden.
  int curColor() const { return m_CurColor; }
  int bottomColor() const { return m_BottomColor; }

 private:
  int32_t BossHp() const;
  void BossHpChange(int32_t hp);
  void ResetSegment();
  void ShowHpColor(int32_t n);
  void SetNum(int32_t n);

  HeroUnit* m_Boss = nullptr;
  std::vector<engine::Ref<engine::Image>> m_HpColors;
  engine::Ref<engine::Image> m_CurImg, m_YellowImg, m_BottomImg, m_RageImg;
  engine::Ref<engine::Text> m_NumText, m_LevelText;
  std::string m_Num = "X0";
  float m_SingleHp = 0;
  float m_CurHp = 0;
  float m_YelloHp = 0;
  float m_CurFill = 1, m_YellowFill = 1;
  int32_t m_HpLoopCount = 0;
  int32_t m_RemainHp = 0;
  int32_t m_LastHp = 0;
  int m_CurColor = 0, m_BottomColor = 0;
};
