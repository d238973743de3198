#pragma once
// A map keyed by an ordered pair of values; offered to the scripts as well.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace Tolvane::detail {
template <class K1, class K2>
struct PairHash {
  size_t operator()(const std::pair<K1, K2>& p) const {
    size_t a = std::hash<K1>{}(p.first);
    size_t b = std::hash<K2>{}(p.second);
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
  }
};
}  // namespace Tolvane::detail

template <class TKey1, class TKey2, class TValue>
class TwoKeyDictionary
    : public std::unordered_map<std::pair<TKey1, TKey2>, TValue, Tolvane::detail::PairHash<TKey1, TKey2>> {
  using Base = std::unordered_map<std::pair<TKey1, TKey2>, TValue, Tolvane::detail::PairHash<TKey1, TKey2>>;

 public:
  // Adding a pair that is already present is the caller's error.
  void Add(const TKey1& key1, const TKey2& key2, TValue value) {
    if (!this->emplace(std::make_pair(key1, key2), std::move(value)).second)
      throw std::invalid_argument("An item with the same key has already been added.");
  }
  bool ContainsKey(const TKey1& key1, const TKey2& key2) const { return this->count({key1, key2}) != 0; }
  bool Remove(const TKey1& key1, const TKey2& key2) { return this->erase({key1, key2}) != 0; }
  // False and the value type's default when absent.
  bool TryGetValue(const TKey1& key1, const TKey2& key2, TValue& value) const {
    auto it = this->find({key1, key2});
    if (it == this->end()) {
      value = TValue{};
      return false;
    }
    value = it->second;
    return true;
  }
};
