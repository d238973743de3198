/*
 * Answers queries on spells, books and law secrets, and builds the tree of spells for a book.
 * Spell rows parse their requirement cells on demand into cached lists, each built from the one
 * before. The tree is made from level 1 rows: GetSpellBasics creates the nodes,
 * GetSpellBasicDicList groups them, and InitNodes then links each node to its prerequisites. Law
 * secrets are grouped as rows arrive, and the maximum level per type is summed over both law
 * secret tables and cached.
 */
#include "tables/td_research.h"

#include "tables/city_cells.h"

#include <algorithm>
#include <cstdint>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_const_table.h"
#include "tables/td_language_table.h"

namespace Pellon {

namespace {
void LogError(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }

std::string IdsText(const std::vector<int32_t>& ids) { return "[" + Helper::ListInt2String(ids, ',') + "]"; }
}  // namespace

// ---- spells ----

const std::vector<TDSpells::ConditionPtr>& TDSpells::Conditions() const {
  // The cell holds triples such as "1,20,3;2,5,1;". The two triples become two records, and the
  // empty piece after the last ";" is skipped.
  return m_Conditions.Get([&] {
    std::vector<ConditionPtr> out;
    // Limits the log to one line per row, however many pieces are bad.
    bool reported = false;
    for (const std::string& piece : Helper::StringSplit(m_Condition, ';')) {
      std::vector<int32_t> n = Helper::String2ListInt(piece, ",");
      if (n.size() < 3) {
        // A short piece (a trailing ";" makes one) would invent a requirement of id 0.
        if (!reported)
          LogError(engine::Format("TDSpells {0}: Condition '{1}' has a piece without three numbers; skipped", m_Id,
                                  m_Condition.str()));
        reported = true;
        continue;
      }
      // Numbers after the third are ignored.
      out.push_back(std::make_shared<SpellCondition>(n[0], n[1], n[2]));
    }
    return out;
  });
}

// Shares its records with Conditions and does not copy them. Buildings are filtered out here.
const std::vector<TDSpells::ConditionPtr>& TDSpells::SpellConditions() const {
  return m_SpellConditions.Get([&] {
    std::vector<ConditionPtr> out;
    for (const auto& c : Conditions())
      if (c->isSpell()) out.push_back(c);
    return out;
  });
}

// The ids keep the order of the condition cell, repeats included. The tree nodes refer to this
// very list.
const std::vector<int32_t>& TDSpells::SpellCondiIds() const {
  return m_SpellCondiIds.Get([&] {
    std::vector<int32_t> out;
    for (const auto& c : SpellConditions()) out.push_back(c->conditionId());
    return out;
  });
}

const std::vector<int32_t>& TDSpells::SpecialAttrType() const {
  // A role value below 1 means no special attribute and gives an empty list, whereas
  // SpecialAttrValue has one entry in every case. Test this list before pairing the two.
  return m_SpecialAttrType.Get([&] { return m_RoleValue >= 1 ? std::vector<int32_t>{m_RoleValue} : std::vector<int32_t>{}; });
}

const std::vector<int32_t>& TDSpells::SpecialAttrValue() const {
  return m_SpecialAttrValue.Get([&] { return std::vector<int32_t>{m_NumericalValue}; });
}

// Merges the requirements into one list: spells and buildings, then resource items, then the four
// basic resources. It is built once and returned by mutable reference, so changes made by a caller
// last until Reset.
TDBuildingLevel::ConditionList& TDSpells::conditions() const {
  if (m_conditions) return *m_conditions;
  auto& list = m_conditions.emplace();
  for (const auto& c : Conditions()) {
    auto vo = std::make_shared<ConditionVo>();
    (c->isSpell() ? vo->isSpell : vo->isBuild) = true;
    vo->id = c->conditionId();
    vo->count = c->conditionLevel();
    list.push_back(std::move(vo));
  }
  bool reported = false;
  // Resources are "item,amount" pairs, so "301,5;302,8" adds two records. Short pieces are skipped
  // and reported once, as in Conditions.
  for (const auto& n : Helper::StringSplit2(m_Resources, ';', ',')) {
    if (n.size() < 2) {
      if (!reported)
        LogError(engine::Format("TDSpells {0}: Resources '{1}' has a piece without two numbers; skipped", m_Id,
                                m_Resources.str()));
      reported = true;
      continue;
    }
    auto vo = std::make_shared<ConditionVo>();
    vo->isNeedResource = true;
    vo->id = Helper::String2Int(n[0]);
    vo->count = Helper::String2Int(n[1]);
    list.push_back(std::move(vo));
  }
  // The four basic resources have columns of their own and go through the shared helper, which is
  // given the constant that names the item.
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Silver, m_Silver);
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Wood, m_Wood);
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Food, m_Food);
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Iron, m_Iron);
  return list;
}

// Orders the cached list itself, so conditions() returns the sorted order from then on.
void TDSpells::SortCondition() const {
  auto& list = conditions();
  struct Weight {
    ConstType type;
    int32_t add;
  };
  // These small steps only rank basic resources among themselves. They stay below the 10 for a
  // needed resource and so cannot lift a record into the next class.
  const Weight weights[] = {{ConstType::Food, 4}, {ConstType::Wood, 3}, {ConstType::Iron, 2}, {ConstType::Silver, 1}};
  for (auto& vo : list) {
    // The weights are far enough apart for each class to rank as a block: research queue,
    // building, spell, resource. A spell scores 10000, a needed resource 10, and one whose id is
    // the Food item 14.
    int32_t index = vo->isResearchQueue ? 10000000 : 0;
    if (vo->isBuild) index += 100000;
    if (vo->isSpell) index += 10000;
    if (vo->isNeedResource) index += 10;
    for (const auto& w : weights) {
      // A missing constant reads 0; it must not lend its weight to records of id 0.
      const int32_t item = TDConstTable::QueryInt(w.type, 0);
      if (item != 0 && vo->id == item) index += w.add;
    }
    vo->sortIndex = index;
  }
  // Highest weight first. The sort is not stable, so records of equal weight may change places.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->sortIndex > b->sortIndex; });
}

// The lists build on each other, so they are dropped together; a leftover one would still describe
// the old cells.
void TDSpells::Reset() {
  m_Conditions.Reset();
  m_SpellConditions.Reset();
  m_SpellCondiIds.Reset();
  m_SpecialAttrType.Reset();
  m_SpecialAttrValue.Reset();
  m_conditions.reset();
}

// ---- the tree ----

void SpellBasic::InitNodes(const GroupMap& groupDic) {
  // Cleared first so that a second call does not add the same nodes twice.
  m_preList.clear();
  // The group number is checked against the number of groups: with three groups in the map, a node
  // of group 4 gets no prerequisites.
  if (m_group < 1 || static_cast<size_t>(m_group) > groupDic.size() || !m_preCondiList) return;
  // Ids for which the map has no node are left out, so the result can be shorter than the id list.
  for (int32_t id : *m_preCondiList)
    if (Ptr node = GetSpellBasicInMap(id, groupDic)) m_preList.push_back(std::move(node));
}

SpellBasic::Ptr SpellBasic::GetSpellBasicInMap(int32_t id, const GroupMap& map) const {
  for (const auto& [group, nodes] : map) {
    // A prerequisite may be in the node's own group or a lower one; later groups are not searched.
    if (group > m_group) continue;
    for (const auto& node : nodes)
      if (node->id() == id) return node;
  }
  return nullptr;
}

// Each spell id appears once, in the order of its first level 1 row.
std::vector<int32_t> TDSpellsTable::GetSpellIdList(int32_t bookId) {
  std::vector<int32_t> out;
  for (const auto& r : dataList())
    if (r->bookId() == bookId && r->level() == 1 && std::find(out.begin(), out.end(), r->spellsId()) == out.end())
      out.push_back(r->spellsId());
  return out;
}

int32_t TDSpellsTable::GetMaxLevel(int32_t bookId, int32_t spellId) {
  auto best = MaxAboveZero(
      dataList(), [&](const TDSpells& r) { return r.bookId() == bookId && r.spellsId() == spellId; },
      [](const TDSpells& r) { return r.level(); });
  // 0 means that the book has no such spell.
  return best ? best->level() : 0;
}

// Ignores book and level, so it yields the first row of the spell in table order.
TDSpellsTable::RowPtr TDSpellsTable::GetTDSpell(int32_t spellId) {
  return FindFirst(dataList(), [&](const TDSpells& r) { return r.spellsId() == spellId; });
}

// The exact lookup. A miss is logged and still returns null, so the caller has to check.
TDSpellsTable::RowPtr TDSpellsTable::GetTDSpell(int32_t bookId, int32_t spellId, int32_t level) {
  auto row = FindFirst(dataList(), [&](const TDSpells& r) {
    return r.bookId() == bookId && r.spellsId() == spellId && r.level() == level;
  });
  if (!row)
    LogError(engine::Format("there is no data in TDSpells, bookId:{0},spellId:{1},level:{2}", bookId, spellId, level));
  return row;
}

std::vector<TDSpellsTable::RowPtr> TDSpellsTable::GetLevelDataList(int32_t bookId, int32_t spellId) {
  auto out = FindAll(dataList(), [&](const TDSpells& r) { return r.bookId() == bookId && r.spellsId() == spellId; });
  // Sorts a list of shared pointers made for this call; the table keeps its own order.
  std::sort(out.begin(), out.end(), [](const RowPtr& a, const RowPtr& b) { return a->level() < b->level(); });
  return out;
}

std::vector<TDSpellsTable::RowPtr> TDSpellsTable::GetInitSpellList(int32_t bookId) {
  return FindAll(dataList(), [&](const TDSpells& r) { return r.bookId() == bookId && r.level() == 1; });
}

// Walks the links backwards: it finds the spells that name targetId as a condition. The target's
// own rows are skipped, so a spell never follows itself.
std::vector<int32_t> TDSpellsTable::GetBackCondiIds(int32_t targetId, const std::vector<RowPtr>& all) {
  std::vector<int32_t> out;
  for (const auto& r : all) {
    const auto& ids = r->SpellCondiIds();
    if (r->spellsId() != targetId && std::find(ids.begin(), ids.end(), targetId) != ids.end())
      out.push_back(r->spellsId());
  }
  return out;
}

std::vector<SpellBasic::Ptr> TDSpellsTable::GetSpellBasics(int32_t bookId) {
  // The same level 1 rows supply both the nodes and the search for followers, so links to spells
  // outside the book do not appear.
  const auto init = GetInitSpellList(bookId);
  std::vector<SpellBasic::Ptr> out;
  for (const auto& r : init) {
    auto node = std::make_shared<SpellBasic>(r->spellsId(), r->column(), r->row(), r);
    // The row's own list, kept alive by the row the node holds.
    node->SetCondition(std::shared_ptr<const std::vector<int32_t>>(r, &r->SpellCondiIds()),
                       GetBackCondiIds(r->spellsId(), init));
    out.push_back(std::move(node));
  }
  return out;
}

// Groups stand in the order in which their first node appears and are not sorted by number.
SpellBasic::GroupMap TDSpellsTable::GetSpellBasicDicList(int32_t bookId) {
  SpellBasic::GroupMap map;
  for (auto& node : GetSpellBasics(bookId)) {
    // Nodes with a group or position below 1 have no place in the tree and are dropped.
    if (node->group() < 1 || node->yPosNum() < 1) continue;
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& g) { return g.first == node->group(); });
    // The insert may move the groups, so the iterator is taken from its result.
    if (it == map.end()) it = map.insert(map.end(), {node->group(), {}});
    it->second.push_back(std::move(node));
  }
  return map;
}

// Collects the book's spell ids by column, with columns in order of first appearance. Spells
// without a group row are left out.
std::vector<std::pair<int32_t, std::vector<int32_t>>> TDSpellsTable::GetSpellDicList(int32_t bookId) {
  std::vector<std::pair<int32_t, std::vector<int32_t>>> map;
  for (int32_t id : GetSpellIdList(bookId)) {
    auto row = GetGroup(id);
    if (!row) continue;
    const int32_t key = row->column();
    LogError(engine::Format("GetSpellDicList spellId:{0},column:{1}", id, key));
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& g) { return g.first == key; });
    if (it == map.end()) it = map.insert(map.end(), {key, {}});
    it->second.push_back(id);
  }
  for (const auto& [key, ids] : map) {
    LogError(engine::Format("key:{0},value:{1}", key, IdsText(ids)));
    for (size_t i = 0; i < ids.size(); ++i) LogError(engine::Format("list:{0},{1}", static_cast<int32_t>(i), ids[i]));
  }
  return map;
}

TDSpellsSkillTable::RowPtr TDSpellsSkillTable::GetTDSpellsSkill(int32_t skillId) {
  auto row = FindFirst(dataList(), [&](const TDSpellsSkill& r) { return r.skillId() == skillId; });
  if (!row) LogError(engine::Format("there is no data for skillId:{0} in TDSpellsSkill", skillId));
  return row;
}

const std::vector<int32_t>& TDBooks::Condition() const {
  return m_Condition.Get([&] { return Helper::String2IntArray(m_Unlock, ","); });
}

void TDBooksTable::CompleteRowAdd(const RowPtr& row) {
  // The list is sorted up to the row just appended: move it to its place.
  auto& list = MutableDataList();
  if (list.empty() || list.back() != row) return;
  // The search stops before the last element, which is the new row itself. Using the upper bound
  // puts it behind rows of equal sortID, so those keep file order.
  auto pos = std::upper_bound(list.begin(), list.end() - 1, row,
                              [](const RowPtr& a, const RowPtr& b) { return a->sortID() < b->sortID(); });
  // Moves the last element to pos and shifts the rest back by one: 1,3,5 and a new 3 become
  // 1,3,3,5.
  std::rotate(pos, list.end() - 1, list.end());
}

// ---- law secrets ----

std::shared_ptr<const TDLawSecretTable::RowList> TDLawSecretTable::GetLawSecretList(int32_t lawSecretId) {
  return FindGroup(Ext().lawSecretTypeDic, lawSecretId);
}

// Counts the rows of the law secret, taking one row per level; the level numbers themselves are
// not read.
int32_t TDLawSecretTable::GetMaxLevel(int32_t lawSecretId) {
  auto list = GetLawSecretList(lawSecretId);
  return list ? static_cast<int32_t>(list->size()) : 0;
}

void TDLawSecretTable::ClearExtend() {
  Ext().lawSecretTypeDic.clear();
  // The relation table's totals count these rows: a reload here makes them stale.
  TDLawSecretRelationTable::ClearTotals();
}

void TDLawSecretTable::CompleteRowAdd(const RowPtr& row) {
  AppendToGroup(Ext().lawSecretTypeDic, row->lawSecretId(), row);
}

std::shared_ptr<const TDLawSecretRelationTable::RowList> TDLawSecretRelationTable::GetLawSecretList(int32_t typeId) {
  return FindGroup(Ext().m_SecretRelationTypeDic, typeId);
}

// Sums the maximum levels of the type's law secrets: two of them with 5 and 10 rows give 15. Both
// tables must be loaded first, because a total other than 0 is kept until ClearTotals.
int32_t TDLawSecretRelationTable::GetSecretTypeMaxLevel(int32_t secretType) {
  // Types outside the fixed range of slots give 0 and are never used as an index.
  if (secretType < 0 || secretType >= static_cast<int32_t>(Ext().m_MaxCount.size())) return 0;
  int32_t& slot = Ext().m_MaxCount[static_cast<size_t>(secretType)];
  // 0 stands for "not counted yet", so a type whose total really is 0 is counted again at each
  // call.
  if (slot == 0) {
    int64_t sum = 0;
    if (auto list = GetLawSecretList(secretType))
      for (const auto& r : *list) sum += TDLawSecretTable::GetMaxLevel(r->lawSecretId());
    // The sum is kept in 64 bits and capped here, so a huge total cannot wrap to a negative level.
    slot = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  }
  return slot;
}

// Passes the row's name through the language table, so a name without a translation comes back as
// its key. An unknown law secret gives an empty text.
std::string TDLawSecretRelationTable::GetLawSecretName(int32_t lawSecretId) {
  auto row = FindFirst(dataList(), [&](const TDLawSecretRelation& r) { return r.lawSecretId() == lawSecretId; });
  return row ? TDLanguageTable::Get(row->lawSecretName()) : std::string();
}

// The index, the type groups and the totals all derive from the same rows and have to be cleared
// together.
void TDLawSecretRelationTable::ClearExtend() {
  Ext().m_SecretRelationData.Clear();
  Ext().m_SecretRelationTypeDic.clear();
  ClearTotals();
}

void TDLawSecretRelationTable::CompleteRowAdd(const RowPtr& row) {
  // A repeated law secret keeps its earlier row and stays out of the type list too.
  if (!Ext().m_SecretRelationData.Add(row->lawSecretId(), row, "TDLawSecretRelationTable", "LawSecretId")) return;
  AppendToGroup(Ext().m_SecretRelationTypeDic, row->lawSecretTypeId(), row);
}

}  // namespace Pellon
