// The query helpers' rules that hand-written queries rely on.
#include <gtest/gtest.h>

#include <memory>

#include "tables/query_helpers.h"

namespace Pellon {
namespace {

// Checks the scan, index and caching helpers on tiny hand-made rows. The rows are shared pointers
// to const, as the helpers take lists of pointers but pass plain rows to the predicates.
struct R {
  int id, group, value;
};
using P = std::shared_ptr<const R>;

std::vector<P> Rows(std::initializer_list<R> rs) {
  std::vector<P> out;
  for (auto& r : rs) out.push_back(std::make_shared<const R>(r));
  return out;
}

TEST(QueryHelpers, ScansAndTheTwoMaxRules) {
  auto rows = Rows({{1, 1, 5}, {2, 1, 5}, {3, 2, 9}, {4, 1, -1}});
  // Group 1 holds rows 1, 2 and 4, so the row with value 9 must not win.
  auto in1 = [](const R& r) { return r.group == 1; };
  auto value = [](const R& r) { return r.value; };
  EXPECT_EQ(FindFirst(rows, in1)->id, 1);
  EXPECT_EQ(FindAll(rows, in1).size(), 3u);
  EXPECT_EQ(MaxFirst(rows, in1, value)->id, 1);  // equal values keep the first
  auto negative = Rows({{1, 1, -3}, {2, 1, -1}});
  // A negative maximum is still a maximum here, -1 over -3, while MaxAboveZero accepts only values
  // above 0 and returns null.
  EXPECT_EQ(MaxFirst(negative, in1, value)->id, 2);
  EXPECT_EQ(MaxAboveZero(negative, in1, value), nullptr);
  EXPECT_EQ(FindFirst(rows, [](const R& r) { return r.group == 7; }), nullptr);
}

TEST(QueryHelpers, SecondaryIndexRules) {
  auto rows = Rows({{1, 1, 0}, {2, 1, 0}});
  SecondaryIndex<int, P, IndexRule::Append> append;
  SecondaryIndex<int, P, IndexRule::KeepFirst> first;
  SecondaryIndex<int, P, IndexRule::FailOnDuplicate> strict;
  for (auto& r : rows) {
    append.Add(r->group, r);
    first.Add(r->group, r);
  }
  EXPECT_EQ(append.Find(1)->size(), 2u);
  EXPECT_EQ((*first.Find(1))->id, 1);
  strict.Add(1, rows[0]);
  // The repeated key throws here, where Append would store both rows and KeepFirst would ignore
  // the second.
  EXPECT_THROW(strict.Add(1, rows[1], "Group"), TableParseError);
  EXPECT_EQ(first.Find(9), nullptr);
}

TEST(QueryHelpers, LazyIsMadeOnce) {
  Lazy<std::vector<int>> lazy;
  int made = 0;
  auto make = [&] {
    ++made;
    return std::vector<int>{1, 2};
  };
  const auto* a = &lazy.Get(make);
  // The same address and a single run of make show that the stored value is returned, not a new
  // copy.
  EXPECT_EQ(a, &lazy.Get(make));
  EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace Pellon
