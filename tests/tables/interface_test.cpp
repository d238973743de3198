// Interface and presentation tables: colours, notices, the push type map, first-match queries
// and the strict sound ids.
#include <gtest/gtest.h>

#include "fixture.h"
#include "tables/td_interface.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Parses small inline tables and checks what the presentation tables derive from them: colours,
// number lists, rows grouped by type, and lookups by a field other than the key. The class adds
// nothing to TableFixture, which gives each test its own table set and records the completion
// events. The push tests hold one reference to the type map across parses, which works only as
// long as the table changes that map in place.
class InterfaceTest : public tables_test::TableFixture {};

TEST_F(InterfaceTest, QualityColourComesFromTheHtmlText) {
  // In the eight-digit form the last pair is alpha, so 80 is 128 of 255. In the three-digit form
  // each digit is doubled: #F80 reads as FF, 88, 00, and 88 is 136. Text that is no colour, or
  // none at all, gives opaque black.
  struct Case {
    std::string cell;
    engine::Color color;
  } cases[] = {{"#FF0000", {1, 0, 0, 1}},
               {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
               {"#F80", {1, 136 / 255.0f, 0, 1}},
               {"blue", {0, 0, 1, 1}},
               {"nonsense", {0, 0, 0, 1}},
               {"", {0, 0, 0, 1}}};
  TableText t({{"Id", "int"}, {"HtmlColor", "string"}});
  for (size_t i = 0; i < std::size(cases); ++i) t.Row({std::to_string(i), cases[i].cell});
  TDQualityTable::ParseText(t.str());
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto c = TDQualityTable::GetData(static_cast<int32_t>(i))->color();
    EXPECT_FLOAT_EQ(c.r, cases[i].color.r) << cases[i].cell;
    EXPECT_FLOAT_EQ(c.g, cases[i].color.g) << cases[i].cell;
    EXPECT_FLOAT_EQ(c.b, cases[i].color.b) << cases[i].cell;
    EXPECT_FLOAT_EQ(c.a, cases[i].color.a) << cases[i].cell;
  }
}

TEST_F(InterfaceTest, NoticeKeysAreTextAndItsTimeListIsKept) {
  TDNoticeTable::ParseText(
      TableText({{"Id", "string"}, {"TimePara", "string"}}).Row({"maint", "10;x;30"}).Row({"quiet", ""}).str());
  auto row = TDNoticeTable::GetData("maint");
  ASSERT_TRUE(row);
  // The unreadable "x" becomes 0 and keeps its place, so 30 stays at index 2.
  EXPECT_EQ(row->timeParamList(), (std::vector<int32_t>{10, 0, 30}));
  EXPECT_EQ(&row->timeParamList(), &row->timeParamList());
  // An empty cell gives no entries, not a single 0.
  EXPECT_TRUE(TDNoticeTable::GetData("quiet")->timeParamList().empty());
  EXPECT_TRUE(TDNoticeTable::HasData("quiet"));
}

TEST_F(InterfaceTest, PushRowsAreGroupedByTypeInFileOrder) {
  TDPushTable::ParseText(
      TableText({{"Id", "int"}, {"Type", "int"}}).Row({"1", "2"}).Row({"2", "1"}).Row({"3", "2"}).str());
  const auto& map = TDPushTable::mapData();
  ASSERT_EQ(map.size(), 2u);
  ASSERT_EQ(map.at(2).size(), 2u);
  EXPECT_EQ(map.at(2)[0]->id(), 1);
  EXPECT_EQ(map.at(2)[1]->id(), 3);
  EXPECT_EQ(map.at(1).at(0)->id(), 2);
  TDPushTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}}).Row({"9", "4"}).str());
  // Types 1 and 2 are gone and only 4 is left, seen through the reference taken before this parse.
  EXPECT_EQ(map.size(), 1u);  // rebuilt by the parse
}

// The type map made on first ask holds what it would have held had it been kept all along:
// repeated keys too, not the malformed rows; once asked for, it follows later parses.
TEST_F(InterfaceTest, PushTypeMapMadeLateHoldsTheSameRows) {
  // The second row repeats id 1 under another type, and the third has one cell for two columns, so
  // it counts as malformed.
  const std::string text = TableText({{"Id", "int"}, {"Type", "int"}})
                               .Row({"1", "2"})
                               .Row({"1", "1"})
                               .Row({"2"})
                               .Row({"3", "2"})
                               .str();
  TDPushTable::ParseText(text);
  const auto& map = TDPushTable::mapData();
  ASSERT_EQ(map.size(), 2u);
  ASSERT_EQ(map.at(2).size(), 2u);
  EXPECT_EQ(map.at(2)[1]->id(), 3);
  ASSERT_EQ(map.at(1).size(), 1u);
  EXPECT_EQ(map.at(1)[0]->id(), 1);  // the dropped repeat
  // The map holds the repeat itself, with Type 1, not the stored row of the same id.
  EXPECT_EQ(map.at(1)[0]->type(), 1);
  TDPushTable::ParseText(text);
  // Still two rows, not four: the map is emptied before a parse fills it again.
  EXPECT_EQ(map.at(2).size(), 2u);
  EXPECT_EQ(map.at(1).size(), 1u);
  TDPushTable::ClearTable();
  EXPECT_TRUE(map.empty());
}

TEST_F(InterfaceTest, FirstMatchQueriesTakeTheEarlierRowAndCompareExactly) {
  TDAttributeTipsTable::ParseText(TableText({{"Id", "int"}, {"AttrType", "int"}, {"AttrId", "int"}})
                                      .Row({"1", "3", "9"})
                                      .Row({"2", "3", "4"})
                                      .Row({"3", "3", "4"})
                                      .str());
  // Row 1 has the right type but another AttrId; rows 2 and 3 match on both, and the earlier one
  // wins.
  EXPECT_EQ(TDAttributeTipsTable::GetDataByAttrType(3, 4)->id(), 2);
  EXPECT_EQ(TDAttributeTipsTable::GetDataByAttrType(4, 4), nullptr);

  // Asked before this test has parsed the table, so a lookup on no rows must give null.
  EXPECT_EQ(TDUIInterfaceTable::GetIdByUIWindowName("Bag"), nullptr);  // empty table
  TDUIInterfaceTable::ParseText(
      TableText({{"Id", "int"}, {"UIInterfaceName", "string"}}).Row({"5", "Bag"}).Row({"6", "Bag"}).str());
  EXPECT_EQ(TDUIInterfaceTable::GetIdByUIWindowName("Bag")->id(), 5);

  TDTextureSizeTable::ParseText(
      TableText({{"Id", "int"}, {"Name", "string"}, {"Width", "int"}}).Row({"1", "ui/Icon.png", "64"}).str());
  EXPECT_EQ(TDTextureSizeTable::GetTextureSize("ui/Icon.png")->width(), 64);
  EXPECT_EQ(TDTextureSizeTable::GetTextureSize("ui/icon.png"), nullptr);
  // The misses above return null without the key error that a failed lookup by id logs.
  EXPECT_FALSE(console().Has("Can't find key"));
}

TEST_F(InterfaceTest, AudioIdsAreStrictUnsignedAndRaiseNoEvent) {
  TDAudioTable::ParseText(TableText({{"Id", "int"}, {"AudioType", "int"}, {"EventID", "string"}})
                              .Row({"1", "2", "4294967295"})
                              .Row({"2", "1", " +17 "})
                              .str());
  EXPECT_EQ(TDAudioTable::GetData(1)->SoundID, 4294967295u);
  // Blanks around the number and a leading plus are accepted; strict refers to the bad cells
  // below.
  EXPECT_EQ(TDAudioTable::GetData(2)->SoundID, 17u);
  EXPECT_TRUE(console().Has(Channel::Plain, "Parse Success TDAudio"));
  // The success line appears, but this table raises no completion event, unlike those whose tests
  // expect TableComplete.
  EXPECT_TRUE(events.empty());

  // 4294967296 is one more than an unsigned 32-bit value can hold, and "12ab" must fail as a whole
  // rather than read as 12.
  for (const char* bad : {"", "-1", "4294967296", "12ab"}) {
    console().Clear();
    auto text = TableText({{"Id", "int"}, {"EventID", "string"}}).Row({"1", "5"}).Row({"2", bad}).Row({"3", "6"}).str();
    EXPECT_THROW(TDAudioTable::ParseText(text), TableParseError) << bad;
    EXPECT_EQ(TDAudioTable::count(), 2);  // the failing row was keyed before its id was read
    // The row read before the failure keeps its sound id.
    EXPECT_EQ(TDAudioTable::GetData(1)->SoundID, 5u);
    EXPECT_TRUE(console().Has(Channel::Error, "Audio:5: column EventID: parse stopped")) << console().Dump();
    EXPECT_FALSE(console().Has("Parse Success"));
  }
}

}  // namespace
}  // namespace Pellon
