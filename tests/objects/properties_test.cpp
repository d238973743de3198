// Properties of server objects: identity of values, first values, defaults stored on read,
// exact kinds, server property messages and the live callback list.
#include "objects_test_util.h"

namespace {

using PropertiesTest = ObjectsTest;

// Keeps copies as text, so entries stay readable after the callback returns. The old kind is kept
// as well, because text alone would not tell an absent value from an empty one.
struct Change {
  std::string name;
  std::string oldVal;
  std::string newVal;
  NetValueKind oldKind;
};

// The callback holds a pointer to this log, which must therefore outlive the notifications.
struct PropLog {
  std::vector<Change> changes;
  NetObjectPropChangeCallback Callback() {
    return [this](NetObject*, const std::string& n, const NetValue& o, const NetValue& v) {
      changes.push_back({n, o.ToString(), v.ToString(), o.Kind()});
    };
  }
};

TEST_F(PropertiesTest, AChangeIsANewValueObjectAndTheFirstOldValueIsTheKindsZero) {
  NetObject obj(1, 10);
  PropLog log;
  obj.RegisterPropertyChange(log.Callback());

  // The first int reports an old value of Int32 zero, but the first string reports an old value of
  // kind None.
  obj.SetProperty("Level", NetValue::Of(int32_t{5}));
  obj.SetProperty("Name", NetValue::Of(std::string("Ann")));
  NetValue five = NetValue::Of(int32_t{5});
  obj.SetProperty("Level", five);  // equal number, another value object: a change
  obj.SetProperty("Level", five);  // the very same value object: nothing
  obj.SetProperty("Level", NetValue());  // none: refused

  // Five calls give three changes: Level to 5, Name to "Ann", and Level from 5 to the other 5.
  ASSERT_EQ(log.changes.size(), 3u);
  EXPECT_EQ(log.changes[0].oldKind, NetValueKind::Int32);
  EXPECT_EQ(log.changes[0].oldVal, "0");
  EXPECT_EQ(log.changes[1].oldKind, NetValueKind::None);
  EXPECT_EQ(log.changes[2].oldVal, "5");
  EXPECT_EQ(log.changes[2].newVal, "5");
  EXPECT_TRUE(obj.GetProperty("Level") == five);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "SetProperty of Level without a value"));
}

TEST_F(PropertiesTest, ATypedReadStoresItsDefaultWithoutNotifying) {
  NetObject obj(1, 10);
  PropLog log;
  obj.RegisterPropertyChange(log.Callback());
  // The first read stores 7, so the second gets 7 and not its own default of 9.
  EXPECT_EQ(obj.GetProperty<int32_t>("Level", 7), 7);
  EXPECT_EQ(obj.GetProperty<int32_t>("Level", 9), 7);
  EXPECT_TRUE(obj.HasProperty("Level"));
  // Neither HasProperty nor the untyped read stores anything, so Missing is still missing for the
  // checks below.
  EXPECT_FALSE(obj.HasProperty("Missing"));
  EXPECT_TRUE(obj.GetProperty("Missing").IsNone());
  EXPECT_TRUE(log.changes.empty());

  EXPECT_TRUE(obj.GetPropertyUnsafe("Missing").IsNone());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "NetObject does not have property Missing"));
  // An absent property reports String as its type, not None, so the type cannot tell whether a
  // property exists.
  EXPECT_EQ(obj.GetPropertyType("Missing"), NetValueKind::String);
}

TEST_F(PropertiesTest, ServerPropertiesKeepTheirDeclaredKindExactly) {
  Declare({{"Hp", qv::DWORD}, {"Rank", qv::WORD}, {"Guid", qv::QWORD}, {"Flag", qv::BYTE}, {"Title", qv::STRING}});
  NetObject obj(1, 10);
  PropLog log;
  obj.RegisterPropertyChange(log.Callback());
  // Index 2, Guid, is left out, so four changes are heard, in the order of the message.
  ASSERT_TRUE(obj.SetProperites(AttrsOf({{0, Int(300)}, {1, Int(70000)}, {3, Int(300)}, {4, Text("Sir")}})));
  ASSERT_EQ(log.changes.size(), 4u);
  EXPECT_EQ(log.changes[0].name, "Hp");
  EXPECT_EQ(log.changes[3].name, "Title");

  EXPECT_EQ(obj.GetPropertyType("Rank"), NetValueKind::Int16);
  // The declared width cuts the number: 70000 - 65536 = 4464 for the 16-bit Rank, and 300 - 256 =
  // 44 for the 8-bit Flag.
  EXPECT_EQ(obj.GetProperty<int16_t>("Rank", 0), 4464);
  EXPECT_EQ(obj.GetProperty<uint8_t>("Flag", 0), 44);
  EXPECT_EQ(obj.GetProperty<std::string>("Title", ""), "Sir");
  // No widening: another kind gives the caller's default, with a warning.
  console().Clear();
  EXPECT_EQ(obj.GetProperty<int32_t>("Rank", -1), -1);
  EXPECT_EQ(obj.GetProperty<int64_t>("Hp", -1), -1);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "Hp holds int32, not int64"));
  // The failed int64 read above did not store its -1 over the 300.
  EXPECT_EQ(obj.GetProperty<int32_t>("Hp", -1), 300);
}

TEST_F(PropertiesTest, CallbacksRunOverTheLiveList) {
  // What a callback does to the list while a change is being notified, and who hears it.
  struct Case {
    const char* name;
    // Run by the first callback in the middle of a notification; b is already registered at that
    // point and c is not.
    std::function<void(NetObject&, const NetObjectPropChangeCallback& b, const NetObjectPropChangeCallback& c)> act;
    std::vector<std::string> heard;
  };
  std::vector<std::string> heard;
  // The tag is noted before the extra step runs, so a callback is listed even when that step
  // removes it.
  auto make = [&](std::string tag, std::function<void()> extra = {}) {
    return NetObjectPropChangeCallback([&heard, tag, extra](NetObject*, const std::string&, const NetValue&,
                                                           const NetValue&) {
      heard.push_back(tag);
      if (extra) extra();
    });
  };
  // A callback added during the round is still heard in it, and one removed before its turn is
  // not. Clearing the list ends the round after A, which is itself being called at that moment.
  std::vector<Case> cases = {
      {"adds", [](NetObject& o, auto&, auto& c) { o.RegisterPropertyChange(c); }, {"A", "B", "C"}},
      {"removes the next", [](NetObject& o, auto& b, auto&) { o.UnregisterPropertyChange(b); }, {"A"}},
      {"clears", [](NetObject& o, auto&, auto&) { o.ClearChangeCallBack(); }, {"A"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    NetObject obj(1);
    NetObjectPropChangeCallback b = make("B");
    NetObjectPropChangeCallback cc = make("C");
    // The lambda refers to the locals of this loop pass, so the change has to be raised before
    // they go out of scope.
    obj.RegisterPropertyChange(make("A", [&] { c.act(obj, b, cc); }));
    obj.RegisterPropertyChange(b);
    obj.SetProperty("Hp", NetValue::Of(int32_t{1}));
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(PropertiesTest, ACallbackIsRemovedByItsTargetAndMember) {
  struct Listener {
    int calls = 0;
    void OnChange(NetObject*, const std::string&, const NetValue&, const NetValue&) { ++calls; }
  } listener;
  NetObject obj(1);
  obj.RegisterPropertyChange(NetObjectPropChangeCallback::Bind(&listener, &Listener::OnChange));
  // The same target and member again: the list keeps one entry, so the change below makes one
  // call, and a single removal empties the list.
  obj.RegisterPropertyChange(NetObjectPropChangeCallback::Bind(&listener, &Listener::OnChange));
  obj.SetProperty("Hp", NetValue::Of(int32_t{1}));
  EXPECT_EQ(listener.calls, 1);
  // A newly bound callback is enough to remove the earlier one, because the two match by target
  // and member.
  obj.UnregisterPropertyChange(NetObjectPropChangeCallback::Bind(&listener, &Listener::OnChange));
  obj.SetProperty("Hp", NetValue::Of(int32_t{2}));
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(obj.PropertyCallbackCount(), 0u);
}

TEST_F(PropertiesTest, CopyingPropertiesNotifiesOnlyWhatWasMissing) {
  NetObject src(1), dst(2);
  src.SetProperty("A", NetValue::Of(int32_t{1}));
  src.SetProperty("B", NetValue::Of(int32_t{2}));
  dst.SetProperty("A", NetValue::Of(int32_t{9}));
  PropLog log;
  dst.RegisterPropertyChange(log.Callback());
  // Fills gaps only: dst already has A and keeps its 9, while B is added and notified.
  dst.CopyPropertyAll(&src);
  ASSERT_EQ(log.changes.size(), 1u);
  EXPECT_EQ(log.changes[0].name, "B");
  EXPECT_EQ(dst.GetProperty<int32_t>("A", 0), 9);

  // The destination comes first here. Unlike the call above, this overwrites A from 9 to 1, and it
  // notifies nobody: the log still has its one entry.
  NetObject::CopyProperties(&dst, &src);
  EXPECT_EQ(dst.GetProperty<int32_t>("A", 0), 1);
  EXPECT_TRUE(dst.GetProperty("B") == src.GetProperty("B"));  // shared, the same value object
  EXPECT_EQ(log.changes.size(), 1u);
}

}  // namespace
