// Entity-class and default-property bindings.
#include "objects_world_test.h"

namespace {

using BindingsTest = ObjectsWorldTest;

// Three fields of different kinds, so the test can check that a default keeps its member's exact
// kind. DescribeFields ties each lookup name to a member.
struct UnitRow {
  int32_t Level = 0;
  uint8_t Quality = 0;
  std::string Title;
  static void DescribeFields(DefaultFieldTable<UnitRow>& f) {
    f("Level", &UnitRow::Level)("Quality", &UnitRow::Quality)("Title", &UnitRow::Title);
  }
};

// A second row class, needed to show that a taken config id is refused for another row type as
// well.
struct OtherRow {
  int32_t Level = 0;
  static void DescribeFields(DefaultFieldTable<OtherRow>& f) { f("Level", &OtherRow::Level); }
};

TEST_F(BindingsTest, TheFirstEntityClassBoundToAConfigIdWins) {
  // Order matters: before Instance() runs, even id 0 has no class; afterwards it gives
  // PlayerEntity.
  EXPECT_FALSE(ServerEngineDataManager::GetEntityTypeByConfigID(0));
  ServerEngineDataManager::Instance();
  EXPECT_EQ(ServerEngineDataManager::GetEntityTypeByConfigID(0), EntityClasses::PlayerEntity);

  // Id 5001 keeps NpcEntity from the first call. Id 0 was already taken by PlayerEntity, so the
  // third call has no effect either.
  ServerEngineDataManager::BindEntityType(5001, EntityClasses::NpcEntity);
  ServerEngineDataManager::BindEntityType(5001, EntityClasses::ItemEntity);
  ServerEngineDataManager::BindEntityType(0, EntityClasses::NpcEntity);
  EXPECT_EQ(ServerEngineDataManager::GetEntityTypeByConfigID(5001), EntityClasses::NpcEntity);
  EXPECT_EQ(ServerEngineDataManager::GetEntityTypeByConfigID(0), EntityClasses::PlayerEntity);
  EXPECT_FALSE(ServerEngineDataManager::GetEntityTypeByConfigID(5002));

  // A class named at run time keeps its name after the caller's text is gone, and binds once.
  {
    std::string name = "Scripted.Kind";
    ServerEngineDataManager::BindEntityTypeName(5002, name);
    // Overwrites the characters at the same length, so a binding that merely pointed into this
    // string would now read as x's.
    name.assign(name.size(), 'x');
    ServerEngineDataManager::BindEntityTypeName(5002, "Other.Kind");
    ServerEngineDataManager::BindEntityTypeName(5003, "");
  }
  // The later "Other.Kind" did not replace the first name, and the empty name bound nothing to
  // 5003.
  EXPECT_EQ(ServerEngineDataManager::GetEntityTypeByConfigID(5002).typeName, "Scripted.Kind");
  EXPECT_FALSE(ServerEngineDataManager::GetEntityTypeByConfigID(5003));

  struct Case {
    int32_t type;
    EntityClass cls;
  };
  // Types 1 and 2 have classes of their own; 0 and 3 both end at BuildEntity.
  for (auto c : {Case{2, EntityClasses::TrapEntity}, Case{1, EntityClasses::GodStoneEntity},
                 Case{0, EntityClasses::BuildEntity}, Case{3, EntityClasses::BuildEntity}})
    EXPECT_EQ(ServerEngineDataManager::BuildNpcEntityClass(c.type), c.cls) << c.type;
}

TEST_F(BindingsTest, DefaultRowsFillMissingPropertiesByExactFieldName) {
  EXPECT_TRUE(ServerEngineDataManager::GetDefaultProperty(7, "Level").IsNone());
  EXPECT_EQ(ServerEngineDataManager::GetDefaultRecord("Items", 0), nullptr);

  auto row = std::make_shared<UnitRow>();
  row->Level = 3;
  row->Quality = 2;
  ASSERT_TRUE(ServerEngineDataManager::BindDefaultProperty<UnitRow>(7, row));
  NetValue level = ServerEngineDataManager::GetDefaultProperty(7, "Level");
  EXPECT_EQ(level, engine::Value(int32_t{3}));
  // Equal numbers but not the same value object, since Same compares identity.
  EXPECT_FALSE(level.Same(ServerEngineDataManager::GetDefaultProperty(7, "Level")));  // a new value per read
  EXPECT_EQ(ServerEngineDataManager::GetDefaultProperty(7, "Quality").Kind(), NetValueKind::UInt8);
  // The name match is case-sensitive, and id 8 has no row at all.
  EXPECT_TRUE(ServerEngineDataManager::GetDefaultProperty(7, "level").IsNone());
  EXPECT_TRUE(ServerEngineDataManager::GetDefaultProperty(8, "Level").IsNone());

  // A config id binds once, whatever the row class.
  EXPECT_FALSE(ServerEngineDataManager::BindDefaultProperty<UnitRow>(7, std::make_shared<UnitRow>()));
  EXPECT_FALSE(ServerEngineDataManager::BindDefaultProperty<OtherRow>(7, std::make_shared<OtherRow>()));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Duplicate key"));
  EXPECT_EQ(ServerEngineDataManager::GetDefaultProperty(7, "Level"), engine::Value(int32_t{3}));

  // An object of that config id reads the row's current value once and keeps it, silently.
  NetObject obj(1, 7);
  int heard = 0;
  obj.RegisterPropertyChange([&](NetObject*, const std::string&, const NetValue&, const NetValue&) { ++heard; });
  // The row is edited after obj was built, and 4 is what the object gets, so the row is read at
  // the first access and not at construction. HasProperty already stores that 4, which is why the
  // later 5 is not seen.
  row->Level = 4;
  EXPECT_TRUE(obj.HasProperty("Level"));
  row->Level = 5;
  EXPECT_EQ(obj.GetProperty<int32_t>("Level", 0), 4);
  // The row's empty Title counts as a value, so the caller's "none" is not used.
  EXPECT_EQ(obj.GetProperty<std::string>("Title", "none"), "");
  EXPECT_EQ(heard, 0);
}

}  // namespace
