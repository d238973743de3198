#pragma once
// A plain buff config for tests: every slot a public field, preset to a buff that attaches
// to its target for ten seconds.
#include "battle_sim/battle/buff_config_values.h"

namespace buff_test {

using namespace Quarrin;

class TestConfig : public BuffConfigValues {
 public:
  TestConfig() {
    m_id = 1;
    m_status = 1;
    m_probability = 10000;
    m_attachType = 1;
    m_attachTargetType = -1;
    m_valueSource = 1;
    m_time = 10000;
    m_superposition = 1;
  }
};

}  // namespace buff_test
