// Handles, destruction, the type registry, by-name calls and Instantiate.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_testing/testing.h"

namespace engine {
namespace {

class Target : public Component {
  ENGINE_COMPONENT(Target, "Pellon.Target", Component)

 public:
  static void Describe(TypeBuilder<Target>& t) {
    t.Field("speed", &Target::speed)
        .Field("label", &Target::label)
        .Field("buddy", &Target::buddy)
        .Field("other", &Target::other)
        .Field("path", &Target::path)
        .Method("Hit", &Target::Hit)
        .Method("SetSpeed", &Target::SetSpeed)
        .Method("Say", &Target::Say)
        .Method("Any", &Target::Any);
  }
  float speed = 1;
  std::string label;
  Ref<SceneObject> buddy;  // in the cloned subtree or outside it
  Ref<Target> other;
  std::vector<Vector3> path;
  int hits = 0;
  std::vector<std::string> said;
  Value last;
  int destroyedCalls = 0;
  void Hit() { ++hits; }
  void SetSpeed(float s) { speed = s; }
  void Say(const std::string& s) { said.push_back(s); }
  void Any(const Value& v) { last = v; }

 protected:
  void OnDestroyed() override {
    ++destroyedCalls;
    // Memory stays valid through the object's own hook; handles already read empty elsewhere.
    EXPECT_TRUE(alive());
  }
};

class ObjectTest : public testing::WorldFixture {};

TEST_F(ObjectTest, RefsReadEmptyAfterBothKindsOfDestroy) {
  for (bool now : {false, true}) {
    SCOPED_TRACE(now ? "DestroyNow" : "Destroy");
    auto& root = SceneObject::Create("root");
    auto& child = SceneObject::Create("child");
    child.transform().SetParent(&root.transform());
    auto& t = child.AddComponent<Target>();
    Ref<SceneObject> rootRef(root), childRef(child);
    Ref<Target> compRef(t);
    Step();
    if (now) {
      DestroyNow(root);
      EXPECT_FALSE(rootRef);
      EXPECT_FALSE(childRef);
      EXPECT_FALSE(compRef);
      EXPECT_EQ(t.destroyedCalls, 1);  // memory lives until the frame's destroy phase
    } else {
      Destroy(root);
      EXPECT_TRUE(rootRef);  // deferred: still there for the rest of the frame
      Step();
      EXPECT_FALSE(rootRef);
      EXPECT_FALSE(childRef);
      EXPECT_FALSE(compRef);
    }
    EXPECT_EQ(SceneObject::FindByName("child"), nullptr);
    Step();
  }
  // Slots are reused; stale handles stay empty.
  Ref<SceneObject> fresh(SceneObject::Create("fresh"));
  EXPECT_TRUE(fresh);
  EXPECT_EQ(world().objectCount(), 1u);
}

TEST_F(ObjectTest, DestroyingAComponentKeepsItsObjectAndATransformIsRefused) {
  auto& o = SceneObject::Create("o");
  auto& t = o.AddComponent<Target>();
  Ref<Target> ref(t);
  DestroyNow(t);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.GetComponent<Target>(), nullptr);
  DestroyNow(o.transform());
  EXPECT_TRUE(o.alive());
  EXPECT_TRUE(console().Has(Channel::Error, "A Transform cannot be destroyed"));
}

TEST_F(ObjectTest, ComponentsByNameAndMethodsByName) {
  world().types().Add<Target>();
  auto& o = SceneObject::Create("_Pellon.Target");
  Component* c = o.AddComponentByName("Pellon.Target");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type().fullName, "Pellon.Target");
  EXPECT_EQ(c->type().shortName(), "Target");
  EXPECT_EQ(o.AddComponentByName("Pellon.Nothing"), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Unknown component type \"Pellon.Nothing\""));

  auto* t = static_cast<Target*>(c);
  o.CallByName("Hit");
  o.CallByName("SetSpeed", Value(2.5f));
  o.CallByName("Say", Value("hello"));
  o.CallByName("Any", Value(int64_t{9}));
  EXPECT_EQ(t->hits, 1);
  EXPECT_EQ(t->speed, 2.5f);
  EXPECT_EQ(t->said, std::vector<std::string>{"hello"});
  EXPECT_EQ(t->last, Value(int64_t{9}));

  o.CallByName("SetSpeed", Value(3.0));  // a double is not a float
  EXPECT_EQ(t->speed, 2.5f);
  EXPECT_TRUE(console().Has(Channel::Error, "Bad argument for Pellon.Target.SetSpeed: expected float, got double"));
  o.CallByName("Nope");
  EXPECT_TRUE(console().Has(Channel::Warning, "No receiver for \"Nope\" on \"_Pellon.Target\""));

  // Fields through boxed values.
  const FieldInfo* f = t->type().FindField("label");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->set(static_cast<EngineObject*>(t), Value("x")));
  EXPECT_FALSE(f->set(static_cast<EngineObject*>(t), Value(int32_t{1})));
  EXPECT_EQ(f->get(static_cast<const EngineObject*>(t)), Value("x"));
}

TEST_F(ObjectTest, InstantiateClonesFieldsAndRemapsReferencesIntoTheCopy) {
  auto tmpl = TemplateAsset::Build("Unit", [](SceneObject& root) {
    auto& arm = SceneObject::Create("Arm");
    arm.transform().SetParent(&root.transform());
    arm.transform().SetLocalPosition({1, 2, 3});
    auto& t = root.AddComponent<Target>();
    t.speed = 4;
    t.label = "unit";
    t.buddy = &arm;
    t.other = &t;
    t.path = {{1, 0, 0}, {2, 0, 0}};
  });
  auto& outside = SceneObject::Create("Outside");
  ASSERT_NE(tmpl->root(), nullptr);
  EXPECT_GT(tmpl->root()->instanceId(), 0);  // template contents live in asset space
  EXPECT_EQ(SceneObject::FindByName("Unit"), nullptr);

  auto& parent = SceneObject::Create("Parent");
  parent.transform().SetPosition({10, 0, 0});
  Ref<SceneObject> copy = Instantiate(*tmpl->root(), &parent.transform());
  ASSERT_TRUE(copy);
  EXPECT_LT(copy->instanceId(), 0);
  auto* t = copy->GetComponent<Target>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->speed, 4);
  EXPECT_EQ(t->label, "unit");
  EXPECT_EQ(t->path.size(), 2u);
  EXPECT_EQ(t->buddy.get(), &copy->transform().FindChild("Arm")->owner());
  EXPECT_EQ(t->other.get(), t);
  EXPECT_EQ(copy->transform().FindChild("Arm")->position(), Vector3(11, 2, 3));

  // A reference leaving the cloned subtree keeps its target.
  t->buddy = &outside;
  Ref<SceneObject> second = Instantiate(*copy);
  EXPECT_EQ(second->GetComponent<Target>()->buddy.get(), &outside);

  // An inactive original gives an inactive copy whose components are not created yet.
  copy->SetActive(false);
  Ref<SceneObject> third = Instantiate(*copy);
  EXPECT_FALSE(third->active());
}

// Below-searches walk depth first, each object before its children, and skip inactive
// branches unless asked.
TEST_F(ObjectTest, ComponentsBelowComeDepthFirstInChildOrder) {
  auto make = [](const char* name, SceneObject* parent) -> SceneObject& {
    auto& o = SceneObject::Create(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    o.AddComponent<Target>();
    return o;
  };
  SceneObject& a = make("a", nullptr);
  SceneObject& b = make("b", &a);
  make("d", &b);
  SceneObject& e = make("e", &b);
  make("f", &e);
  SceneObject& c = make("c", &a);
  make("g", &c);
  c.SetActive(false);
  auto names = [](const std::vector<Target*>& found) {
    std::string out;
    for (Target* t : found) out += t->owner().name();
    return out;
  };
  EXPECT_EQ(names(a.GetComponentsBelow<Target>(true)), "abdefcg");
  EXPECT_EQ(names(a.GetComponentsBelow<Target>(false)), "abdef");
  EXPECT_EQ(names(c.GetComponentsBelow<Target>(false)), "");
  EXPECT_EQ(c.GetComponentBelow<Target>(true)->owner().name(), "c");

  SceneObject* tip = &a;
  for (int i = 0; i < 2000; ++i) {
    auto& next = SceneObject::Create("link");
    next.transform().SetParent(&tip->transform(), false);
    tip = &next;
  }
  tip->AddComponent<Target>();
  EXPECT_EQ(a.GetComponentsBelow<Target>(true).size(), 8u);
}

TEST_F(ObjectTest, ValuesBoxObjectsAndAssets) {
  auto& o = SceneObject::Create("boxed");
  Value v(&o);
  EXPECT_EQ(v.kind(), ValueKind::Object);
  EXPECT_EQ(v.ToString(), "boxed");
  EXPECT_EQ(v.As<Ref<EngineObject>>().get(), &o);
  auto text = TextAsset::FromText("hi");
  text->SetName("greeting");
  Value a(text);
  EXPECT_EQ(a.kind(), ValueKind::Asset);
  EXPECT_EQ(a.ToString(), "greeting");
  DestroyNow(o);
  DestroyNow(*text);
  EXPECT_EQ(v.ToString(), "null");
  EXPECT_EQ(a.ToString(), "null");
  EXPECT_EQ(Value(Vector3(1, 2, 3)).ToString(), "(1.0, 2.0, 3.0)");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A second instance removes itself from its creation hook; its object stays.
class OnlyOne : public Component {
  ENGINE_COMPONENT(OnlyOne, "Pellon.OnlyOne", Component)

 public:
  static inline OnlyOne* instance = nullptr;
  int enabledCalls = 0, destroyedCalls = 0;

 protected:
  void OnCreated() override {
    if (instance) {
      DestroyNow(*this);
      return;
    }
    instance = this;
  }
  void OnEnabled() override { ++enabledCalls; }
  void OnDestroyed() override {
    ++destroyedCalls;
    if (instance == this) instance = nullptr;
  }
};

class ObjectLifecycleTest : public testing::WorldFixture {};

TEST_F(ObjectLifecycleTest, ADuplicateMayDestroyItselfFromItsCreationHook) {
  auto& first = SceneObject::Create("a").AddComponent<OnlyOne>();
  auto& host = SceneObject::Create("b");
  auto& dup = host.AddComponent<OnlyOne>();
  EXPECT_EQ(OnlyOne::instance, &first);
  EXPECT_FALSE(dup.alive());
  EXPECT_EQ(dup.enabledCalls, 0);
  EXPECT_EQ(dup.destroyedCalls, 1);
  EXPECT_TRUE(host.alive());
  EXPECT_EQ(host.GetComponent<OnlyOne>(), nullptr);
  Step();
  DestroyNow(first.owner());
  EXPECT_EQ(OnlyOne::instance, nullptr);
}

}  // namespace
}  // namespace engine
