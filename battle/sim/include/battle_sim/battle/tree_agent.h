#pragma once
// The battle's view of the behaviour-tree runtime. The runtime is a platform facility that the
// simulation may not depend on, so the simulation states what it needs here and the host fills
// it in: a workspace shared by every agent of one battle, and per agent an opaque state that the
// workspace creates on the first load (loaded trees, the current tree, running-node memory).
//
// Battle thread only, like the agents themselves (set-up loads on the main thread before the
// battle thread exists).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Quarrin {

class Random;
class TreeAgent;

// Tree status: the answer of a tree run or a tree action.
enum class TreeStatus : int32_t { Invalid = 0, Success = 1, Failure = 2, Running = 3 };

// What the runtime keeps per agent; owned by the agent, so it goes with it.
class TreeState {
 public:
  virtual ~TreeState() = default;
};

class TreeWorkspace {
 public:
  virtual ~TreeWorkspace() = default;
  // Loads the tree `name` for the agent; false when it cannot be loaded.
  virtual bool LoadTree(TreeAgent& agent, std::string_view name) = 0;
  // Makes an already loaded tree the agent's current one; false when it was not loaded.
  virtual bool SetCurrentTree(TreeAgent& agent, std::string_view name) = 0;
  // Runs the current tree once; Invalid without a current tree.
  virtual TreeStatus Exec(TreeAgent& agent) = 0;
  // Forgets the running-node memory of the current tree.
  virtual void ResetTree(TreeAgent& agent) = 0;
  // The generator the runtime's stochastic nodes draw from: the battle's own, so that their
  // draws take their places in the battle's one sequence. Null detaches it.
  virtual void SetRandom(Random* random) = 0;
  // Drops what the workspace holds for its battle; the driver calls it after the manager's
  // clean-up.
  virtual void Cleanup() = 0;
  // A hint: start loading the agent's state before a run. Reads and writes nothing.
  virtual void Prefetch(const TreeAgent& agent) const { (void)agent; }
  // A hint before a set-up makes its units: about this many of them and their skills will
  // load trees (room for their states side by side).
  virtual void ReserveStates(size_t agents) { (void)agents; }
};

// Base of every agent of the battle: the manager, squads, units, skills and buffs.
class TreeAgent {
 public:
  explicit TreeAgent(TreeWorkspace* workspace) : m_workspace(workspace) {}
  virtual ~TreeAgent() = default;
  TreeAgent(const TreeAgent&) = delete;
  TreeAgent& operator=(const TreeAgent&) = delete;

  // The type name under which trees address the agent's members ("BattleManager", "Actor",
  // "Unit" ...).
  virtual std::string_view AgentType() const = 0;

  bool LoadTree(std::string_view name) { return m_workspace && m_workspace->LoadTree(*this, name); }
  bool SetCurrentTree(std::string_view name) { return m_workspace && m_workspace->SetCurrentTree(*this, name); }
  // An inactive agent, or one whose workspace was dropped, runs nothing and answers Invalid.
  TreeStatus Exec() { return (m_active && m_workspace) ? m_workspace->Exec(*this) : TreeStatus::Invalid; }
  void ResetTree() {
    if (m_workspace) m_workspace->ResetTree(*this);
  }
  void SetActive(bool active) { m_active = active; }
  bool IsActive() const { return m_active; }

  TreeWorkspace* workspace() const { return m_workspace; }
  // Hint: start loading what a run of the agent's tree reads first (a large battle's tree
  // states do not fit the cache).
  void PrefetchTreeState() const {
    if (m_workspace && treeState) m_workspace->Prefetch(*this);
  }
  // "Destroyed": the agent lets go of its workspace and the runtime's state.
  void DropWorkspace() {
    m_workspace = nullptr;
    treeState.reset();
  }

  // Slot for the runtime; only the workspace reads or writes it.
  std::unique_ptr<TreeState> treeState;

 private:
  TreeWorkspace* m_workspace;
  bool m_active = true;
};

}  // namespace Quarrin
