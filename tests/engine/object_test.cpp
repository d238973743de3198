// Handles, destruction, the type registry, by-name calls and Instantiate.
#include <gtest/gtest.h>

#include <functional>
#include <map>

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

// Logs its object's name at each enable ("+a") and disable ("-a").
class Probe : public Component {
  ENGINE_COMPONENT(Probe, "Pellon.Probe", Component)

 public:
  static void Describe(TypeBuilder<Probe>&) {}
  std::vector<std::string>* log = nullptr;

 protected:
  void OnEnabled() override {
    if (log) log->push_back("+" + owner().name());
  }
  void OnDisabled() override {
    if (log) log->push_back("-" + owner().name());
  }
};

// No hooks at all: showing and hiding it only flips whether it is live.
class Quiet : public Component {
  ENGINE_COMPONENT(Quiet, "Pellon.Quiet", Component)

 public:
  static void Describe(TypeBuilder<Quiet>&) {}
};

// What a show or hide must give, from the hierarchy itself: each object's state, its enabled
// components' liveness, and the probes that become live in walk order.
void Expect(const Transform& t, bool parentActive, std::vector<std::string>& probes) {
  const SceneObject& o = t.owner();
  const bool active = parentActive && o.active();
  EXPECT_EQ(o.activeInTree(), active) << o.name();
  for (const Component* c : o.components()) {
    if (c != &o.transform()) {
      EXPECT_EQ(c->activeAndEnabled(), active && c->enabled()) << o.name();
    }
    if (active && dynamic_cast<const Probe*>(c)) probes.push_back("+" + o.name());
  }
  for (const Transform* k : t.children()) Expect(*k, active, probes);
}

TEST_F(ObjectLifecycleTest, ShowAndHideFollowEveryChangeOfTheSubtree) {
  // root ─ a ─ a1, a2; b ─ b1. A shown or hidden object keeps its subtree's walk: every change
  // below it must be seen by the next show or hide, made while shown or while hidden.
  using Objs = std::map<std::string, SceneObject*>;
  struct Case {
    const char* name;
    std::function<void(Objs&)> change;
  };
  const std::vector<Case> cases = {
      {"child added", [](Objs& o) { SceneObject::Create("c").transform().SetParent(&o["a1"]->transform()); }},
      {"grandchild deactivated", [](Objs& o) { o["a2"]->SetActive(false); }},
      {"deactivated child reactivated",
       [](Objs& o) {
         o["a"]->SetActive(false);
         o["root"]->SetActive(!o["root"]->active());
         o["root"]->SetActive(!o["root"]->active());
         o["a"]->SetActive(true);
       }},
      {"moved within", [](Objs& o) { o["b1"]->transform().SetParent(&o["a2"]->transform()); }},
      {"moved out", [](Objs& o) { o["b1"]->transform().SetParent(nullptr); }},
      {"siblings reordered", [](Objs& o) { o["b"]->transform().SetSiblingIndex(0); }},
      {"grandchild destroyed", [](Objs& o) { DestroyNow(*o["a2"]); }},
      {"component added", [](Objs& o) { o["a1"]->AddComponent<Quiet>(); }},
  };
  for (bool whileShown : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (whileShown ? ", while shown" : ", while hidden"));
      std::vector<std::string> log;
      Objs objs;
      for (const char* n : {"root", "a", "a1", "a2", "b", "b1"}) objs[n] = &SceneObject::Create(n);
      for (auto [child, parent] : {std::pair{"a", "root"}, {"a1", "a"}, {"a2", "a"}, {"b", "root"}, {"b1", "b"}})
        objs[child]->transform().SetParent(&objs[parent]->transform());
      for (const char* n : {"a", "a2", "b1"}) objs[n]->AddComponent<Probe>().log = &log;
      for (auto& [n, o] : objs) o->AddComponent<Quiet>();
      SceneObject& root = *objs["root"];
      // Walks kept by a show and a hide before the change.
      root.SetActive(false);
      root.SetActive(true);
      if (!whileShown) root.SetActive(false);
      c.change(objs);
      if (whileShown) root.SetActive(false);
      log.clear();
      root.SetActive(true);
      std::vector<std::string> shown;
      Expect(root.transform(), true, shown);
      EXPECT_EQ(log, shown);
      log.clear();
      root.SetActive(false);
      std::vector<std::string> hidden;
      for (auto& s : shown) hidden.push_back("-" + s.substr(1));
      EXPECT_EQ(log, hidden);
      std::vector<std::string> none;
      Expect(root.transform(), false, none);
      DestroyNow(root);
      for (auto& [n, o] : objs)
        if (o->alive() && o->transform().parent() == nullptr) DestroyNow(*o);
      for (SceneObject* o = SceneObject::FindByName("c"); o; o = SceneObject::FindByName("c")) DestroyNow(*o);
      Step();
    }
  }
}

// A hook that edits the list of components it is on, in the middle of a show or hide: the
// walk goes on over the list as it stood when it reached the object.
class Editor : public Component {
  ENGINE_COMPONENT(Editor, "Pellon.Editor", Component)

 public:
  static void Describe(TypeBuilder<Editor>&) {}
  Component* victim = nullptr;

 protected:
  void OnEnabled() override { owner().AddComponent<Quiet>(); }
  void OnDisabled() override {
    if (victim) DestroyNow(*victim), victim = nullptr;
  }
};

TEST_F(ObjectLifecycleTest, HooksMayEditTheComponentsOfTheObjectBeingShown) {
  auto& o = SceneObject::Create("o");
  auto& before = o.AddComponent<Quiet>();
  auto& editor = o.AddComponent<Editor>();
  auto& after = o.AddComponent<Quiet>();
  o.SetActive(false);
  EXPECT_FALSE(before.activeAndEnabled());
  o.SetActive(true);
  // One component added when the editor came, one by this show: both live, and the ones
  // around the editor too.
  EXPECT_TRUE(before.activeAndEnabled());
  EXPECT_TRUE(after.activeAndEnabled());
  ASSERT_EQ(o.GetComponents<Quiet>().size(), 4u);
  EXPECT_TRUE(o.GetComponents<Quiet>().back()->activeAndEnabled());
  editor.victim = &after;
  o.SetActive(false);
  EXPECT_FALSE(after.alive());
  EXPECT_FALSE(before.activeAndEnabled());
  for (Quiet* q : o.GetComponents<Quiet>()) EXPECT_FALSE(q->activeAndEnabled());
}

TEST_F(ObjectLifecycleTest, HidingStopsRoutinesAndTimedCallsBelow) {
  auto& root = SceneObject::Create("root");
  auto& child = SceneObject::Create("child");
  child.transform().SetParent(&root.transform());
  auto& q = child.AddComponent<Target>();
  auto& other = child.AddComponent<Quiet>();
  q.CallEvery("Hit", 0, 1);
  RoutineHandle h = other.StartRoutine([]() -> Routine {
    for (;;) co_await NextFrame{};
  }());
  EXPECT_TRUE(q.IsCallPending("Hit"));
  EXPECT_TRUE(h.running());
  root.SetActive(false);
  EXPECT_FALSE(q.IsCallPending("Hit"));
  EXPECT_FALSE(h.running());
  root.SetActive(true);
  Step();
  EXPECT_EQ(q.hits, 0);
}

// Steps while live and started; no enable or disable hooks.
class Stepper : public Component {
  ENGINE_COMPONENT(Stepper, "Pellon.Stepper", Component)

 public:
  static void Describe(TypeBuilder<Stepper>&) {}
  int steps = 0;

 protected:
  void OnStep() override { ++steps; }
};

TEST_F(ObjectLifecycleTest, AHooklessSubtreeShownAndHiddenUnvisitedStaysRight) {
  // root (Target) ─ a (Stepper) ─ a1 (Quiet). Once every component is created and started, a
  // show or hide leaves them untouched; each change below must still be seen.
  struct Case {
    const char* name;
    bool whileShown;
    std::function<void(SceneObject& root, SceneObject& a1)> change;
    bool quietLive;   // a1's Quiet once shown again
    int hits;         // the root Target's timed calls that ran
    bool newStepper;  // a Stepper added to a1 steps once shown
  };
  const std::vector<Case> cases = {
      {"nothing", true, [](SceneObject&, SceneObject&) {}, true, 0, false},
      {"disabled while hidden", false, [](SceneObject&, SceneObject& a1) { a1.GetComponent<Quiet>()->SetEnabled(false); },
       false, 0, false},
      {"enabled while hidden", false,
       [](SceneObject& root, SceneObject& a1) {
         auto* q = a1.GetComponent<Quiet>();
         root.SetActive(true);
         q->SetEnabled(false);
         root.SetActive(false);
         root.SetActive(true);
         root.SetActive(false);
         q->SetEnabled(true);
       },
       true, 0, false},
      {"a timed call before the hide is dropped", true,
       [](SceneObject& root, SceneObject&) { root.GetComponent<Target>()->CallLater("Hit", 0); }, true, 0, false},
      {"a stepper added while hidden", false, [](SceneObject&, SceneObject& a1) { a1.AddComponent<Stepper>(); }, true, 0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& root = SceneObject::Create("root");
    SceneObject& a = SceneObject::Create("a");
    SceneObject& a1 = SceneObject::Create("a1");
    a.transform().SetParent(&root.transform());
    a1.transform().SetParent(&a.transform());
    auto& target = root.AddComponent<Target>();
    auto& stepper = a.AddComponent<Stepper>();
    auto& quiet = a1.AddComponent<Quiet>();
    Step();
    for (int i = 0; i < 2; ++i) {  // settled walks kept by a hide and a show
      root.SetActive(false);
      root.SetActive(true);
    }
    EXPECT_TRUE(quiet.activeAndEnabled() && stepper.activeAndEnabled() && target.activeAndEnabled());
    if (!c.whileShown) root.SetActive(false);
    c.change(root, a1);
    if (c.whileShown) root.SetActive(false);
    EXPECT_FALSE(quiet.activeAndEnabled() || stepper.activeAndEnabled() || target.activeAndEnabled());
    const int before = stepper.steps;
    Step(2);
    EXPECT_EQ(stepper.steps, before);  // hidden: no steps
    root.SetActive(true);
    Step(2);
    EXPECT_EQ(stepper.steps, before + 2);
    EXPECT_TRUE(stepper.activeAndEnabled() && target.activeAndEnabled());
    EXPECT_EQ(quiet.activeAndEnabled(), c.quietLive);
    EXPECT_EQ(target.hits, c.hits);
    if (c.newStepper) {
      Stepper* added = nullptr;
      for (Component* k : a1.components())
        if (auto* st = dynamic_cast<Stepper*>(k)) added = st;
      ASSERT_NE(added, nullptr);
      EXPECT_EQ(added->steps, 2);
    }
    root.SetActive(false);
    EXPECT_FALSE(quiet.activeAndEnabled() || stepper.activeAndEnabled());
    DestroyNow(root);
  }
}


// Objects below a settled root read their activity through the root once a show and a hide
// left its walk settled; every change that could make them differ must be seen at once.
class DerivedActivityTest : public testing::WorldFixture {
 protected:
  // outer ─ root ─ a ─ a1, a2; root ─ off (inactive) ─ off1. Hook-less components only, so a
  // show and a hide of root (and of outer) leave their walks settled.
  void Build() {
    for (const char* n : {"outer", "root", "a", "a1", "a2", "off", "off1"}) {
      objs[n] = &SceneObject::Create(n);
      objs[n]->AddComponent<Quiet>();
    }
    for (auto [child, parent] : {std::pair{"root", "outer"}, {"a", "root"}, {"a1", "a"}, {"a2", "a"}, {"off", "root"},
                                 {"off1", "off"}})
      objs[child]->transform().SetParent(&objs[parent]->transform());
    objs["off"]->SetActive(false);
    for (int i = 0; i < 2; ++i) Flip(*objs["root"]);
  }
  static void Flip(SceneObject& o) {
    o.SetActive(!o.active());
    o.SetActive(!o.active());
  }
  // Every root of the scene against the hierarchy.
  void ExpectAll() {
    std::vector<std::string> probes;
    for (auto& [n, o] : objs)
      if (o->alive() && !o->transform().parent()) Expect(o->transform(), true, probes);
  }
  std::map<std::string, SceneObject*> objs;
};

TEST_F(DerivedActivityTest, ADescendantReadsTheHideAndShowOfItsSettledRoot) {
  Build();
  SceneObject& root = *objs["root"];
  SceneObject& a1 = *objs["a1"];
  for (int i = 0; i < 3; ++i) {
    root.SetActive(false);
    EXPECT_FALSE(a1.activeInTree());
    EXPECT_FALSE(a1.GetComponent<Quiet>()->activeAndEnabled());
    EXPECT_EQ(SceneObject::FindByName("a1"), nullptr);
    EXPECT_TRUE(root.GetComponentsBelow<Quiet>().empty());
    EXPECT_EQ(root.GetComponentsBelow<Quiet>(true).size(), 6u);
    ExpectAll();
    root.SetActive(true);
    EXPECT_TRUE(a1.activeInTree());
    EXPECT_EQ(SceneObject::FindByName("a1"), &a1);
    EXPECT_EQ(root.GetComponentsBelow<Quiet>().size(), 4u);  // not off's nor off1's
    EXPECT_FALSE(objs["off1"]->activeInTree());
    ExpectAll();
  }
  // The outer root settles too and takes the objects over; the inner one takes them back.
  for (int i = 0; i < 2; ++i) Flip(*objs["outer"]);
  objs["outer"]->SetActive(false);
  ExpectAll();
  root.SetActive(false);
  objs["outer"]->SetActive(true);
  ExpectAll();
  for (int i = 0; i < 2; ++i) Flip(root);
  objs["outer"]->SetActive(false);
  ExpectAll();
  objs["outer"]->SetActive(true);
  root.SetActive(false);
  ExpectAll();
  root.SetActive(true);
  ExpectAll();
}

TEST_F(DerivedActivityTest, EveryChangeBelowASettledRootIsSeen) {
  using Objs = std::map<std::string, SceneObject*>;
  struct Case {
    const char* name;
    std::function<void(Objs&)> change;
  };
  const std::vector<Case> cases = {
      {"component added below", [](Objs& o) { o["a1"]->AddComponent<Quiet>(); }},
      {"component enabled below",
       [](Objs& o) {
         auto* q = o["a2"]->GetComponent<Quiet>();
         q->SetEnabled(false);
         q->SetEnabled(true);
       }},
      {"component disabled below", [](Objs& o) { o["a2"]->GetComponent<Quiet>()->SetEnabled(false); }},
      {"child moved out to the scene", [](Objs& o) { o["a1"]->transform().SetParent(nullptr); }},
      {"child moved under the inactive object", [](Objs& o) { o["a1"]->transform().SetParent(&o["off"]->transform()); }},
      {"inactive object moved out", [](Objs& o) { o["off"]->transform().SetParent(nullptr); }},
      {"descendant deactivated", [](Objs& o) { o["a"]->SetActive(false); }},
      {"inactive object activated", [](Objs& o) { o["off"]->SetActive(true); }},
      {"descendant destroyed", [](Objs& o) { DestroyNow(*o["a"]); }},
      {"object added below", [](Objs& o) { SceneObject::Create("new").transform().SetParent(&o["a2"]->transform()); }},
      {"nested root settled", [](Objs& o) { for (int i = 0; i < 2; ++i) DerivedActivityTest::Flip(*o["a"]); }},
      {"root moved to the scene", [](Objs& o) { o["root"]->transform().SetParent(nullptr); }},
      {"outer hidden", [](Objs& o) { o["outer"]->SetActive(false); }},
  };
  for (bool whileShown : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (whileShown ? ", while shown" : ", while hidden"));
      Build();
      SceneObject& root = *objs["root"];
      if (!whileShown) root.SetActive(false);
      c.change(objs);
      ExpectAll();
      for (int i = 0; i < 4; ++i) {  // the walks settle again and the objects follow again
        root.SetActive(!root.active());
        ExpectAll();
      }
      if (SceneObject* n = SceneObject::FindByName("new")) objs["new"] = n;
      DestroyNow(*objs["outer"]);
      for (auto& [n, o] : objs)
        if (o->alive()) DestroyNow(*o);
      objs.clear();
      Step();
    }
  }
}

TEST_F(DerivedActivityTest, DestroyingWhileHiddenLeavesNothingFollowingTheDead) {
  // Below, then the root itself, with the memory freed between: the survivors read their own
  // flags, and an object that followed the dead root must not read it.
  Build();
  SceneObject& root = *objs["root"];
  root.SetActive(false);
  DestroyNow(*objs["a"]);
  Step();  // frees a, a1, a2
  root.SetActive(true);
  EXPECT_TRUE(objs["root"]->activeInTree());
  EXPECT_FALSE(objs["off1"]->activeInTree());
  for (int i = 0; i < 2; ++i) Flip(root);
  root.SetActive(false);
  Ref<SceneObject> off1(objs["off1"]);
  Ref<SceneObject> rootRef(root);
  SceneObject& kept = *objs["off"];
  kept.SetActive(true);  // root hidden: still inactive
  EXPECT_FALSE(kept.activeInTree());
  Destroy(root);  // deferred: destroyed at the end of the frame
  Step();
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(off1);
  EXPECT_TRUE(objs["outer"]->alive() && objs["outer"]->activeInTree());

  // A child moved out of a hidden settled root is active under its new parent, and the root's
  // later shows and hides no longer reach it, nor does the root's destruction.
  objs.clear();
  Build();
  SceneObject& r = *objs["root"];
  r.SetActive(false);
  SceneObject& a1 = *objs["a1"];
  a1.transform().SetParent(&objs["outer"]->transform());
  EXPECT_TRUE(a1.activeInTree());
  EXPECT_TRUE(a1.GetComponent<Quiet>()->activeAndEnabled());
  for (int i = 0; i < 2; ++i) Flip(r);
  EXPECT_TRUE(a1.activeInTree());
  DestroyNow(r);
  Step();
  EXPECT_TRUE(a1.activeInTree());
  EXPECT_EQ(SceneObject::FindByName("a1"), &a1);
}

// Only a destruction hook: it does not keep its subtree from settling. Records what its
// object and the first child read while it runs.
class Witness : public Component {
  ENGINE_COMPONENT(Witness, "Pellon.Witness", Component)

 public:
  static void Describe(TypeBuilder<Witness>&) {}
  std::vector<bool>* seen = nullptr;

 protected:
  void OnDestroyed() override {
    seen->push_back(owner().activeInTree());
    if (Transform* k = transform().child(0)) seen->push_back(k->owner().activeInTree());
  }
};

TEST_F(DerivedActivityTest, AnObjectDestroyedBelowAShownSettledRootReadsInactiveInItsHooks) {
  Build();
  std::vector<bool> seen;
  objs["a"]->AddComponent<Witness>().seen = &seen;
  for (int i = 0; i < 2; ++i) Flip(*objs["root"]);  // settled again with the witness
  DestroyNow(*objs["a"]);
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  EXPECT_FALSE(objs["a"]->activeInTree() || objs["a1"]->activeInTree());
  EXPECT_TRUE(objs["root"]->activeInTree());
  objs.erase("a");
  objs.erase("a1");
  objs.erase("a2");
  ExpectAll();
}

TEST_F(DerivedActivityTest, ARandomRunOfEditsAgreesWithTheHierarchy) {
  // Shows, hides, moves, component edits, destruction and frames in a fixed pseudo-random order
  // on a small forest; after each, every object is checked against its ancestors' flags.
  uint32_t state = 12345;
  auto next = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  std::vector<Ref<SceneObject>> all;
  auto pick = [&]() -> SceneObject* {
    for (int tries = 0; tries < 8; ++tries)
      if (SceneObject* o = all[next(static_cast<uint32_t>(all.size()))].get()) return o;
    return nullptr;
  };
  auto check = [&](int step) {
    for (const Ref<SceneObject>& r : all) {
      SceneObject* o = r.get();
      if (!o || o->transform().parent()) continue;
      std::vector<std::string> probes;
      SCOPED_TRACE(step);
      Expect(o->transform(), true, probes);
    }
  };
  for (int i = 0; i < 12; ++i) {
    SceneObject& o = SceneObject::Create("o" + std::to_string(i));
    o.AddComponent<Quiet>();
    if (i > 0) o.transform().SetParent(&all[next(static_cast<uint32_t>(i))]->transform());
    all.emplace_back(o);
  }
  for (int step = 0; step < 3000 && !HasFailure(); ++step) {
    SceneObject* o = pick();
    if (!o) continue;
    switch (next(10)) {
      case 0:
      case 1:
      case 2:  // most edits are shows and hides, so the walks settle
        o->SetActive(!o->active());
        break;
      case 3:
        o->SetActive(!o->active());
        o->SetActive(!o->active());
        break;
      case 4: {
        SceneObject* p = pick();
        if (p && p != o && !p->transform().IsChildOf(o->transform())) o->transform().SetParent(&p->transform());
        else o->transform().SetParent(nullptr);
        break;
      }
      case 5:
        if (next(4) == 0) o->AddComponent<Quiet>();
        else if (auto* q = o->GetComponent<Quiet>()) q->SetEnabled(!q->enabled());
        break;
      case 6:
        if (next(6) == 0) {
          DestroyNow(*o);
          SceneObject& fresh = SceneObject::Create("fresh");
          fresh.AddComponent<Quiet>();
          if (SceneObject* p = pick()) fresh.transform().SetParent(&p->transform());
          all.emplace_back(fresh);
        }
        break;
      case 7:
        Step();
        break;
      default:
        break;
    }
    check(step);
  }
}

}  // namespace
}  // namespace engine
