// Two table sets loaded on two threads at once: each thread's class-wide table calls answer
// from its own set only, rows and derived indexes alike.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tables/table_set.h"
#include "tables/td_interface.h"
#include "tables/td_skill.h"

namespace {

using namespace Pellon;

std::string SetFile(const std::string& set, const std::string& name) {
  std::ifstream in(std::string(TABLE_SETS_DIR) + "/" + set + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Seen {
  std::vector<int32_t> valueTypeIds, pushIds;
  std::vector<std::string> codes, settings;
  int32_t lookupsWrong = 0;
};

// Loads the set's two tables, waits for the other thread to have loaded too, then reads.
void LoadAndRead(const std::string& set, std::barrier<>& loaded, Seen& seen) {
  ScopedTableSet tables;
  TDSkillValueTypeTable::ParseText(SetFile(set, "SkillValueType.txt"));
  TDPushTable::ParseText(SetFile(set, "Push.txt"));
  loaded.arrive_and_wait();
  for (int round = 0; round < 200; ++round) {
    for (const auto& row : TDSkillValueTypeTable::dataList()) {
      auto byId = TDSkillValueTypeTable::GetData(row->id());
      auto byCode = TDSkillValueTypeTable::GetData(std::string_view(row->code()));
      if (byId != row || byCode != row) ++seen.lookupsWrong;
      if (round == 0) {
        seen.valueTypeIds.push_back(row->id());
        seen.codes.emplace_back(row->code());
      }
    }
    for (const auto& row : TDPushTable::dataList())
      if (round == 0) {
        seen.pushIds.push_back(row->id());
        seen.settings.emplace_back(row->setting());
      }
  }
  loaded.arrive_and_wait();  // both sets live until both threads are done reading
}

TEST(TableSetThreads, EachThreadReadsOnlyItsOwnSet) {
  std::barrier<> loaded(2);
  Seen east, west;
  std::thread a([&] { LoadAndRead("east", loaded, east); });
  std::thread b([&] { LoadAndRead("west", loaded, west); });
  a.join();
  b.join();

  EXPECT_EQ(east.valueTypeIds, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(east.codes, (std::vector<std::string>{"hp", "atk", "def"}));
  EXPECT_EQ(east.pushIds, (std::vector<int32_t>{10, 11}));
  EXPECT_EQ(east.settings, (std::vector<std::string>{"east_a", "east_b"}));
  EXPECT_EQ(west.valueTypeIds, (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(west.codes, (std::vector<std::string>{"speed", "crit"}));
  EXPECT_EQ(west.pushIds, (std::vector<int32_t>{20}));
  EXPECT_EQ(west.settings, (std::vector<std::string>{"west_a"}));
  EXPECT_EQ(east.lookupsWrong, 0);
  EXPECT_EQ(west.lookupsWrong, 0);
  // This thread has no set: every table reads as empty.
  EXPECT_EQ(TableSet::Current(), nullptr);
  EXPECT_EQ(TDSkillValueTypeTable::count(), 0);
  EXPECT_FALSE(TDSkillValueTypeTable::HasData(1));
}

TEST(TableSetThreads, RowsOutliveTheirSetAndLoadingNeedsOne) {
  TDSkillValueTypeTable::RowPtr kept;
  {
    ScopedTableSet tables;
    TDSkillValueTypeTable::ParseText(SetFile("east", "SkillValueType.txt"));
    kept = TDSkillValueTypeTable::GetData(2);
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->code(), "atk");
  EXPECT_THROW(TDSkillValueTypeTable::ParseText(SetFile("east", "SkillValueType.txt")), std::logic_error);
}

}  // namespace
