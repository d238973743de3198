#pragma once
// Buffs and their quick look-ups. A buff row's "Mutex" cell holds its stacking setting, its
// mutual-exclusion group and its priority in the group; it is split strictly while the row
// loads, so a malformed cell stops the Buff table's parse at that row.
#include <cstdint>
#include <memory>

#include "tables/gen/buff.h"

namespace Pellon {

class TDBuff : public TDBuffCols {
 public:
  int32_t superposition() const { return m_Superposition; }
  void superposition(int32_t value) { m_Superposition = value; }
  int32_t mutexGroup() const { return m_MutexGroup; }
  void mutexGroup(int32_t value) { m_MutexGroup = value; }
  int32_t priority() const { return m_Priority; }
  void priority(int32_t value) { m_Priority = value; }

  // Splits Mutex; throws TableParseError on fewer than three pieces or a piece that is not a
  // 32-bit integer, keeping the numbers read before it. Later pieces are ignored.
  void Reset();

 private:
  int32_t m_Superposition = 0;
  int32_t m_MutexGroup = 0;
  int32_t m_Priority = 0;
};

class TDBuffTable : public GeneratedTable<TDBuffTable, TDBuff, TDBuffTraits> {};

class TDQuickBuffBehaviorTable
    : public GeneratedTable<TDQuickBuffBehaviorTable, TDQuickBuffBehavior, TDQuickBuffBehaviorTraits> {
 public:
  // CondType of the first row (file order) with that BuffId; -1 when none or not loaded.
  static int32_t GetCondTypeByBuffId(int32_t buffId);
};

class TDQuickEffectTable : public GeneratedTable<TDQuickEffectTable, TDQuickEffect, TDQuickEffectTraits> {
 public:
  // The first row (file order) whose Buff equals buffId; null when none or not loaded.
  static std::shared_ptr<const TDQuickEffect> GetBuffByBuffId(int32_t buffId);
};

}  // namespace Pellon
