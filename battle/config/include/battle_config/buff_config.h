#pragma once
// One buff of a skill: the 17-field buff text of a skill's buff slot joined with the buff's
// row. Built per skill and performer; the rows it reads stay untouched.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "battle_sim/battle/config_ports.h"

namespace Pellon {

// A buff text or a skill's buff slots that cannot be built; the message names what.
class BuffConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BuffConfig : public Quarrin::IBuffConfig {
 public:
  static constexpr int32_t kFieldCount = 17;
  static constexpr int32_t kMaxTime = 500000;
  static constexpr int32_t kUnlimitedRange = 999;

  // A description argument: the value itself, or a percentage text such as "15%".
  using DescArg = std::variant<int32_t, std::string>;

  // Fills the object from one buff text and the Buff and SkillValueType tables. Fields
  // missing at the end read 0 (counted in missingFields). Throws BuffConfigError (fields read
  // so far stay) for a bad or repeated value type in field 15, or a value type or buff id the
  // tables lack.
  void ReadDatas(std::string_view data);
  // How many of the 17 fields the text lacked.
  int32_t missingFields() const { return m_MissingFields; }

  int32_t preBuff() const { return m_PreBuff; }
  // One entry per value pair; none when field 15 is empty.
  const std::optional<std::vector<DescArg>>& descArgs() const { return m_DescArgs; }

  int32_t id() const override { return m_ID; }
  void id(int32_t v) override { m_ID = v; }
  const std::string& behavior() const override { return m_Behavior; }
  void behavior(std::string v) override { m_Behavior = std::move(v); }
  const std::string& name() const override { return m_Name; }
  void name(std::string v) override { m_Name = std::move(v); }
  int32_t status() const override { return m_Status; }
  void status(int32_t v) override { m_Status = v; }
  int32_t effect() const override { return m_Effect; }
  void effect(int32_t v) override { m_Effect = v; }
  const Quarrin::ValueTypeMap& valueTypes() const override { return m_ValueTypes; }
  int32_t probability() const override { return m_Probability; }
  void probability(int32_t v) override { m_Probability = v; }
  int32_t triggerType() const override { return m_TriggerType; }
  void triggerType(int32_t v) override { m_TriggerType = v; }
  int32_t interval() const override { return m_Interval; }
  void interval(int32_t v) override { m_Interval = v; }
  int32_t attachType() const override { return m_AttachType; }
  void attachType(int32_t v) override { m_AttachType = v; }
  int32_t attachTargetType() const override { return m_AttachTargetType; }
  void attachTargetType(int32_t v) override { m_AttachTargetType = v; }
  Quarrin::Fix attachRange() const override { return m_AttachRange; }
  void attachRange(Quarrin::Fix v) override { m_AttachRange = v; }
  int32_t phyle() const override { return m_Phyle; }
  void phyle(int32_t v) override { m_Phyle = v; }
  int32_t armyType() const override { return m_ArmyType; }
  void armyType(int32_t v) override { m_ArmyType = v; }
  int32_t armyQuality() const override { return m_ArmyQuality; }
  void armyQuality(int32_t v) override { m_ArmyQuality = v; }
  Quarrin::Fix affectRange() const override { return m_AffectRange; }
  void affectRange(Quarrin::Fix v) override { m_AffectRange = v; }
  int32_t valueSource() const override { return m_ValueSource; }
  void valueSource(int32_t v) override { m_ValueSource = v; }
  int32_t limitType() const override { return m_LimitType; }
  void limitType(int32_t v) override { m_LimitType = v; }
  int32_t limitNum() const override { return m_LimitNum; }
  void limitNum(int32_t v) override { m_LimitNum = v; }
  const Quarrin::BuffConfigList* seriesBuffs() const override { return m_SeriesBuffs ? &*m_SeriesBuffs : nullptr; }
  void seriesBuffs(std::optional<Quarrin::BuffConfigList> v) override { m_SeriesBuffs = std::move(v); }
  int32_t time() const override { return m_Time; }
  void time(int32_t v) override { m_Time = v; }
  int32_t superposition() const override { return m_Superposition; }
  void superposition(int32_t v) override { m_Superposition = v; }
  int32_t mutexGroup() const override { return m_MutexGroup; }
  void mutexGroup(int32_t v) override { m_MutexGroup = v; }
  int32_t priority() const override { return m_Priority; }
  void priority(int32_t v) override { m_Priority = v; }
  const std::string& triggerDesc() const override { return m_TriggerDesc; }
  void triggerDesc(std::string v) override { m_TriggerDesc = std::move(v); }
  const std::string& floatImage() const override { return m_FloatImage; }
  void floatImage(std::string v) override { m_FloatImage = std::move(v); }
  const std::string& triggerFloatImage() const override { return m_TriggerFloatImage; }
  void triggerFloatImage(std::string v) override { m_TriggerFloatImage = std::move(v); }
  void AddSeriesBuff(Quarrin::BuffConfigPtr buffConfig) override;

 private:
  int32_t m_Probability = 0;
  int32_t m_TriggerType = 0;
  int32_t m_Interval = 0;
  int32_t m_AttachType = 0;
  int32_t m_AttachTargetType = 0;
  Quarrin::Fix m_AttachRange;
  int32_t m_Phyle = 0;
  int32_t m_ArmyType = 0;
  int32_t m_ArmyQuality = 0;
  Quarrin::Fix m_AffectRange;
  int32_t m_ValueSource = 0;
  std::optional<Quarrin::BuffConfigList> m_SeriesBuffs;
  int32_t m_LimitType = 0;
  int32_t m_LimitNum = 0;
  int32_t m_Time = 0;
  Quarrin::ValueTypeMap m_ValueTypes;
  int32_t m_ID = 0;
  std::string m_Name;
  int32_t m_MutexGroup = 0;
  int32_t m_Priority = 0;
  std::string m_Behavior;
  int32_t m_Status = 0;
  int32_t m_Effect = 0;
  int32_t m_Superposition = 0;
  std::string m_TriggerDesc;
  std::string m_FloatImage;
  std::string m_TriggerFloatImage;
  int32_t m_PreBuff = 0;
  int32_t m_MissingFields = 0;
  std::optional<std::vector<DescArg>> m_DescArgs;
};

}  // namespace Pellon
