// The constant table's slots and queries, and the language table's look-ups.
#include <gtest/gtest.h>

#include "core/app_config.h"
#include "core/helper_format.h"
#include "world_fixture.h"
#include "tables/td_const_table.h"
#include "tables/td_language_table.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Checks constants held in numbered slots with typed queries, and language texts looked up by key.
// Constant tests go through Load, which replaces the table's contents, so a second call shows what
// a reload leaves behind. Language tests also cover state outside the table: the unit words held
// by Helper and the locale in the app config. Several checks clear the console first, so that a
// count covers only the calls after it.
class ConstTest : public tables_test::TableFixture {
 protected:
  static void Load(std::initializer_list<std::pair<std::string, std::string>> rows) {
    TableText t({{"Id", "int"}, {"Key", "string"}, {"Value", "string"}});
    // Each row gets Id 1 on purpose: repeats are judged by Key, so equal Ids don't clash.
    for (auto& [k, v] : rows) t.Row({"1", k, v});
    TDConstTable::ParseText(t.str());
  }
};

TEST_F(ConstTest, SlotsAndQueries) {
  Load({{"PowerBuyTime", "2.5"}, {"320", "11"}, {"RelicTablePos", "(1.5,2,3)"}, {"Silver", "4"}, {"Silver", "5"},
        {"NoSuchName", "1"}});
  EXPECT_TRUE(events.empty());  // no completion event
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDConstTable Id already exists Silver"));
  // Six rows less the repeated Silver. NoSuchName is counted although it matches no named
  // constant.
  EXPECT_EQ(TDConstTable::Count(), 5);
  // The default is for an absent constant only. "2.5" is present but is no integer, so the result
  // is 0, not 7.
  EXPECT_EQ(TDConstTable::QueryInt(ConstType::PowerBuyTime, 7), 0);
  EXPECT_FLOAT_EQ(TDConstTable::QueryFloat(ConstType::PowerBuyTime, 7), 2.5f);
  EXPECT_EQ(TDConstTable::QueryString(ConstType::PowerBuyTime, "d"), "2.5");
  // A key written as a number fills the slot of that number, even without a named constant.
  EXPECT_EQ(TDConstTable::QueryInt(static_cast<ConstType>(320), 0), 11);
  // The first Silver row is kept; the repeat with 5 is logged and dropped.
  EXPECT_EQ(TDConstTable::QueryInt(ConstType::Silver, 0), 4);
  auto v = TDConstTable::QueryVector3(ConstType::RelicTablePos);
  EXPECT_FLOAT_EQ(v.x, 1.5f);
  EXPECT_FLOAT_EQ(v.z, 3.0f);
  console().Clear();
  EXPECT_EQ(TDConstTable::QueryInt(ConstType::Wood, 7), 7);
  EXPECT_EQ(console().Count(Channel::Error), 0);
  // An absent constant such as Wood gives the default quietly, while Max gives it and logs an
  // error.
  EXPECT_EQ(TDConstTable::QueryInt(ConstType::Max, 7), 7);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key Max in TDConst"));
  EXPECT_EQ(static_cast<int32_t>(ConstType::PowerBuyTime), 4);
}

TEST_F(ConstTest, DerivedListsFollowAReloadAndTypesParseExactly) {
  Load({{"HeroCommanPartIds", "3;x;5"}});
  EXPECT_EQ(TDConstTable::HeroCommanPartIds(), (std::vector<int32_t>{3, 0, 5}));
  Load({{"HeroCommanPartIds", "9"}});
  EXPECT_EQ(TDConstTable::HeroCommanPartIds(), (std::vector<int32_t>{9}));
  EXPECT_EQ(TDConstTable::QueryInt(ConstType::Silver, -1), -1);  // a constant gone after a reload
  // Without a row for it, this list holds one 0 and is not empty.
  EXPECT_EQ(TDConstTable::heroMusicArray(), (std::vector<int32_t>{0}));
  EXPECT_EQ(TDConstTable::ParseType("Silver"), ConstType::Silver);
  EXPECT_EQ(static_cast<int32_t>(ConstType::Silver), 10);
  EXPECT_EQ(TDConstTable::ParseType("silver"), ConstType::Unknow);
  EXPECT_EQ(TDConstTable::ParseType(""), ConstType::Unknow);
  EXPECT_EQ(TDConstTable::ParseType("320"), static_cast<ConstType>(320));
}

class LanguageTest : public tables_test::WorldTableFixture {};

TEST_F(LanguageTest, LookupsFormattingAndUnitWords) {
  TDLanguageTable::ParseText(TableText({{"Id", "string"}, {"Res", "string"}})
                                 .Row({"Unit_Yi", "Yi"})
                                 .Row({"Two", "{0}-{1}"})
                                 .Row({"Unit_Wan", "Wan"})
                                 .str());
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Language"}));
  // "0" and the empty key mean no text. Any other missing key comes back as itself.
  EXPECT_EQ(TDLanguageTable::Get("0"), "");
  EXPECT_EQ(TDLanguageTable::Get(""), "");
  EXPECT_EQ(TDLanguageTable::Get("Absent"), "Absent");
  EXPECT_EQ(TDLanguageTable::GetFormat("Two", {engine::Value(1), engine::Value(2)}), "1-2");
  console().Clear();
  // With too few arguments the pattern comes back unformatted and one line is logged.
  EXPECT_EQ(TDLanguageTable::GetFormat("Two", {engine::Value(1)}), "{0}-{1}");
  EXPECT_EQ(console().Count(Channel::Error) + console().Count(Channel::Exception), 1);
  // This key has no row, so the key itself serves as the pattern and is formatted.
  EXPECT_EQ(TDLanguageTable::GetFormat("Key {0}", {engine::Value(3)}), "Key 3");
  EXPECT_EQ(Helper::AmountUnits().wan, "Wan");
  EXPECT_EQ(Helper::AmountUnits().yi, "Yi");
}

// A blank between words only for the locale code "en" itself, read at every call.
TEST_F(LanguageTest, WhiteSpaceOnlyForEnglish) {
  EXPECT_EQ(TDLanguageTable::GetWhiteSpace(), "");  // no settings loaded yet
  Tolvane::AppConfig::Initialize("game", "en-US");
  ASSERT_TRUE(Tolvane::AppConfig::Instance());
  for (auto [locale, space] : {std::pair{"en", " "}, {"EN", ""}, {"en-US", ""}, {"cn", ""}, {"", ""}}) {
    Tolvane::AppConfig::Instance()->currentLocale = locale;
    EXPECT_EQ(TDLanguageTable::GetWhiteSpace(), space) << locale;
  }
  // The config is shared state, and the check at the top of this test needs it to be absent.
  Tolvane::AppConfig::Deinitialize();
}

}  // namespace
}  // namespace Pellon
