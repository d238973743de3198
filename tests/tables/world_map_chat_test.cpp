// World map, chat and mail tables: map colours, the return flag, tables outside the load
// lists, the chat channel index with its strict pairs, and mail pages.
#include <gtest/gtest.h>

#include "world_fixture.h"
#include "tables/td_chat_mail.h"
#include "tables/td_world_map.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Checks what the world map, chat and mail tables derive from their cells, loading short texts
// through the static ParseText and reading rows or indexes back. Map colours are parsed when first
// asked for, so a bad cell throws at that call and not at the load. Chat pairs and the channel
// index are built during the load, so a bad chat row ends it and no completion event follows.
class WorldMapTest : public tables_test::WorldTableFixture {};

TEST_F(WorldMapTest, MapColoursSkipTheFirstCharacterAndAreAlwaysOpaque) {
  TDMapColorTable::ParseText(
      TableText({{"Id", "int"}, {"CityColor", "string"}, {"TerritoryColor", "string"}, {"OutlineColor", "string"}})
          .Row({"1", "#FF8000", "#ff8000", "#FF800080"})
          .Row({"2", "", "", ""})
          .Row({"3", "#FF8000", "x00ff00", "#FF80"})
          .Row({"4", "#GG0000", "", ""})
          .str());
  const auto& a = TDMapColorTable::GetData(1)->MapColor();
  // The outline cell carries a fourth pair, 80, which is ignored: alpha stays 1. Hex 80 is 128,
  // hence the green value.
  for (const engine::Color& c : {a.cityColor, a.blockColor, a.outlineColor}) {
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0);
    EXPECT_FLOAT_EQ(c.a, 1);
  }
  EXPECT_EQ(&a, &TDMapColorTable::GetData(1)->MapColor());
  const auto& black = TDMapColorTable::GetData(2)->MapColor();
  // An empty cell is opaque black here, whereas the wall blood colours turn an empty cell into
  // white.
  EXPECT_EQ(black.outlineColor, engine::Color(0, 0, 0, 1));

  auto shortCell = TDMapColorTable::GetData(3);
  // Only the outline "#FF80" is too short, but the three colours are built together, so the good
  // city colour cannot be had this way. Its raw text stays readable below.
  EXPECT_THROW(shortCell->MapColor(), std::out_of_range);
  EXPECT_THROW(shortCell->MapColor(), std::out_of_range);  // nothing kept, fails again
  EXPECT_EQ(shortCell->cityColor(), "#FF8000");
  // A cell of full length with a character that is no hex digit throws a different exception from
  // a short one.
  EXPECT_THROW(TDMapColorTable::GetData(4)->MapColor(), std::invalid_argument);
}

TEST_F(WorldMapTest, ReturnFlagAndTheTablesOutsideTheLoadLists) {
  TDMarchNpcTable::ParseText(TableText({{"Id", "int"}, {"ReturnLine", "int"}})
                                 .Row({"1", "1"})
                                 .Row({"2", "0"})
                                 .Row({"3", "2"})
                                 .Row({"4", "-1"})
                                 .str());
  EXPECT_TRUE(TDMarchNpcTable::GetData(1)->IsBack());
  // Only exactly 1 means return; 2 and -1 are not treated as true.
  for (int32_t id : {2, 3, 4}) EXPECT_FALSE(TDMarchNpcTable::GetData(id)->IsBack()) << id;

  events.clear();
  TDMarchNpcArmysTable::ParseText(TableText({{"Id", "int"}, {"FarmlandScale", "string"}}).Row({"7", "1.5"}).str());
  EXPECT_EQ(TDMarchNpcArmysTable::GetData(7)->farmlandScale(), "1.5");
  EXPECT_TRUE(console().Has(Channel::Plain, "Parse Success TDMarchNpcArmys"));
  EXPECT_TRUE(events.empty());

  EXPECT_EQ(TDResourceCircleTable::GetData("ring"), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key ring in TDResourceCircle"));
  TDResourceCircleTable::ParseText(TableText({{"Name", "string"}}).Row({"ring"}).Row({"ring"}).Row({""}).str());
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDResourceCircleTable Id already exists ring"));
  EXPECT_TRUE(TDResourceCircleTable::HasData(""));
  // Of three lines, the second "ring" is refused and the empty name is a valid key, which leaves
  // two rows.
  EXPECT_EQ(TDResourceCircleTable::count(), 2);

  TDRobotTable::ParseText(TableText({{"RobotId", "int"}, {"RobotName", "string"}}).Row({"3", "a"}).Row({"3", "b"}).str());
  EXPECT_EQ(TDRobotTable::GetData(3)->robotName(), "a");
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDRobotTable Id already exists 3"));
}

const TableText kChatHead{{"Id", "int"}, {"ChannelType", "int"}, {"RecordingTime", "string"},
                          {"CharacterUpperLimit", "string"}};

TEST_F(WorldMapTest, ChatPairsAreReadAndTheChannelIndexKeysByType) {
  // TableText is copied from the shared header, so rows added here do not reach other tests. The
  // second row has spaces, an ignored third number and a negative minimum, all of which are
  // accepted.
  TDChatTable::ParseText(TableText(kChatHead).Row({"1", "4", "5,60", "1,200"}).Row({"2", "6", " 3 ,9,99", "-2,7"}).str());
  // The argument is the ChannelType, not the Id: channel 4 belongs to row 1.
  auto row = TDChatTable::GetDataByChannel(4);
  ASSERT_TRUE(row);
  EXPECT_EQ(std::vector<int32_t>({row->limitMinTime, row->limitMaxTime, row->minWords, row->maxWords}),
            std::vector<int32_t>({5, 60, 1, 200}));
  auto other = TDChatTable::GetDataByChannel(6);
  EXPECT_EQ(std::vector<int32_t>({other->limitMinTime, other->limitMaxTime, other->minWords, other->maxWords}),
            std::vector<int32_t>({3, 9, -2, 7}));
  EXPECT_EQ(TDChatTable::GetDataByChannel(5), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Chat"}));
}

TEST_F(WorldMapTest, ABadChatRowStopsTheParseThere) {
  struct Case {
    std::vector<std::string> bad;
    std::string column;
  } cases[] = {{{"2", "5", "7", "1,2"}, "RecordingTime"},
               {{"2", "5", "", "1,2"}, "RecordingTime"},
               {{"2", "5", "1,2", "1,x"}, "CharacterUpperLimit"},
               {{"2", "4", "1,2", "1,2"}, "ChannelType"}};
  // The last case has readable pairs but repeats channel 4, which stops the parse too, because a
  // channel may belong to one row only.
  for (const auto& c : cases) {
    console().Clear();
    events.clear();
    TableText t(kChatHead);
    t.Row({"1", "4", "5,60", "1,200"});
    t.Row({c.bad[0], c.bad[1], c.bad[2], c.bad[3]});
    t.Row({"3", "9", "1,1", "1,1"});
    EXPECT_THROW(TDChatTable::ParseText(t.str()), TableParseError) << c.column;
    EXPECT_TRUE(console().Has(Channel::Error, "Chat:5: column " + c.column + ": parse stopped")) << console().Dump();
    // The row read before the stop stays loaded and indexed, and a repeated channel does not take
    // over its entry.
    EXPECT_EQ(TDChatTable::GetDataByChannel(4)->id(), 1);
    EXPECT_FALSE(TDChatTable::HasData(3));
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(WorldMapTest, MailPagesAndButtons) {
  TDMailTable::ParseText(TableText({{"SubType", "int"}, {"PageType", "int"}, {"ShowButtons", "string"}})
                             .Row({"101", "1", "1,x,3"})
                             .Row({"201", "2", ""})
                             .Row({"102", "1", "2"})
                             .Row({"102", "3", "9"})
                             .str());
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDMailTable Id already exists 102"));
  // The argument is the PageType minus one, so 0 lists the rows of page 1. The refused second 102
  // does not show up under page 3 or twice here.
  EXPECT_EQ(TDMailTable::GetSubTypeList(0), (std::vector<int32_t>{101, 102}));
  EXPECT_EQ(TDMailTable::GetSubTypes(0), "101,102");
  EXPECT_EQ(TDMailTable::GetSubTypes(5), "");
  // The largest index has no PageType one above it in 32 bits; it must give empty text like other
  // pages without mail.
  EXPECT_EQ(TDMailTable::GetSubTypes(2147483647), "");
  // An unreadable button becomes 0 and keeps its place, so the 3 stays third.
  EXPECT_EQ(TDMailTable::GetData(101)->ShowBtns(), (std::vector<int32_t>{1, 0, 3}));
  // An empty cell yields a single 0, not an empty list, so callers cannot test for emptiness to
  // find mails without buttons.
  EXPECT_EQ(TDMailTable::GetData(201)->ShowBtns(), (std::vector<int32_t>{0}));
  EXPECT_EQ(TDMailTable::GetData(999), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 999 in TDMail"));
}

}  // namespace
}  // namespace Pellon
