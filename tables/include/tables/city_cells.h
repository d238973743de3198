#pragma once
// Pieces shared by the city and event tables: group lists built while a table loads, and
// cells of ";"-separated entries of ","-separated numbers.
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "core/helper_parse.h"

namespace Pellon {

// Appends the row to the list of its key, creating the list on the key's first row.
template <class Key, class RowPtr>
void AppendToGroup(std::map<Key, std::shared_ptr<std::vector<RowPtr>>>& groups, const Key& key, const RowPtr& row) {
  auto& list = groups[key];
  if (!list) list = std::make_shared<std::vector<RowPtr>>();
  list->push_back(row);
}

// The group's own list, null when the key has none.
template <class Key, class RowPtr>
std::shared_ptr<const std::vector<RowPtr>> FindGroup(const std::map<Key, std::shared_ptr<std::vector<RowPtr>>>& groups,
                                                     const Key& key) {
  auto it = groups.find(key);
  return it == groups.end() ? nullptr : it->second;
}

// One list per ";" piece, each piece's numbers at "," (an empty piece gives []; "" gives none).
inline std::vector<std::vector<int32_t>> IntListsOf(std::string_view cell) {
  std::vector<std::vector<int32_t>> out;
  for (const std::string& piece : Helper::StringSplit(cell, ';')) out.push_back(Helper::String2ListInt(piece, ","));
  return out;
}

}  // namespace Pellon
