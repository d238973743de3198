/*
 * Checks how boxed values become typed protocol items and how those items turn back into values.
 * The sending tests convert values and inspect both the type tag and the field that carries the
 * number. The receiving tests fill one field and choose the tag by hand, since the tag decides
 * which field is read and how far it is narrowed. The last test drives a list through a cursor,
 * where writes append at the end and reads start at the cursor, so the order of its calls matters.
 */
#include "net/var_list_util.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace qv = QVEngineProtocol;

// Enums are sent by their underlying type: Color goes out as a DWORD, Tiny as a BYTE.
enum class Color : int32_t { Red = 7 };
enum class Tiny : uint8_t { One = 1 };

TEST(VarListUtil, SendingRows) {
  struct Row {
    const char* what;
    engine::Value value;
    qv::VarListDataTypes type;
    int32_t intVal;
    int64_t int64Val;
  };
  // Signed and unsigned integers of one width share a tag, so the tag does not tell them apart.
  // 32-bit and 64-bit unsigned maxima keep their bits and show up as -1 in the signed fields.
  const std::vector<Row> rows = {
      {"bool true", BoxValue(true), qv::BYTE, 1, 0},
      {"bool false", BoxValue(false), qv::BYTE, 0, 0},
      {"uint8", BoxValue(uint8_t{255}), qv::BYTE, 255, 0},
      {"int16", BoxValue(int16_t{-2}), qv::WORD, -2, 0},
      {"uint16", BoxValue(uint16_t{65535}), qv::WORD, 65535, 0},
      {"int32", BoxValue(int32_t{-5}), qv::DWORD, -5, 0},
      {"uint32 max", BoxValue(std::numeric_limits<uint32_t>::max()), qv::DWORD, -1, 0},
      {"int64", BoxValue(int64_t{1} << 40), qv::QWORD, 0, int64_t{1} << 40},
      {"uint64 max", BoxValue(std::numeric_limits<uint64_t>::max()), qv::QWORD, 0, -1},
      {"enum over int32", BoxValue(Color::Red), qv::DWORD, 7, 0},
      {"enum over uint8", BoxValue(Tiny::One), qv::BYTE, 1, 0},
  };
  for (const auto& r : rows) {
    // A fresh item per row lets the field that is not used be checked against its default of 0.
    qv::VarListItem item;
    VarListUtil::ReadObject(item, r.value);
    EXPECT_EQ(item.type(), r.type) << r.what;
    EXPECT_EQ(item.intval(), r.intVal) << r.what;
    EXPECT_EQ(item.int64val(), r.int64Val) << r.what;
  }

  qv::VarList list;
  VarListUtil::WriteArg(list, 1.5f);
  VarListUtil::WriteArg(list, 2.25);
  VarListUtil::WriteArg(list, engine::Value("hi"));
  // Stops here on a wrong count, because the indexed reads below need three items.
  ASSERT_EQ(list.args_size(), 3);
  EXPECT_EQ(list.args(0).type(), qv::FLOAT);
  EXPECT_EQ(list.args(0).floatval(), 1.5f);
  EXPECT_EQ(list.args(1).type(), qv::DOUBLE);
  EXPECT_EQ(list.args(1).doubleval(), 2.25);
  EXPECT_EQ(list.args(2).type(), qv::STRING);
  EXPECT_EQ(list.args(2).stringval(), "hi");
}

TEST(VarListUtil, UnsupportedArgumentsAppendNothing) {
  qv::VarList list;
  // All four values go to the same list, so the final count of 0 shows that no failed call left a
  // half-filled item behind.
  for (const engine::Value& v : {engine::Value(), BoxValue(int8_t{1}), BoxValue('c'),
                                 engine::Value(engine::ValueList{engine::Value(1)})}) {
    EXPECT_THROW(VarListUtil::WriteArg(list, v), NotSupportedError) << engine::Value::KindName(v.kind());
  }
  EXPECT_EQ(list.args_size(), 0);
}

TEST(VarListUtil, TableValueRows) {
  qv::VarData d;
  d.set_intval(300);
  // BYTE keeps the low 8 bits: 300 - 256 = 44.
  EXPECT_EQ(*VarListUtil::ToObject(d, qv::BYTE).TryGet<uint8_t>(), 44);
  d.set_intval(70000);
  // WORD keeps the low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(*VarListUtil::ToObject(d, qv::WORD).TryGet<int16_t>(), 4464);
  d.set_intval(-3);
  EXPECT_EQ(VarListUtil::ToObject(d, qv::DWORD), engine::Value(int32_t{-3}));
  d.set_int64val(int64_t{1} << 50);
  EXPECT_EQ(VarListUtil::ToObject(d, qv::QWORD), engine::Value(int64_t{1} << 50));
  // OBJECT reads the same 64-bit field as QWORD, so the value set above serves both.
  EXPECT_EQ(VarListUtil::ToObject(d, qv::OBJECT), engine::Value(int64_t{1} << 50));
  d.set_floatval(0.25f);
  EXPECT_EQ(VarListUtil::ToObject(d, qv::FLOAT), engine::Value(0.25f));
  d.set_doubleval(0.125);
  EXPECT_EQ(VarListUtil::ToObject(d, qv::DOUBLE), engine::Value(0.125));
  d.set_stringval("name");
  EXPECT_EQ(VarListUtil::ToObject(d, qv::STRING), engine::Value("name"));

  // For an unknown tag one call throws and the other returns an empty result, so callers can
  // choose how to handle it.
  for (int32_t bad : {0, 9, 10, -1}) {
    EXPECT_THROW(VarListUtil::ToObject(d, bad), NotSupportedError) << bad;
    EXPECT_FALSE(VarListUtil::TryToObject(d, bad)) << bad;
  }

  // An item is read by its own type.
  qv::VarListItem item;
  item.set_type(qv::OBJECT);
  item.set_int64val(77);
  EXPECT_EQ(VarListUtil::ToObject(item), engine::Value(int64_t{77}));
  item.set_type(static_cast<qv::VarListDataTypes>(12));
  EXPECT_THROW(VarListUtil::ToObject(item), NotSupportedError);
}

TEST(VarListWapper, CreatedPastTheCommandIdAndReadsFieldsWhateverTheType) {
  auto w = VarListWapper::CreateWapper();
  EXPECT_EQ(w->index, 1);
  w->WriteInt(7);
  ASSERT_EQ(w->varList->args_size(), 1);
  EXPECT_EQ(w->varList->args(0).type(), qv::DWORD);
  try {
    w->ReadInt();  // index 1: past the one item
    FAIL() << "read past the end";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "varList.Args.Count");
  }
  // The cursor starts at 1, so it has to be moved back to reach the first item.
  w->index = 0;
  EXPECT_EQ(w->ReadInt(), 7);

  w->WriteInt64(5);
  w->WriteFloat(1.5f);
  w->WriteString("s");
  EXPECT_EQ(w->varList->args(1).type(), qv::QWORD);
  EXPECT_EQ(w->varList->args(2).type(), qv::FLOAT);
  EXPECT_EQ(w->varList->args(3).type(), qv::STRING);
  // The cursor is now at 1, and the three reads take items 1, 2 and 3 in turn. ReadInt does not
  // check the tag, so it yields 0 and not the 5 stored in the 64-bit field.
  EXPECT_EQ(w->ReadInt(), 0);  // the QWORD item's intVal
  EXPECT_EQ(w->ReadFloat(), 1.5f);
  EXPECT_EQ(w->ReadString(), "s");
}

}  // namespace
