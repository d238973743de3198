#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "battle_sim/rvo/circle_swap.h"
#include "battle_sim/rvo/simulator.h"
#include "rvo/agent.h"
#include "rvo/kd_tree.h"
#include "print.h"

namespace RVO {
namespace {

constexpr Fix R(int64_t raw) { return Fix::FromRaw(raw); }
constexpr Fix I(int32_t v) { return Fix::FromInt(v); }
Vector2 V(int32_t x, int32_t y) { return {I(x), I(y)}; }

// An agent as the battle adds one: ten neighbours, horizon 10, the small obstacle horizon.
int32_t Add(Simulator& sim, int32_t no, Vector2 position, Fix maxSpeed = I(2), Fix radius = R(2048),
            Vector2 velocity = {}) {
  return sim.addAgent(no, position, I(5), 10, I(10), R(409), radius, maxSpeed, velocity);
}

std::vector<int32_t> NeighborIds(const Simulator& sim, int32_t no) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < sim.getAgentNumAgentNeighbors(no); ++i) ids.push_back(sim.getAgentAgentNeighbor(no, i));
  return ids;
}

// The third result of the first linear program for line 1 against line 0, whose direction
// (-1, raw e) makes a determinant of raw e with line 1's (1, 0).
Fix ProgramOneX(int64_t e) {
  const std::vector<Line> lines = {{Vector2(I(-1), R(e)), Vector2()}, {Vector2(I(1), I(0)), Vector2(I(0), R(-1))}};
  Vector2 result;
  EXPECT_TRUE(linearProgram1(lines, 1, I(2), V(1, 0), false, result));
  return result.x;
}

struct EdgeCase {
  std::string name;
  std::function<void()> check;
  friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
};

const std::vector<EdgeCase> kEdgeCases = {
    {"TreeNeighboursAreTheNearestWithinRange",
     [] {
       // Crowds with stacked agents and coordinates one raw step apart (the splits that leave
       // one side empty), then a spread field: each agent's neighbour distances must be the ten
       // smallest within its range, as a plain scan of the step's starting positions gives.
       std::mt19937 gen(3);
       for (int round = 0; round < 6; ++round) {
         Simulator sim;
         sim.setTimeStep(R(270));
         std::vector<Vector2> at;
         const int count = 60 + 40 * round;
         for (int i = 0; i < count; ++i) {
           Vector2 p;
           if (round < 3) {
             p = Vector2(R(4096 * 3 + static_cast<int64_t>(gen() % 3)), R(4096 * 2 + static_cast<int64_t>(gen() % 4)));
             if (i % 7 == 0) p = V(3, 2);
           } else {
             p = Vector2(R(static_cast<int64_t>(gen() % (4096 * 30))), R(static_cast<int64_t>(gen() % (4096 * 20))));
           }
           at.push_back(p);
           Add(sim, i, p);
         }
         sim.doStep();
         const Fix rangeSq = I(5) * I(5);
         for (int i = 0; i < count; ++i) {
           std::vector<int64_t> expected;
           for (int j = 0; j < count; ++j) {
             if (j == i) continue;
             const Fix d = RVOMath::absSq(at[static_cast<size_t>(i)] - at[static_cast<size_t>(j)]);
             if (d < rangeSq) expected.push_back(d.RawValue());
           }
           std::sort(expected.begin(), expected.end());
           if (expected.size() > 10) expected.resize(10);
           std::vector<int64_t> found;
           for (int32_t k = 0; k < sim.getAgentNumAgentNeighbors(i); ++k) {
             const int32_t other = sim.getAgentAgentNeighbor(i, static_cast<size_t>(k));
             found.push_back(
                 RVOMath::absSq(at[static_cast<size_t>(i)] - at[static_cast<size_t>(other)]).RawValue());
           }
           ASSERT_EQ(found, expected) << "round " << round << " agent " << i;
         }
       }
     }},
    {"EmptyStepOnlyAdvancesTime",
     [] {
       Simulator sim;
       sim.setTimeStep(R(270));
       EXPECT_EQ(sim.doStep(), R(270));
       EXPECT_EQ(sim.doStep(), R(540));
       EXPECT_EQ(sim.kdTree().nodeCount(), 0u);
     }},
    {"SmallTreeIsOneLeafNeighboursByDistanceThenTableOrder",
     [] {
       Simulator sim;
       sim.setTimeStep(R(270));
       Add(sim, 0, V(0, 0), I(0));
       Add(sim, 7, V(2, 0), I(0));
       Add(sim, 3, V(1, 0), I(0));
       Add(sim, 9, V(0, 1), I(0));
       Add(sim, 5, V(-1, 0), I(0));
       sim.doStep();
       ASSERT_EQ(sim.kdTree().nodeCount(), 10u);
       EXPECT_EQ(sim.kdTree().nodes()[0].end_, 5u);
       EXPECT_EQ(NeighborIds(sim, 0), (std::vector<int32_t>{3, 9, 5, 7}));
     }},
    {"VacatedSlotIsReused",
     [] {
       Simulator sim;
       for (int32_t no : {1, 2, 3}) Add(sim, no, V(no, 0));
       sim.removeAgent(2);
       Add(sim, 4, V(4, 0));
       EXPECT_EQ(sim.getAgentOrder(), (std::vector<int32_t>{1, 4, 3}));
       sim.removeAgent(1);
       sim.removeAgent(3);
       Add(sim, 5, V(5, 0));  // the last vacated slot (3's) first
       EXPECT_EQ(sim.getAgentOrder(), (std::vector<int32_t>{4, 5}));
     }},
    {"NumberInUseIsRefused",
     [] {
       Simulator sim;
       EXPECT_EQ(Add(sim, 6, V(1, 2)), 6);
       EXPECT_EQ(Add(sim, 6, V(3, 4)), -1);
       EXPECT_EQ(sim.getAgentPosition(6), V(1, 2));
       EXPECT_EQ(sim.getNumAgents(), 1u);
     }},
    {"BlockedAgentStaysButIsAvoided",
     [] {
       Simulator sim;
       sim.setTimeStep(R(270));
       Add(sim, 1, V(0, 0), I(2), R(2048), V(1, 0));
       Add(sim, 2, V(3, 0));
       sim.setAgentBlocked(1, true);
       sim.setAgentPrefVelocity(1, V(-2, 0));
       sim.setAgentPrefVelocity(2, V(-2, 0));
       sim.doStep();
       EXPECT_EQ(sim.getAgentPosition(1), V(0, 0));
       EXPECT_EQ(sim.getAgentVelocity(1), V(1, 0));
       EXPECT_EQ(sim.getAgentNumAgentNeighbors(1), 0);
       EXPECT_EQ(NeighborIds(sim, 2), (std::vector<int32_t>{1}));
       EXPECT_NE(sim.getAgentVelocity(2), V(-2, 0));  // it steers around the blocked one
       sim.setAgentBlocked(1, false);
       sim.doStep();
       EXPECT_NE(sim.getAgentPosition(1), V(0, 0));
       EXPECT_EQ(NeighborIds(sim, 1), (std::vector<int32_t>{2}));
     }},
    {"BlockedAgentKeepsItsListsWhileOthersAreRewritten",
     [] {
       Simulator sim;
       sim.setTimeStep(R(270));
       Add(sim, 1, V(0, 0), I(2), R(2048), V(1, 0));
       Add(sim, 2, V(2, 0));
       Add(sim, 3, V(0, 2));
       Add(sim, 4, V(20, 20));
       sim.doStep();
       const std::vector<int32_t> ids = NeighborIds(sim, 1);
       ASSERT_EQ(ids, (std::vector<int32_t>{2, 3}));
       const std::vector<Line> lines(sim.getAgentOrcaLines(1)->begin(), sim.getAgentOrcaLines(1)->end());
       sim.setAgentBlocked(1, true);
       // Its neighbour 2 goes, 5 takes 2's slot and, after a step, its place in the store; 4
       // walks in.
       sim.removeAgent(2);
       sim.doStep();
       Add(sim, 5, V(-1, 0));
       sim.setAgentPosition(4, V(1, 1));
       for (int step = 0; step < 3; ++step) sim.doStep();
       EXPECT_EQ(sim.getAgentOrder(), (std::vector<int32_t>{1, 5, 3, 4}));
       EXPECT_EQ(NeighborIds(sim, 1), ids);
       const std::span<const Line> kept = *sim.getAgentOrcaLines(1);
       ASSERT_EQ(kept.size(), lines.size());
       for (size_t i = 0; i < lines.size(); ++i) {
         EXPECT_EQ(kept[i].direction, lines[i].direction);
         EXPECT_EQ(kept[i].point, lines[i].point);
       }
       for (const int32_t no : {4, 5}) {
         std::vector<int32_t> seen = NeighborIds(sim, no);
         std::sort(seen.begin(), seen.end());
         EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 9 - no})) << no;
       }
     }},
    {"BlockedListsSurviveBeingPackedAgain",
     [] {
       // A quarter of a crowd is blocked at a time, two steps each, so the kept lists are left
       // behind and packed again many times over; every blocked agent must still read back the
       // list and lines of the step before it was blocked.
       Simulator sim;
       sim.setTimeStep(R(270));
       constexpr int32_t kCount = 12;
       for (int32_t no = 0; no < kCount; ++no) {
         Add(sim, no, Vector2(R(4096 * (no % 4) + 300 * no), R(4096 * (no / 4))));
         sim.setAgentPrefVelocity(no, V(no % 3 - 1, 1 - no % 2));
       }
       std::vector<std::vector<int32_t>> keptIds(kCount);
       std::vector<std::vector<Line>> keptLines(kCount);
       std::vector<bool> blocked(kCount, false);
       sim.doStep();
       for (int step = 0; step < 40; ++step) {
         for (int32_t no = 0; no < kCount; ++no) {
           const bool now = (no + step / 2) % 4 == 0;
           if (now && !blocked[static_cast<size_t>(no)]) {
             keptIds[static_cast<size_t>(no)] = NeighborIds(sim, no);
             const std::span<const Line> lines = *sim.getAgentOrcaLines(no);
             keptLines[static_cast<size_t>(no)].assign(lines.begin(), lines.end());
           }
           blocked[static_cast<size_t>(no)] = now;
           sim.setAgentBlocked(no, now);
         }
         sim.doStep();
         for (int32_t no = 0; no < kCount; ++no) {
           if (!blocked[static_cast<size_t>(no)]) continue;
           ASSERT_EQ(NeighborIds(sim, no), keptIds[static_cast<size_t>(no)]) << "step " << step << " agent " << no;
           const std::span<const Line> lines = *sim.getAgentOrcaLines(no);
           const std::vector<Line>& expected = keptLines[static_cast<size_t>(no)];
           ASSERT_EQ(lines.size(), expected.size());
           for (size_t i = 0; i < lines.size(); ++i) {
             ASSERT_EQ(lines[i].point, expected[i].point) << "step " << step << " agent " << no;
             ASSERT_EQ(lines[i].direction, expected[i].direction);
           }
         }
       }
       EXPECT_EQ(sim.getAgentNumAgentNeighbors(1), 10);
     }},
    {"BlockedListOutlivesItsCapacity",
     [] {
       // Its list was found with room for three; it keeps it after its capacity drops to none
       // and two of its neighbours go.
       Simulator sim;
       sim.setTimeStep(R(270));
       sim.addAgent(1, V(0, 0), I(5), 3, I(10), R(409), R(2048), I(2), Vector2());
       for (int32_t no = 2; no <= 4; ++no) sim.addAgent(no, V(no, 0), I(5), 0, I(10), R(409), R(2048), I(2), Vector2());
       sim.doStep();
       ASSERT_EQ(NeighborIds(sim, 1), (std::vector<int32_t>{2, 3, 4}));
       sim.setAgentBlocked(1, true);
       sim.setAgentMaxNeighbors(1, 0);
       sim.removeAgent(3);
       sim.removeAgent(4);
       for (int step = 0; step < 2; ++step) sim.doStep();
       EXPECT_EQ(NeighborIds(sim, 1), (std::vector<int32_t>{2, 3, 4}));
       EXPECT_EQ(sim.getAgentOrcaLines(1)->size(), 3u);
       EXPECT_EQ(sim.getAgentNumAgentNeighbors(2), 0);
     }},
    {"RemovedAgentStaysInTheLastTreeUntilTheNextStep",
     [] {
       Simulator sim;
       sim.setTimeStep(R(270));
       Add(sim, 1, V(0, 0));
       Add(sim, 2, V(1, 0));
       sim.doStep();
       sim.removeAgent(2);
       Add(sim, 3, V(9, 9));  // its slot, not yet its place in the store
       std::vector<int32_t> seen;
       std::vector<Agent::Neighbor> unused;
       sim.computeAgentNeighbors(1, unused, I(4), [&](const Agent& a) {
         seen.push_back(a.Id());
         return false;
       });
       EXPECT_EQ(seen, (std::vector<int32_t>{2}));
       sim.doStep();
       EXPECT_EQ(sim.getAgentOrder(), (std::vector<int32_t>{1, 3}));
       EXPECT_EQ(NeighborIds(sim, 1), (std::vector<int32_t>{}));
       Add(sim, 4, V(1, 1));  // now 2's place is free
       sim.doStep();
       EXPECT_EQ(NeighborIds(sim, 1), (std::vector<int32_t>{4}));
       EXPECT_EQ(sim.getAgentPosition(3), V(9, 9));
     }},
    {"HugeNeighbourCountIsBoundedByTheOtherAgents",
     [] {
       // Lists get room for the agents there are, not for the count asked for.
       Simulator huge, small;
       for (Simulator* sim : {&huge, &small}) {
         sim->setTimeStep(R(270));
         const int32_t count = sim == &huge ? std::numeric_limits<int32_t>::max() : 10;
         for (int32_t no = 0; no < 4; ++no) {
           sim->addAgent(no, V(no, no % 2), I(5), count, I(10), R(409), R(2048), I(2), Vector2());
           sim->setAgentPrefVelocity(no, V(1 - no, 1));
         }
         for (int step = 0; step < 5; ++step) sim->doStep();
       }
       for (int32_t no = 0; no < 4; ++no) {
         EXPECT_EQ(NeighborIds(huge, no), NeighborIds(small, no));
         EXPECT_EQ(huge.getAgentNumAgentNeighbors(no), 3);
         EXPECT_EQ(huge.getAgentPosition(no), small.getAgentPosition(no));
       }
     }},
    {"SamePositionSameVelocityGivesZeroDirection",
     [] {
       Simulator sim;
       sim.setTimeStep(R(270));
       Add(sim, 1, V(4, 4), I(2), R(2048), V(1, 0));
       Add(sim, 2, V(4, 4), I(2), R(2048), V(1, 0));
       sim.setAgentBlocked(2, true);
       sim.doStep();
       const std::span<const Line> lines = *sim.getAgentOrcaLines(1);
       ASSERT_EQ(lines.size(), 1u);
       EXPECT_EQ(lines[0].direction, Vector2());
       EXPECT_EQ(lines[0].point, V(1, 0));
     }},
    {"PreferredVelocityIsCappedAtMaxSpeed",
     [] {
       Simulator sim;
       sim.setTimeStep(R(270));
       Add(sim, 1, V(0, 0), I(2));
       Add(sim, 2, V(100, 0), I(2));
       sim.setAgentPrefVelocity(1, V(3, 4));
       sim.setAgentPrefVelocity(2, Vector2(R(4096), R(-2048)));
       sim.doStep();
       EXPECT_EQ(sim.getAgentVelocity(1), RVOMath::normalize(V(3, 4)) * I(2));
       EXPECT_EQ(sim.getAgentVelocity(2), Vector2(R(4096), R(-2048)));
       EXPECT_EQ(sim.getAgentPosition(1), RVOMath::normalize(V(3, 4)) * I(2) * R(270));
     }},
    {"EpsilonIsRawFour",
     [] {
       EXPECT_EQ(RVOMath::RVO_EPSILON, R(4));
       EXPECT_EQ(ProgramOneX(4), I(1));    // parallel: line 0 is skipped
       EXPECT_EQ(ProgramOneX(-4), I(1));   // by magnitude
       EXPECT_EQ(ProgramOneX(5), R(819));  // not parallel: line 0 cuts at t = 0.2
     }},
};

class RvoEdgeCase : public testing::TestWithParam<EdgeCase> {};

TEST_P(RvoEdgeCase, Holds) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(Simulator, RvoEdgeCase, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST(Simulator, UnknownNumbersAndRemovalAreHarmless) {
  Simulator sim;
  sim.setTimeStep(R(270));
  Add(sim, 1, V(0, 0));
  Add(sim, 2, V(1, 0));
  sim.doStep();
  sim.removeAgent(2);
  sim.removeAgent(2);
  sim.setAgentPosition(2, V(9, 9));
  EXPECT_EQ(sim.getAgentPosition(2), Vector2());
  EXPECT_EQ(sim.getAgentMaxNeighbors(2), -1);
  EXPECT_EQ(sim.getAgentAgentNeighbor(1, 5), -1);
  EXPECT_FALSE(sim.getAgentOrcaLines(2).has_value());
  // The tree of the last step still holds the removed agent; querying it is safe.
  std::vector<Agent::Neighbor> unused;
  int32_t seen = -1;
  EXPECT_TRUE(sim.computeAgentNeighbors(1, unused, I(4), [&](const Agent& a) {
    seen = a.Id();
    return true;
  }));
  EXPECT_EQ(seen, 2);
  sim.doStep();
  EXPECT_FALSE(sim.computeAgentNeighbors(1, unused, I(4), [](const Agent&) { return true; }));
  EXPECT_EQ(sim.addObstacle({V(0, 0)}), -1);
  EXPECT_EQ(sim.addObstacle({V(0, 0), V(1, 0), V(1, 1)}), 0);
  EXPECT_EQ(sim.addObstacle({V(5, 5), V(6, 5)}), 3);
  EXPECT_EQ(sim.getNextObstacleVertexNo(2), 0);
  EXPECT_EQ(sim.getPrevObstacleVertexNo(3), 4);
  sim.Clear();
  EXPECT_EQ(sim.getNumAgents(), 0u);
  EXPECT_EQ(sim.getNumObstacleVertices(), 0u);
  EXPECT_EQ(sim.getTimeStep(), Fix::Zero);
}

// A field for the walk's starting node: agents at the given raw positions, one step built.
struct WalkField {
  std::string name;
  std::vector<Vector2> at;
};

std::vector<WalkField> WalkFields() {
  std::mt19937 gen(11);
  const auto raw = [&](int64_t span) { return static_cast<int64_t>(gen() % static_cast<uint32_t>(span)); };
  std::vector<WalkField> fields;
  WalkField spread{"spread", {}};
  for (int i = 0; i < 400; ++i) spread.at.emplace_back(R(raw(4096 * 40)), R(raw(4096 * 30)));
  fields.push_back(spread);
  // Rows on a one-unit lattice: many equal distances, boxes touching the walls exactly.
  WalkField lattice{"lattice", {}};
  for (int x = 0; x < 24; ++x) {
    for (int y = 0; y < 12; ++y) lattice.at.push_back(V(x, y));
  }
  fields.push_back(lattice);
  // A column on one x and a stack on one point: splits that leave one side empty.
  WalkField degenerate{"degenerate", {}};
  for (int i = 0; i < 60; ++i) degenerate.at.emplace_back(I(7), R(raw(4096 * 20)));
  for (int i = 0; i < 40; ++i) degenerate.at.push_back(V(3, 3));
  for (int i = 0; i < 100; ++i) degenerate.at.emplace_back(R(raw(4096 * 12)), R(raw(4096 * 12)));
  fields.push_back(degenerate);
  // Two dense clusters with a gap, one of them at negative coordinates.
  WalkField clusters{"clusters", {}};
  for (int i = 0; i < 150; ++i) clusters.at.emplace_back(R(raw(4096 * 6)), R(raw(4096 * 6)));
  for (int i = 0; i < 150; ++i) clusters.at.emplace_back(R(-4096 * 30 + raw(4096 * 6)), R(-raw(4096 * 6)));
  fields.push_back(clusters);
  return fields;
}

// The walk may start below the root only where it finds what the walk from the root finds,
// entry for entry (ties in walk order included) and with the same final range: every agent
// outside the starting subtree lies at least the reach away.
TEST(KdTree, WalkFromTheStartNodeFindsWhatTheRootWalkFinds) {
  const std::vector<Fix> reaches = {I(5), R(4096 + 1), I(1), R(2048), R(100), R(63), R(0), R(-4096), I(100)};
  for (const WalkField& field : WalkFields()) {
    Simulator sim;
    sim.setTimeStep(R(270));
    for (size_t i = 0; i < field.at.size(); ++i) Add(sim, static_cast<int32_t>(i), field.at[i]);
    sim.doStep();
    const KdTree& tree = sim.kdTree();
    ASSERT_TRUE(tree.distancesExact()) << field.name;
    size_t below = 0;
    for (const Fix reach : reaches) {
      const Fix rangeSq = RVOMath::sqr(reach);
      for (const size_t capacity : {size_t{3}, size_t{10}, field.at.size()}) {
        for (size_t self = 0; self < tree.agentCount(); ++self) {
          const size_t start = tree.startNode(self, reach);
          const KdTree::AgentTreeNode& node = tree.nodes()[start];
          ASSERT_TRUE(node.begin_ <= self && self < node.end_) << field.name;
          if (start != 0) {
            ++below;
            for (size_t other = 0; other < tree.agentCount(); ++other) {
              if (other >= node.begin_ && other < node.end_) continue;
              ASSERT_GE(RVOMath::absSq(tree.positionAt(self) - tree.positionAt(other)), rangeSq)
                  << field.name << " agent " << self << " start " << start << " reach " << reach.RawValue();
            }
          }
          std::vector<AgentNeighbor> fromRoot(capacity), fromStart(capacity);
          size_t rootCount = 0, startCount = 0;
          Fix rootRange = rangeSq, startRange = rangeSq;
          tree.computeAgentNeighbors(self, capacity, fromRoot.data(), rootCount, rootRange);
          tree.computeAgentNeighbors(self, capacity, fromStart.data(), startCount, startRange, start);
          ASSERT_EQ(startCount, rootCount) << field.name << " agent " << self;
          ASSERT_EQ(startRange, rootRange) << field.name << " agent " << self;
          for (size_t k = 0; k < rootCount; ++k) {
            ASSERT_EQ(fromStart[k].index, fromRoot[k].index) << field.name << " agent " << self << " entry " << k;
            ASSERT_EQ(fromStart[k].distSq, fromRoot[k].distSq);
          }
        }
      }
    }
    // Not only ever the root: the shortcut is taken in every field.
    EXPECT_GT(below, tree.agentCount()) << field.name;
  }
}

TEST(KdTree, WalkStartsAtTheRootWhereDistancesCouldWrap) {
  // Coordinates past 2^29 raw: squares of differences could wrap, so no wall is trusted.
  Simulator sim;
  sim.setTimeStep(R(270));
  for (int32_t i = 0; i < 200; ++i) Add(sim, i, Vector2(R((int64_t{1} << 29) + 4096 * (i % 20)), I(i / 20)));
  sim.doStep();
  const KdTree& tree = sim.kdTree();
  EXPECT_FALSE(tree.distancesExact());
  for (size_t self = 0; self < tree.agentCount(); ++self) EXPECT_EQ(tree.startNode(self, I(1)), 0u);
  // A reach past the same limit, in an exact field.
  Simulator near;
  near.setTimeStep(R(270));
  for (int32_t i = 0; i < 200; ++i) Add(near, i, V(i % 20, i / 20));
  near.doStep();
  ASSERT_TRUE(near.kdTree().distancesExact());
  EXPECT_NE(near.kdTree().startNode(0, I(1)), 0u);
  EXPECT_EQ(near.kdTree().startNode(0, R(int64_t{1} << 29)), 0u);
}

// 64 agents swap places across a circle: nobody overlaps anybody by more than 5 % of their
// combined radius, and all arrive.
TEST(Simulator, CircleSwap) {
  Simulator sim;
  CircleSwap swap(sim, CircleSwap::Settings{});
  const CircleSwap::Settings& s = swap.settings();
  const Fix combined = s.agentRadius + s.agentRadius;
  const Fix minDistSq = RVOMath::sqr(combined - combined * R(205));  // 95 %
  constexpr int kSteps = 1200;  // all arrive by step 935
  for (int step = 0; step < kSteps; ++step) {
    swap.Step();
    for (int32_t a = 0; a < s.count; ++a) {
      for (int32_t b = a + 1; b < s.count; ++b) {
        const Fix distSq = RVOMath::absSq(sim.getAgentPosition(a) - sim.getAgentPosition(b));
        ASSERT_GE(distSq, minDistSq) << "agents " << a << " and " << b << " at step " << step;
      }
    }
  }
  for (int32_t a = 0; a < s.count; ++a) {
    EXPECT_LE(RVOMath::abs(sim.getAgentPosition(a) - swap.Goal(a)), R(2048)) << "agent " << a;
  }
}

}  // namespace
}  // namespace RVO
