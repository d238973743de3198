#pragma once
// A plain buff config for tests: every slot a public field, preset to a buff that attaches
// to its target for ten seconds.
#include "battle_sim/battle/config_ports.h"

namespace buff_test {

using namespace Quarrin;

struct TestConfig : IBuffConfig {
  TestConfig() {
    id = 1;
    status = 1;
    probability = 10000;
    attachType = 1;
    attachTargetType = -1;
    valueSource = 1;
    time = 10000;
    superposition = 1;
  }
};

}  // namespace buff_test
