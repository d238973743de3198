// Transform hierarchy and placement conventions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "engine_testing/testing.h"

namespace engine {
namespace {

class TransformTest : public testing::WorldFixture {};

TEST_F(TransformTest, WorldLocalRoundTripThroughThreeLevels) {
  auto& a = SceneObject::Create("a").transform();
  auto& b = SceneObject::Create("b").transform();
  auto& c = SceneObject::Create("c").transform();
  b.SetParent(&a, false);
  c.SetParent(&b, false);
  a.SetLocalPosition({1, 2, 3});
  a.SetLocalEulerAngles({0, 90, 0});
  a.SetLocalScale({2, 2, 2});
  b.SetLocalPosition({0, 0, 1});
  b.SetLocalEulerAngles({30, 0, 15});
  c.SetLocalPosition({0.5f, -1, 2});
  c.SetLocalScale({1, 3, 1});

  // The leaf's world position is the chain of parent × T·R·S.
  Vector3 expect = a.PointToWorld(b.localPosition() + b.localRotation() * c.localPosition());
  EXPECT_TRUE(ApproxEqual(c.position(), expect, 1e-4f)) << c.position().ToString();
  // yaw 90 turns forward (+z) towards right (+x): b sits 2 units along +x from a.
  EXPECT_TRUE(ApproxEqual(b.position(), {3, 2, 3}, 1e-5f)) << b.position().ToString();

  for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, -2, 5), Vector3(-3, 0.25f, 7)}) {
    EXPECT_TRUE(ApproxEqual(c.PointToLocal(c.PointToWorld(p)), p, 1e-4f)) << p.ToString();
    EXPECT_TRUE(ApproxEqual(c.DirectionToLocal(c.DirectionToWorld(p)), p, 1e-4f)) << p.ToString();
  }
  Vector3 target{4, 5, 6};
  c.SetPosition(target);
  EXPECT_TRUE(ApproxEqual(c.position(), target, 1e-4f));
  Quaternion q = Quaternion::Euler(10, 20, 30);
  c.SetRotation(q);
  EXPECT_TRUE(ApproxEqual(c.rotation(), q, 1e-5f));

  // Re-parenting keeping world values leaves the world placement where it was.
  Vector3 before = c.position();
  c.SetParent(&a, true);
  EXPECT_TRUE(ApproxEqual(c.position(), before, 1e-4f));
  EXPECT_TRUE(ApproxEqual(c.rotation(), q, 1e-5f));
  EXPECT_TRUE(c.changed);
}

// The new parent's world scale (6) is not its local scale (3): keeping world values must divide
// by the former.
TEST_F(TransformTest, KeepingWorldValuesUnderAParentScaledByItsOwnParent) {
  auto& grand = SceneObject::Create("grand").transform();
  auto& parent = SceneObject::Create("parent").transform();
  auto& child = SceneObject::Create("child").transform();
  parent.SetParent(&grand, false);
  grand.SetLocalScale({2, 2, 2});
  grand.SetLocalPosition({1, 0, 0});
  parent.SetLocalScale({3, 3, 3});
  parent.SetLocalPosition({0, 1, 0});
  child.SetPosition({4, 5, 6});
  child.SetLocalScale({1, 2, 1});

  child.SetParent(&parent, true);
  EXPECT_TRUE(ApproxEqual(child.position(), {4, 5, 6}, 1e-4f)) << child.position().ToString();
  EXPECT_TRUE(ApproxEqual(child.lossyScale(), {1, 2, 1}, 1e-4f)) << child.lossyScale().ToString();
  EXPECT_TRUE(ApproxEqual(child.localScale(), {1.0f / 6, 2.0f / 6, 1.0f / 6}, 1e-5f)) << child.localScale().ToString();
  // Back to the root: the world values again, the local ones equal to them.
  child.SetParent(nullptr, true);
  EXPECT_TRUE(ApproxEqual(child.localPosition(), {4, 5, 6}, 1e-4f));
  EXPECT_TRUE(ApproxEqual(child.localScale(), {1, 2, 1}, 1e-4f));
}

TEST_F(TransformTest, EulerAnglesReadBackAsSetAndOtherwiseInRange) {
  auto& t = SceneObject::Create("t").transform();
  t.SetLocalEulerAngles({350, 370, -20});
  EXPECT_EQ(t.localEulerAngles(), Vector3(350, 370, -20));
  t.SetLocalRotation(Quaternion::Euler(0, 370, 0));
  Vector3 e = t.localEulerAngles();
  EXPECT_NEAR(e.y, 10, 1e-3f);
  EXPECT_GE(e.x, 0);
  EXPECT_LT(e.x, 360);
}

TEST_F(TransformTest, ChildOrderPathsAndCycles) {
  auto& root = SceneObject::Create("Root").transform();
  for (const char* n : {"Graphic", "Label", "Icon"}) SceneObject::Create(n).transform().SetParent(&root);
  auto& text = SceneObject::Create("Text");
  text.transform().SetParent(root.FindChild("Graphic"));
  text.SetActive(false);
  EXPECT_EQ(root.FindChild("Graphic/Text"), &text.transform());
  EXPECT_EQ(root.FindChild("Graphic/Missing"), nullptr);
  EXPECT_EQ(root.FindDescendant("Text"), &text.transform());  // inactive included
  root.FindChild("Graphic")->MoveToLast();
  EXPECT_EQ(root.child(2)->owner().name(), "Graphic");
  EXPECT_EQ(root.child(0)->siblingIndex(), 0);
  root.SetParent(&text.transform());
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "would make a cycle"));
}

// A subtree moved again and again while nobody reads it is marked once; every read, cleared mark
// or new member in between must make the next move reach the whole subtree again.
TEST_F(TransformTest, AMoveReachesEveryTransformBelowWhateverHappenedSinceTheLastOne) {
  struct Case {
    const char* name;
    std::function<void(Transform& root, Transform& child, Transform& grandchild)> between;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Transform&, Transform&, Transform&) {}},
      {"the grandchild read", [](Transform&, Transform&, Transform& g) { (void)g.position(); }},
      {"the child read", [](Transform&, Transform& c, Transform&) { (void)c.localToWorld(); }},
      {"the root read", [](Transform& r, Transform&, Transform&) { (void)r.position(); }},
      {"the grandchild's mark cleared", [](Transform&, Transform&, Transform& g) { g.changed = false; }},
      {"the child's mark cleared", [](Transform&, Transform& c, Transform&) { c.changed = false; }},
      {"every mark cleared, the grandchild read",
       [](Transform& r, Transform& c, Transform& g) {
         for (Transform* t : {&r, &c, &g}) t->changed = false;
         (void)g.position();
       }},
      {"a new child read under the child",
       [](Transform&, Transform& c, Transform&) {
         auto& n = SceneObject::Create("n").transform();
         n.SetParent(&c, false);
         (void)n.position();
         n.changed = false;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto& r = SceneObject::Create("r").transform();
    auto& c = SceneObject::Create("c").transform();
    auto& g = SceneObject::Create("g").transform();
    c.SetParent(&r, false);
    g.SetParent(&c, false);
    c.SetLocalPosition({0, 1, 0});
    g.SetLocalPosition({0, 0, 1});
    r.SetLocalPosition({1, 0, 0});
    k.between(r, c, g);
    r.SetLocalPosition({5, 0, 0});
    EXPECT_TRUE(ApproxEqual(c.position(), {5, 1, 0}, 1e-6f)) << c.position().ToString();
    EXPECT_TRUE(ApproxEqual(g.position(), {5, 1, 1}, 1e-6f)) << g.position().ToString();
    for (Transform* t : {&r, &c, &g}) EXPECT_TRUE(t->changed) << t->owner().name();
    if (c.childCount() > 1) {
      Transform& n = *c.child(1);
      EXPECT_TRUE(n.changed);
      EXPECT_TRUE(ApproxEqual(n.position(), {5, 1, 0}, 1e-6f)) << n.position().ToString();
    }
    DestroyNow(r.owner());
  }
}

// A template's child read as it stood in the file joins a parent already placed (and marked):
// moving that parent must still mark the child.
TEST_F(TransformTest, AChildLoadedWithoutPlacementIsMarkedByItsParentsMove) {
  auto tmpl = TemplateAsset::FromJson(
      R"({"format":"engine-scene/1","kind":"template","objects":[)"
      R"({"id":1,"parent":0,"name":"fx","transform":{"position":[1,0,0]}},{"id":2,"parent":1,"name":"p"}]})");
  ASSERT_TRUE(tmpl && tmpl->root());
  Transform& root = tmpl->root()->transform();
  Transform& child = *root.child(0);
  child.changed = false;
  root.SetLocalPosition({2, 0, 0});
  EXPECT_TRUE(child.changed);
  EXPECT_TRUE(ApproxEqual(child.position(), {2, 0, 0}, 1e-6f)) << child.position().ToString();
}

// The object above an object follows every re-parenting: what a show asks of its parent and
// what a search upwards finds.
TEST_F(TransformTest, ReparentingMovesWhatTheObjectSeesAbove) {
  auto& a = SceneObject::Create("a");
  auto& b = SceneObject::Create("b");
  auto& x = SceneObject::Create("x");
  auto& inA = a.AddComponent<ParticleSystem>();
  auto& inB = b.AddComponent<ParticleSystem>();
  a.SetActive(false);
  x.transform().SetParent(&a.transform());
  EXPECT_EQ(x.GetComponentAbove<ParticleSystem>(), &inA);
  x.SetActive(false);
  x.SetActive(true);
  EXPECT_FALSE(x.activeInTree());
  x.transform().SetParent(&b.transform());
  EXPECT_EQ(x.GetComponentAbove<ParticleSystem>(), &inB);
  x.SetActive(false);
  x.SetActive(true);
  EXPECT_TRUE(x.activeInTree());
  b.SetActive(false);
  EXPECT_FALSE(x.activeInTree());
  x.transform().SetParent(nullptr);
  EXPECT_EQ(x.GetComponentAbove<ParticleSystem>(), nullptr);
  EXPECT_TRUE(x.activeInTree());
  x.transform().SetParent(&b.transform());
  DestroyNow(a);
  EXPECT_EQ(x.GetComponentAbove<ParticleSystem>(), &inB);
  DestroyNow(b);
  EXPECT_FALSE(x.alive());
}

}  // namespace
}  // namespace engine
