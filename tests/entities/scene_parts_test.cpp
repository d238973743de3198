// The selection marker rules and the small scene components.
#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "entities/scene_components.h"
#include "entities/entity_services.h"
#include "entities/selection_define.h"
#include "objects/net_object.h"

namespace {

using ScenePartsTest = engine::testing::WorldFixture;

TEST_F(ScenePartsTest, SelectionMarkerScaleNamesAndEffects) {
  // A reference into the current services, so the values written here are the ones
  // GetSelectionScale reads.
  SelectionDefine::Scale& scale = EntityServices::Ensure().selection;
  scale = {1.5f, 1, 2.5f};
  struct Case {
    float value, scale;
  };
  // The results fit the value times 1.5, held between 1 and 2.5: 2 gives 3 and is cut to 2.5, 0.5
  // gives 0.75 and is raised to 1, and 1 gives 1.5.
  for (auto c : {Case{2, 2.5f}, Case{0.5f, 1}, Case{1, 1.5f}})
    EXPECT_FLOAT_EQ(SelectionDefine::GetSelectionScale(c.value), c.scale) << c.value;
  // The maximum is tested first.
  scale.scaleMin = 3;
  EXPECT_FLOAT_EQ(SelectionDefine::GetSelectionScale(2), 2.5f);

  using K = SelectionDefine::SelectionEnum;
  struct Kind {
    K kind;
    const char* name;
    int32_t effect;
  };
  // Boss and GodStone have an effect but no name. The cast 9 matches none of the listed kinds and
  // gives the same empty name and 0 as None.
  for (auto k : {Kind{K::None, "", 0}, Kind{K::Opponent, "opponent", 602000003}, Kind{K::Teammate, "teammate", 602000002},
                 Kind{K::Build, "build", 602000005}, Kind{K::Boss, "", 602000035}, Kind{K::GodStone, "", 602000036},
                 Kind{static_cast<K>(9), "", 0}}) {
    EXPECT_EQ(SelectionDefine::GetSelectionName(k.kind), k.name);
    EXPECT_EQ(SelectionDefine::GetSelectionEffectId(k.kind), k.effect);
  }
}

TEST_F(ScenePartsTest, SceneComponentsShowGroupsAndShareTheObjectsProperties) {
  auto& holder = engine::SceneObject::Create("holder");
  auto& group = holder.AddComponent<ArrayObj>();
  group.Hide();  // an empty list: nothing
  auto& a = engine::SceneObject::Create("a");
  auto& b = engine::SceneObject::Create("b");
  group.m_ObjectArray = {engine::Ref<engine::SceneObject>(&a), engine::Ref<engine::SceneObject>(&b)};
  group.Hide();
  EXPECT_FALSE(a.active());
  EXPECT_FALSE(b.active());
  group.Show();
  EXPECT_TRUE(a.active() && b.active());

  auto& local = holder.AddComponent<LocalSceneObject>();
  EXPECT_TRUE(local.arrayDict().empty());
  auto obj = std::make_shared<NetObject>(3);
  local.SetNetObject(obj);
  // Written after the object was handed over and still seen through the component, so it does not
  // work on a snapshot taken in SetNetObject.
  obj->SetProperty("Hp", NetValue::Of(int32_t{8}));
  ASSERT_EQ(local.arrayDict().count("Hp"), 1u);
  EXPECT_EQ(local.arrayDict().at("Hp"), engine::Value(int32_t{8}));
}

}  // namespace
