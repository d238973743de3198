// movehash: one 64-bit hash over the battle's movement: a 64-agent circle swap in the avoidance
// simulator (every position and velocity of every step) and 10,000 seeded grid searches (a quarter
// across the grid, the rest within 30 cells) through the path finder port (result, point count and every point), with blocks added and lifted in
// between. Builds from different compilers, optimisation levels and machines must print the
// same hash, because the server re-simulates battles with these rules.
//
// Usage: movehash   (the hash on stdout, progress on stderr)
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "battle_sim/path_finder.h"
#include "battle_sim/rvo/circle_swap.h"
#include "hashing.h"
#include "platform_astar/bind.h"

namespace {

using fixhash::Hash;
using fixhash::SplitMix;
using Quarrin::PathFinder;

constexpr int kSwapSteps = 1200;
constexpr int kSearches = 10000;
constexpr int32_t kSide = 200;

void HashCircleSwap(Hash& h) {
  RVO::Simulator sim;
  RVO::CircleSwap swap(sim, RVO::CircleSwap::Settings{});
  for (int step = 0; step < kSwapSteps; ++step) {
    h.Add(swap.Step());
    for (int32_t a = 0; a < swap.settings().count; ++a) {
      h.Add(sim.getAgentPosition(a));
      h.Add(sim.getAgentVelocity(a));
    }
  }
}

// A position as the battle passes one: a Fix of raw units.
double Position(SplitMix& r, int32_t side) {
  return static_cast<double>(r.Below(static_cast<uint64_t>(side) * 4096)) / 4096.0;
}

void HashSearches(Hash& h) {
  PathFinder pf(astar::Bind<Quarrin::AstarLibrary>());
  const int32_t finder = pf.Create(1, kSide, kSide, 0, 0);
  SplitMix r(0x9a7e);
  // Every draw in a statement of its own: argument evaluation order differs between compilers.
  for (int32_t i = 0; i < kSide * kSide / 10; ++i) {
    const double x = Position(r, kSide);
    const double z = Position(r, kSide);
    pf.AddBlockByPos(finder, x, z, 0);
  }
  std::array<double, PathFinder::SIZE> path{};
  for (int i = 0; i < kSearches; ++i) {
    const double sx = Position(r, kSide), sz = Position(r, kSide);
    // One in four goes anywhere, the rest within 30 cells, as units mostly search.
    double tx = Position(r, kSide), tz = Position(r, kSide);
    if (i % 4 != 0) {
      tx = std::clamp(sx + Position(r, 60) - 30, 0.0, kSide - 0.5);
      tz = std::clamp(sz + Position(r, 60) - 30, 0.0, kSide - 0.5);
    }
    int32_t count = 0;
    int32_t result;
    if (i % 3 == 0) {
      const double range = static_cast<double>(r.Below(8)) - 2;  // -2 .. 5: full paths below 1
      result = pf.FindPathWithRange(finder, sx, sz, tx, tz, path, PathFinder::SIZE, count, range);
    } else {
      result = pf.FindPath(finder, sx, sz, tx, tz, path, PathFinder::SIZE, count);
    }
    h.Add(static_cast<uint64_t>(static_cast<uint32_t>(result)));
    h.Add(static_cast<uint64_t>(static_cast<uint32_t>(count)));
    for (int32_t k = 0; result == 0 && k < 2 * count; ++k) h.Add(path[static_cast<size_t>(k)]);
    // Standing units come and go between searches.
    const double bx = Position(r, kSide), bz = Position(r, kSide), radius = static_cast<double>(r.Below(3)) / 2;
    pf.AddBlockByPos(finder, bx, bz, radius);
    double fx = 0, fz = 0;
    h.Add(static_cast<uint64_t>(static_cast<uint32_t>(pf.GetRangeNearFreePos(finder, bx, bz, 5, fx, fz))));
    h.Add(fx);
    h.Add(fz);
    if (i % 2 == 0) pf.RemoveBlockByPos(finder, bx, bz, radius);
  }
  pf.Destory(finder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0) {
      std::printf("usage: movehash\nPrints one hash over an avoidance circle swap and %d seeded path searches.\n",
                  kSearches);
      return 0;
    }
    std::fprintf(stderr, "movehash: unknown option %s\n", argv[1]);
    return 2;
  }
  Hash h;
  std::fprintf(stderr, "movehash: circle swap, 64 agents, %d steps\n", kSwapSteps);
  HashCircleSwap(h);
  std::fprintf(stderr, "movehash: %d searches on a %dx%d grid\n", kSearches, kSide, kSide);
  HashSearches(h);
  std::printf("%016llx\n", static_cast<unsigned long long>(h.value()));
  std::fprintf(stderr, "movehash: done\n");
  return 0;
}
