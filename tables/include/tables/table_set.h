#pragma once
// Every config table of one client: the loaded rows of each table, the indexes derived from
// them and the record of degraded loads. The class-wide table calls (`TDSkillTable::GetData(id)`,
// `dataList()`, the hand-written queries) answer from the set installed on the calling thread
// with `Tolvane::CurrentScope<TableSet>`; a thread with none reads every table as empty, and
// loading a table there is a programming error. Destroying the set forgets everything it held;
// rows handed out stay valid as long as someone holds them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/current.h"

namespace Pellon {

class TableSet {
 public:
  // The per-table state a table class keeps in the set; `tag` names the state's type.
  class Slot {
   public:
    explicit Slot(const void* tag) : tag_(tag) {}
    virtual ~Slot() = default;
    const void* tag() const { return tag_; }

   private:
    const void* tag_;
  };
  // A tag per state type, for its Slot.
  template <class State>
  static const void* TagOf() {
    static const char tag = 0;
    return &tag;
  }

  // Makes every generated table's empty state.
  TableSet();
  ~TableSet();
  TableSet(const TableSet&) = delete;
  TableSet& operator=(const TableSet&) = delete;

  // The set of this thread, or null.
  static TableSet* Current() noexcept { return Tolvane::Current<TableSet>::Get(); }
  // The set of this thread; a logic_error when none is installed.
  static TableSet& Require() { return Tolvane::Current<TableSet>::Require(); }

  // The state of the table of that generated slot, or null while a table class that shares
  // another's slot (one made in code over a generated row) has loaded nothing here.
  template <class State>
  State* FindState(int32_t slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < slots_.size()) {
      Slot* s = slots_[static_cast<size_t>(slot)].get();
      if (s && s->tag() == TagOf<State>()) return static_cast<State*>(s);
    }
    auto it = others_.find(TagOf<State>());
    return it == others_.end() ? nullptr : static_cast<State*>(it->second.get());
  }
  // The same, made when missing.
  template <class State>
  State& StateAt(int32_t slot) {
    if (State* s = FindState<State>(slot)) return *s;
    auto& made = others_[TagOf<State>()];
    made = std::make_unique<State>();
    return static_cast<State&>(*made);
  }

  // Tables whose last parse skipped rows (file name -> skipped rows), for the loader's report.
  std::map<std::string, int32_t, std::less<>>& degraded() { return degraded_; }

 private:
  std::vector<std::unique_ptr<Slot>> slots_;
  std::map<const void*, std::unique_ptr<Slot>> others_;  // states of tables outside the slots
  std::map<std::string, int32_t, std::less<>> degraded_;
};

// A set installed on this thread for the scope's life (tests, tools, a thread of its own).
class ScopedTableSet {
 public:
  ScopedTableSet() : scope_(set_) {}
  TableSet& set() { return set_; }

 private:
  TableSet set_;
  Tolvane::CurrentScope<TableSet> scope_;
};

// Generated: how many slots the tables take, and their empty states.
int32_t TableSlotCount();
void MakeTableStates(std::vector<std::unique_ptr<TableSet::Slot>>& slots);

}  // namespace Pellon
