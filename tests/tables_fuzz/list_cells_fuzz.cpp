// Any bytes as the list cells of the equipment, talent and event tables: every derived member
// must give a list or a defined error (no crash, no hang, no read past a split's end).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_cells.h"
#include "tables/td_equipment.h"
#include "tables/td_guide.h"
#include "tables/td_talent.h"

namespace {

// Up to four cells cut at '|'; cell separators and line ends inside them become ','.
std::vector<std::string> Cells(std::string_view bytes) {
  // The size stays four whatever the input holds: "a|b" gives a, b and two empty cells.
  std::vector<std::string> cells(4);
  size_t k = 0;
  for (char c : bytes) {
    if (c == '|') {
      // The fourth '|' would move k to 4, one past the last cell, so the loop stops there and the
      // rest of the input is ignored.
      if (++k == cells.size()) break;
      continue;
    }
    // A raw tab or line end would shift the columns or start another row.
    cells[k] += (c == '\t' || c == '\n' || c == '\r') ? ',' : c;
  }
  return cells;
}

// The first name must be the key, as the row starts with a fixed 1 and the cells fill from the
// second name on. With Id, Material, EquipAttribute and the input "a|b", the row is 1, a, b.
std::string File(std::initializer_list<std::string_view> names, const std::vector<std::string>& cells) {
  std::string head, types, row = "1";
  for (auto n : names) {
    head += std::string(head.empty() ? "" : "\t") + std::string(n);
    // Level is typed int yet still takes fuzz text, so its cell may not be a number.
    types += std::string(types.empty() ? "" : "\t") + (n == "Id" || n == "EventId" || n == "Level" ? "int" : "string");
  }
  // The modulo lets a table have more than four columns after its key; the cells then repeat.
  for (size_t i = 1; i < names.size(); ++i) row += "\t" + cells[(i - 1) % cells.size()];
  return head + "\n" + types + "\n" + head + "\n" + row + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Pellon;
  // Cells does not start the world as InputCells does, so this must come before the first parse.
  tables_fuzz::QuietWorld();
  const auto cells = Cells(std::string_view(reinterpret_cast<const char*>(data), size));

  TDEquipTable::ParseText(File({"Id", "Material", "EquipAttribute"}, cells));
  if (auto r = TDEquipTable::GetData(1)) {
    // Separate try blocks let EquipAttributes run even when Materials throws. Only out_of_range is
    // accepted; another exception type ends the run.
    try {
      (void)r->Materials();
    } catch (const std::out_of_range&) {
    }
    try {
      (void)r->EquipAttributes();
    } catch (const std::out_of_range&) {
    }
  }
  TDTreasureEquipTable::ParseText(File({"Id", "Occupation"}, cells));
  if (auto r = TDTreasureEquipTable::GetData(1)) (void)r->Occupations();

  TDTalentTable::ParseText(File({"Id", "Value", "TalentCost", "Precondition"}, cells));
  if (auto r = TDTalentTable::GetData(1)) {
    // The levels reach below zero and far past a short value list. The INT32_MAX and INT32_MIN
    // pair further down has a difference that does not fit in 32 bits.
    for (int32_t level : {-1, 0, 1, 2, 1000}) (void)r->GetValue(level);
    (void)r->GetValueMaxLevel();
    (void)r->GetUpLevelNeedDot(INT32_MAX, INT32_MIN);
    (void)r->preConditions();
    (void)TDTalentTable::GetTalentUnLockTalentList(r);
  }
  TDRaceMysticTable::ParseText(File({"Id", "Level", "PreCondition", "ConsumeItems"}, cells));
  if (auto r = TDRaceMysticTable::GetData(1)) {
    (void)r->preConditions();
    (void)r->conditions();
    (void)TDRaceMysticTable::GetTalentUnLockTalentList(r);
  }
  TDTalentSlotTable::ParseText(File({"Id", "Parameter"}, cells));
  if (auto r = TDTalentSlotTable::GetData(1)) (void)r->ScienceResearch();
  TDEventParserTable::ParseText(File({"EventId", "Cond1", "Cond2", "Cond3", "Cond4"}, cells));
  if (auto r = TDEventParserTable::GetData(1)) (void)r->ConditionParams();
  return 0;
}
