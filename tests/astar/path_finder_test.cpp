// The battle's path finder port over the native library: the port's own rules, then the
// search and block rules the battle's results depend on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "battle_sim/path_finder.h"
#include "platform_astar/astar.h"
#include "platform_astar/bind.h"

namespace {

using Quarrin::AstarLibrary;
using Quarrin::PathFinder;

const AstarLibrary kLibrary = astar::Bind<AstarLibrary>();

constexpr double kCanary = -12345.25;

// A path buffer with canaries on both sides of the part the callee may fill.
struct Buffer {
  explicit Buffer(size_t size) : data(size + 8, kCanary) {}
  std::span<double> span(size_t size) { return std::span<double>(data).subspan(4, size); }
  bool CanariesIntact(size_t used) const {
    for (size_t i = 0; i < 4; ++i) {
      if (data[i] != kCanary) return false;
    }
    for (size_t i = 4 + used; i < data.size(); ++i) {
      if (data[i] != kCanary) return false;
    }
    return true;
  }
  std::vector<double> data;
};

struct Finder {
  explicit Finder(double size = 1, double width = 20, double height = 20) : pf(kLibrary) {
    h = pf.Create(size, width, height, 0, 0);
  }
  int32_t Path(double sx, double sz, double tx, double tz, std::vector<double>& points, double range = -1) {
    std::array<double, PathFinder::SIZE> buffer{};
    int32_t count = -7;
    const int32_t result = range < 0 ? pf.FindPath(h, sx, sz, tx, tz, buffer, PathFinder::SIZE, count)
                                     : pf.FindPathWithRange(h, sx, sz, tx, tz, buffer, PathFinder::SIZE, count, range);
    points.assign(buffer.begin(), buffer.begin() + (result == 0 ? 2 * count : 0));
    return result;
  }
  void Wall(int32_t column, int32_t fromRow, int32_t toRow) {
    for (int32_t row = fromRow; row <= toRow; ++row) pf.AddBlock(h, column, row);
  }
  PathFinder pf;
  int32_t h = -1;
};

TEST(PathFinderPort, CreateRoundsTheGridUpAndLogsIt) {
  std::vector<std::string> log;
  PathFinder pf(kLibrary, [&](const std::string& line) { log.push_back(line); });
  EXPECT_EQ(pf.Create(1, 10.5, 3, -2.5, 0), 0);
  EXPECT_EQ(pf.columnNum(), 11);
  EXPECT_EQ(pf.rowNum(), 3);
  EXPECT_EQ(log, std::vector<std::string>{"createPahtFinder 1 10.5 3 -2.5 0 11 3 "});
  int32_t column = -1, row = -1;
  EXPECT_EQ(pf.GetCellIndexByPos(0, 8.4, 2.9, column, row), 0);  // x 8.4 from -2.5: column 10
  EXPECT_EQ(column, 10);
  EXPECT_EQ(row, 2);
  // Quotients that are no int (size 0, NaN) give no grid instead of an undefined conversion.
  PathFinder bad(kLibrary);
  EXPECT_EQ(bad.Create(0, 10, 10, 0, 0), -2);
  EXPECT_EQ(bad.columnNum(), 0);
  EXPECT_EQ(bad.Create(1, std::nan(""), 10, 0, 0), -2);
}

// Before Create and after Destory no call reaches the library: -1, nothing written.
TEST(PathFinderPort, WithoutAnInstanceEveryCallAnswersMinusOne) {
  PathFinder pf(kLibrary);
  EXPECT_EQ(pf.Destory(0), 0);
  for (int round = 0; round < 2; ++round) {
    Buffer buffer(PathFinder::SIZE);
    int32_t count = -7, x = -7, y = -7;
    double fx = -7, fy = -7;
    std::array<int32_t, 4> cells{-7, -7, -7, -7};
    const std::vector<std::function<int32_t()>> calls = {
        [&] { return pf.FindPath(0, 0, 0, 1, 1, buffer.span(200), 200, count); },
        [&] { return pf.FindPathWithRange(0, 0, 0, 1, 1, buffer.span(200), 200, count, 2); },
        [&] { return pf.GetRangeNearFreePos(0, 0, 0, 50, fx, fy); },
        [&] { return pf.AddBlockByPos(0, 1, 1, 1); },
        [&] { return pf.RemoveBlockByPos(0, 1, 1, 1); },
        [&] { return pf.GetBlockByPos(0, 1, 1); },
        [&] { return pf.AddBlock(0, 1, 1); },
        [&] { return pf.RemoveBlock(0, 1, 1); },
        [&] { return pf.GetCellIndexByPos(0, 1, 1, x, y); },
        [&] { return pf.GetFreeCellPos(0, 0, 0, 1, 1, fx, fy); },
        [&] { return pf.GetRangeCellByPos(0, 0, 0, 1, 1, 3, cells, 4, count); },
        [&] { return pf.GetBlockCells(0, cells, count); },
    };
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), -1) << "call " << i << " round " << round;
    EXPECT_EQ(count, -7);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(fx, -7);
    EXPECT_EQ(cells[0], -7);
    EXPECT_TRUE(buffer.CanariesIntact(0));
    // Round two: after a Create and a Destory.
    const int32_t h = pf.Create(1, 10, 10, 0, 0);
    EXPECT_EQ(pf.AddBlock(h, 1, 1), 0);
    EXPECT_EQ(pf.Destory(h), 0);
    EXPECT_EQ(pf.AstarHdl(), 0u);
  }
}

TEST(PathFinderPort, MissingEntryPointAnswersMinusOne) {
  AstarLibrary partial = kLibrary;
  partial.getBlockByPos = nullptr;
  PathFinder pf(partial);
  const int32_t h = pf.Create(1, 10, 10, 0, 0);
  EXPECT_EQ(pf.GetBlockByPos(h, 1, 1), -1);
  EXPECT_EQ(pf.AddBlockByPos(h, 1, 1, 0), 1);
}

// Two battles side by side keep their own grids.
TEST(PathFinderPort, GridValuesArePerInstance) {
  Finder small(1, 4, 4), large(2, 100, 50);
  EXPECT_EQ(small.pf.columnNum(), 4);
  EXPECT_EQ(large.pf.columnNum(), 50);
  EXPECT_EQ(large.pf.rowNum(), 25);
  small.pf.AddBlockByPos(small.h, 1.5, 1.5, 0);
  EXPECT_EQ(small.pf.GetBlockByPos(small.h, 1.5, 1.5), 1);
  EXPECT_EQ(large.pf.GetBlockByPos(large.h, 1.5, 1.5), 0);
}

// A serpentine forces a path with more turns than any buffer here holds.
TEST(PathFinderSearch, PathsNeverExceedTheArrayLength) {
  Finder f(1, 240, 20);
  for (int32_t column = 2; column < 238; column += 2) {
    if (column % 4 == 2) {
      f.Wall(column, 0, 18);
    } else {
      f.Wall(column, 1, 19);
    }
  }
  for (const int32_t length : {2, 3, 7, 10, 200}) {
    Buffer buffer(PathFinder::SIZE);
    int32_t count = 0;
    ASSERT_EQ(f.pf.FindPath(f.h, 0.5, 0.5, 239.5, 0.5, buffer.span(PathFinder::SIZE), length, count), 0);
    EXPECT_EQ(count, std::min(length / 2, 100)) << "length " << length;
    EXPECT_TRUE(buffer.CanariesIntact(static_cast<size_t>(2 * count))) << "length " << length;
    EXPECT_EQ(buffer.data[4], 0.5);
    EXPECT_EQ(buffer.data[5], 0.5);
  }
  // A length beyond the buffer is cut to the buffer.
  Buffer buffer(20);
  int32_t count = 0;
  ASSERT_EQ(f.pf.FindPath(f.h, 0.5, 0.5, 239.5, 0.5, buffer.span(20), 400, count), 0);
  EXPECT_EQ(count, 10);
  EXPECT_TRUE(buffer.CanariesIntact(20));
}

TEST(PathFinderSearch, PathShapes) {
  struct Case {
    std::string name;
    std::function<void(Finder&)> setUp;
    double sx, sz, tx, tz, range;
    int32_t result;
    std::vector<double> points;
  };
  const std::vector<Case> cases = {
      {"straight line: start and goal only", [](Finder&) {}, 0.25, 0.5, 5.75, 0.5, -1, 0, {0.25, 0.5, 5.75, 0.5}},
      {"same cell", [](Finder&) {}, 3.125, 3.125, 3.875, 3.25, -1, 0, {3.125, 3.125, 3.875, 3.25}},
      {"positions become 1/4096 at once", [](Finder&) {}, 3.1, 3.1, 3.1, 3.1, -1, 0, {12697.0 / 4096, 12697.0 / 4096}},
      {"around a wall through its gap",
       [](Finder& f) { f.Wall(3, 0, 18); },
       0.5, 0.5, 6.5, 0.5, -1, 0, {0.5, 0.5, 2.5, 2.5, 2.5, 19.5, 4.5, 19.5, 6.5, 17.5, 6.5, 0.5}},
      {"no corner cutting between two diagonal blocks",
       [](Finder& f) {
         f.Wall(1, 0, 0);
         f.Wall(0, 1, 1);
       },
       0.5, 0.5, 1.5, 1.5, -1, 1, {}},
      {"start and goal cells count as free", [](Finder& f) { f.pf.AddBlockByPos(f.h, 0.5, 0.5, 0); f.pf.AddBlockByPos(f.h, 4.5, 0.5, 0); },
       0.5, 0.5, 4.5, 0.5, -1, 0, {0.5, 0.5, 4.5, 0.5}},
      {"walled-in goal", [](Finder& f) { f.Wall(9, 0, 19); }, 0.5, 0.5, 15.5, 0.5, -1, 1, {}},
      {"start outside the grid", [](Finder&) {}, -0.5, 0.5, 5.5, 0.5, -1, 1, {}},
      {"range ends at the first cell within it", [](Finder&) {}, 0.5, 0.5, 10.5, 0.5, 3, 0, {0.5, 0.5, 7.5, 0.5}},
      {"range 0 is a full path", [](Finder&) {}, 0.5, 0.5, 10.5, 0.5, 0, 0, {0.5, 0.5, 10.5, 0.5}},
      {"negative range is a full path", [](Finder&) {}, 0.5, 0.5, 10.5, 0.5, -3, 0, {0.5, 0.5, 10.5, 0.5}},
      {"start within range: the start alone", [](Finder&) {}, 0.5, 0.5, 2.5, 0.5, 3, 0, {0.5, 0.5}},
  };
  for (const Case& c : cases) {
    Finder f;
    c.setUp(f);
    std::vector<double> points;
    int32_t result;
    if (c.range == -1) {
      result = f.Path(c.sx, c.sz, c.tx, c.tz, points);
    } else {
      std::array<double, PathFinder::SIZE> buffer{};
      int32_t count = 0;
      result = f.pf.FindPathWithRange(f.h, c.sx, c.sz, c.tx, c.tz, buffer, PathFinder::SIZE, count, c.range);
      points.assign(buffer.begin(), buffer.begin() + (result == 0 ? 2 * count : 0));
    }
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(points, c.points) << c.name;
  }
}

// Whether any cell a search may end on can be reached from the start, by the stated rules: eight
// neighbours, no corner cutting, start and goal cells free, a range ending at any free cell whose
// centre lies within it. A plain flood, to hold the finder's own shortcuts to.
bool Reachable(const std::vector<int>& blocked, int columns, int rows, int start, int goal, double gx, double gz,
               double range) {
  auto free = [&](int c) { return blocked[static_cast<size_t>(c)] == 0 || c == start || c == goal; };
  auto isEnd = [&](int c) {
    if (c == goal) return true;
    if (range <= 0) return false;
    const double dx = c % columns + 0.5 - gx, dz = c / columns + 0.5 - gz;
    return dx * dx + dz * dz <= range * range;
  };
  std::vector<char> seen(blocked.size(), 0);
  std::vector<int> stack{start};
  seen[static_cast<size_t>(start)] = 1;
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    if (isEnd(c)) return true;
    const int x = c % columns, z = c / columns;
    for (int dz = -1; dz <= 1; ++dz) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, nz = z + dz;
        if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= columns || nz >= rows) continue;
        const int n = nz * columns + nx;
        if (seen[static_cast<size_t>(n)] || !free(n)) continue;
        if (dx != 0 && dz != 0 && (!free(z * columns + nx) || !free(nz * columns + x))) continue;
        seen[static_cast<size_t>(n)] = 1;
        stack.push_back(n);
      }
    }
  }
  return false;
}

// Searches with no way through are cut short; that must never turn a reachable end into a
// failure, nor an unreachable one into a path. Random fields from open to cut up, walled-in
// goals (the case the shortcut is for), and pockets larger than the search's first stretch.
TEST(PathFinderSearch, FindsAPathExactlyWhenOneExists) {
  constexpr int kSide = 40;
  std::mt19937 gen(11);
  int failures = 0, paths = 0;
  for (int round = 0; round < 400; ++round) {
    Finder f(1, kSide, kSide);
    std::vector<int> blocked(kSide * kSide, 0);
    const int density = 10 + round % 5 * 10;  // percent
    for (int c = 0; c < kSide * kSide; ++c) {
      if (static_cast<int>(gen() % 100) < density) {
        blocked[static_cast<size_t>(c)] = 1;
        f.pf.AddBlock(f.h, c % kSide, c / kSide);
      }
    }
    int start = static_cast<int>(gen() % (kSide * kSide));
    int goal = static_cast<int>(gen() % (kSide * kSide));
    if (round % 2 == 1) {  // a ring of side 3 to 17 round the goal, every other one with a gap
      const int half = 1 + static_cast<int>(gen() % 8);
      const int cx = half + static_cast<int>(gen() % (kSide - 2 * half));
      const int cz = half + static_cast<int>(gen() % (kSide - 2 * half));
      const bool gap = round % 4 == 3;
      for (int z = cz - half; z <= cz + half; ++z) {
        for (int x = cx - half; x <= cx + half; ++x) {
          if (std::abs(x - cx) != half && std::abs(z - cz) != half) continue;
          if (gap && x == cx && z == cz + half) {
            if (blocked[static_cast<size_t>(z * kSide + x)] != 0) {
              blocked[static_cast<size_t>(z * kSide + x)] = 0;
              f.pf.RemoveBlock(f.h, x, z);
            }
            continue;
          }
          if (blocked[static_cast<size_t>(z * kSide + x)]++ == 0) f.pf.AddBlock(f.h, x, z);
        }
      }
      goal = cz * kSide + cx;
      if (gen() % 2 == 0) std::swap(start, goal);  // walled-in start as well
    }
    const double ranges[] = {-1, 0, 1.5, 4};
    const double range = ranges[gen() % 4];
    const double sx = start % kSide + 0.5, sz = start / kSide + 0.5;
    const double gx = goal % kSide + 0.25, gz = goal / kSide + 0.75;
    std::vector<double> points;
    const int32_t result = f.Path(sx, sz, gx, gz, points, range);
    const bool reachable = Reachable(blocked, kSide, kSide, start, goal, gx, gz, range);
    ASSERT_EQ(result, reachable ? 0 : 1) << "round " << round << " start " << start << " goal " << goal
                                         << " range " << range;
    (reachable ? paths : failures) += 1;
  }
  // Both outcomes well represented, or the table proves little.
  EXPECT_GT(failures, 60);
  EXPECT_GT(paths, 60);
}

TEST(PathFinderBlocks, CountsAreSymmetricUnderOverlap) {
  Finder f;
  EXPECT_EQ(f.pf.AddBlockByPos(f.h, 5.2, 5.7, 0), 1);  // radius 0: the point's own cell
  EXPECT_EQ(f.pf.GetBlockByPos(f.h, 5.9, 5.1), 1);
  f.pf.AddBlockByPos(f.h, 5, 5, 1.5);
  f.pf.AddBlockByPos(f.h, 6, 5, 1.5);
  EXPECT_EQ(f.pf.GetBlockByPos(f.h, 5.5, 5.5), 3);
  f.pf.RemoveBlockByPos(f.h, 5, 5, 1.5);
  EXPECT_EQ(f.pf.GetBlockByPos(f.h, 5.5, 5.5), 2);  // the other two still stand
  EXPECT_EQ(f.pf.GetBlockByPos(f.h, 6.5, 5.5), 1);
  EXPECT_EQ(f.pf.GetBlockByPos(f.h, 3.5, 5.5), 0);  // only the lifted circle covered it
  EXPECT_EQ(f.pf.GetBlockByPos(f.h, -1, 5), 1);     // outside the grid
  EXPECT_EQ(f.pf.RemoveBlockByPos(f.h, 3.5, 5.5, 0), 0);  // never below zero

  // Random circles lifted in another order leave the grid as it was.
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> pos(-2, 22), radius(0, 3);
  std::vector<std::array<double, 3>> circles;
  for (int i = 0; i < 200; ++i) circles.push_back({pos(gen), pos(gen), radius(gen)});
  for (const auto& c : circles) f.pf.AddBlockByPos(f.h, c[0], c[1], c[2]);
  std::shuffle(circles.begin(), circles.end(), gen);
  for (const auto& c : circles) f.pf.RemoveBlockByPos(f.h, c[0], c[1], c[2]);
  f.pf.RemoveBlockByPos(f.h, 6, 5, 1.5);
  f.pf.RemoveBlockByPos(f.h, 5.2, 5.7, 0);
  std::array<int32_t, PathFinder::SIZE> cells{};
  int32_t count = -1;
  EXPECT_EQ(f.pf.GetBlockCells(f.h, cells, count), 0);
  EXPECT_EQ(count, 0);
}

// The start and goal cells count as free only for the search: whatever the search ends in (a
// path, a range, a walled-in end, start and goal in one cell), their counts are as before, and
// the same search again finds the same.
TEST(PathFinderBlocks, SearchesLeaveStartAndGoalCountsAlone) {
  struct Case {
    const char* name;
    double sx, sz, tx, tz, range;
    int32_t result;
  };
  const Case cases[] = {
      {"path", 0.5, 0.5, 12.5, 6.5, -1, 0},
      {"ranged path", 0.5, 0.5, 12.5, 6.5, 3, 0},
      {"walled-in goal", 0.5, 0.5, 17.5, 17.5, -1, 1},
      {"start is the goal", 4.5, 4.5, 4.75, 4.25, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Finder f;
    f.Wall(15, 15, 19);
    for (int32_t column = 16; column < 20; ++column) f.pf.AddBlock(f.h, column, 15);
    for (int i = 0; i < 2; ++i) f.pf.AddBlockByPos(f.h, c.sx, c.sz, 0);
    for (int i = 0; i < 3; ++i) f.pf.AddBlockByPos(f.h, c.tx, c.tz, 0);
    const int32_t startCount = f.pf.GetBlockByPos(f.h, c.sx, c.sz);
    const int32_t goalCount = f.pf.GetBlockByPos(f.h, c.tx, c.tz);
    std::vector<double> first, second;
    EXPECT_EQ(f.Path(c.sx, c.sz, c.tx, c.tz, first, c.range), c.result);
    EXPECT_EQ(f.pf.GetBlockByPos(f.h, c.sx, c.sz), startCount);
    EXPECT_EQ(f.pf.GetBlockByPos(f.h, c.tx, c.tz), goalCount);
    EXPECT_EQ(f.Path(c.sx, c.sz, c.tx, c.tz, second, c.range), c.result);
    EXPECT_EQ(first, second);
  }
}

// A search asked again before any cell became free or blocked gives the answer kept from the
// first time; after a change that frees or blocks a cell it must search again. Each second
// answer is held to a fresh finder that sees only the final field, and the cases where the
// field's change matters must give a new answer.
TEST(PathFinderSearch, RepeatedSearchesAnswerForTheFieldAsItIsNow) {
  struct Query {
    double sx, sz, tx, tz, range;
  };
  struct Case {
    const char* name;
    std::function<void(Finder&)> change;
    Query first, second;
    bool differs;
  };
  const Query around{2.5, 2.5, 17.5, 2.5, -1};
  const Case cases[] = {
      {"nothing changed", [](Finder&) {}, around, around, false},
      {"the gap blocked", [](Finder& f) { f.pf.AddBlock(f.h, 10, 19); }, around, around, true},
      {"a wall cell freed", [](Finder& f) { f.pf.RemoveBlock(f.h, 10, 3); }, around, around, true},
      {"a blocked cell's count raised", [](Finder& f) { f.pf.AddBlock(f.h, 10, 3); }, around, around, false},
      {"a cell blocked and freed again",
       [](Finder& f) {
         f.pf.AddBlock(f.h, 12, 10);
         f.pf.RemoveBlock(f.h, 12, 10);
       },
       around, around, false},
      {"a free cell beside the path blocked", [](Finder& f) { f.pf.AddBlock(f.h, 9, 18); }, around, around, true},
      {"the ranged goal moved within its cell", [](Finder&) {}, {0.5, 19.5, 15.1, 19.5, 3}, {0.5, 19.5, 15.9, 19.5, 3},
       true},
      {"the goal moved within its cell", [](Finder&) {}, {2.5, 2.5, 17.25, 2.5, -1}, {2.5, 2.5, 17.75, 2.5, -1}, true},
  };
  const auto wall = [](Finder& f) { f.Wall(10, 0, 18); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Finder f;
    wall(f);
    std::vector<double> first, second, fresh;
    const int32_t r1 = f.Path(c.first.sx, c.first.sz, c.first.tx, c.first.tz, first, c.first.range);
    c.change(f);
    const int32_t r2 = f.Path(c.second.sx, c.second.sz, c.second.tx, c.second.tz, second, c.second.range);
    Finder g;
    wall(g);
    c.change(g);
    const int32_t rg = g.Path(c.second.sx, c.second.sz, c.second.tx, c.second.tz, fresh, c.second.range);
    EXPECT_EQ(r2, rg);
    EXPECT_EQ(second, fresh);
    EXPECT_EQ(r1 != r2 || first != second, c.differs);
  }
}

TEST(PathFinderBlocks, NearFreePosition) {
  Finder f;
  double x = 0, z = 0;
  EXPECT_EQ(f.pf.GetRangeNearFreePos(f.h, 5.5, 5.5, 50, x, z), 1);
  EXPECT_EQ(x, 5.5);  // its own cell
  f.pf.AddBlockByPos(f.h, 5.5, 5.5, 0);
  EXPECT_EQ(f.pf.GetRangeNearFreePos(f.h, 5.5, 5.5, 50, x, z), 1);
  EXPECT_EQ(std::make_pair(x, z), std::make_pair(5.5, 4.5));  // four at distance 1: lowest row first
  f.pf.AddBlockByPos(f.h, 5.5, 5.5, 2.5);
  EXPECT_EQ(f.pf.GetRangeNearFreePos(f.h, 5.5, 5.5, 2, x, z), 0);
}

TEST(AstarLibrary, FinderTable) {
  const uintptr_t lib = cstarInitialize(1);
  ASSERT_NE(lib, 0u);
  EXPECT_EQ(createPathFinder(lib, 0, 5, 1, 0, 0), -2);
  EXPECT_EQ(createPathFinder(lib, 5, 5, 0, 0, 0), -2);
  EXPECT_EQ(createPathFinder(lib, 5, 5, 1, 0, 0), 0);
  EXPECT_EQ(createPathFinder(lib, 5, 5, 1, 0, 0), -1);  // room for one
  EXPECT_EQ(destoryPathFinder(lib, 0), 0);
  EXPECT_EQ(destoryPathFinder(lib, 0), -1);
  EXPECT_EQ(getBlockByPos(lib, 0, 1, 1), -1);
  EXPECT_EQ(createPathFinder(lib, 5, 5, 1, 0, 0), 0);
  EXPECT_EQ(getBlockByPos(lib, 7, 1, 1), -1);
  EXPECT_EQ(cstarDestory(lib), 0);
  EXPECT_EQ(cstarInitialize(0), 0u);
}

// The finder's choice among equally short paths is part of every battle's result. Random
// fields of several shapes (a side of one cell, sides that are no power of two, a cell size
// that is not 1), full and ranged searches, each path's points folded into one hash: any change
// in the order cells are taken or in the way a tie is broken shows here, not only in whole
// battles.
TEST(PathFinderSearch, ChosenPathsStayTheSame) {
  struct Shape {
    double size, width, height;
    int density;  // percent
  };
  const Shape shapes[] = {{1, 37, 23, 20}, {1, 64, 9, 10}, {1, 1, 50, 0},  {1, 50, 1, 0},
                          {1, 100, 77, 30}, {0.5, 20, 15, 25}, {2, 90, 40, 15}};
  uint64_t hash = 14695981039346656037ull;
  auto fold = [&](uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) hash = (hash ^ (v & 0xffu)) * 1099511628211ull;
  };
  std::mt19937 gen(5);
  int paths = 0;
  for (const Shape& shape : shapes) {
    Finder f(shape.size, shape.width, shape.height);
    const int columns = f.pf.columnNum(), rows = f.pf.rowNum();
    ASSERT_GT(columns, 0);
    for (int c = 0; c < columns * rows; ++c) {
      if (static_cast<int>(gen() % 100) < shape.density) f.pf.AddBlock(f.h, c % columns, c / columns);
    }
    for (int search = 0; search < 150; ++search) {
      const auto point = [&](double extent) { return static_cast<double>(gen() % 1000) / 1000.0 * extent; };
      const double sx = point(shape.width), sz = point(shape.height);
      const double tx = point(shape.width), tz = point(shape.height);
      const double ranges[] = {-1, -1, 0, 1.5, 4};
      const double range = ranges[gen() % 5];
      std::vector<double> points;
      const int32_t result = f.Path(sx, sz, tx, tz, points, range);
      fold(static_cast<uint64_t>(result));
      fold(points.size());
      for (double p : points) fold(static_cast<uint64_t>(std::llround(p * 4096)));
      if (result == 0) ++paths;
    }
  }
  EXPECT_GT(paths, 700);
  EXPECT_EQ(hash, 0xa354d86dd4f7850bull) << std::hex << hash;
}

// Grids too large for the search's 64-bit open entries (about 2,200 cells a side) take the wide
// ones: walled down to a small grid's cells and walls, such a grid finds the small grid's path.
TEST(AstarLibrary, HugeGridsFindWhatSmallOnesDo) {
  constexpr int32_t kSmall = 40;
  constexpr int32_t kHuge = 2200;
  const uintptr_t lib = cstarInitialize(2);
  ASSERT_NE(lib, 0u);
  const int32_t small = createPathFinder(lib, kSmall, kSmall, 1, 0, 0);
  const int32_t huge = createPathFinder(lib, kHuge, kHuge, 1, 0, 0);
  ASSERT_GE(small, 0);
  ASSERT_GE(huge, 0);
  for (int32_t i = 0; i <= kSmall; ++i) {
    addBlock(lib, huge, kSmall, i);
    addBlock(lib, huge, i, kSmall);
  }
  std::mt19937 rng(11);
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t x = static_cast<int32_t>(rng() % kSmall), y = static_cast<int32_t>(rng() % kSmall);
    addBlock(lib, small, x, y);
    addBlock(lib, huge, x, y);
  }
  for (int32_t search = 0; search < 40; ++search) {
    const int32_t sx = static_cast<int32_t>(rng() % kSmall), sy = static_cast<int32_t>(rng() % kSmall);
    const int32_t tx = static_cast<int32_t>(rng() % kSmall), ty = static_cast<int32_t>(rng() % kSmall);
    std::array<int32_t, 400> a{}, b{};
    int32_t na = -1, nb = -1;
    const int32_t ra = findPath1(lib, small, sx, sy, tx, ty, a.data(), 400, &na);
    const int32_t rb = findPath1(lib, huge, sx, sy, tx, ty, b.data(), 400, &nb);
    ASSERT_EQ(ra, rb) << search;
    ASSERT_EQ(na, nb) << search;
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 2 * na, b.begin())) << search;
  }
  EXPECT_EQ(cstarDestory(lib), 0);
}

}  // namespace

namespace {

// The search as its rules state it, over one plain heap of (f, h, cell): the library's open list
// must take cells in exactly this order, so the paths match cell for cell.
std::vector<int32_t> ReferencePath(const std::vector<int>& blocked, int32_t columns, int32_t rows, int32_t start,
                                   int32_t goal) {
  constexpr int32_t kDx[8] = {0, -1, 1, 0, -1, 1, -1, 1};
  constexpr int32_t kDy[8] = {-1, 0, 0, 1, -1, -1, 1, 1};
  const auto free = [&](int32_t c) { return blocked[static_cast<size_t>(c)] == 0 || c == start || c == goal; };
  const auto heuristic = [&](int32_t c) {
    const int32_t dx = std::abs(c % columns - goal % columns), dy = std::abs(c / columns - goal / columns);
    return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
  };
  const size_t n = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  std::vector<int32_t> g(n, -1), parent(n, -1);
  std::vector<char> closed(n, 0);
  using Entry = std::array<int32_t, 3>;  // f, h, cell
  std::vector<Entry> open;
  const std::greater<Entry> later;
  g[static_cast<size_t>(start)] = 0;
  open.push_back({heuristic(start), heuristic(start), start});
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), later);
    const Entry top = open.back();
    open.pop_back();
    const int32_t cell = top[2];
    if (closed[static_cast<size_t>(cell)] || top[0] - top[1] != g[static_cast<size_t>(cell)]) continue;
    closed[static_cast<size_t>(cell)] = 1;
    if (cell == goal) {
      std::vector<int32_t> cells;
      for (int32_t c = goal; c != -1; c = parent[static_cast<size_t>(c)]) cells.push_back(c);
      std::reverse(cells.begin(), cells.end());
      return cells;
    }
    const int32_t column = cell % columns, row = cell / columns;
    for (int k = 0; k < 8; ++k) {
      const int32_t nc = column + kDx[k], nr = row + kDy[k];
      if (nc < 0 || nr < 0 || nc >= columns || nr >= rows) continue;
      const int32_t next = nr * columns + nc;
      if (!free(next)) continue;
      if (k >= 4 && (!free(row * columns + nc) || !free(nr * columns + column))) continue;
      if (closed[static_cast<size_t>(next)]) continue;
      const int32_t cost = top[0] - top[1] + (k >= 4 ? 14 : 10);
      int32_t& known = g[static_cast<size_t>(next)];
      if (known != -1 && known <= cost) continue;
      known = cost;
      parent[static_cast<size_t>(next)] = cell;
      open.push_back({cost + heuristic(next), heuristic(next), next});
      std::push_heap(open.begin(), open.end(), later);
    }
  }
  return {};
}

}  // namespace

// Battle-sized fields crowded with squads (clusters of blocked cells) and long searches across
// them: big open lists spread over many f values. An empty field is all ties (every cell of a
// straight run has the same f), a packed one walls ends in. Every path is the reference
// search's, turn for turn.
TEST(AstarLibrary, CrowdedFieldsTakeCellsInTheRuleOrder) {
  constexpr int32_t kColumns = 170, kRows = 150;
  struct Field {
    const char* name;
    int squads;
    uint32_t seed;
    int minFound;
    int minLong;
  };
  const Field fields[] = {
      {"crowded", 260, 23, 80, 30},
      {"empty", 0, 5, 120, 20},
      {"packed", 900, 9, 1, 0},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.name);
    const uintptr_t lib = cstarInitialize(1);
    ASSERT_NE(lib, 0u);
    const int32_t h = createPathFinder(lib, kColumns, kRows, 1, 0, 0);
    ASSERT_GE(h, 0);
    std::vector<int> blocked(static_cast<size_t>(kColumns * kRows), 0);
    std::mt19937 rng(field.seed);
    for (int squad = 0; squad < field.squads; ++squad) {
      const int32_t cx = static_cast<int32_t>(rng() % kColumns), cy = static_cast<int32_t>(rng() % kRows);
      for (int unit = 0; unit < 25; ++unit) {
        const int32_t x = cx + static_cast<int32_t>(rng() % 9) - 4, y = cy + static_cast<int32_t>(rng() % 9) - 4;
        if (x < 0 || y < 0 || x >= kColumns || y >= kRows) continue;
        if (blocked[static_cast<size_t>(y * kColumns + x)]++ == 0) addBlock(lib, h, x, y);
      }
    }
    int found = 0, longOnes = 0;
    for (int search = 0; search < 120; ++search) {
      const int32_t start = static_cast<int32_t>(rng() % (kColumns * kRows));
      const int32_t goal = static_cast<int32_t>(rng() % (kColumns * kRows));
      const std::vector<int32_t> cells = ReferencePath(blocked, kColumns, kRows, start, goal);
      std::vector<int32_t> expected{start % kColumns, start / kColumns};
      for (size_t i = 1; i < cells.size(); ++i) {
        if (i + 1 < cells.size()) {
          const int32_t a = cells[i - 1], b = cells[i], c = cells[i + 1];
          if (b - a == c - b && b % kColumns - a % kColumns == c % kColumns - b % kColumns) continue;
        }
        expected.push_back(cells[i] % kColumns);
        expected.push_back(cells[i] / kColumns);
      }
      std::array<int32_t, 2000> path{};
      int32_t count = -1;
      const int32_t result = findPath1(lib, h, start % kColumns, start / kColumns, goal % kColumns, goal / kColumns,
                                       path.data(), 2000, &count);
      ASSERT_EQ(result, cells.empty() ? 1 : 0) << "search " << search;
      if (cells.empty()) continue;
      ++found;
      if (cells.size() > 100) ++longOnes;
      ASSERT_EQ(static_cast<size_t>(2 * count), expected.size()) << "search " << search;
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), path.begin())) << "search " << search;
    }
    EXPECT_GE(found, field.minFound);
    EXPECT_GE(longOnes, field.minLong);
    EXPECT_EQ(cstarDestory(lib), 0);
  }
}

// Rows of the blocked map are whole 64-bit words: widths on either side of a word's end, one
// cell wide and tall fields, and searches that start or end on blocked cells (lifted for the
// search alone: a later search must still go round them). Every path is the reference search's.
TEST(AstarLibrary, FieldsOfEveryWidthNearAWordTakeCellsInTheRuleOrder) {
  struct Field {
    int32_t columns, rows;
  };
  const Field fields[] = {{1, 40}, {40, 1}, {61, 9}, {62, 9}, {63, 9}, {64, 9}, {65, 9},
                          {126, 5}, {127, 5}, {128, 5}, {2, 2}};
  std::mt19937 rng(31);
  for (const Field& field : fields) {
    SCOPED_TRACE(testing::Message() << field.columns << "x" << field.rows);
    const int32_t n = field.columns * field.rows;
    const uintptr_t lib = cstarInitialize(1);
    ASSERT_NE(lib, 0u);
    const int32_t h = createPathFinder(lib, field.columns, field.rows, 1, 0, 0);
    ASSERT_GE(h, 0);
    std::vector<int> blocked(static_cast<size_t>(n), 0);
    for (int32_t c = 0; c < n; ++c) {
      if (rng() % 100 < 22) {
        blocked[static_cast<size_t>(c)] = 1;
        addBlock(lib, h, c % field.columns, c / field.columns);
      }
    }
    for (int search = 0; search < 60; ++search) {
      // Every other search starts on a blocked cell where there is one.
      int32_t start = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
      for (int tries = 0; search % 2 == 0 && tries < 50 && blocked[static_cast<size_t>(start)] == 0; ++tries) {
        start = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
      }
      const int32_t goal = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
      const std::vector<int32_t> cells = ReferencePath(blocked, field.columns, field.rows, start, goal);
      std::array<int32_t, 2000> path{};
      int32_t count = -1;
      const int32_t result = findPath1(lib, h, start % field.columns, start / field.columns, goal % field.columns,
                                       goal / field.columns, path.data(), 2000, &count);
      ASSERT_EQ(result, cells.empty() ? 1 : 0) << "search " << search;
      if (cells.empty()) continue;
      // The turning cells of the reference path, as findPath1 writes them.
      std::vector<int32_t> expected{start % field.columns, start / field.columns};
      for (size_t i = 1; i < cells.size(); ++i) {
        if (i + 1 < cells.size()) {
          const int32_t a = cells[i - 1], b = cells[i], c = cells[i + 1];
          if (b - a == c - b && b % field.columns - a % field.columns == c % field.columns - b % field.columns) continue;
        }
        expected.push_back(cells[i] % field.columns);
        expected.push_back(cells[i] / field.columns);
      }
      ASSERT_EQ(static_cast<size_t>(2 * count), expected.size()) << "search " << search;
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), path.begin())) << "search " << search;
    }
    EXPECT_EQ(cstarDestory(lib), 0);
  }
}
