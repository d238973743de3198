#pragma once
// Shared pieces of hand-written table queries: scans over a row list in file order, the two
// "max" rules, secondary indexes with their insertion rules, and lazily derived row members.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/format.h"
#include "tables/table_helper.h"

namespace Pellon {

// The first row in file order that matches, or null.
template <class RowPtr, class Pred>
RowPtr FindFirst(const std::vector<RowPtr>& rows, Pred pred) {
  for (const auto& r : rows)
    if (pred(*r)) return r;
  return nullptr;
}

// Every matching row, in file order.
template <class RowPtr, class Pred>
std::vector<RowPtr> FindAll(const std::vector<RowPtr>& rows, Pred pred) {
  std::vector<RowPtr> out;
  for (const auto& r : rows)
    if (pred(*r)) out.push_back(r);
  return out;
}

// Among matching rows, the first with the greatest value: a later row replaces the best only
// when strictly greater. Null when none matches.
template <class RowPtr, class Pred, class Value>
RowPtr MaxFirst(const std::vector<RowPtr>& rows, Pred pred, Value value) {
  RowPtr best;
  for (const auto& r : rows)
    if (pred(*r) && (!best || value(*r) > value(*best))) best = r;
  return best;
}

// As MaxFirst, but the running best starts at 0: rows whose value is not above 0 never win.
template <class RowPtr, class Pred, class Value>
RowPtr MaxAboveZero(const std::vector<RowPtr>& rows, Pred pred, Value value) {
  RowPtr best;
  decltype(value(*rows.front())) bestValue{};
  for (const auto& r : rows)
    if (pred(*r) && value(*r) > bestValue) {
      best = r;
      bestValue = value(*r);
    }
  return best;
}

// A secondary index filled by a table's CompleteRowAdd and emptied by its ClearExtend.
enum class IndexRule { Append, KeepFirst, FailOnDuplicate };

template <class Key, class RowPtr, IndexRule Rule>
class SecondaryIndex {
 public:
  using Value = std::conditional_t<Rule == IndexRule::Append, std::vector<RowPtr>, RowPtr>;

  // FailOnDuplicate throws TableParseError, which stops the table's parse at that row.
  void Add(const Key& key, const RowPtr& row, const char* column = "") {
    if constexpr (Rule == IndexRule::Append) {
      m_Map[key].push_back(row);
    } else {
      auto [it, added] = m_Map.try_emplace(key, row);
      if (!added && Rule == IndexRule::FailOnDuplicate)
        throw TableParseError(engine::Format("duplicate key {0} in a secondary index", engine::Value(key)), column);
    }
  }
  // Null (or an empty list) when the key is absent.
  const Value* Find(const Key& key) const {
    auto it = m_Map.find(key);
    return it == m_Map.end() ? nullptr : &it->second;
  }
  const std::map<Key, Value>& map() const { return m_Map; }
  void Clear() { m_Map.clear(); }

 private:
  std::map<Key, Value> m_Map;
};

// A row member derived once, on first read (rows are read on the main thread only).
template <class T>
class Lazy {
 public:
  template <class Make>
  const T& Get(Make make) const {
    if (!m_Value) m_Value.emplace(make());
    return *m_Value;
  }
  void Reset() { m_Value.reset(); }

 private:
  mutable std::optional<T> m_Value;
};

}  // namespace Pellon
