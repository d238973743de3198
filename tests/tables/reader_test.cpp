// The table text format: splitting, header lines, typed cells and the lenient conversions.
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "core/helper_parse.h"
#include "tables/data_stream_reader.h"
#include "tables/txt_reader.h"

namespace Pellon {
namespace {

using FT = DataStreamReader::FieldType;

TEST(TxtReader, SplitsLinesAndCells) {
  TxtReader r;
  ASSERT_TRUE(r.ParseData(std::string("a\tb\r\nc\r\td\n\nlast"), 0, 0));
  EXPECT_EQ(r.GetRows(), 3);  // "last" has no line feed
  EXPECT_TRUE(r.HasUnterminatedTail());
  EXPECT_EQ(r.GetCols(), 2);
  EXPECT_EQ(*r.GetField(0, 1), "b");     // CR before LF dropped
  EXPECT_EQ(*r.GetField(1, 0), "c\r");   // CR before a TAB stays
  EXPECT_EQ(r.CellCount(2), 1);          // an empty line is one empty cell
  EXPECT_EQ(r.GetField(2, 1), nullptr);
  EXPECT_FALSE(r.ParseData(std::nullopt, 0, 0));
  // Lines before the first stored one are not kept; a CR-only line and a last line ending in
  // CRLF read empty and whole.
  ASSERT_TRUE(r.ParseData(std::string("skip\r\nx\ty\r\n\r\n\tz\r\n"), 1, 1));
  EXPECT_EQ(r.GetRows(), 3);
  EXPECT_FALSE(r.HasUnterminatedTail());
  EXPECT_EQ(*r.GetField(0, 1), "y");
  EXPECT_EQ(r.CellCount(1), 1);
  EXPECT_EQ(*r.GetField(1, 0), "");
  EXPECT_EQ(*r.GetField(2, 1), "z");
  EXPECT_EQ(r.GetColName(), (std::vector<std::string_view>{"x", "y"}));
}

// Lines long enough for the word-at-a-time split: tabs at every offset within a word, empty
// cells, runs of tabs, a CR at the end; each split as a plain scan would.
TEST(TxtReader, LongLinesSplitAsAPlainScan) {
  const std::string lines[] = {
      "abcdefgh\tijklmnop\tq",
      "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t",
      "a\tbb\tccc\tdddd\teeeee\tffffff\tggggggg\thhhhhhhh\tiiiiiiiii\t",
      "0123456\t01234567\t012345678\t0\t\t1\r",
      "no tabs in this line at all, though it is long",
  };
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  TxtReader r;
  ASSERT_TRUE(r.ParseData(text, 0, 0));
  ASSERT_EQ(r.GetRows(), static_cast<int32_t>(std::size(lines)));
  for (int32_t row = 0; row < r.GetRows(); ++row) {
    std::string line = lines[row];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> want{""};
    for (char ch : line) {
      if (ch == '\t') want.emplace_back();
      else want.back().push_back(ch);
    }
    auto cells = r.GetARow(row);
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), want) << "line " << row;
  }
}

// The checked line index against a plain whole-text answer: valid and invalid sequences at
// every offset around the scan's blocks, in the middle of a line, cut by a line feed, and in
// the unterminated tail. Valid text is split exactly as a plain scan for line feeds would.
TEST(TxtReader, CheckedLineIndexMatchesTheWholeTextAtEveryOffset) {
  const std::string fragments[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82\n",
                                   "\xED\xA0\x80", "\xC3"};
  for (const std::string& fragment : fragments) {
    for (size_t pad = 0; pad < 40; ++pad) {
      for (bool inTail : {false, true}) {
        std::string text = std::string(pad % 7, 'a') + "\n" + std::string(pad, 'b') + fragment + "c\n";
        text += inTail ? "tail" + fragment : std::string(20, 'd') + "\n";
        TxtReader r;
        const bool valid = IsValidUtf8(text);
        ASSERT_EQ(r.ParseView(text, 0, 0, true), valid) << "pad " << pad << " tail " << inTail;
        if (!valid) continue;
        std::vector<std::string> want;
        size_t start = 0;
        for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
          want.push_back(text.substr(start, at - start));
        ASSERT_EQ(r.GetRows(), static_cast<int32_t>(want.size()));
        for (int32_t row = 0; row < r.GetRows(); ++row) EXPECT_EQ(*r.GetField(row, 0), want[row]) << row;
        EXPECT_EQ(r.HasUnterminatedTail(), inTail);
      }
    }
  }
}

TEST(TxtReader, ArraysSkipNoneMarkersAndKeepEmptyPieces) {
  TxtReader r;
  r.ParseData(std::string("A\tB\tC\nx\tx\tx\nA\tB\tC\n0\t-1\t3;;4\n"), 0, 2);
  EXPECT_TRUE(r.ReadIntArray(3, "A", ';').empty());
  EXPECT_TRUE(r.ReadIntArray(3, "B", ';').empty());
  EXPECT_EQ(r.ReadIntArray(3, "C", ';'), (std::vector<int32_t>{3, 0, 4}));
  EXPECT_EQ(r.ReadStringArray(3, "C", ';'), (std::vector<std::string>{"3", "", "4"}));
  EXPECT_EQ(r.ReadInt(3, "Missing"), 0);
  EXPECT_EQ(r.ReadString(9, "A"), "");
}

TEST(TxtReader, InvalidUtf8BecomesReplacementAndBomStays) {
  int32_t replaced = 0;
  EXPECT_EQ(DecodeUtf8("a\xFF" "b\xE2\x82", &replaced), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(DecodeUtf8("\xEF\xBB\xBFok"), "\xEF\xBB\xBFok");
}

std::string File(const std::string& types, const std::string& names, const std::string& rows) {
  return names + "\n" + types + "\n" + names + "\n" + rows;
}

// Reads the single data row's cells in order with the given reads.
TEST(DataStreamReader, LenientCellConversions) {
  struct Case {
    std::string cell;
    int32_t i;
    float f;
    bool b;
  };
  const Case cases[] = {
      {"12.0", 0, 12.0f, false}, {"1e3", 0, 1000.0f, false}, {"abc", 0, 0, false}, {"", 0, 0, false},
      {" 42 ", 42, 42.0f, true}, {"-7", -7, -7.0f, false},   {"1", 1, 1, true},    {"2", 2, 2, true},
      {"TRUE", 0, 0, true},      {"0", 0, 0, false},         {"yes", 0, 0, false}, {"99999999999", 0, 1e11f, false},
  };
  for (const auto& c : cases) {
    DataStreamReader r(File("int\tfloat\tbool", "A\tB\tC", c.cell + "\t" + c.cell + "\t" + c.cell + "\n"));
    ASSERT_EQ(r.MoreFieldOnRow(), 0);
    EXPECT_EQ(r.ReadInt(), c.i) << c.cell;
    EXPECT_FLOAT_EQ(r.ReadFloat(), c.f) << c.cell;
    EXPECT_EQ(r.ReadBool(), c.b) << c.cell;
    EXPECT_EQ(r.MoreFieldOnRow(), -1);
  }
}

// Short digit cells take a quick conversion, the rest the full one: both give the same values
// at the edges between them.
TEST(DataStreamReader, IntegerCellsAtTheEdgesOfTheQuickConversion) {
  const std::pair<std::string, int32_t> cases[] = {
      {"999999999", 999999999},    {"-999999999", -999999999}, {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},  {"2147483648", 0},          {"-", 0},
      {"-0", 0},                   {"0012", 12},               {"1a", 0},
      {"--1", 0},                  {"+5", Helper::String2Int("+5")}, {"0000000001", 1},
  };
  std::string names, types, row;
  for (size_t i = 0; i < std::size(cases); ++i) {
    names += (i ? "\t" : "") + std::string("C") + std::to_string(i);
    types += i ? "\tint" : "int";
    row += (i ? "\t" : "") + cases[i].first;
  }
  DataStreamReader r(File(types, names, row + "\n"));
  r.MoreFieldOnRow();
  for (const auto& [cell, want] : cases) EXPECT_EQ(r.ReadInt(), want) << cell;
}

// Invalid UTF-8 in a row is decoded (the reader keeps its own copy then), valid text is read
// where it lies and its cells point into it.
TEST(DataStreamReader, InvalidTextIsDecodedAndValidTextReadInPlace) {
  const std::string bad = File("string\tint", "S\tN", "a\xFFz\t7\n");
  DataStreamReader r(std::string_view{bad});
  r.MoreFieldOnRow();
  EXPECT_EQ(r.ReadString(), "a\xEF\xBF\xBDz");
  EXPECT_EQ(r.ReadInt(), 7);

  const std::string good = File("string", "S", "text\n");
  DataStreamReader g(std::string_view{good});
  const std::string_view* cell = g.txt().GetField(3, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_GE(cell->data(), good.data());
  EXPECT_LT(cell->data(), good.data() + good.size());
}

TEST(DataStreamReader, EscapesAndVectors) {
  const std::pair<std::string, std::string> escapes[] = {
      {"a\\nb", "a\nb"}, {"a\\\\n", "a\\n"}, {"a\\x", "a\\x"}, {"a\\", "a\\"}, {"plain", "plain"}};
  for (auto& [in, want] : escapes) EXPECT_EQ(DataStreamReader::Unescape(in), want) << in;

  DataStreamReader r(File("vector3\tvector3\tvector2", "A\tB\tC", "(1.5,2,3)\t1,2\t(1,2)\n"));
  r.MoreFieldOnRow();
  auto a = r.ReadVector3();
  EXPECT_FLOAT_EQ(a.x, 1.5f);
  EXPECT_FLOAT_EQ(a.z, 3.0f);
  auto b = r.ReadVector3();
  EXPECT_FLOAT_EQ(b.y, 2.0f);
  EXPECT_FLOAT_EQ(b.z, 0.0f);
  auto c = r.ReadVector2();  // parentheses are not removed for two components
  EXPECT_FLOAT_EQ(c.x, 0.0f);
  EXPECT_FLOAT_EQ(c.y, 0.0f);
}

TEST(DataStreamReader, RepeatedColumnNameReadsTheFirstColumnAlsoInTheTypeLine) {
  DataStreamReader r(File("INT\tstring\tByte\tinteger\tdouble", "A\tA\tB\tC\tD", "1\t2\t3\t4\t5\n"));
  EXPECT_EQ(r.fieldTypes(), (std::vector<FT>{FT::Int, FT::Int, FT::Int, FT::Unkown, FT::Unkown}));
  r.MoreFieldOnRow();
  EXPECT_EQ(r.ReadInt(), 1);
  EXPECT_EQ(r.ReadInt(), 1);
  EXPECT_EQ(r.ReadInt(), 3);
}

TEST(DataStreamReader, HeaderOnlyEmptyAndShortFiles) {
  EXPECT_EQ(DataStreamReader(File("int", "Id", "")).GetRowCount(), 0);
  DataStreamReader empty("");
  EXPECT_TRUE(empty.valid());
  EXPECT_EQ(empty.GetRowCount(), -3);
  EXPECT_FALSE(DataStreamReader("a\nb\n").valid());
}

TEST(DataStreamReader, ShortLineMarksTheRowAndTheNextRowStartsClean) {
  DataStreamReader r(File("int\tint", "A\tB", "1\n3\t4\n"));
  std::vector<int32_t> got;
  for (int row = 0; row < r.GetRowCount(); ++row) {
    for (int32_t c; (c = r.MoreFieldOnRow()) != -1;) got.push_back(r.ReadInt());
    EXPECT_EQ(r.RowFaultColumn(), row == 0 ? 1 : -1);
  }
  EXPECT_EQ(got, (std::vector<int32_t>{1, 0, 3, 4}));
}

}  // namespace
}  // namespace Pellon
