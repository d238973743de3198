/*
 * Loads the "const" text table into per-TableSet state and answers typed lookups by ConstType.
 * Parsing fills a cache keyed by name, and InitArrays then copies the rows that ConstType names
 * into an array, so that a lookup by type indexes the array instead of searching. The two id lists
 * are split from their cells on first request and kept until the next parse drops them. Code that
 * writes goes through S(), which requires an installed set, while GetData and Count go through R()
 * and cope without one.
 */
#include "tables/td_const_table.h"

#include "core/helper_parse.h"
#include "core/logger.h"
#include "engine/format.h"
#include "engine/world.h"

namespace Pellon {
namespace {

struct State : TableSet::Slot {
  State() : Slot(TableSet::TagOf<State>()) {}
  std::shared_ptr<UndeclaredStore> undeclared;  // the last parse's undeclared cells
  std::unordered_map<std::string, std::shared_ptr<TDConst>> cache;
  std::array<std::shared_ptr<const TDConst>, TDConstTable::kSlots> slots{};
  // An empty optional means not split yet, so a cell that yields no ids is still split just once.
  std::optional<std::vector<int32_t>> heroCommanPartIds;
  std::optional<std::vector<int32_t>> rpgHeroMusic;
};

State& S() { return TableSet::Require().StateAt<State>(TDConstTraits::kSlot); }
// With no set installed the table reads as empty.
const State* R() {
  TableSet* set = TableSet::Current();
  return set ? set->FindState<State>(TDConstTraits::kSlot) : nullptr;
}

}  // namespace

std::unique_ptr<TableSet::Slot> TDConstTable::MakeState() { return std::make_unique<State>(); }

void TDConst::Reset() {
  m_IntVal = Helper::String2Int(m_Value);
  m_FloatVal = Helper::String2Float(m_Value);
}

const TDTableMetaData& TDConstTable::metaData() {
  static const TDTableMetaData meta{[](engine::AssetPtr a) { TDConstTable::Parse(a); }, "const"};
  return meta;
}

void TDConstTable::Parse(const engine::AssetPtr& data) {
  auto text = std::dynamic_pointer_cast<engine::TextAsset>(data);
  // The cast gives null both for a null asset and for an asset of another type, so one test covers
  // both.
  if (!text) {
    S().cache.clear();
    Reset();
    throw std::runtime_error("TDConstTable: const is not a loaded text asset");
  }
  ParseText(text->text());
}

void TDConstTable::ParseText(std::string_view bytes) {
  S().cache.clear();
  Reset();
  DataStreamReader reader(bytes);
  if (!reader.valid()) throw std::runtime_error("const: no column-name line");
  const int32_t n = reader.GetRowCount();
  const std::vector<int32_t> index = reader.GetFieldIndex(TDConst::GetFieldHeadIndex());
  auto undeclared = std::make_shared<UndeclaredStore>();
  undeclared->Prepare(reader, index);
  S().undeclared = undeclared;
  for (int32_t i = 0; i < n; ++i) {
    // Taken before ReadRow moves the reader on, so that an error names the line where the row
    // started.
    const int32_t line = reader.CurrentLine();
    // The row's texts live in the load's store: the row keeps it.
    std::shared_ptr<TDConst> row(new TDConst(), [undeclared](TDConst* r) { delete r; });
    row->ReadRow(reader, index, *undeclared);
    // A negative value means that no column was missing; column 0 is logged as column 1.
    if (int32_t col = reader.RowFaultColumn(); col >= 0) {
      Tolvane::Debugger::LogError(engine::Format("const:{0}: row skipped: column {1} missing", line + 1, col + 1));
      continue;
    }
    OnAddRow(row);
  }
  if (reader.txt().HasUnterminatedTail())
    Tolvane::Debugger::LogError(engine::Format("const:{0}: row skipped: no line feed at the end of the file",
                                      reader.txt().TailLine() + 1));
  undeclared->Done();
  Tolvane::Debugger::Log("Parse Success TDConst");
  // Has to follow the loop, since the slots are looked up in the finished cache.
  InitArrays();
}

int32_t TDConstTable::Count() {
  const State* s = R();
  return s ? static_cast<int32_t>(s->cache.size()) : 0;
}

void TDConstTable::OnAddRow(const std::shared_ptr<TDConst>& row) {
  row->Reset();  // before the duplicate test: a dropped row has its numbers too
  // try_emplace leaves an existing entry alone, so the first row of a key wins and a later one is
  // only logged.
  if (!S().cache.try_emplace(std::string(row->key()), row).second)
    Tolvane::Debugger::LogError(engine::Format("Invaild,  TDConstTable Id already exists {0}", std::string(row->key())));
}

void TDConstTable::InitArrays() {
  auto& s = S();
  for (int32_t v = 0; v < kSlots; ++v) {
    auto it = s.cache.find(ConstTypeName(static_cast<ConstType>(v)));
    // A ConstType without a row gets null here, which also clears whatever an earlier parse left
    // in the slot.
    s.slots[v] = it == s.cache.end() ? nullptr : it->second;
  }
}

void TDConstTable::Reset() {
  S().heroCommanPartIds.reset();
  S().rpgHeroMusic.reset();
}

TDConstTable::RowPtr TDConstTable::GetData(ConstType type) {
  auto v = static_cast<int32_t>(type);
  // A value outside the slots is logged as an error, while a valid type without a row gives null
  // silently.
  if (v >= 0 && v < kSlots) {
    const State* s = R();
    return s ? s->slots[v] : nullptr;
  }
  Tolvane::Debugger::LogError(engine::Format("Can't find key {0} in TDConst", ConstTypeName(type)));
  return nullptr;
}

int32_t TDConstTable::QueryInt(ConstType type, int32_t defaultValue) {
  auto row = GetData(type);
  return row ? row->IntVal() : defaultValue;
}
float TDConstTable::QueryFloat(ConstType type, float defaultValue) {
  auto row = GetData(type);
  return row ? row->FloatVal() : defaultValue;
}
std::string TDConstTable::QueryString(ConstType type, std::string_view defaultValue) {
  auto row = GetData(type);
  return std::string(row ? row->StringVal() : defaultValue);
}
engine::Vector3 TDConstTable::QueryVector3(ConstType type) { return Helper::String2Vector3(QueryString(type, "")); }

ConstType TDConstTable::ParseType(std::string_view typeName) {
  ConstType t = ConstType::Unknow;
  return TryParseConstType(typeName, t) ? t : ConstType::Unknow;
}

// A reference returned here is good until Reset() empties the optional.
const std::vector<int32_t>& TDConstTable::HeroCommanPartIds() {
  auto& s = S();
  if (!s.heroCommanPartIds) s.heroCommanPartIds = Helper::String2IntArray(QueryString(ConstType::HeroCommanPartIds, ""), ";");
  return *s.heroCommanPartIds;
}

const std::vector<int32_t>& TDConstTable::heroMusicArray() {
  auto& s = S();
  if (!s.rpgHeroMusic) s.rpgHeroMusic = Helper::String2IntArray(QueryString(ConstType::RpgHeroMusicType, ""), ",");
  return *s.rpgHeroMusic;
}

}  // namespace Pellon
