#pragma once
// A skill's config as one skill of one unit sees it: the shared, read-only skill row plus
// buff slots of its own, built by InitBuff for its performer. Battles on several threads can
// each build theirs from the same row.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "battle_config/buff_config.h"
#include "battle_sim/battle/config_ports.h"
#include "tables/td_skill.h"

namespace Quarrin {
class Unit;
}

namespace Pellon {

// What building a buff asks of the battle's unit factory: the buff's tree loaded ahead of the
// battle, and the skills of a unit the buff summons.
class IBuffPreloader {
 public:
  virtual ~IBuffPreloader() = default;
  // Loads the tree into a throw-away buff agent of the factory's workspace; failure is fine.
  virtual void LoadBuffTree(const std::string& behavior) = 0;
  virtual void PreLoadMonsterSummonSkill(Quarrin::Unit* performer, int32_t armyInstId) = 0;
  virtual void PreLoadPlayerSummonSkill(const BuffConfig& config, Quarrin::Unit* performer, int32_t armyProId) = 0;
};

// The cells (skill id, slot) whose short buff text was warned of: one line per cell, however
// many units the configs of one skill table are built for. Shared by those configs, on any
// thread.
class ShortBuffTextLog {
 public:
  // True only the first time the cell is named.
  bool First(int32_t skill, int32_t slot);

 private:
  std::mutex m_Mutex;
  std::set<std::pair<int32_t, int32_t>> m_Warned;
};

class SkillConfig : public Quarrin::ISkillConfig {
 public:
  static constexpr int32_t kSlots = 5;

  // Buff texts are read against `buffRows` (the rows of the skill row's own load); without them,
  // against the tables as loaded when the buffs are built. Short buff texts are warned of once
  // per cell of `shortTexts` (null: at every InitBuff).
  explicit SkillConfig(std::shared_ptr<const TDSkill> row, std::shared_ptr<const BuffRows> buffRows = nullptr,
                       std::shared_ptr<ShortBuffTextLog> shortTexts = nullptr);

  const TDSkill& row() const { return *m_Row; }

  // Builds the ten buff slots for one performer (null: none, e.g. a skill without a unit):
  // each non-empty buff text becomes a BuffConfig; then, slots 1 to 5 in order, a buff naming
  // another slot (1 to 5) as predecessor joins that slot's series and leaves its own; then
  // buffs of attach type 0 or 3 move to the hurt slot of the same number. A buff naming its own
  // slot keeps it (logged). No loop can form: a slot left is empty, and naming it fails.
  // Throws BuffConfigError, with one error line, for a text that cannot be built or a
  // predecessor slot that holds nothing; slots written before stay. The preloader may be null.
  void InitBuff(Quarrin::Unit* performer, IBuffPreloader* preloader);

  // The configuration of one buff text, or null for an empty text. The preloader learns whether
  // a summoned ArmyID1 is a monster or a player army from `rows` (null: the tables as loaded).
  static std::shared_ptr<BuffConfig> ReadBuff(std::string_view data, Quarrin::Unit* performer,
                                              IBuffPreloader* preloader, const BuffRows* rows = nullptr);

  int32_t id() const override { return m_Row->id(); }
  const std::string& name() const override { return m_Text.name; }
  const std::string& behavior() const override { return m_Text.behavior; }
  const std::string& subBehavior() const override { return m_Text.subBehavior; }
  int32_t range() const override { return m_Row->range(); }
  int32_t targetType() const override { return m_Row->targetType(); }
  int32_t cd() const override { return m_Row->cd(); }
  const Quarrin::ValueTypeMap& valueTypes() const override { return m_ValueTypes; }
  const Quarrin::BuffConfigPtr& buffConfig1() const override { return m_Buff[0]; }
  void buffConfig1(Quarrin::BuffConfigPtr v) override { m_Buff[0] = std::move(v); }
  const Quarrin::BuffConfigPtr& buffConfig2() const override { return m_Buff[1]; }
  void buffConfig2(Quarrin::BuffConfigPtr v) override { m_Buff[1] = std::move(v); }
  const Quarrin::BuffConfigPtr& buffConfig3() const override { return m_Buff[2]; }
  void buffConfig3(Quarrin::BuffConfigPtr v) override { m_Buff[2] = std::move(v); }
  const Quarrin::BuffConfigPtr& buffConfig4() const override { return m_Buff[3]; }
  void buffConfig4(Quarrin::BuffConfigPtr v) override { m_Buff[3] = std::move(v); }
  const Quarrin::BuffConfigPtr& buffConfig5() const override { return m_Buff[4]; }
  void buffConfig5(Quarrin::BuffConfigPtr v) override { m_Buff[4] = std::move(v); }
  const Quarrin::BuffConfigPtr& hurtBuffConfig1() const override { return m_Hurt[0]; }
  void hurtBuffConfig1(Quarrin::BuffConfigPtr v) override { m_Hurt[0] = std::move(v); }
  const Quarrin::BuffConfigPtr& hurtBuffConfig2() const override { return m_Hurt[1]; }
  void hurtBuffConfig2(Quarrin::BuffConfigPtr v) override { m_Hurt[1] = std::move(v); }
  const Quarrin::BuffConfigPtr& hurtBuffConfig3() const override { return m_Hurt[2]; }
  void hurtBuffConfig3(Quarrin::BuffConfigPtr v) override { m_Hurt[2] = std::move(v); }
  const Quarrin::BuffConfigPtr& hurtBuffConfig4() const override { return m_Hurt[3]; }
  void hurtBuffConfig4(Quarrin::BuffConfigPtr v) override { m_Hurt[3] = std::move(v); }
  const Quarrin::BuffConfigPtr& hurtBuffConfig5() const override { return m_Hurt[4]; }
  void hurtBuffConfig5(Quarrin::BuffConfigPtr v) override { m_Hurt[4] = std::move(v); }
  int32_t skillType() const override { return m_Row->skillType(); }
  int32_t findTarget() const override { return m_Row->findTarget(); }
  const std::string& findValue() const override { return m_Text.findValue; }
  int32_t rangeType() const override { return m_Row->rangeType(); }
  int32_t damamgeFrom() const override { return m_Row->damamgeFrom(); }

  // Slot i (0 to 4) of the buffs and the hurt buffs.
  const Quarrin::BuffConfigPtr& buffSlot(int32_t i) const { return m_Buff.at(static_cast<size_t>(i)); }
  const Quarrin::BuffConfigPtr& hurtSlot(int32_t i) const { return m_Hurt.at(static_cast<size_t>(i)); }

 private:
  // True when the buff of slot i joined the series of another slot.
  bool SeriesPreBuff(int32_t i);
  const std::string& BuffText(int32_t i) const;

  std::shared_ptr<const TDSkill> m_Row;
  // The row's texts the battle reads by reference, as strings of their own.
  struct Texts {
    std::string name, behavior, subBehavior, findValue;
    std::array<std::string, kSlots> buff;
  } m_Text;
  std::shared_ptr<const BuffRows> m_BuffRows;
  std::shared_ptr<ShortBuffTextLog> m_ShortTexts;
  Quarrin::ValueTypeMap m_ValueTypes;
  std::array<Quarrin::BuffConfigPtr, kSlots> m_Buff;
  std::array<Quarrin::BuffConfigPtr, kSlots> m_Hurt;
};

}  // namespace Pellon
