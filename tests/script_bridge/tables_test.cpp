// The config tables seen from Lua: every table's look-up, row list, HasData and column getters
// on a two-row file made from its columns, the declared hand-written queries, the const slots,
// the schema-less table and the table-file cursor, and wrong arguments as script errors.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "tables/table_config.h"
#include "tables/td_buildings.h"
#include "tables/td_hero.h"
#include "tables/td_language_table.h"

namespace bridge_test {
namespace {

using engine::Value;
using engine::ValueList;

// Each function here is one test's script half, called by name through InvokeStatic, and most hand
// back a flat list that the C++ side joins and compares as one text. The notes go through tostring
// so that a nil still fills a place in the list as "nil", where a real nil would leave a hole.
// rawequal is used because the tests ask for the very same handle, not for equal contents.
constexpr std::string_view kTables = R"lua(
class("TB")

-- A getter given a row of another table, then its own row.
function TB.Cross(other, hero)
  local ok, err = pcall(Pellon.TDHero.quality, other)
  return {tostring(ok), err, Pellon.TDHero.quality(hero), Pellon.TDHero.heroName2(hero)}
end

-- tables: {rowClass, key, missingKey, hasData, {{getter, kind, expected}...}}; answers the faults.
function TB.Check(tables)
  local faults = {}
  local function fault(cls, what) faults[#faults + 1] = cls .. ": " .. what end
  for _, t in ipairs(tables) do
    local cls, key, missing, hasData, cols = t[1], t[2], t[3], t[4], t[5]
    local T, R = Pellon[cls .. "Table"], Pellon[cls]
    local row = T and T.GetData and T.GetData(key)
    if not (T and T.GetData and T.dataList) then
      fault(cls, "no GetData or dataList binding")
    elseif row == nil then
      fault(cls, "no row for its key")
    else
      if not rawequal(T.GetData(key), row) then fault(cls, "a second look-up gave another value") end
      local list = T.dataList()
      if #list ~= 2 or not rawequal(list[1], row) then fault(cls, "dataList is not the two rows in file order") end
      if T.count() ~= 2 then fault(cls, "count " .. tostring(T.count())) end
      if T.GetData(missing) ~= nil then fault(cls, "a missing key gave a row") end
      if hasData and (not T.HasData(key) or T.HasData(missing)) then fault(cls, "HasData") end
      for _, c in ipairs(cols) do
        local v = R[c[1]](row)
        if c[2] == "vector3" then
          if v == nil then fault(cls, c[1] .. " gave nil") end
        elseif v ~= c[3] or math.type(v) ~= math.type(c[3]) then
          fault(cls, c[1] .. " gave " .. tostring(v) .. ", not " .. tostring(c[3]))
        end
        -- The same cell as a field of the handle, the first read and a kept one.
        for _ = 1, 2 do
          local f = row[c[1]]
          if f ~= v or type(f) ~= type(v) or math.type(f) ~= math.type(v) then
            fault(cls, "field " .. c[1] .. " gave " .. tostring(f) .. ", not " .. tostring(v))
          end
        end
      end
      if row.noSuchColumn ~= nil then fault(cls, "an unknown field gave a value") end
      if not rawequal(T.GetData(key), row) or not rawequal(T.dataList()[1], row) then
        fault(cls, "the handle changed once its fields were read")
      end
    end
  end
  return faults
end

function TB.Queries()
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local L = Pellon.TDLanguageTable
  note(L.Get("hello"))
  note(L.Get("no.such.key"))
  note(L.GetFormat("greet", {"Ana", 3}))
  note("[" .. L.GetWhiteSpace() .. "]")
  local H, HL, HC = Pellon.TDHeroTable, Pellon.TDHeroLevelTable, Pellon.TDHeroChipTable
  note(H.GetHeroName(1))
  note(HL.GetTDHeroMaxLevel(5))
  note(HL.GetTDHeroExp(5, 2))
  local rows = HL.GetTDHeroes(5, 1)
  note(#rows)
  note(rawequal(rows[2], HL.GetTDHeroLevel(5, 2)))
  note(HC.GetTDChipId(5))
  note(rawequal(HC.GetTDHeroChipByHeroId(5), HC.GetData(900)))
  local C = Pellon.TDConstTable
  note(C.QueryInt(Pellon.ConstType.Silver, 0))
  note(C.QueryFloat(Pellon.ConstType.LordMoveSpeed, 0))
  note(C.QueryString(Pellon.ConstType.Wood, "none"))
  note(C.QueryInt(Pellon.ConstType.Food, -1))
  note(C.ParseType("Silver") == Pellon.ConstType.Silver)
  note(Pellon.ConstType.Name(Pellon.ConstType.Iron))
  return out
end

-- Maps, "none" answers and records cross as plain tables copied for each call.
function TB.Copies()
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local C = Pellon.TDCondCompleteTable
  local rewards = C.GetRewards(1)
  note(#rewards)
  note(rewards[1].ItemId .. "x" .. rewards[1].Count .. "," .. rewards[2].ItemId .. "x" .. rewards[2].Count)
  rewards[1].ItemId = 0
  note(C.GetRewards(1)[1].ItemId)  -- a copy: the script's change stayed with it
  note(#C.GetMoreRewards(1))
  note(#C.GetRewards(99))
  local A = Pellon.TDAcceleratedValueTable
  local rows = A.GetTDdataByType(3)
  note(#rows)
  note(rawequal(rows[2], A.GetData(12)))
  note(A.GetTDdataByType(4))
  local v = A.GetValueByType(3)[2]
  note(v.minTime .. "/" .. v.maxTime .. "/" .. v.value .. "/" .. v.extraValue)
  note(A.GetValueByType(4))
  local T = Pellon.TDTalentTable
  local dic = T.talentDic()
  local types, found = {}, 0
  for t, byIndex in pairs(dic) do
    types[#types + 1] = t
    for _, list in pairs(byIndex) do
      for _, row in ipairs(list) do
        if rawequal(row, T.GetData(Pellon.TDTalent.id(row))) then found = found + 1 end
      end
    end
  end
  table.sort(types)
  note(table.concat(types, "/"))
  note(found)
  dic[1] = nil
  note(T.talentDic()[1] ~= nil)
  return out
end

-- Queries taking rows, number lists and in-out numbers (handed back after the result).
function TB.Arguments()
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local HL = Pellon.TDHeroLevelTable
  for _, exp in ipairs({250, 200, 99, 400}) do
    local level, left = HL.GetTDHeroNextLevel(5, 1, exp)
    note(level .. "/" .. left)
  end
  local M = Pellon.TDMysteryBoxTable
  local box, magnification = M.GetNextMagnificationBoxId(1, 7)
  note(box .. "x" .. magnification)
  note(table.concat({M.GetNextMagnificationBoxId(3, 7)}, "x"))
  local G = Pellon.TDRpgArrowGuideTable
  local group = G.GetGroup(G.GetData(1))
  note(#group .. "," .. tostring(rawequal(group[2], G.GetData(3))))
  note(G.IsExits(G.GetData(1)))
  local T = Pellon.TDTalentTable
  local unlocked = T.GetTalentUnLockTalentList(T.GetData(101))
  note(#unlocked .. "," .. tostring(rawequal(unlocked[1], T.GetData(102))))
  local S = Pellon.TDScorePhaseTable
  note(#S.GetListByPoolList({1, 2}, 5) .. "/" .. #S.GetListByPoolList({2}, 5) .. "/" .. #S.GetListByPoolList({}, 5))
  -- Both forms of GetListByPoolType: a pool's rows in a level's band, and a pool's whole list
  -- by its text (nil for a pool without rows and for a text that is no number).
  local inBand, all, again = S.GetListByPoolType(2, 15), S.GetListByPoolType(" 2"), S.GetListByPoolType("2")
  note(#inBand .. ":" .. Pellon.TDScorePhase.id(S.GetListByPoolType(2, 15)[1]) .. "/" .. #S.GetListByPoolType(3, 15) .. "/" .. #all .. ":" ..
       tostring(rawequal(all[2], again[2]) and rawequal(all[1], S.GetData(2))) .. "/" ..
       tostring(S.GetListByPoolType("3")) .. "/" .. tostring(S.GetListByPoolType("x")))
  local A = Pellon.TDArmyTrainAttrTable
  local attrs = A.GetArrtListByType(2)
  note(#attrs .. "," .. tostring(rawequal(attrs[1], A.GetData(31))))
  return out
end

-- Columns as fields of the row handle beside their getters; unknown names, members as
-- methods, writes, and the handle crossing back into queries once its fields are read.
function TB.Fields()
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local H = Pellon.TDHeroTable
  local hero = H.GetData(1)
  note(hero.quality .. "/" .. math.type(hero.quality) .. "/" .. hero.heroName2 .. "/" .. hero.height .. "/" ..
       math.type(hero.height) .. "/" .. hero.location)
  note(hero.location == Pellon.TDHero.location(hero))
  note(hero.noSuchColumn)
  note(hero.Quality)  -- names are the getters' own
  note(hero.quality == Pellon.TDHero.quality)
  local lists = {H.dataList(), H.dataList()}
  note(rawequal(lists[1], lists[2]))  -- a fresh array each call, of the same handles
  note(rawequal(lists[1][1], hero) and rawequal(lists[2][1], hero) and #lists[1])
  lists[1][1] = nil
  note(rawequal(H.dataList()[1], hero))
  for _, code in ipairs({"local h = ...; h.quality = 9", "local h = ...; h.quality2 = 9", "local h = ...; h[1] = 9"}) do
    local ok, err = pcall(load(code), hero)
    note(tostring(ok) .. ":" .. tostring(err):gsub("^.-:%d+: ", ""))
  end
  note(hero.quality)
  note(Pellon.TDHero.quality(hero))
  local reset = Pellon.TDResetTimeTable.GetDateByName("TransportReset")
  note(reset:IntVal() .. "/" .. Pellon.TDResetTime.IntVal(reset) .. "/" .. reset.showTime .. "/" .. reset.name)
  local G = Pellon.TDRpgArrowGuideTable
  local guide = G.GetData(1)
  note(guide.groupId .. "/" .. #G.GetGroup(guide) .. "/" .. tostring(G.IsExits(guide)))
  return out
end

-- A handle holds its row across a reload: the one kept before it reads the old cells (read
-- before the reload or only after it), the look-up after it gives the new row's handle.
function TB.BeforeReload()
  local H = Pellon.TDHeroTable
  TB.read, TB.unread = H.GetData(1), H.GetData(2)
  return {TB.read.quality, TB.read.heroName2}
end
function TB.AfterReload()
  local H = Pellon.TDHeroTable
  local read, unread, now = TB.read, TB.unread, H.GetData(1)
  return {read.quality, Pellon.TDHero.quality(read), unread.quality, read.heroName2, now.quality, now.heroName2,
          Pellon.TDHero.quality(now), tostring(rawequal(now, read)), tostring(rawequal(now, H.dataList()[1])),
          tostring(H.GetData(2))}
end

function TB.Universal(text)
  local U = Pellon.TDUniversallyTable
  local t = U.New("scripted")
  local out = {tostring(U.Parse(t, text)), U.Count(t)}
  local row = U.GetData(t, 2)
  for _, v in ipairs(Pellon.TDUniversally.listData(row)) do out[#out + 1] = tostring(v) end
  out[#out + 1] = tostring(rawequal(U.GetDataByIndex(t, 1), row))
  out[#out + 1] = tostring(U.GetData(t, 77))
  return out
end

function TB.Cursor(text)
  local D = Pellon.DataStreamReader
  local r = D.New(text)
  local out = {D.GetRowCount(r), table.concat(D.GetSchemeName(r), "/")}
  local index = D.GetFieldIndex(r, {"Name", "Id"})
  out[#out + 1] = table.concat(index, "/")
  for _ = 1, D.GetRowCount(r) do
    while true do
      local c = D.MoreFieldOnRow(r)
      if c == -1 then break end
      if index[c + 1] == 1 then out[#out + 1] = D.ReadInt(r) else out[#out + 1] = D.ReadString(r) end
    end
  end
  return out
end

function TB.Manager()
  local M = Pellon.TableMgr
  M.CreateInstance()
  return {tostring(M.HasInstance()), tostring(M.isLoading()), tostring(M.tableReadProgress())}
end
)lua";

// Turns a script's answer into one text to compare. The comma depends on the text so far being
// non-empty, so empty items at the front leave no mark: {"", "a"} gives "a", while {"a", ""} gives
// "a,". A value that is not a list gives "", as an empty list does.
std::string Join(const Value& v) {
  std::string out;
  if (const auto* list = v.TryGet<ValueList>())
    for (const auto& e : *list) out += (out.empty() ? "" : ",") + e.ToString();
  return out;
}

// Gives each test a domain with the TB class loaded, and holds the cell values that the
// catalog-wide test writes into its files.
class TableBindingsTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // Both texts go in as one script with kNotes ahead of kTables. Nothing is loaded into the
    // config tables here, so each test parses the rows it needs before it calls into Lua.
    MakeDomain(std::string(kNotes) + std::string(kTables));
  }

  // Row 0 gets 7 and 1.5, row 1 gets 8 and 2.5. The look-up test expects row 0's values as
  // literals, so a change here must be made there too. A type other than the three named takes the
  // text as given.
  static std::string Cell(std::string_view type, int row, const std::string& text) {
    if (type == "int") return std::to_string(7 + row);
    // Both numbers are exact in binary, so a float widened to Lua's double still compares equal to
    // the expected value.
    if (type == "float") return row ? "2.5" : "1.5";
    if (type == "vector3") return "(1,2,3)";
    return text;
  }
};

// Each table gets a file of its own columns with two rows; the key column holds 1 and 2 (or
// "k1" and "k2"), other cells 7/8, 1.5/2.5, (1,2,3) and empty texts, which every row hook takes.
TEST_F(TableBindingsTest, EveryTableAnswersItsLookupsListsAndGettersFromLua) {
  // One entry per parsed table, in the shape TB.Check unpacks. Sending them in a single call lets
  // one run report the faults of all tables together.
  ValueList tables;
  std::vector<std::string> unparsed;
  for (const auto& e : Pellon::TableCatalog()) {
    if (e.file == "const" || e.file == "ResetTime") continue;  // no key look-up: read by slot
    // Texts that no row hook refuses: empty, else a number, else a list of two.
    std::string why, textCell;
    // Stays false only when every candidate text was refused; why then holds the message of the
    // last attempt.
    bool parsed = false;
    // The whole file is built again for each candidate, and the first one that parses without an
    // exception is kept. "c" is a marker and not the text itself: it becomes "c1" in the first row
    // and "c2" in the second, for tables that want texts differing by row.
    for (const char* candidate : {"", "1", "1,1", "c"}) {
      // Declared outside the loop because the expected string values further down depend on which
      // candidate was accepted.
      textCell = candidate;
      std::string text;
      // A table file opens with three header lines: column names, column types, and a third line
      // that repeats the names here. Data rows start on the fourth.
      for (int line = 0; line < 3; ++line) {
        for (size_t i = 0; i < e.columns.size(); ++i)
          text += std::string(i ? "\t" : "") + std::string(line == 1 ? e.columns[i].type : e.columns[i].name);
        text += "\n";
      }
      for (int row = 0; row < 2; ++row) {
        for (size_t i = 0; i < e.columns.size(); ++i) {
          // The key column must differ between the rows and be known to the script, so it gets 1
          // and 2, or k1 and k2, whatever its type would otherwise receive.
          const bool key = e.columns[i].name == e.keyColumn;
          std::string cell =
              key ? (e.keyIsString ? "k" : "") + std::to_string(row + 1)
                  : Cell(e.columns[i].type, row, textCell == "c" ? "c" + std::to_string(row + 1) : textCell);
          text += (i ? "\t" : "") + cell;
        }
        text += "\n";
      }
      // A refusal arrives as an exception and only moves the loop on to the next candidate, so it
      // is not a failure by itself.
      try {
        e.parseText(text);
        parsed = true;
        break;
      } catch (const std::exception& ex) {
        why = ex.what();
      }
    }
    // A table that took no candidate is noted and left out of the script's list, since its
    // look-ups would only add follow-on faults. Going on instead of asserting lets one run name
    // every such table.
    if (!parsed) {
      unparsed.push_back(std::string(e.file) + ": " + why);
      continue;
    }
    ValueList cols;
    bool seenKey = false;
    for (const auto& c : e.columns) {
      std::string getter(c.name);
      // Getters carry the column name with its first letter lowered, so HeroName2 is read as
      // heroName2. The cast to unsigned char is needed because tolower is undefined for negative
      // char values.
      getter[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(getter[0])));
      // Stays empty for a vector3 column, where TB.Check only asks that the getter gives something
      // other than nil.
      Value expected;
      if (c.name == e.keyColumn && !seenKey) {
        // The Value's type matters as much as its number: TB.Check compares math.type as well, so
        // an int column answered as 1.0 would be a fault although 1.0 == 1 in Lua.
        expected = e.keyIsString ? Value(std::string("k1")) : Value(int32_t{1});
        seenKey = true;
      } else if (c.type == "int") {
        expected = Value(int32_t{7});
      } else if (c.type == "float") {
        expected = Value(1.5f);
      } else if (c.type == "string") {
        // TB.Check reads the cells of the first row only, hence "c1" and not "c2".
        expected = Value(textCell == "c" ? std::string("c1") : textCell);
      }
      // The order getter, kind, expected is what the script reads as c[1], c[2] and c[3].
      cols.push_back(Value(ValueList{Value(getter), Value(std::string(c.type)), expected}));
    }
    std::string row = "TD" + std::string(e.file);
    // Index 2 is the first letter after "TD". Raising it makes a file named in lower case match
    // its class name, so "abc" would give TDAbc.
    row[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(row[2])));
    // The order is fixed by TB.Check: row class, key, missing key, hasData flag, columns. The
    // missing keys 99 and "nope" lie outside the 1, 2 and k1, k2 that the files hold. hasData
    // tells the script whether to try HasData on this table.
    tables.push_back(Value(ValueList{Value(row), e.keyIsString ? Value(std::string("k1")) : Value(int32_t{1}),
                                     e.keyIsString ? Value(std::string("nope")) : Value(int32_t{99}), Value(e.hasData),
                                     Value(std::move(cols))}));
  }
  // An expectation and not an assertion, so the tables that did parse are still checked from Lua.
  EXPECT_TRUE(unparsed.empty()) << ::testing::PrintToString(unparsed);
  // Without a lower bound an empty catalog would pass, because the script would have nothing to
  // find fault with.
  EXPECT_GT(tables.size(), 200u);

  // The list is moved from here, so its size has to be checked before this line.
  const Value arg[] = {Value(std::move(tables))};
  script::CallResult r = domain->domain().InvokeStatic("TB", "Check", arg);
  ASSERT_TRUE(r.ok()) << r.error;
  // The script answers its list of faults, so an empty text means none, and a failure prints each
  // fault with its table's name.
  EXPECT_EQ(Join(r.value), "");
  // The missing keys were logged as the tables log them.
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Can't find key 99 in TDHero")) << console().Dump();
}

TEST_F(TableBindingsTest, DeclaredQueriesAndConstSlotsAnswerFromLua) {
  Pellon::TDLanguageTable::AddRow("hello", "Hello");
  // GetFormat fills this from the list {"Ana", 3}, giving "Hi Ana, 3 new". The comma belongs to
  // the text, so in the joined answer this is one item and not two.
  Pellon::TDLanguageTable::AddRow("greet", "Hi {0}, {1} new");
  for (const auto& e : Pellon::TableCatalog()) {
    // Hero 5 has three levels, so the highest is 3, the Exp at level 2 is 40, and the list asked
    // for from level 1 has three rows with level 2 in second place.
    if (e.file == "HeroLevel")
      e.parseText("Id\tIdHero\tLevel\tExp\tCombatPower\nint\tint\tint\tint\tint\nId\tIdHero\tLevel\tExp\tCombatPower\n"
                  "1\t5\t1\t0\t1\n2\t5\t2\t40\t1\n3\t5\t3\t90\t1\n");
    // Row id 900, chip 31 and hero 5 are all different, so an answer taken from the wrong column
    // would show.
    if (e.file == "HeroChip")
      e.parseText("Id\tChipId\tChipNum\tHeroId\tRepetitiveChipNum\nint\tint\tint\tint\tint\n"
                  "Id\tChipId\tChipNum\tHeroId\tRepetitiveChipNum\n900\t31\t10\t5\t2\n");
    // Food has no row on purpose: QueryInt must then hand back the caller's default, -1. Silver,
    // LordMoveSpeed and Wood cover the int, float and string forms.
    if (e.file == "const")
      e.parseText("Id\tKey\tValue\nint\tstring\tstring\nId\tKey\tValue\n1\tSilver\t250\n2\tLordMoveSpeed\t3.5\n"
                  "3\tWood\tlogs\n");
  }
  script::CallResult r = domain->domain().InvokeStatic("TB", "Queries", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // The two commas in a row after [] come from GetHeroName(1), which answers an empty text because
  // this test loads no Hero row. The unknown language key comes back as the key itself.
  EXPECT_EQ(Join(r.value), "Hello,no.such.key,Hi Ana, 3 new,[],,3,40,3,true,31,true,250,3.5,logs,-1,true,Iron");
}

TEST_F(TableBindingsTest, MapsNoneAnswersAndRecordsCrossAsCopiedTables) {
  for (const auto& e : Pellon::TableCatalog()) {
    // The reward cell "501,3;502" splits into two records, and the second, having no count, reads
    // as 0. The empty RewardMore cell and the absent row 99 both give an empty list and not nil.
    if (e.file == "CondComplete")
      e.parseText("Id\tDes\tCondID\tCompleteCond\tReward\tReset\tJumpId\tJumpParams\tRewardMore\n"
                  "int\tstring\tint\tstring\tstring\tint\tint\tstring\tstring\n"
                  "Id\tDes\tCondID\tCompleteCond\tReward\tReset\tJumpId\tJumpParams\tRewardMore\n"
                  "1\t\t1\t1\t501,3;502\t0\t0\t\t\n");
    // Types 3 and 5 have rows and type 4 has none, which gives the nil answers. The second record
    // of type 3 comes from row 12: 60/300/1.5/2.
    if (e.file == "AcceleratedValue")
      e.parseText("Id\tType\tMinimum\tMaximum\tParameter\tExtraValue\nint\tint\tint\tint\tfloat\tint\n"
                  "Id\tType\tMinimum\tMaximum\tParameter\tExtraValue\n11\t3\t0\t60\t0.5\t1\n"
                  "12\t3\t60\t300\t1.5\t2\n13\t5\t0\t10\t1\t0\n");
    // Two talents of type 1 and one of type 2, so the nested map has the keys 1 and 2 and leads to
    // three rows. The script sorts the keys before joining them because pairs visits them in no
    // fixed order.
    if (e.file == "Talent")
      e.parseText("Id\tType\tRoleValueId\tValue\tTalentCost\tGraceSkillId\tPrecondition\n"
                  "int\tint\tint\tstring\tstring\tint\tstring\n"
                  "Id\tType\tRoleValueId\tValue\tTalentCost\tGraceSkillId\tPrecondition\n"
                  "101\t1\t0\t\t\t0\t\n102\t1\t0\t\t\t0\t\n201\t2\t0\t\t\t0\t\n");
  }
  script::CallResult r = domain->domain().InvokeStatic("TB", "Copies", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // The second 501 is read after the script set ItemId to 0 in its own table, and the last true
  // after it removed dic[1]. Both show that a new call is not touched by changes to an earlier
  // answer. Rows inside these lists are still the shared handles, hence the rawequal checks.
  EXPECT_EQ(Join(r.value), "2,501x3,502x0,501,0,0,2,true,nil,60/300/1.5/2,nil,1/2,3,true");
}

TEST_F(TableBindingsTest, QueriesTakeRowsNumberListsAndInOutNumbers) {
  for (const auto& e : Pellon::TableCatalog()) {
    // Each level costs 100. From level 1, 250 pays for two steps and leaves 50 (3/50), 200 leaves
    // 0, and 99 pays for none (1/99). 400 stays at level 3, the last row, with 100 left.
    if (e.file == "HeroLevel")
      e.parseText("Id\tIdHero\tLevel\tExp\nint\tint\tint\tint\nId\tIdHero\tLevel\tExp\n"
                  "1\t5\t1\t100\n2\t5\t2\t100\n3\t5\t3\t100\n");
    // From box 1 the next is box 2 with magnification 3, so the 7 passed in comes back as 3. After
    // box 3 there is no row 4, so both numbers come back as 0.
    if (e.file == "MysteryBox")
      e.parseText("BoxId\tMagnification\nint\tint\nBoxId\tMagnification\n1\t1\n2\t3\n3\t1\n");
    // A group needs both the stage and the group id to match. Rows 1 and 3 do; row 2 differs in
    // its group and row 4 in its stage, so the group of row 1 has two rows and the second is row
    // 3.
    if (e.file == "RpgArrowGuide")
      e.parseText("Id\tStageId\tGroupId\nint\tint\tint\nId\tStageId\tGroupId\n1\t12\t5\n2\t12\t3\n3\t12\t5\n"
                  "4\t13\t5\n");
    // Talent 102 names 101 in its precondition and 103 names 7, so 101 unlocks the single row 102.
    if (e.file == "Talent")
      e.parseText("Id\tType\tPrecondition\nint\tint\tstring\nId\tType\tPrecondition\n101\t1\t\n"
                  "102\t1\t101,1\n103\t1\t7,1\n");
    // At level 5, pools {1, 2} match rows 1 and 2, pool {2} only row 2, and an empty list nothing:
    // 2/1/0. At level 15 pool 2 matches only row 3, whose band is 11 to 20. Asked by text, pool 2
    // gives both its rows whatever the level.
    if (e.file == "ScorePhase")
      e.parseText("Id\tPoolType\tLvMin\tLvMax\nint\tint\tint\tint\nId\tPoolType\tLvMin\tLvMax\n"
                  "1\t1\t1\t10\n2\t2\t1\t10\n3\t2\t11\t20\n");
    // Two rows have type 2, and the row of type 1 stands before them, so the first match (31) is
    // not the first row of the file.
    if (e.file == "ArmyTrainAttr")
      e.parseText("Id\tUseType\nint\tint\nId\tUseType\n30\t1\n31\t2\n32\t2\n");
  }
  script::CallResult r = domain->domain().InvokeStatic("TB", "Arguments", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // An in-out number comes back after the result; a box scan that reaches a gap answers 0.
  EXPECT_EQ(Join(r.value), "3/50,3/0,1/99,3/100,2x3,0x0,2,true,false,1,true,2/1/0,1:3/0/2:true/nil/nil,2,true");
}

TEST_F(TableBindingsTest, ColumnsReadAsFieldsOfTheRowHandle) {
  for (const auto& e : Pellon::TableCatalog()) {
    // The location cell holds commas, so the first item of the joined answer ends in "3,4,5" and
    // must not be counted as three items.
    if (e.file == "Hero")
      e.parseText("Id\tHeroName2\tHeight\tLocation\tQuality\nint\tstring\tfloat\tstring\tint\n"
                  "Id\tHeroName2\tHeight\tLocation\tQuality\n1\tAna\t1.5\t3,4,5\t3\n2\tBo\t2\t\t4\n");
    // ResetTime is 0 and ShowTime is 250, so the expected IntVal of 250 shows which column it
    // comes from. The script calls it both as a method on the handle and through the class.
    if (e.file == "ResetTime")
      e.parseText("Id\tName\tResetTime\tShowTime\nint\tstring\tint\tstring\nId\tName\tResetTime\tShowTime\n"
                  "1\tTransportReset\t0\t250\n");
    if (e.file == "RpgArrowGuide")
      e.parseText("Id\tStageId\tGroupId\nint\tint\tint\nId\tStageId\tGroupId\n1\t12\t5\n2\t12\t5\n");
  }
  script::CallResult r = domain->domain().InvokeStatic("TB", "Fields", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // The 2 after the two false answers is #lists[1], the last value of an "and" chain, so it also
  // proves that both lists hold the same handle. The script cuts the chunk name and line from each
  // error so that only the message is compared. The 3,3 after the messages shows that the refused
  // writes left the quality as it was.
  EXPECT_EQ(Join(r.value),
            "3/integer/Ana/1.5/float/3,4,5,true,nil,nil,false,false,2,true,"
            "false:cannot set 'quality': Pellon.TDHero fields are read-only,"
            "false:cannot set 'quality2': Pellon.TDHero fields are read-only,"
            "false:cannot set a number key: Pellon.TDHero fields are read-only,3,3,250/250/250/TransportReset,5/2/false");
}

TEST_F(TableBindingsTest, AHandleKeepsItsRowAcrossAReload) {
  // Loads the Hero table from the given rows through the same catalog hook each time, so a second
  // call is a reload. Only three of the table's columns are in the file.
  const auto parse = [](const char* rows) {
    for (const auto& e : Pellon::TableCatalog())
      if (e.file == "Hero")
        e.parseText(std::string("Id\tHeroName2\tQuality\nint\tstring\tint\nId\tHeroName2\tQuality\n") + rows);
  };
  parse("1\tAna\t3\n2\tBo\t4\n");
  // The script keeps two handles in TB between the calls: it reads fields of the first now and
  // leaves the second untouched, so that its first read comes after the reload.
  script::CallResult before = domain->domain().InvokeStatic("TB", "BeforeReload", {});
  ASSERT_TRUE(before.ok()) << before.error;
  EXPECT_EQ(Join(before.value), "3,Ana");
  // Row 2 is gone from the new file: a look-up for it must give nil, while the handle kept from
  // before still answers its old quality, 4.
  parse("1\tAnna\t5\n");
  // Collecting between the reload and the reads checks that a kept handle holds on to its row by
  // itself, now that the table has moved on to other rows.
  domain->domain().Collect();
  script::CallResult after = domain->domain().InvokeStatic("TB", "AfterReload", {});
  ASSERT_TRUE(after.ok()) << after.error;
  // The first four items are old cells through the kept handles, the next three the new row 1.
  // Then false says that the new row has a handle of its own, true that the look-up and dataList
  // agree on it, and nil is the dropped row 2.
  EXPECT_EQ(Join(after.value), "3,3,4,Ana,5,Anna,5,false,true,nil");
}

TEST_F(TableBindingsTest, TheSchemaLessTableAndTheCursorReadScriptTables) {
  const std::string text = "Id\tName\tScale\nint\tstring\tfloat\nId\tName\tScale\n1\tone\t0.5\n2\ttwo\t1.5\n";
  const Value arg[] = {Value(text)};
  script::CallResult u = domain->domain().InvokeStatic("TB", "Universal", arg);
  ASSERT_TRUE(u.ok()) << u.error;
  // Parse succeeds with two rows, then come the typed cells of the row with id 2.
  // GetDataByIndex(t, 1) gives that same row, so positions count from 0 while GetData goes by id.
  EXPECT_EQ(Join(u.value), "true,2,2,two,1.5,true,nil");

  script::CallResult c = domain->domain().InvokeStatic("TB", "Cursor", arg);
  ASSERT_TRUE(c.ok()) << c.error;
  // The 1/0/-1 has one number per column of the file: its position in the wanted list {"Name",
  // "Id"}, or -1 for Scale, which was not asked for. The script adds 1 to the cursor's column
  // number because Lua lists start at 1, and reads Id as an int and the rest, Scale included, as
  // text.
  EXPECT_EQ(Join(c.value), "2,Id/Name/Scale,1/0/-1,1,one,0.5,2,two,1.5");

  script::CallResult m = domain->domain().InvokeStatic("TB", "Manager", {});
  ASSERT_TRUE(m.ok()) << m.error;
  // The progress reads 0.0 and not 0 because it crosses as a float.
  EXPECT_EQ(Join(m.value), "true,false,0.0");
}

// Every declared query of every table, called from Lua with neutral arguments on empty tables:
// it answers, or refuses with a script error that names it (a query that insists on a row).
TEST_F(TableBindingsTest, EveryDeclaredQueryAnswersOnEmptyTables) {
  // The queries are taken from the listing of bindings and not from a list kept here, so a newly
  // declared one is called without a change to this test.
  const std::string list = Tolvane::Script::ListBindings(*domain);
  std::istringstream lines(list);
  int called = 0;
  std::vector<std::string> failed;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Pellon.TD", 0) != 0) continue;
    const size_t open = line.find('(');
    const std::string name = line.substr(0, open);
    const size_t dot = name.rfind('.');
    // The split is at the last dot: Pellon.TDHeroTable.GetData gives the class Pellon.TDHeroTable
    // and the operation GetData.
    const std::string cls = name.substr(0, dot), op = name.substr(dot + 1);
    // Row getters such as Pellon.TDHero.quality drop out here, as their class does not end in
    // Table. The length test must come first, since size() - 5 would wrap round on a shorter name.
    if (cls.size() < 5 || cls.compare(cls.size() - 5, 5, "Table") != 0) continue;
    // These four exist on the tables in general and are covered by the look-up test above.
    if (op == "GetData" || op == "HasData" || op == "dataList" || op == "count") continue;
    // The first closing bracket ends the parameters, so a result in brackets, as in "(int, int,
    // int) -> (int, int)", is not picked up.
    const std::string params = line.substr(open + 1, line.find(')') - open - 1);
    if (params.find("object") != std::string::npos) continue;  // no neutral value
    std::string args;
    std::istringstream types(params);
    for (std::string type; std::getline(types, type, ',');) {
      while (!type.empty() && type.front() == ' ') type.erase(0, 1);
      // Everything but a string or a bool gets 1, lists and row types too. Parameters "int,
      // string" become "1, ''". Where 1 does not fit, the query is expected to refuse it with an
      // error that names it, which counts as a pass.
      args += std::string(args.empty() ? "" : ", ") + (type == "string" ? "''" : type == "bool" ? "false" : "1");
    }
    script::CallResult r = Run(name + "(" + args + ")");
    ++called;
    // Any other kind of failure, or a script error without the full name of the query, is
    // collected so that all of them are reported at once.
    if (!r.ok() && (r.status != script::CallStatus::ScriptError || r.error.find(name) == std::string::npos))
      failed.push_back(name + "(" + args + "): " + r.error);
  }
  // Guards the filters above: if the listing's format changed and they dropped every line, the
  // loop would otherwise pass without calling anything.
  EXPECT_GT(called, 150);
  EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
}

// Each entry is a Lua call and a piece of the error it must raise; several pieces stop before the
// end of the message. 1 << 40 is a valid Lua integer that does not fit an int and must be refused,
// not cut down to its low 32 bits, which are 0. Passing a DataStreamReader where a row is expected
// covers a real bound object of the wrong type, beside plain nil and tables.
const WrongCall kWrongCalls[] = {
    {"Pellon.TDHeroTable.GetData('x')", "bad argument #1 to 'Pellon.TDHeroTable.GetData' (int expected, got string"},
    {"Pellon.TDHeroTable.GetData(1.5)", "bad argument #1 to 'Pellon.TDHeroTable.GetData' (int expected"},
    {"Pellon.TDHeroTable.GetData()", "Pellon.TDHeroTable.GetData: takes 1 argument(s), got 0"},
    {"Pellon.TDHeroTable.GetData(1 << 40)", "bad argument #1 to 'Pellon.TDHeroTable.GetData' (int expected"},
    {"Pellon.TDLanguageTable.GetData(3)", "bad argument #1 to 'Pellon.TDLanguageTable.GetData' (string expected"},
    {"Pellon.TDHeroTable.HasData({})", "bad argument #1 to 'Pellon.TDHeroTable.HasData'"},
    {"Pellon.TDHeroTable.dataList(1)", "Pellon.TDHeroTable.dataList: takes no arguments, got 1"},
    {"Pellon.TDHero.quality(nil)", "bad argument #1 to 'Pellon.TDHero.quality' (TDHero expected, got nil)"},
    {"Pellon.TDHero.quality({})", "bad argument #1 to 'Pellon.TDHero.quality' (TDHero expected"},
    {"Pellon.TDHero.quality(Pellon.DataStreamReader.New(''))", "(TDHero expected"},
    {"Pellon.TDHero.quality()", "Pellon.TDHero.quality: takes 1 argument(s), got 0"},
    {"Pellon.TDHeroLevelTable.GetTDHeroExp(1)", "'Pellon.TDHeroLevelTable.GetTDHeroExp' takes 2 argument(s), got 1"},
    {"Pellon.TDLanguageTable.GetFormat('k', 5)", "bad argument #2 to 'Pellon.TDLanguageTable.GetFormat'"},
    {"Pellon.TDConstTable.QueryInt('Silver', 0)", "bad argument #1 to 'Pellon.TDConstTable.QueryInt'"},
    {"Pellon.TDConst.IntVal(nil)", "bad argument #1"},
    {"Pellon.DataStreamReader.ReadInt(nil)", "Pellon.DataStreamReader.ReadInt: the object is null"},
    {"Pellon.DataStreamReader.GetFieldIndex(Pellon.DataStreamReader.New(''), {1})",
     "bad argument #2 to 'Pellon.DataStreamReader.GetFieldIndex'"},
    {"Pellon.TDUniversallyTable.Count(nil)", "Pellon.TDUniversallyTable.Count: the object is null"},
    {"Pellon.TDRpgArrowGuideTable.GetGroup(nil)",
     "bad argument #1 to 'Pellon.TDRpgArrowGuideTable.GetGroup' (TDRpgArrowGuide expected, got nil)"},
    {"Pellon.TDRpgArrowGuideTable.IsExits({})", "bad argument #1 to 'Pellon.TDRpgArrowGuideTable.IsExits' (TDRpgArrowGuide expected"},
    {"Pellon.TDRpgArrowGuideTable.GetGroup(Pellon.DataStreamReader.New(''))", "(TDRpgArrowGuide expected"},
    {"Pellon.TDTalentTable.GetTalentUnLockTalentList(101)",
     "bad argument #1 to 'Pellon.TDTalentTable.GetTalentUnLockTalentList' (TDTalent expected, got int32"},
    {"Pellon.TDRaceMysticTable.GetTalentUnLockTalentList(nil)", "(TDRaceMystic expected, got nil)"},
    {"Pellon.TDHeroLevelTable.GetTDHeroNextLevel(5, 1)",
     "'Pellon.TDHeroLevelTable.GetTDHeroNextLevel' takes 3 argument(s), got 2"},
    {"Pellon.TDHeroLevelTable.GetTDHeroNextLevel(5, 1, 'x')",
     "bad argument #3 to 'Pellon.TDHeroLevelTable.GetTDHeroNextLevel' (int expected"},
    {"Pellon.TDMysteryBoxTable.GetNextMagnificationBoxId(1, 2.5)",
     "bad argument #2 to 'Pellon.TDMysteryBoxTable.GetNextMagnificationBoxId'"},
    {"Pellon.TDScorePhaseTable.GetListByPoolList({1, 'x'}, 1)", "bad argument #1 to 'Pellon.TDScorePhaseTable.GetListByPoolList'"},
    {"Pellon.TDScorePhaseTable.GetListByPoolList(1, 1)", "bad argument #1 to 'Pellon.TDScorePhaseTable.GetListByPoolList'"},
    {"Pellon.TDScorePhaseTable.GetListByPoolType(1, 2, 3)", "Pellon.TDScorePhaseTable.GetListByPoolType: no form takes 3"},
    {"Pellon.TDScorePhaseTable.GetListByPoolType(1, 'x')", "bad argument #2 to 'Pellon.TDScorePhaseTable.GetListByPoolType'"},
};

TEST_F(TableBindingsTest, WrongArgumentsAreScriptErrorsNamingTheOperation) {
  ExpectScriptErrors(kWrongCalls);
}

TEST_F(TableBindingsTest, AGetterReadsOnlyRowsOfItsOwnTable) {
  // The rows are built here and belong to no table, so the getters have to work from the object
  // itself. The building goes first, as the argument that TB.Cross expects to be refused.
  const Value args[] = {Value::Payload(std::make_shared<Pellon::TDBuilding>()),
                        Value::Payload(std::make_shared<Pellon::TDHero>())};
  script::CallResult r = domain->domain().InvokeStatic("TB", "Cross", args);
  ASSERT_TRUE(r.ok()) << r.error;
  const std::string out = Join(r.value);
  EXPECT_EQ(out.rfind("false,", 0), 0u) << out;
  EXPECT_NE(out.find("(TDHero expected"), std::string::npos) << out;
  // A fresh hero has quality 0 and an empty heroName2, so the joined text ends in ",0," with
  // nothing after the last comma.
  EXPECT_EQ(out.substr(out.size() - 3), ",0,") << out;
}

TEST_F(TableBindingsTest, TheListingNamesTheGeneratedBindings) {
  const std::string list = Tolvane::Script::ListBindings(*domain);
  // Most entries end in a newline, which pins the result type to the end of its line. The last one
  // stops after the arrow and leaves its result type open. GetTDHeroNextLevel shows how an in-out
  // number is listed: once among the parameters and again after the result.
  for (const char* line :
       {"Pellon.TDHeroTable.GetData(int) -> TDHero\n", "Pellon.TDHeroTable.dataList() -> TDHero[]\n",
        "Pellon.TDHeroTable.HasData(int) -> bool\n", "Pellon.TDHero.quality(TDHero) -> int\n",
        "Pellon.TDHero.height(TDHero) -> float\n", "Pellon.TDLanguageTable.GetData(string) -> TDLanguage\n",
        "Pellon.ConstType.Silver = 10\n", "Pellon.TableMgr.CreateInstance() -> bool\n",
        "Pellon.DataStreamReader.ReadString(object) -> string\n",
        "Pellon.TDHeroLevelTable.GetTDHeroNextLevel(int, int, int) -> (int, int)\n",
        "Pellon.TDRpgArrowGuideTable.IsExits(TDRpgArrowGuide) -> bool\n",
        "Pellon.TDTalentTable.GetTalentUnLockTalentList(TDTalent) -> "})
    EXPECT_NE(list.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace bridge_test
