#pragma once
// Pieces shared by the hand-written table queries: strict numbers of a cell piece and the
// random source that picks among a cell's entries (voices, bubbles, sound ids).
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "engine/format.h"
#include "tables/table_helper.h"

namespace Pellon {

// A cell piece that is not a number of the asked type. Thrown from a load hook it stops the
// table's parse (the log line names file, line and column); from a query it reaches the caller.
class CellFormatError : public TableParseError {
 public:
  using TableParseError::TableParseError;
};

// Decimal numbers; blanks around and one sign allowed. Anything else, an empty text or a
// value out of the type's range throws CellFormatError naming the column.
int32_t StrictInt32(std::string_view text, std::string_view column = {});
uint32_t StrictUInt32(std::string_view text, std::string_view column = {});
float StrictFloat(std::string_view text, std::string_view column = {});

// Uniform picks for the tables, from the world's shared generator unless a test installs its
// own source. Main thread.
class TableRandom {
 public:
  using Source = std::function<int32_t(int32_t n)>;  // a value in [0, n), n > 0
  TableRandom() = delete;
  // Null restores the world's generator.
  static void Install(Source source);
  // An index in [0, n); 0 when n is 0 or less.
  static int32_t Index(int32_t n);
};

// Formation rows by (Group, Num), filled while a table loads: a second row of one pair throws
// TableParseError, which stops the parse.
template <class RowPtr>
class GroupNumIndex {
 public:
  void Add(const RowPtr& row) {
    if (!m_Groups[row->group()].try_emplace(row->num(), row).second)
      throw TableParseError(
          engine::Format("formation group {0} already has a row for {1} soldiers", row->group(), row->num()), "Num");
  }
  bool HasGroup(int32_t group) const { return m_Groups.count(group) != 0; }
  // Null when the group has no row of the count.
  const RowPtr* Find(int32_t group, int32_t num) const {
    auto g = m_Groups.find(group);
    if (g == m_Groups.end()) return nullptr;
    auto r = g->second.find(num);
    return r == g->second.end() ? nullptr : &r->second;
  }
  void Clear() { m_Groups.clear(); }

 private:
  std::map<int32_t, std::map<int32_t, RowPtr>> m_Groups;
};

}  // namespace Pellon
