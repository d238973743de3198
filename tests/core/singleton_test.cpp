/*
 * Checks when a singleton component is created, shared, refused and dropped, and how objects are
 * kept alive outside the scenes. The tests ask two stub classes for their instance, then look at
 * the host object, at a static call counter and at what a second copy does. That counter outlives
 * each test's world, so the fixture zeroes it once the world is up. Where an object is destroyed,
 * a frame is stepped before the result is read.
 */
#include "core/singleton.h"

#include <gtest/gtest.h>

#include "engine/scenes.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

// The registered name, not the C++ class name, is what appears in the object name and in the
// duplicate message.
class SceneManagerStub : public ManagerTemplate<SceneManagerStub> {
  ENGINE_COMPONENT(SceneManagerStub, "SceneManager", ManagerTemplate<SceneManagerStub>)

 public:
  static inline int inits = 0;

 protected:
  void InitManager() override { ++inits; }
};

class NamespacedStub : public ComponentSingleton<NamespacedStub> {
  ENGINE_COMPONENT(NamespacedStub, "Pellon.TableMgr", ComponentSingleton<NamespacedStub>)
};

class SingletonTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    SceneManagerStub::inits = 0;
  }
};

TEST_F(SingletonTest, FirstUseMakesOneNamedPersistentObject) {
  SceneManagerStub* a = SceneManagerStub::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->owner().name(), "_SceneManager");
  EXPECT_EQ(SceneManagerStub::inits, 1);
  EXPECT_EQ(SceneManagerStub::Instance(), a);
  // Asking for creation while an instance exists returns false and does not run InitManager()
  // again.
  EXPECT_FALSE(SceneManagerStub::CreateInstance());
  EXPECT_EQ(SceneManagerStub::inits, 1);
  EXPECT_EQ(NamespacedStub::Instance()->owner().name(), "_Pellon.TableMgr");

  world().scenes().Register(1, "other", {});
  world().scenes().Load(1);
  Step(2);
  EXPECT_EQ(SceneManagerStub::Instance(), a);  // survived the single load
}

TEST_F(SingletonTest, DuplicateRemovesItselfAndIsReported) {
  SceneManagerStub* a = SceneManagerStub::Instance();
  auto& other = engine::SceneObject::Create("holder");
  other.AddComponent<SceneManagerStub>();
  // No frame runs after AddComponent(), so the rejected copy is already gone when that call
  // returns. Don't hold on to its result.
  EXPECT_EQ(other.GetComponent<SceneManagerStub>(), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Plain, "Duplicated singlton(SceneManager) in scene"));
  EXPECT_EQ(SceneManagerStub::Instance(), a);
  EXPECT_EQ(SceneManagerStub::inits, 1);
}

TEST_F(SingletonTest, DestroyedInstanceMeansQuitting) {
  SceneManagerStub* a = SceneManagerStub::Instance();
  engine::Destroy(a->owner());
  Step();
  // Once its object is destroyed, the singleton yields null instead of building a replacement, so
  // late callers have to expect null.
  EXPECT_EQ(SceneManagerStub::Instance(), nullptr);
  EXPECT_FALSE(SceneManagerStub::CreateInstance());
}

TEST_F(SingletonTest, PersistentRootAndDontDestroy) {
  Tolvane::PersistentRoot::Add(nullptr);
  Tolvane::PersistentRoot::Destroy();
  // Neither adding null nor destroying an absent root may create the root as a side effect.
  EXPECT_FALSE(Tolvane::PersistentRoot::Exists());

  auto& service = engine::SceneObject::Create("service");
  service.transform().SetLocalPosition({1, 2, 3});
  Tolvane::PersistentRoot::Add(&service);
  engine::Ref<engine::SceneObject> first = &Tolvane::PersistentRoot::Root();
  EXPECT_EQ(first->name(), "PersistentRoot");
  EXPECT_EQ(service.transform().parent(), &first->transform());
  // Taking a new parent leaves the world position at the (1, 2, 3) set before.
  EXPECT_EQ(service.transform().position(), engine::Vector3(1, 2, 3));
  engine::Ref<engine::SceneObject> serviceRef = &service;

  Tolvane::PersistentRoot::Destroy();
  Step();
  EXPECT_FALSE(first);
  EXPECT_FALSE(serviceRef);  // went with the root
  // Root() builds a new object on demand after a Destroy().
  EXPECT_NE(engine::Ref<engine::SceneObject>(&Tolvane::PersistentRoot::Root()), first);

  auto& kept = engine::SceneObject::Create("kept");
  kept.AddComponent<DontDestory>();
  ASSERT_EQ(DontDestory::allDontDestoryObjs().size(), 1u);
  EXPECT_EQ(DontDestory::allDontDestoryObjs()[0].get(), &kept);
  engine::Destroy(kept);
  Step();
  // Destroying an object also takes it out of the static list, so the list keeps no stale entries.
  EXPECT_TRUE(DontDestory::allDontDestoryObjs().empty());
}

}  // namespace
