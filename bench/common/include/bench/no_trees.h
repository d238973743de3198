#pragma once
// A tree workspace whose trees do nothing and succeed: battle benchmarks that drive the
// battle from C++ measure the simulation without any tree runtime.
#include <memory>
#include <string_view>

#include "battle_sim/battle/tree_agent.h"

namespace bench {

class NoTrees : public Quarrin::TreeWorkspace {
 public:
  struct State : Quarrin::TreeState {};
  bool LoadTree(Quarrin::TreeAgent& a, std::string_view) override {
    if (!a.treeState) a.treeState = std::make_unique<State>();
    return true;
  }
  bool SetCurrentTree(Quarrin::TreeAgent&, std::string_view) override { return true; }
  Quarrin::TreeStatus Exec(Quarrin::TreeAgent&) override { return Quarrin::TreeStatus::Success; }
  void ResetTree(Quarrin::TreeAgent&) override {}
  void SetRandom(Quarrin::Random*) override {}
  void Cleanup() override {}
};

}  // namespace bench
