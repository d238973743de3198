#pragma once
// A string-keyed map that walks in insertion order (the order the registries list and clear
// their entries in). Small maps; removal is linear.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Mevric::detail {

template <class V>
class OrderedMap {
 public:
  using Item = std::pair<std::string, V>;

  V* Find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  const V* Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  bool Contains(const std::string& key) const { return index_.count(key) != 0; }

  // False (nothing changed) when the key is present.
  bool Insert(const std::string& key, V value) {
    if (Contains(key)) return false;
    index_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(value));
    return true;
  }
  // Inserts or replaces, keeping the position of a present key.
  void Set(const std::string& key, V value) {
    if (V* v = Find(key)) *v = std::move(value);
    else Insert(key, std::move(value));
  }
  bool Erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t at = it->second;
    index_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t i = at; i < items_.size(); ++i) index_[items_[i].first] = i;
    return true;
  }
  void Clear() {
    items_.clear();
    index_.clear();
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::vector<Item>& items() const { return items_; }
  std::vector<std::string> Keys() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const auto& i : items_) out.push_back(i.first);
    return out;
  }

 private:
  std::vector<Item> items_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace Mevric::detail
