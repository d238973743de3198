#include "core/helper_format.h"
#include "core/current.h"
#include "core/language_lookup.h"
#include "fixture.h"
#include "tables/td_language_table.h"

namespace {

using Pellon::TDLanguageTable;
using Tolvane::LanguageLookup;

class LanguageTableTest : public PlainHelpersTest {};

TEST_F(LanguageTableTest, GetNeverFails) {
  TDLanguageTable::AddRow("Hello", "Bonjour");
  TDLanguageTable::AddRow("Fmt", "x{0}y");
  TDLanguageTable::AddRow("Empty", "");
  struct Case { const char* key; const char* want; };
  const Case cases[] = {{"Hello", "Bonjour"}, {"Missing", "Missing"}, {"", ""},  {"-1", ""},
                        {"0", ""},            {"null", ""},           {"Null", ""}, {"NULL", ""},
                        {" 0", " 0"}};
  for (auto& c : cases) {
    EXPECT_EQ(TDLanguageTable::Get(c.key), c.want) << c.key;
    EXPECT_EQ(LanguageLookup::Get(c.key), c.want) << c.key;  // core reads through the port
  }
  EXPECT_EQ(TDLanguageTable::GetFormat("Fmt", {engine::Value(3)}), "x3y");
  EXPECT_EQ(LanguageLookup::GetFormat("Fmt", {engine::Value(3)}), "x3y");
  EXPECT_EQ(TDLanguageTable::GetFormat("Empty", {engine::Value(3)}), "");
  EXPECT_EQ(TDLanguageTable::GetFormat("Missing {0}", {engine::Value(3)}), "Missing 3");
  EXPECT_EQ(TDLanguageTable::count(), 3);
  TDLanguageTable::AddRow("Hello", "Salut");
  EXPECT_EQ(TDLanguageTable::Get("Hello"), "Salut");
  EXPECT_EQ(TDLanguageTable::count(), 3);
}

TEST_F(LanguageTableTest, RowsRefreshTheUnitWords) {
  EXPECT_EQ(Helper::AmountUnits().wan, "");
  TDLanguageTable::AddRow("Unit_Wan", "W");
  EXPECT_EQ(Helper::AmountUnits().wan, "W");
  EXPECT_EQ(Helper::AmountUnits().yi, "Unit_Yi");  // not yet loaded: the key, as the table answers
  TDLanguageTable::AddRow("Unit_Yi", "Y");
  EXPECT_EQ(Helper::AmountUnits().yi, "Y");
}

// The port is the client's: a world that has seen no language row answers like an empty table,
// its first row plugs the table in, and a source installed on the thread (a game context's)
// comes before the world's.
TEST_F(LanguageTableTest, CoreReadsThroughTheClientsOwnPort) {
  EXPECT_FALSE(LanguageLookup::HasProvider());
  EXPECT_EQ(LanguageLookup::Get("Hello"), "Hello");
  EXPECT_EQ(LanguageLookup::Get("NULL"), "");
  TDLanguageTable::AddRow("Hello", "Bonjour");
  EXPECT_TRUE(LanguageLookup::HasProvider());
  EXPECT_EQ(LanguageLookup::Get("Hello"), "Bonjour");
  {
    LanguageLookup::Source own{[](std::string_view key) { return "own " + std::string(key); }};
    Tolvane::CurrentScope<LanguageLookup::Source> scope(own);
    EXPECT_EQ(LanguageLookup::Get("Hello"), "own Hello");
    EXPECT_EQ(LanguageLookup::GetFormat("{0}", {engine::Value(3)}), "own 3");
  }
  EXPECT_EQ(LanguageLookup::Get("Hello"), "Bonjour");
}

}  // namespace
