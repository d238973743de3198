/*
 * Pins down the edges of the list and its three wrappers: capacity steps, removal, sharing of the
 * buffer, index checks and typed access. The first tests drive BoxedList directly; the later ones
 * go through QuickListReader, QuickListWriter and QuickListWapper. Reader and writer are given a
 * pointer to a list that the test owns. Reads move a position or index, while writes append at the
 * end.
 */
#include "net/quick_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "net/boxed_value.h"

namespace {

// Growth by Add has a floor of 32: eight full slots become 32 rather than 16, and a list without a
// buffer starts there too. The 33rd element then doubles it to 64.
TEST(QuickList, GrowthDoublesFromThirtyTwo) {
  BoxedList list;
  EXPECT_EQ(list.Capacity(), 8);
  for (int i = 0; i < 9; ++i) list.Add(engine::Value(i));
  EXPECT_EQ(list.Capacity(), 32);
  for (int i = 9; i < 33; ++i) list.Add(engine::Value(i));
  EXPECT_EQ(list.Capacity(), 64);
  EXPECT_EQ(list.Count(), 33);
  EXPECT_EQ(list[32], engine::Value(32));

  BoxedList empty(0);
  EXPECT_FALSE(empty.HasBuffer());
  empty.Add(engine::Value(1));
  EXPECT_EQ(empty.Capacity(), 32);
}

// The floor of 32 does not apply here: 9 gives 16. A request that is already a power of two, such
// as 64, is not raised further.
TEST(QuickList, EnsureCapacityRoundsUpToAPowerOfTwo) {
  BoxedList list;
  list.EnsureCapacity(5);
  EXPECT_EQ(list.Capacity(), 8);
  list.EnsureCapacity(9);
  EXPECT_EQ(list.Capacity(), 16);
  list.EnsureCapacity(33);
  EXPECT_EQ(list.Capacity(), 64);
  list.EnsureCapacity(64);
  EXPECT_EQ(list.Capacity(), 64);
}

TEST(QuickList, RemovalKeepsOrderAndUsesValueEquality) {
  BoxedList list;
  for (const char* s : {"a", "b", "c"}) list.Add(engine::Value(s));
  list.RemoveAt(1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], engine::Value("a"));
  EXPECT_EQ(list[1], engine::Value("c"));
  list.RemoveAt(2);   // at the count: nothing
  list.RemoveAt(-1);  // negative: nothing
  EXPECT_EQ(list.Count(), 2);

  BoxedList nums;
  nums.Add(engine::Value(4));
  nums.Add(engine::Value(5));
  EXPECT_TRUE(nums.Remove(engine::Value(5)));
  EXPECT_FALSE(nums.Remove(engine::Value(int64_t{4})));  // another kind is another value
  EXPECT_EQ(nums.Count(), 1);

  // A capacity of 0 means there is no buffer at all, and removing or clearing has to cope with
  // that.
  BoxedList none(0);
  none.RemoveAt(0);
  EXPECT_FALSE(none.Remove(engine::Value(1)));
  none.Clear();
  EXPECT_EQ(none.Count(), 0);
}

TEST(QuickList, ToArrayTrimsToTheCountAndHandsOutTheBuffer) {
  BoxedList list;
  for (int i = 0; i < 3; ++i) list.Add(engine::Value(i));
  // The buffer shrinks from 8 slots to 3, and the span points into it rather than to a copy, so
  // the write below is visible through the list. An empty list gives up its buffer instead.
  auto span = list.ToArray();
  ASSERT_EQ(span.size(), 3u);
  EXPECT_EQ(list.Capacity(), 3);
  span[0] = engine::Value(9);
  EXPECT_EQ(list[0], engine::Value(9));

  BoxedList empty;
  EXPECT_TRUE(empty.ToArray().empty());
  EXPECT_FALSE(empty.HasBuffer());
}

TEST(QuickList, ClearKeepsTheBufferReleaseDropsIt) {
  BoxedList list;
  for (int i = 0; i < 40; ++i) list.Add(engine::Value(i));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 64);
  list.Release();
  EXPECT_FALSE(list.HasBuffer());
}

TEST(QuickList, ElementAccessIsCheckedAgainstTheCount) {
  BoxedList list;  // capacity 8
  list.Add(engine::Value(1));
  EXPECT_THROW(list[1], std::out_of_range);  // a slot of the buffer, but past the count
  EXPECT_THROW(list[-1], std::out_of_range);
  list[0] = engine::Value(2);
  EXPECT_EQ(list[0], engine::Value(2));
}

TEST(QuickListReader, ReadsAReceivedListInOrder) {
  BoxedList received;
  received.Add(engine::Value(int32_t{1}));
  received.Add(engine::Value(int64_t{9}));
  received.Add(engine::Value("s"));
  QuickListReader r(&received);
  // The stored value is an int32 of 1; reading it as a bool is one of the two permitted
  // conversions.
  EXPECT_TRUE(r.ReadNextBool());
  EXPECT_EQ(r.ReadNextInt64(), 9);
  EXPECT_EQ(r.ReadNextString(), "s");
  EXPECT_EQ(r.Position(), 3);
  EXPECT_EQ(r.Length(), 3);
}

TEST(QuickListReader, TypedReadsAreStrictWithTheTwoInt32Exceptions) {
  BoxedList list;
  QuickListWriter w(&list);
  w.WriteInt32(300);
  w.WriteInt16(-2);
  w.WriteUInt8(200);
  w.WriteBool(false);
  w.WriteUInt64(~uint64_t{0});
  w.WriteDouble(2.5);
  w.WriteObject(engine::Value());
  w.WriteNextFloat(1.5f);
  EXPECT_EQ(w.Position(), 0);  // writes append and leave the position alone
  ASSERT_EQ(list.Count(), 8);

  QuickListReader r(&list);
  // 300 is 0x12C, and its low byte 0x2C is 44. Reading an int32 as uint8 or bool is allowed, while
  // int16 and int64 reads of the same element throw.
  EXPECT_EQ(r.ReadUInt8(0), 44);  // low 8 bits of a boxed int32
  EXPECT_TRUE(r.ReadBool(0));
  EXPECT_THROW(r.ReadInt16(0), engine::BadValueCast);
  EXPECT_THROW(r.ReadInt64(0), engine::BadValueCast);
  EXPECT_EQ(r.ReadInt16(1), -2);
  EXPECT_THROW(r.ReadInt32(1), engine::BadValueCast);
  EXPECT_EQ(r.ReadUInt8(2), 200);
  EXPECT_FALSE(r.ReadBool(3));
  EXPECT_EQ(r.ReadUInt64(4), ~uint64_t{0});
  EXPECT_THROW(r.ReadInt64(4), engine::BadValueCast);
  EXPECT_EQ(r.ReadDouble(5), 2.5);
  EXPECT_THROW(r.ReadFloat(5), engine::BadValueCast);
  EXPECT_EQ(r.ReadString(6), "");  // none reads as empty
  EXPECT_TRUE(r.ReadObject(6).IsNone());
  EXPECT_EQ(r.ReadFloat(7), 1.5f);
  EXPECT_THROW(r.ReadInt32(8), std::out_of_range);
  EXPECT_EQ(list.Count(), 8);

  // A failing next-read still moves the position.
  r.SetData(&list, 1);
  EXPECT_THROW(r.ReadNextInt32(), engine::BadValueCast);
  EXPECT_EQ(r.Position(), 2);
}

TEST(QuickListReader, SeekByOrigin) {
  BoxedList list;
  for (int i = 0; i < 4; ++i) list.Add(engine::Value(i));
  QuickListReader r(&list);
  r.Seek(-1, SeekOrigin::End);
  EXPECT_EQ(r.Position(), 3);
  r.Seek(-2, SeekOrigin::Current);
  EXPECT_EQ(r.Position(), 1);
  r.Seek(2, SeekOrigin::Begin);
  EXPECT_EQ(r.ReadNextInt32(), 2);
  // An origin outside the enumeration is ignored, so the position stays at 3, where the read
  // before it ended.
  r.Seek(7, static_cast<SeekOrigin>(5));
  EXPECT_EQ(r.Position(), 3);
  // Seek does not limit the position to the count; only the read that follows fails.
  r.Seek(std::numeric_limits<int32_t>::max(), SeekOrigin::Current);  // saturates, no overflow
  EXPECT_EQ(r.Position(), std::numeric_limits<int32_t>::max());
  EXPECT_THROW(r.ReadNextInt32(), std::out_of_range);
}

TEST(QuickListWapper, ReadsByRunningIndexAndNamesTheCountWhenPastIt) {
  auto w = QuickListWapper::Create();
  try {
    w->ReadInt();
    FAIL() << "read past the count";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "list.Count");
  }
  w->WriteInt(7);
  w->WriteInt64(8);
  w->WriteFloat(0.5f);
  w->WriteString("x");
  // The failed read above did not use up an index, so this one still gets the first element.
  EXPECT_EQ(w->ReadInt(), 7);
  EXPECT_EQ(w->ReadInt64(), 8);
  EXPECT_EQ(w->ReadFloat(), 0.5f);
  EXPECT_EQ(w->ReadString(), "x");
  EXPECT_EQ(w->index(), 4);

  auto shared = std::make_shared<BoxedList>();
  // The boxed int16 is not widened: ReadInt accepts only a stored int32.
  shared->Add(BoxValue(int16_t{3}));
  auto over = QuickListWapper::Create(shared);
  EXPECT_THROW(over->ReadInt(), engine::BadValueCast);
}

}  // namespace
