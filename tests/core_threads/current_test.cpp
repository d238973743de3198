#include "core/current.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
struct Managers {
  int id;
};
using Tolvane::Current;
using Tolvane::CurrentScope;

TEST(Current, ScopesNestAndRestorePerThread) {
  Managers a{1}, b{2};
  EXPECT_EQ(Current<Managers>::Get(), nullptr);
  EXPECT_THROW(Current<Managers>::Require(), std::logic_error);
  {
    CurrentScope<Managers> outer(a);
    {
      CurrentScope<Managers> inner(b);
      EXPECT_EQ(Current<Managers>::Require().id, 2);
    }
    EXPECT_EQ(Current<Managers>::Get(), &a);
  }
  EXPECT_EQ(Current<Managers>::Get(), nullptr);
}

TEST(Current, TwoThreadsSeeOnlyTheirOwn) {
  Managers a{1}, b{2};
  int seenA = 0, seenB = 0;
  auto run = [](Managers& m, int& seen) {
    CurrentScope<Managers> scope(m);
    for (int i = 0; i < 1000; ++i) seen += Current<Managers>::Require().id;
  };
  std::thread ta(run, std::ref(a), std::ref(seenA));
  std::thread tb(run, std::ref(b), std::ref(seenB));
  ta.join();
  tb.join();
  EXPECT_EQ(seenA, 1000);
  EXPECT_EQ(seenB, 2000);
  EXPECT_EQ(Current<Managers>::Get(), nullptr);
}
}  // namespace
