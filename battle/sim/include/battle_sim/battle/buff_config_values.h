/*
 * Plain storage behind the IBuffConfig port: each setter overwrites one field and the getter of
 * the same name reads it back, with no range check, conversion or notification in between. Text,
 * the value map and the series list are handed out as references or a pointer into the object, so
 * a reader must not outlive the config. Calls may come in any order, except that replacing the
 * series list discards what AddSeriesBuff gathered before it.
 */
#pragma once
// A buff config that keeps every value as set: the storage under the table-read, in-memory and
// test configs, so each adds only how it is filled. The fields are open because every one but
// the value types is settable through the port anyway.
#include <optional>
#include <string>
#include <utility>

#include "battle_sim/battle/config_ports.h"

namespace Quarrin {

// Getter and setter overload one name, so a subclass that overrides just one of a pair hides the
// other for calls made through the subclass's own type; calls through IBuffConfig still find both.
class BuffConfigValues : public IBuffConfig {
 public:
  int32_t id() const override { return m_id; }
  void id(int32_t v) override { m_id = v; }
  const std::string& behavior() const override { return m_behavior; }
  void behavior(std::string v) override { m_behavior = std::move(v); }
  const std::string& name() const override { return m_name; }
  void name(std::string v) override { m_name = std::move(v); }
  int32_t status() const override { return m_status; }
  void status(int32_t v) override { m_status = v; }
  int32_t effect() const override { return m_effect; }
  void effect(int32_t v) override { m_effect = v; }
  // Refers to the live map, so entries written to m_values later show through a reference taken
  // earlier.
  const ValueTypeMap& valueTypes() const override { return m_values; }
  int32_t probability() const override { return m_probability; }
  void probability(int32_t v) override { m_probability = v; }
  int32_t triggerType() const override { return m_triggerType; }
  void triggerType(int32_t v) override { m_triggerType = v; }
  int32_t interval() const override { return m_interval; }
  void interval(int32_t v) override { m_interval = v; }
  // Kept as a raw number: the starting 0 equals BuffAttachType::Hurt, and a number outside that
  // enum is stored as it comes.
  int32_t attachType() const override { return m_attachType; }
  void attachType(int32_t v) override { m_attachType = v; }
  int32_t attachTargetType() const override { return m_attachTargetType; }
  void attachTargetType(int32_t v) override { m_attachTargetType = v; }
  Fix attachRange() const override { return m_attachRange; }
  void attachRange(Fix v) override { m_attachRange = v; }
  int32_t phyle() const override { return m_phyle; }
  void phyle(int32_t v) override { m_phyle = v; }
  int32_t armyType() const override { return m_armyType; }
  void armyType(int32_t v) override { m_armyType = v; }
  int32_t armyQuality() const override { return m_armyQuality; }
  void armyQuality(int32_t v) override { m_armyQuality = v; }
  Fix affectRange() const override { return m_affectRange; }
  void affectRange(Fix v) override { m_affectRange = v; }
  int32_t valueSource() const override { return m_valueSource; }
  void valueSource(int32_t v) override { m_valueSource = v; }
  int32_t limitType() const override { return m_limitType; }
  void limitType(int32_t v) override { m_limitType = v; }
  int32_t limitNum() const override { return m_limitNum; }
  void limitNum(int32_t v) override { m_limitNum = v; }
  // Null means no list was ever set, which differs from a list that is set but empty: that one
  // gives a valid pointer with nothing to walk.
  const BuffConfigList* seriesBuffs() const override { return m_series ? &*m_series : nullptr; }
  // Passing std::nullopt, or bare {}, takes the list away and the getter returns null again; an
  // explicit BuffConfigList{} leaves an empty list instead. Either way pointers to earlier entries
  // end here.
  void seriesBuffs(std::optional<BuffConfigList> v) override { m_series = std::move(v); }
  int32_t time() const override { return m_time; }
  void time(int32_t v) override { m_time = v; }
  int32_t superposition() const override { return m_superposition; }
  void superposition(int32_t v) override { m_superposition = v; }
  int32_t mutexGroup() const override { return m_mutexGroup; }
  void mutexGroup(int32_t v) override { m_mutexGroup = v; }
  int32_t priority() const override { return m_priority; }
  void priority(int32_t v) override { m_priority = v; }
  const std::string& triggerDesc() const override { return m_triggerDesc; }
  void triggerDesc(std::string v) override { m_triggerDesc = std::move(v); }
  const std::string& floatImage() const override { return m_floatImage; }
  void floatImage(std::string v) override { m_floatImage = std::move(v); }
  const std::string& triggerFloatImage() const override { return m_triggerFloatImage; }
  void triggerFloatImage(std::string v) override { m_triggerFloatImage = std::move(v); }
  void AddSeriesBuff(BuffConfigPtr buffConfig) override {
    // The check matters because emplace on a list already held would destroy its entries. From a
    // fresh config, the first call creates the list and leaves one entry, the second leaves two.
    if (!m_series) m_series.emplace();
    // Entries stay in call order, and the same config added twice is held twice.
    m_series->push_back(std::move(buffConfig));
  }

  ValueTypeMap m_values;
  std::optional<BuffConfigList> m_series;
  std::string m_behavior, m_name, m_triggerDesc, m_floatImage, m_triggerFloatImage;
  Fix m_attachRange, m_affectRange;
  // The zeros are needed because a bare int32_t member would start indeterminate.
  int32_t m_id = 0, m_status = 0, m_effect = 0, m_probability = 0, m_triggerType = 0, m_interval = 0,
          m_attachType = 0, m_attachTargetType = 0, m_phyle = 0, m_armyType = 0, m_armyQuality = 0,
          m_valueSource = 0, m_limitType = 0, m_limitNum = 0, m_time = 0, m_superposition = 0, m_mutexGroup = 0,
          m_priority = 0;
};

}  // namespace Quarrin
