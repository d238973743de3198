// Server messages with indexes, counts or sizes outside what was declared or is held: each is
// rejected whole with a warning and changes nothing. Values of another kind than declared are
// skipped one by one.
#include <limits>

#include "objects_world_test.h"

namespace {

// Messages address declarations by position: Hp 0, Blob 1, Name 2, and Items 0, Broken 1, Odd 2.
// Three of them are there to be refused: Blob's type has no value kind, Broken claims five columns
// with two types, and Odd's second column is UNKNOWN.
class HostileTest : public ObjectsWorldTest {
 protected:
  void SetUp() override {
    ObjectsWorldTest::SetUp();
    Declare({{"Hp", qv::DWORD}, {"Blob", qv::USER_DATA}, {"Name", qv::STRING}},
            {{"Items", {qv::DWORD, qv::DWORD}},
             {"Broken", {qv::DWORD, qv::DWORD}, 5},
             {"Odd", {qv::DWORD, qv::UNKNOWN}}});
  }
};

TEST_F(HostileTest, ObjectMessagesOutsideTheDeclarationsChangeNothing) {
  // The largest row or count a message can carry: adding one to it, or multiplying it by two
  // columns, no longer fits in 32 bits.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Takes the row count apart from the cells, so the two can disagree.
  auto recData = [](int32_t index, int32_t rows, std::vector<int32_t> cells) {
    qv::RecData d;
    d.set_recindex(index);
    d.set_rowcount(rows);
    *d.mutable_rowvalues()->mutable_args() = IntCells(std::move(cells));
    return d;
  };
  // The apply function sends one message and returns the object's own verdict, which has to be
  // false in each case.
  struct Case {
    const char* name;
    std::function<bool(NetObject&)> apply;
  };
  // The property cases put a good entry (Hp = 5) before the bad one, so a message applied entry by
  // entry would show up as a changed Hp. Row numbers are relative to the two Items rows set up
  // below: removing row 2 is one past the end, and 2 + kMaxRecordPadding + 1 leaves one absent row
  // too many. A count of 1000000 would need 2000000 values where four are given.
  std::vector<Case> cases = {
      {"property index past the declarations", [](NetObject& o) { return o.SetProperites(AttrsOf({{0, Int(5)}, {7, Int(1)}})); }},
      {"negative property index", [](NetObject& o) { return o.SetProperites(AttrsOf({{0, Int(5)}, {-1, Int(1)}})); }},
      {"property without a value kind", [](NetObject& o) { return o.SetProperites(AttrsOf({{0, Int(5)}, {1, Int(1)}})); }},
      {"huge row", [](NetObject& o) { return o.AddRecordRow(0, kMax, 1, IntCells({1, 2})); }},
      {"row padding past its cap", [](NetObject& o) { return o.AddRecordRow(0, 2 + NetObject::kMaxRecordPadding + 1, 1, IntCells({1, 2})); }},
      {"row count beyond the values", [](NetObject& o) { return o.AddRecordRow(0, 0, 1000000, IntCells({1, 2, 3, 4})); }},
      {"huge row count", [](NetObject& o) { return o.AddRecordRow(0, 0, kMax, IntCells({1, 2})); }},
      {"negative row count", [](NetObject& o) { return o.AddRecordRow(0, 0, -1, IntCells({1, 2})); }},
      {"negative row", [](NetObject& o) { return o.AddRecordRow(0, -1, 1, IntCells({1, 2})); }},
      {"undeclared record", [](NetObject& o) { return o.AddRecordRow(9, 0, 1, IntCells({1, 2})); }},
      {"negative record index", [](NetObject& o) { return o.AddRecordRow(-1, 0, 1, IntCells({1, 2})); }},
      {"more columns than column types", [](NetObject& o) { return o.AddRecordRow(1, 0, 1, IntCells({1, 2, 3, 4, 5})); }},
      {"column without a value kind", [](NetObject& o) { return o.AddRecordRow(2, 0, 1, IntCells({1, 2})); }},
      {"removal past the end", [](NetObject& o) { return o.RemoveRecordRow(0, 2); }},
      {"negative removal", [](NetObject& o) { return o.RemoveRecordRow(0, -1); }},
      {"removal from an undeclared record", [](NetObject& o) { return o.RemoveRecordRow(5, 0); }},
      {"cell past the declared columns", [](NetObject& o) { return o.SetRecordValue(0, CellAt(0, 2, Int(9))); }},
      {"negative cell column", [](NetObject& o) { return o.SetRecordValue(0, CellAt(0, -1, Int(9))); }},
      {"cell far past the last row", [](NetObject& o) { return o.SetRecordValue(0, CellAt(kMax, 0, Int(9))); }},
      {"negative cell row", [](NetObject& o) { return o.SetRecordValue(0, CellAt(-1, 0, Int(9))); }},
      {"cell of an over-wide record", [](NetObject& o) { return o.SetRecordValue(1, CellAt(0, 0, Int(9))); }},
      {"second cell of a list bad",
       [](NetObject& o) {
         // The first cell is valid and would turn 1 into 9; column 5 of a two-column record has to
         // stop both.
         google::protobuf::RepeatedPtrField<qv::SetRecEntry> cells;
         *cells.Add() = CellAt(0, 0, Int(9));
         *cells.Add() = CellAt(0, 5, Int(9));
         return o.SetRecordValues(0, cells);
       }},
      {"clear of an undeclared record", [](NetObject& o) { return o.ClearRecord(5); }},
      {"records of a new object, the second bad",
       [&](NetObject& o) {
         // The first record is sound. The second claims three rows of two columns, six cells, but
         // brings two, and that must keep the first one out too.
         google::protobuf::RepeatedPtrField<qv::RecData> recs;
         *recs.Add() = recData(0, 1, {5, 6});
         *recs.Add() = recData(0, 3, {7, 8});
         return o.SetRecords(recs);
       }},
  };

  // A fresh object for each case, so no case depends on what an earlier one left behind.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetObject obj(1);
    ASSERT_TRUE(obj.SetProperites(AttrsOf({{0, Int(1)}, {2, Text("x")}})));
    // Items now holds the rows 1,2 and 3,4.
    ASSERT_TRUE(obj.AddRecordRow(0, 0, 2, IntCells({1, 2, 3, 4})));
    const std::string before = StateOf(obj, {"Items", "Broken", "Odd"});
    int heard = 0;
    // Registered after the setup, so the counter sees nothing but the message under test.
    obj.RegisterPropertyChange([&](NetObject*, const std::string&, const NetValue&, const NetValue&) { ++heard; });
    for (const char* r : {"Items", "Broken", "Odd"})
      obj.RegisterRecordChange(r, [&](NetObject*, const std::string&, NetObjectRecordChangeTypes, int32_t, int32_t,
                                      const NetValue&) { ++heard; });
    // Drops earlier output, so the warning expected below can come only from this case.
    console().Clear();

    // A refusal shows in four ways at once: a false result, an unchanged state, no callback and a
    // warning.
    EXPECT_FALSE(c.apply(obj));
    EXPECT_EQ(StateOf(obj, {"Items", "Broken", "Odd"}), before);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(console().Has(engine::Channel::Warning, "[NetObject] Rejected")) << console().Dump();
  }
}

// A value in another field than its property's declared type would read as a zero or an empty
// text the server never sent: it is skipped with one warning per object and property, and the
// rest of the message applies.
TEST_F(HostileTest, PropertyValuesOfAnotherKindAreSkippedWithOneWarningEach) {
  // Carries its number in the 64-bit field alone, which does not fit a DWORD even though 5 would.
  qv::VarData big;
  big.set_int64val(5);
  // Two fields are set. The int matches the declaration, yet the value is still skipped and
  // reported as STRING.
  qv::VarData both = Int(2);
  both.set_stringval("2");
  // The line is a part of the expected warning, with the object number and property name where the
  // case checks them.
  struct Case {
    const char* name;
    int index;
    qv::VarData value;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"text for a DWORD", 0, Text("12"), "object 7: Hp is declared DWORD but the value is STRING"},
      {"int for a STRING", 2, Int(12), "object 7: Name is declared STRING but the value is DWORD"},
      {"QWORD for a DWORD", 0, big, "Hp is declared DWORD but the value is QWORD"},
      {"int and text together for a DWORD", 0, both, "Hp is declared DWORD but the value is STRING"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetObject obj(7);
    ASSERT_TRUE(obj.SetProperites(AttrsOf({{0, Int(1)}, {2, Text("x")}})));
    // The property the case does not aim at; it gets a good value in the same message.
    const int other = c.index == 0 ? 2 : 0;
    console().Clear();
    // A value of the wrong kind does not fail the message. With text for Hp, Hp stays 1 and Name
    // becomes "y"; with an int for Name, Name stays "x" and Hp becomes 4.
    ASSERT_TRUE(obj.SetProperites(AttrsOf({{c.index, c.value}, {other, other == 0 ? Int(4) : Text("y")}})));
    EXPECT_EQ(obj.GetProperty<int32_t>("Hp", 0), c.index == 0 ? 1 : 4);
    EXPECT_EQ(obj.GetProperty<std::string>("Name", ""), c.index == 2 ? "x" : "y");
    EXPECT_TRUE(console().Has(engine::Channel::Warning, c.line)) << console().Dump();
    EXPECT_EQ(console().Count(engine::Channel::Warning), 1) << console().Dump();
    // Once per object and property.
    ASSERT_TRUE(obj.SetProperites(AttrsOf({{c.index, c.value}})));
    // The console was not cleared since the first warning, so a count still at 1 means the repeat
    // was silent.
    EXPECT_EQ(console().Count(engine::Channel::Warning), 1) << console().Dump();
    // Another object gets its own warning for the same property, and the skipped value does not
    // create the property.
    NetObject next(8);
    ASSERT_TRUE(next.SetProperites(AttrsOf({{c.index, c.value}})));
    EXPECT_TRUE(console().Has(engine::Channel::Warning, "object 8")) << console().Dump();
    EXPECT_FALSE(next.HasProperty(c.index == 0 ? "Hp" : "Name"));
  }
  // Zeros fit every kind, so a cleared value of the declared kind still applies.
  NetObject obj(9);
  console().Clear();
  // An int of 0 and an empty text are real values here: they apply without a warning, and Hp
  // exists afterwards.
  ASSERT_TRUE(obj.SetProperites(AttrsOf({{0, Int(0)}, {2, Text("")}})));
  EXPECT_EQ(console().Count(engine::Channel::Warning), 0) << console().Dump();
  EXPECT_TRUE(obj.HasProperty("Hp"));
}

TEST_F(HostileTest, ScenesViewsAndVirtualRecordsOutsideTheirRangesChangeNothing) {
  NetObjectManager::Instance();
  auto& events = RecordSceneEvents();
  // A negative capacity, the largest int and one past the cap give no view, while a capacity of 0
  // is accepted below.
  for (int32_t cap : {-1, std::numeric_limits<int32_t>::max(), NetView::kMaxCapacity + 1})
    EXPECT_EQ(NetView::Create(3, cap), nullptr) << cap;
  EXPECT_NE(NetView::Create(3, 0), nullptr);

  // The three domains must be refused on every path: adding a scene or an object fails, each
  // lookup gives null, and removing is harmless. Note that 255 itself is already out of range.
  for (int32_t domain : {-1, 255, 300}) {
    SCOPED_TRACE(domain);
    EXPECT_FALSE(NetObjectManager::AddScene(domain, 1, AttrsOf({})));
    EXPECT_FALSE(NetObjectManager::AddSceneObject(domain, std::make_shared<NetObject>(1)));
    EXPECT_EQ(NetObjectManager::GetNetScene(domain), nullptr);
    EXPECT_EQ(NetObjectManager::GetNetObject(domain, qv::Scene, 0), nullptr);
    EXPECT_EQ(NetObjectManager::GetSceneObject(domain, 1), nullptr);
    NetObjectManager::RemoveScene(domain);
  }
  // A scene entry whose properties are bad enters nothing.
  EXPECT_FALSE(NetObjectManager::AddScene(2, 1, AttrsOf({{0, Int(1)}, {99, Int(1)}})));
  // The first entry is valid, but index 99 is not declared. Neither a scene nor an event is left,
  // so the properties have to be judged before the scene is entered and announced.
  EXPECT_EQ(NetObjectManager::GetNetScene(2), nullptr);
  // This refers to the fixture's own list, so it covers all the attempts since the recording
  // began, the removals included.
  EXPECT_TRUE(events.empty());

  // Virtual records without a main player, or with a bad shape.
  BoxedList good = ListOf({engine::Value("Heroes"), engine::Value(int32_t{0}), engine::Value(int32_t{1}),
                           engine::Value(int32_t{5})});
  // The list is well formed, so the absent main player is the only reason to refuse it.
  NetObjectManager::OnVirtualRecordAdd(kAdd, good);
  NetObjectManager::OnVirtualRecordClear(kClear, good);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "VIRTUAL_RECORD_ADD without a main player"));

  auto player = std::make_shared<NetObject>(5);
  // From here a main player exists, so the lists below can fail only by their shape.
  NetObjectManager::AddSceneObject(0, player);
  NetObjectManager::SetMainPlayerID(5);
  // In turn: a third argument of 0, then of -2, a second argument of -1, a list that ends after
  // two arguments, and text where a number belongs.
  std::vector<BoxedList> bad;
  bad.push_back(ListOf({engine::Value("Heroes"), engine::Value(int32_t{0}), engine::Value(int32_t{0}), engine::Value(int32_t{5})}));
  bad.push_back(ListOf({engine::Value("Heroes"), engine::Value(int32_t{0}), engine::Value(int32_t{-2}), engine::Value(int32_t{5})}));
  bad.push_back(ListOf({engine::Value("Heroes"), engine::Value(int32_t{-1}), engine::Value(int32_t{1}), engine::Value(int32_t{5})}));
  bad.push_back(ListOf({engine::Value("Heroes"), engine::Value(int32_t{0})}));
  bad.push_back(ListOf({engine::Value("Heroes"), engine::Value("zero"), engine::Value(int32_t{1})}));
  for (auto& args : bad) {
    // Finish gets the same bad list right after Add, since either message could otherwise leave a
    // record behind.
    NetObjectManager::OnVirtualRecordAdd(kAdd, args);
    NetObjectManager::OnVirtualRecordFinish(kFinish, args);
  }
  // An empty list lacks even the record name.
  NetObjectManager::OnVirtualRecordClear(kClear, BoxedList());
  EXPECT_EQ(player->ClientRecord("Heroes"), nullptr);
  // Without record names StateOf lists properties alone, so an empty text means the player gained
  // none.
  EXPECT_EQ(StateOf(*player), "");
}

// The two caps taken exactly: at the limit accepted, one past it refused.
TEST_F(HostileTest, RecordCapsHoldAtExactlyTheirLimit) {
  // Replaces the fixture's declarations with a single one-column record, so the number of values
  // equals the number of rows.
  Declare({{"Hp", qv::DWORD}}, {{"One", {qv::DWORD}}});
  {
    NetObject obj(1);
    ASSERT_TRUE(obj.AddRecordRow(0, 0, 2, IntCells({1, 2})));
    // Rows 0 and 1 exist, so this leaves exactly kMaxRecordPadding absent rows before the new one.
    // The record then has 3 + kMaxRecordPadding rows, and the cell below would need one absent row
    // more than the cap allows.
    EXPECT_TRUE(obj.AddRecordRow(0, 2 + NetObject::kMaxRecordPadding, 1, IntCells({3})));
    EXPECT_FALSE(obj.SetRecordValue(0, CellAt(3 + NetObject::kMaxRecordPadding + NetObject::kMaxRecordPadding + 1, 0, Int(9))));
  }
  NetObject obj(2);
  // Fills the second object to one row below the cap.
  const std::vector<int32_t> values(static_cast<size_t>(NetObject::kMaxRecordRows) - 1, 7);
  ASSERT_TRUE(obj.AddRecordRow(0, 0, NetObject::kMaxRecordRows - 1, IntCells(values)));
  // Two more rows would make kMaxRecordRows + 1. Because the refusal adds neither row, the single
  // row that follows still fits and reaches the cap exactly.
  EXPECT_FALSE(obj.AddRecordRow(0, 0, 2, IntCells({1, 2}))) << "one past the cap";
  EXPECT_TRUE(obj.AddRecordRow(0, 0, 1, IntCells({1}))) << "exactly the cap";
  EXPECT_FALSE(obj.AddRecordRow(0, 0, 1, IntCells({1})));
  // Row numbers start at 0, so kMaxRecordRows would be a new row beyond the cap, while
  // kMaxRecordRows - 1 is the last one held and can be overwritten.
  EXPECT_FALSE(obj.SetRecordValue(0, CellAt(NetObject::kMaxRecordRows, 0, Int(9))));
  EXPECT_TRUE(obj.SetRecordValue(0, CellAt(NetObject::kMaxRecordRows - 1, 0, Int(9))));
}

}  // namespace
