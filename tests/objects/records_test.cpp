// Server and client records: row insertion and its notification order, removals, cell writes,
// clears, client rebuild marks, reads through client, server and default rows.
#include "objects_test_util.h"

namespace {

using Change = NetObjectRecordChangeTypes;

class RecordsTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    Declare({{"REC_Items", qv::DWORD}}, {{"Items", {qv::DWORD, qv::DWORD}}, {"Bag", {qv::DWORD, qv::STRING, qv::DWORD}}});
  }
};

TEST_F(RecordsTest, ServerRowsReachEachCallbackInTurnAndPadWithAbsentRows) {
  NetObject obj(1);
  RecordLog log;
  NetObjectRecordChangeCallback late = log.Callback("late");
  obj.RegisterRecordChange("Items", log.Callback("A"));
  // A callback registered while rows are announced is not called for them.
  obj.RegisterRecordChange("Items", [&](NetObject* o, const std::string&, Change, int32_t, int32_t, const NetValue&) {
    log.lines.push_back("B");
    o->RegisterRecordChange("Items", late);
  });
  ASSERT_TRUE(obj.AddRecordRow(0, 3, 2, IntCells({1, 2, 3, 4})));
  EXPECT_EQ(RowsText(obj.ServerRecord("Items")), "-|-|-|1,2|3,4");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"A 0 3 -1", "A 0 4 -1", "B", "B"}));

  // Inserting moves the later rows back.
  ASSERT_TRUE(obj.AddRecordRow(0, 1, 1, IntCells({7, 8})));
  EXPECT_EQ(RowsText(obj.ServerRecord("Items")), "-|7,8|-|-|1,2|3,4");
  EXPECT_EQ(obj.GetRecordRowNum("Items"), 6);
}

TEST_F(RecordsTest, ServerRemovalsWritesAndClears) {
  NetObject obj(1);
  ASSERT_TRUE(obj.AddRecordRow(0, 0, 3, IntCells({1, 2, 3, 4, 5, 6})));
  std::vector<std::string> removed;
  obj.RegisterRecordChange("Items", [&](NetObject*, const std::string&, Change t, int32_t row, int32_t, const NetValue& old) {
    if (t == Change::RemoveRow) removed.push_back(std::to_string(row) + ":" + CellsText(NetObject::RowOf(old)));
    if (t == Change::SetValue) removed.push_back("set " + std::to_string(row) + " old " + old.ToString());
  });
  ASSERT_TRUE(obj.RemoveRecordRow(0, 1));
  EXPECT_EQ(RowsText(obj.ServerRecord("Items")), "1,2|5,6");
  // A write past the last row pads, and an absent row is filled as wide as the declaration.
  ASSERT_TRUE(obj.SetRecordValue(0, CellAt(3, 1, Int(9))));
  EXPECT_EQ(RowsText(obj.ServerRecord("Items")), "1,2|5,6|-|.,9");
  ASSERT_TRUE(obj.SetRecordValue(0, CellAt(0, 0, Int(8))));
  EXPECT_EQ(removed, (std::vector<std::string>{"1:3,4", "set 3 old ", "set 0 old 1"}));

  RecordLog log;
  obj.RegisterRecordChange("Bag", log.Callback("bag"));
  ASSERT_TRUE(obj.ClearRecord(1));  // never held: still notified
  EXPECT_EQ(log.lines, std::vector<std::string>{"bag 3 -1 -1"});
  obj.ClearRecord("Bag");  // no client record of that name: nothing
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(RecordsTest, ClientRecordsAreMarkedUntilRefreshed) {
  NetObject obj(1);
  RecordLog log;
  obj.RegisterRecordChange("Quest", log.Callback("q"));
  obj.AddRecordRow("Quest", 0, RecordRow{NetValue::Of(int32_t{1})});
  obj.OnClientRecordRefreshed("Quest");
  obj.OnClientRecordRefreshed("Quest");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"q 0 0 -1", "q 4 -1 -1"}));

  // Overwriting a row does not mark the record.
  BoxedList list = ListOf({engine::Value(int32_t{5})});
  ASSERT_TRUE(obj.SetRecordRow("Quest", 0, list, 0, 1));
  obj.OnClientRecordRefreshed("Quest");
  EXPECT_EQ(log.lines.back(), "q 2 0 -1");
  EXPECT_FALSE(obj.SetRecordRow("Quest", 1, list, 0, 1));

  // A cell one past the row's end extends it.
  obj.SetRecordValue("Quest", 0, 1, NetValue::Of(int32_t{6}));
  EXPECT_EQ(RowsText(obj.ClientRecord("Quest")), "5,6");
  EXPECT_EQ(log.lines.back(), "q 2 0 1");
  EXPECT_TRUE(obj.IsClientRecordChanged("Quest"));

  // Appending from a list: rows of 4 grow to 5 from items 3 and 4.
  for (int i = 0; i < 3; ++i) obj.AddRecordRow("Quest", 1 + i, RecordRow{});
  BoxedList items = ListOf({engine::Value(int32_t{0}), engine::Value(int32_t{1}), engine::Value(int32_t{2}),
                            engine::Value(int32_t{3}), engine::Value(int32_t{4})});
  ASSERT_TRUE(obj.AddRecordRow("Quest", items, 3, 2));
  EXPECT_EQ(obj.GetRecordRowNum("Quest"), 5);
  EXPECT_EQ(obj.GetRecordValue<int32_t>("Quest", 4, 1), 4);
  EXPECT_FALSE(obj.AddRecordRow("Quest", items, 4, 2));
}

TEST_F(RecordsTest, ReadsPreferTheClientRecordThenServerThenBoundDefaults) {
  NetObject obj(1);
  ASSERT_TRUE(obj.AddRecordRow(0, 0, 1, IntCells({1, 2})));
  EXPECT_EQ(obj.GetRecordValue<int32_t>("Items", 0, 1), 2);
  obj.AddRecordRow("Items", 0, RecordRow{NetValue::Of(int32_t{10}), NetValue::Of(int32_t{20})});
  EXPECT_EQ(obj.GetRecordValue<int32_t>("Items", 0, 1), 20);

  struct Case {
    int32_t row, column;
  };
  for (auto c : {Case{-1, 0}, Case{0, -1}, Case{0, 2}, Case{1, 0}}) {
    EXPECT_TRUE(obj.GetRecordValue("Items", c.row, c.column).IsNone());
    EXPECT_EQ(obj.GetRecordValue<int32_t>("Items", c.row, c.column), 0);
  }
  RecordRow row{NetValue::Of(int32_t{1})};
  EXPECT_FALSE(obj.GetRecordRow("Items", 3, &row));
  EXPECT_TRUE(row.empty());

  // Nothing held and nothing bound: 0 rows, and the reference property is left as 0.
  EXPECT_EQ(obj.GetRecordRowNum("Gems"), 0);
  EXPECT_EQ(obj.GetPropertyType("REC_Gems"), NetValueKind::Int32);

  // Default rows chosen by the reference property.
  auto rows = std::make_shared<RecordRows>(RecordRows{std::make_shared<RecordRow>(RecordRow{NetValue::Of(int32_t{42})})});
  ASSERT_TRUE(ServerEngineDataManager::BindDefaultRecord("Gems", 7, rows));
  NetObject other(2);
  other.SetProperty("REC_Gems", NetValue::Of(int32_t{7}));
  EXPECT_EQ(other.GetRecordValue<int32_t>("Gems", 0, 0), 42);
  EXPECT_FALSE(ServerEngineDataManager::BindDefaultRecord("Gems", 7, rows));
}

TEST_F(RecordsTest, CopyingRecordsCopiesRowsAndSharesValues) {
  NetObject src(1), dst(2);
  ASSERT_TRUE(src.AddRecordRow(0, 1, 1, IntCells({1, 2})));
  src.AddRecordRow("Quest", 0, RecordRow{NetValue::Of(int32_t{3})});
  NetObject::CopyRecords(&dst, &src);
  EXPECT_EQ(RowsText(dst.ServerRecord("Items")), "-|1,2");
  EXPECT_NE((*dst.ServerRecord("Items"))[1], (*src.ServerRecord("Items"))[1]);
  EXPECT_TRUE((*(*dst.ServerRecord("Items"))[1])[0] == (*(*src.ServerRecord("Items"))[1])[0]);
  EXPECT_EQ(RowsText(dst.ClientRecord("Quest")), "3");
  EXPECT_FALSE(dst.IsClientRecordChanged("Quest"));
}

}  // namespace
