#pragma once
// The behaviour-tree runtime plugged into the battle: the simulation's tree port over the
// platform runtime. Each battle agent gets a runtime agent that stands for it and through which
// tree files reach the registered members of the battle manager, squads and units.
#include <filesystem>
#include <memory>
#include <string_view>

#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/battle/unit_slab.h"
#include "battle_sim/math/random.h"
#include "platform_bt/bt.h"

namespace battle_headless {

// The battle vocabulary (built once, then only read; shared by every battle and thread).
const bt::Registry& BattleRegistry();

// The runtime agent standing for a battle agent (null before its first tree load), and the
// battle agent a runtime agent stands for (null for none).
bt::Agent* TreeProxyOf(Quarrin::TreeAgent* agent);
Quarrin::TreeAgent* SimOf(bt::Agent* agent);

// Trees of one folder, loaded once and shared by every battle reading that folder.
class TreeLibrary {
 public:
  explicit TreeLibrary(std::filesystem::path root, bt::LogSink log = bt::LogToStderr);
  const std::shared_ptr<bt::TreeCache>& cache() const { return m_cache; }
  const bt::LogSink& log() const { return m_log; }

 private:
  bt::FileManager m_files;
  std::shared_ptr<bt::TreeCache> m_cache;
  bt::LogSink m_log;
};

// One battle's workspace.
class TreeRuntime final : public Quarrin::TreeWorkspace {
 public:
  explicit TreeRuntime(const TreeLibrary& library);

  bool LoadTree(Quarrin::TreeAgent& agent, std::string_view name) override;
  bool SetCurrentTree(Quarrin::TreeAgent& agent, std::string_view name) override;
  Quarrin::TreeStatus Exec(Quarrin::TreeAgent& agent) override;
  void ResetTree(Quarrin::TreeAgent& agent) override;
  void SetRandom(Quarrin::Random* random) override;
  void Cleanup() override;
  void Prefetch(const Quarrin::TreeAgent& agent) const override;
  void ReserveStates(size_t agents) override;

  bt::Workspace& workspace() { return m_workspace; }
  // The runtime agent standing for a battle agent (made on first use).
  bt::Agent& RuntimeAgent(Quarrin::TreeAgent& agent) { return Proxy(agent); }
  // Fills the element views of the agent's lists: before its tree runs, and after a tree wrote one.
  void RefreshLists(bt::Agent& proxy);

 private:
  bt::Agent& Proxy(Quarrin::TreeAgent& agent);

  bt::Workspace m_workspace;
  std::unique_ptr<bt::RandomRef<Quarrin::Random>> m_random;
  // Where the states of the battle's units and skills live (see ProxyState).
  std::shared_ptr<Quarrin::UnitSlab> m_states;
};

}  // namespace battle_headless
