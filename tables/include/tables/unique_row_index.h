#pragma once
// An index of one row per key that keeps the first row of a repeated key. The file breaks
// the one-row-per-key rule there, so the repeat is logged; the parse goes on, because
// stopping would silently lose every later row of the table.
#include <map>
#include <string_view>

#include "engine/console.h"
#include "engine/format.h"

namespace Pellon {

template <class Key, class RowPtr>
class UniqueRowIndex {
 public:
  // False (after one error line naming the table, the column, the key and the row) on a repeat.
  bool Add(const Key& key, const RowPtr& row, std::string_view table, std::string_view column) {
    auto [it, added] = m_Map.try_emplace(key, row);
    if (!added)
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format("{0}: {1} {2} already belongs to row {3}; row {4} stays out of that index", table, column,
                         engine::Value(key), it->second->id(), row->id()));
    return added;
  }
  RowPtr Find(const Key& key) const {
    auto it = m_Map.find(key);
    return it == m_Map.end() ? nullptr : it->second;
  }
  void Clear() { m_Map.clear(); }

 private:
  std::map<Key, RowPtr> m_Map;
};

}  // namespace Pellon
