#pragma once
// Helper and ArrayUtil: argument arrays, call texts and collections.
//
// Query*Args read one typed argument of a game event's or a script call's arguments without
// failing: an index outside the array (negative included) gives the default.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/value.h"

namespace Helper {

int32_t QueryIntArgs(const engine::ValueList& args, int32_t index);       // int32 or a text
int32_t QueryIntArgs(const std::vector<std::string>& args, int32_t index);
bool QueryBoolArgs(const engine::ValueList& args, int32_t index);         // bool only
bool QueryBoolArgs(const std::vector<std::string>& args, int32_t index);  // String2Bool
float QueryFloatArgs(const engine::ValueList& args, int32_t index);       // float only, texts not parsed
float QueryFloatArgs(const std::vector<std::string>& args, int32_t index);
std::string QueryStringArgs(const engine::ValueList& args, int32_t index);
std::string QueryStringArgs(const std::vector<std::string>& args, int32_t index);

// The elements from start to the end; empty for a start outside the array.
engine::ValueList NewArgList(const engine::ValueList& args, int32_t start);
std::vector<std::string> NewStringList(const std::vector<std::string>& args, int32_t start);

// "Move (a, b)": the name before the first "(" or ")" without blanks ("Move").
std::string GetFuncName(std::string_view func);
// "Move (a, b)": the parameters inside the first parentheses, trimmed ({"a", "b"}).
std::vector<std::string> GetFuncParams(std::string_view func);
// "Hero_#3.prefab": the part before "_#" and the extension ("Hero.prefab"); "" without "_#".
std::string GetClassName(std::string_view name);

template <class T>
std::vector<T> MergerArray(const std::vector<T>& first, const std::vector<T>& second) {
  std::vector<T> out;
  out.reserve(first.size() + second.size());
  out.insert(out.end(), first.begin(), first.end());
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

// Removes from list the first occurrence of each element of willClear, then empties willClear.
template <class T>
void ClearList(std::vector<T>& list, std::vector<T>& willClear) {
  if (willClear.empty()) return;
  for (const T& e : willClear) {
    auto it = std::find(list.begin(), list.end(), e);
    if (it != list.end()) list.erase(it);
  }
  willClear.clear();
}

namespace detail {
// [lo, hi) from the engine's shared random generator (main thread).
int32_t SharedRandomInt(int32_t lo, int32_t hi);
}  // namespace detail

// Shuffles in place: each position in turn swaps with one drawn uniformly from the whole list.
template <class T>
void RandomSortList(std::vector<T>& list) {
  const int32_t n = static_cast<int32_t>(list.size());
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = detail::SharedRandomInt(0, n);
    using std::swap;
    swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
  }
}

template <class T>
bool ListEquals(const std::vector<T>& list1, const std::vector<T>& list2) {
  if (list1.size() != list2.size()) return false;
  for (size_t i = 0; i < list1.size(); ++i)
    if (!(list1[i] == list2[i])) return false;
  return true;
}

}  // namespace Helper


class ArrayUtil {
 public:
  ArrayUtil() = delete;

  // Row-major cell index gx + gy * cols; -1 (with an error line) when it does not fit 32 bits.
  static int32_t Index(int32_t gx, int32_t gy, int32_t cols);

  // Writes v from index up to (not including) the end index `length`. An end past the array
  // is cut to the array's end with one warning; nothing is written outside it.
  template <class T>
  static void Set(std::vector<T>& array, const T& v, int32_t index, int32_t length) {
    if (index >= length) return;
    int64_t begin = index, end = length;
    if (begin < 0 || end > static_cast<int64_t>(array.size())) {
      LogSetOutside(index, length, array.size());
      begin = std::max<int64_t>(begin, 0);
      end = std::min<int64_t>(end, static_cast<int64_t>(array.size()));
    }
    for (int64_t i = begin; i < end; ++i) array[static_cast<size_t>(i)] = v;
  }

  // Replaces the array by `length` default elements unless it already has that length (old
  // contents are not kept). A negative length gives an empty array.
  template <class T>
  static void SetLength(std::vector<T>& array, int32_t length) {
    const size_t n = length < 0 ? 0 : static_cast<size_t>(length);
    if (array.size() != n || length < 0) array = std::vector<T>(n);
  }

  // Sorts and keeps each value once, ascending.
  template <class T>
  static void RemoveUnique(std::vector<T>& list) {
    std::sort(list.begin(), list.end());
    list.erase(list.begin() + Unique(list), list.end());
  }

  // The step of RemoveUnique: moves each element that differs from the last kept one left
  // over the repeats; the count of kept elements.
  template <class T>
  static int32_t Unique(std::vector<T>& list) {
    if (list.empty()) return 0;
    size_t k = 0;
    for (size_t i = 1; i < list.size(); ++i)
      if (!(list[i] == list[k])) list[++k] = list[i];
    return static_cast<int32_t>(k + 1);
  }

 private:
  static void LogSetOutside(int32_t index, int32_t length, size_t size);
};
