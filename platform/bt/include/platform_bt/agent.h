#pragma once
// An agent runs one current tree at a time. Its running state (which composite child is
// running, the @var blackboard) lives here, so agents of many battles share loaded trees.
// An agent is used from one thread at a time (its battle's thread).
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_bt/value.h"

namespace bt {

class Tree;
class Workspace;

class Agent {
 public:
  explicit Agent(Workspace* workspace);
  virtual ~Agent();
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  // Loads the tree (through the workspace's cache) and checks it fits this agent; false, with a
  // log line, when it does not load or is written for another agent type.
  bool LoadTree(std::string_view name);
  // Makes a tree current (loading it when needed), with fresh running state.
  bool SetCurrentTree(std::string_view name);
  // Runs the current tree once: Success, Failure or Running; Invalid when the agent is
  // inactive, has no current tree or no workspace, or is already running its tree.
  virtual Status Exec();
  // Forgets which children were running; the next Exec starts from the root afresh.
  void ResetTree();

  void SetActive(bool active) { active_ = active; }
  bool IsActive() const { return active_; }

  // The destroy hook; by default drops the workspace. Overrides call the base.
  virtual void OnDestroy();
  // For agents that want to hear of tree reloads; the runtime itself never calls it.
  virtual void OnTreeReloaded() {}

  Workspace* workspace() const { return workspace_; }
  // Destroyed: the workspace and the current tree are let go; Exec gives Invalid from now on.
  void DropWorkspace();

  const std::string& currentTreeName() const;
  bool HasCurrentTree() const { return current_ != nullptr; }

  // The agent's blackboard (what "@name" reads and writes); none when never set.
  const Value* GetVar(std::string_view name) const;
  void SetVar(std::string name, Value value) { vars_[std::move(name)] = std::move(value); }

 private:
  friend class Runner;
  bool Fits(const Tree& tree) const;
  void Log(std::string_view line) const;

  Workspace* workspace_;
  bool active_ = true;
  bool executing_ = false;
  uint64_t generation_ = 0;  // bumped whenever running state is discarded
  std::shared_ptr<const Tree> current_;
  // Per composite: running child + 1, 0 when fresh. Trees have a handful of composites, so
  // their slots sit in the agent itself: a run reads no block of its own (a large battle's
  // agents do not fit the cache, and a separate block is one more miss a run).
  class SlotMemory {
   public:
    SlotMemory() = default;
    SlotMemory(const SlotMemory&) = delete;
    SlotMemory& operator=(const SlotMemory&) = delete;
    void Assign(size_t slots);
    void Reset() { std::fill(data_, data_ + size_, 0); }
    void Clear() { Assign(0); }
    int32_t& operator[](size_t slot) { return data_[slot]; }

   private:
    static constexpr size_t kInline = 12;
    int32_t* data_ = inline_;  // inline_ or heap_: the agent never moves
    size_t size_ = 0;
    int32_t inline_[kInline] = {};
    std::unique_ptr<int32_t[]> heap_;
  };
  SlotMemory memory_;
  std::map<std::string, std::shared_ptr<const Tree>, std::less<>> loaded_;
  // Empty until first set; the entries of a tree's variables are made when it becomes current.
  std::map<std::string, std::optional<Value>, std::less<>> vars_;
};

}  // namespace bt
