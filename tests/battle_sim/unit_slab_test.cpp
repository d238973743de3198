// The battle's unit slab: blocks in creation order on cache lines, units that outlive every
// other holder of the slab, and the hot block's lines where the walks expect them.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/battle/unit_slab.h"

namespace Quarrin {
namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

struct Counted {
  explicit Counted(int* alive) : alive(alive) { ++*alive; }
  ~Counted() { --*alive; }
  int* alive;
  int64_t payload[4] = {1, 2, 3, 4};
};

TEST(UnitSlab, BlocksFollowEachOtherOnLinesAndLargeOnesGetTheirOwnChunk) {
  UnitSlab slab;
  void* a = slab.Allocate(40, 8);
  void* b = slab.Allocate(1, 1);
  void* c = slab.Allocate(100, 16);
  for (void* p : {a, b, c}) EXPECT_EQ(Address(p) % UnitSlab::kLine, 0u);
  EXPECT_EQ(Address(b) - Address(a), UnitSlab::kLine);
  EXPECT_EQ(Address(c) - Address(b), UnitSlab::kLine);
  EXPECT_EQ(slab.ChunkCount(), 1u);
  // Larger than a chunk: a chunk of its own, written end to end.
  const size_t big = UnitSlab::kChunkBytes * 2 + 3;
  auto* d = static_cast<unsigned char*>(slab.Allocate(big, 8));
  EXPECT_EQ(Address(d) % UnitSlab::kLine, 0u);
  d[0] = 1;
  d[big - 1] = 2;
  EXPECT_EQ(slab.ChunkCount(), 2u);
  // A full chunk moves on to a new one instead of running past its end.
  while (slab.ChunkCount() == 2u) slab.Allocate(UnitSlab::kChunkBytes / 3, 8);
  EXPECT_EQ(slab.ChunkCount(), 3u);
  // Alignments the slab cannot give are refused, not ignored.
  EXPECT_THROW(slab.Allocate(8, 128), std::bad_alloc);
  EXPECT_THROW(slab.Allocate(8, 24), std::bad_alloc);
}

TEST(UnitSlab, ARoomForTheWholeSetUpIsOneChunkAndOnlyWholeLargePagesAreHinted) {
  struct Case {
    size_t reserve;
    size_t chunkBytes;  // the first chunk's size once rounded
    bool hinted;
  };
  const Case cases[] = {
      {0, UnitSlab::kChunkBytes, false},
      {UnitSlab::kChunkBytes + 1, UnitSlab::kChunkBytes + 1, false},
      {UnitSlab::kLargePage - 1, UnitSlab::kLargePage - 1, false},
      {UnitSlab::kLargePage, UnitSlab::kLargePage, true},
      {UnitSlab::kLargePage * 4 + 1, UnitSlab::kLargePage * 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reserve);
    UnitSlab slab;
    std::vector<std::pair<uintptr_t, size_t>> hints;
    slab.SetChunkHint([&](void* chunk, size_t bytes) { hints.emplace_back(Address(chunk), bytes); });
    slab.Reserve(c.reserve);
    auto* first = static_cast<unsigned char*>(slab.Allocate(UnitSlab::kLine, 8));
    // Every block of the room follows the one before, up to its last byte.
    size_t used = UnitSlab::kLine;
    while (used + UnitSlab::kLine <= c.chunkBytes) {
      slab.Allocate(UnitSlab::kLine, 8);
      used += UnitSlab::kLine;
    }
    EXPECT_EQ(slab.ChunkCount(), 1u);
    auto* last = static_cast<unsigned char*>(slab.Allocate(1, 1));
    EXPECT_EQ(slab.ChunkCount(), used == c.chunkBytes ? 2u : 1u);
    first[0] = 1;
    if (slab.ChunkCount() == 1u) {
      EXPECT_EQ(Address(last) - Address(first), used);
    }
    ASSERT_EQ(hints.size(), c.hinted ? 1u : 0u);
    if (c.hinted) {
      EXPECT_EQ(hints[0].first, Address(first));
      EXPECT_EQ(hints[0].first % UnitSlab::kLargePage, 0u);
      EXPECT_EQ(hints[0].second, c.chunkBytes);
    }
    // The room is used once: the chunks after it are ordinary.
    while (slab.ChunkCount() < 3u) slab.Allocate(UnitSlab::kChunkBytes / 2, 8);
    EXPECT_EQ(hints.size(), c.hinted ? 1u : 0u);
  }
  // A room beyond any memory is refused, not wrapped around.
  UnitSlab slab;
  slab.ReserveFor<Unit>(static_cast<size_t>(-1) / 16);
  EXPECT_THROW(slab.Allocate(8, 8), std::bad_alloc);
}

TEST(UnitSlab, ObjectsOutliveTheSlabsOwnerAndAreDestroyedWithTheirLastHolder) {
  int alive = 0;
  std::shared_ptr<Counted> first;
  std::weak_ptr<UnitSlab> watch;
  {
    auto slab = std::make_shared<UnitSlab>();
    watch = slab;
    first = MakeInSlab<Counted>(slab, &alive);
    auto second = MakeInSlab<Counted>(slab, &alive);
    EXPECT_EQ(alive, 2);
    EXPECT_LT(Address(first.get()), Address(second.get()));
  }
  // The owner and one object are gone; the slab stays for the other.
  EXPECT_EQ(alive, 1);
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(first->payload[3], 4);
  first.reset();
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(watch.expired());
  // No slab: an ordinary shared object.
  auto plain = MakeInSlab<Counted>(nullptr, &alive);
  EXPECT_EQ(alive, 1);
}

TEST(UnitSlab, AUnitsHotBlockStartsALineAndKeepsTheLifeFlagsWithTheAttribute) {
  auto slab = std::make_shared<UnitSlab>();
  const std::shared_ptr<Unit> u = MakeInSlab<Unit>(slab, nullptr);
  const std::shared_ptr<Unit> v = MakeInSlab<Unit>(slab, nullptr);
  EXPECT_LT(Address(u.get()), Address(v.get()));
  const auto line = [](const void* p) { return Address(p) / UnitSlab::kLine; };
  // What the squads' centres and the state hash read: one line.
  EXPECT_EQ(Address(&u->pos) % UnitSlab::kLine, 0u);
  for (const void* p : {static_cast<const void*>(&u->y), static_cast<const void*>(&u->hp),
                        static_cast<const void*>(&u->index)}) {
    EXPECT_EQ(line(p), line(&u->pos));
  }
  // What a target check reads: the same line.
  for (const void* p : {static_cast<const void*>(&u->isAlive), static_cast<const void*>(&u->invincible),
                        static_cast<const void*>(&u->attribute)}) {
    EXPECT_EQ(line(p), line(&u->pos));
  }
  EXPECT_EQ(line(&u->tickTriggerBuffs), line(&u->mover));
  EXPECT_EQ(line(reinterpret_cast<const char*>(&u->m_RemoveBuffs + 1) - 1), line(&u->allBuffs));
  // The attribute lives in the unit, its flags on a line of their own.
  EXPECT_GT(Address(u->attribute.get()), Address(u.get()));
  EXPECT_LT(Address(u->attribute.get()), Address(u.get()) + sizeof(Unit));
  EXPECT_EQ(Address(&u->attribute->canMove) % UnitSlab::kLine, 0u);
  EXPECT_EQ(line(&u->attribute->isFly), line(&u->attribute->canMove));
}

TEST(UnitParts, TheAgentIsMadeInTheUnitAgainOnEveryJoinAndEndsWithIt) {
  for (const bool air : {false, true}) {
    std::shared_ptr<Unit> u = air ? std::make_shared<AirForceUnit>(nullptr) : std::make_shared<Unit>(nullptr);
    EXPECT_EQ(u->mover, nullptr);
    u->InitMover();
    IMoveAgent* first = u->mover.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dynamic_cast<AirForceUnitMoveAgent*>(first) != nullptr, air);
    EXPECT_GT(Address(first), Address(u.get()));
    EXPECT_LT(Address(first), Address(u.get()) + sizeof(Unit));
    // A second join replaces the agent in the same place, tied to the same unit.
    u->InitMover();
    EXPECT_EQ(u->mover.get(), first);
    EXPECT_EQ(static_cast<UnitMoveAgent*>(u->mover.get())->unit, u.get());
    // Letting go of the handles leaves the unit whole until it goes.
    u->mover.reset();
    u->attribute.reset();
    EXPECT_EQ(u->mover, nullptr);
    u->InitMover();
    EXPECT_NE(u->mover, nullptr);
  }
}

}  // namespace
}  // namespace Quarrin
