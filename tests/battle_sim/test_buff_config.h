#pragma once
// A plain buff config for tests: every slot a public field.
#include <optional>
#include <string>

#include "battle_sim/battle/config_ports.h"

namespace buff_test {

using namespace Quarrin;

#define GC_BUFF_FIELD(type, name, init)            \
  type m_##name = init;                            \
  type name() const override { return m_##name; } \
  void name(type v) override { m_##name = v; }
#define GC_BUFF_TEXT(name)                                         \
  std::string m_##name;                                            \
  const std::string& name() const override { return m_##name; }   \
  void name(std::string v) override { m_##name = std::move(v); }

class TestConfig : public IBuffConfig {
 public:
  GC_BUFF_FIELD(int32_t, id, 1)
  GC_BUFF_TEXT(behavior)
  GC_BUFF_TEXT(name)
  GC_BUFF_FIELD(int32_t, status, 1)
  GC_BUFF_FIELD(int32_t, effect, 0)
  GC_BUFF_FIELD(int32_t, probability, 10000)
  GC_BUFF_FIELD(int32_t, triggerType, 0)
  GC_BUFF_FIELD(int32_t, interval, 0)
  GC_BUFF_FIELD(int32_t, attachType, 1)
  GC_BUFF_FIELD(int32_t, attachTargetType, -1)
  GC_BUFF_FIELD(Fix, attachRange, Fix())
  GC_BUFF_FIELD(int32_t, phyle, 0)
  GC_BUFF_FIELD(int32_t, armyType, 0)
  GC_BUFF_FIELD(int32_t, armyQuality, 0)
  GC_BUFF_FIELD(Fix, affectRange, Fix())
  GC_BUFF_FIELD(int32_t, valueSource, 1)
  GC_BUFF_FIELD(int32_t, limitType, 0)
  GC_BUFF_FIELD(int32_t, limitNum, 0)
  GC_BUFF_FIELD(int32_t, time, 10000)
  GC_BUFF_FIELD(int32_t, superposition, 1)
  GC_BUFF_FIELD(int32_t, mutexGroup, 0)
  GC_BUFF_FIELD(int32_t, priority, 0)
  GC_BUFF_TEXT(triggerDesc)
  GC_BUFF_TEXT(floatImage)
  GC_BUFF_TEXT(triggerFloatImage)

  ValueTypeMap values;
  const ValueTypeMap& valueTypes() const override { return values; }
  std::optional<BuffConfigList> series;
  const BuffConfigList* seriesBuffs() const override { return series ? &*series : nullptr; }
  void seriesBuffs(std::optional<BuffConfigList> v) override { series = std::move(v); }
  void AddSeriesBuff(BuffConfigPtr c) override {
    if (!series) series.emplace();
    series->push_back(std::move(c));
  }
};
#undef GC_BUFF_FIELD
#undef GC_BUFF_TEXT

}  // namespace buff_test
