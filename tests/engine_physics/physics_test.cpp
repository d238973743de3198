/*
 * Sets up simple shapes in a test world and checks ray casts, overlaps, trigger contacts and the
 * two moving components. Queries see changes to transforms and enabled states at once, without a
 * step between. Contacts are different: they are compared at fixed steps, and only DestroyNow
 * reports an end right away. The movers write the transform directly, with or without a surface
 * that sets the height.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using namespace engine;

class PhysicsTest : public engine::testing::WorldFixture {};

// Three shapes along +z: a box (layer 8) at z 5, a ball (layer 9) at z 10, a capsule (layer 8)
// at z 15, each one unit thick.
struct Lane {
  // Borrowed pointers: the components belong to the scene objects made in the constructor, and
  // Lane frees nothing.
  BoxCollider* box;
  SphereCollider* ball;
  CapsuleCollider* capsule;
  Lane() {
    auto& a = SceneObject::Create("box");
    a.transform().SetPosition({0, 0, 5});
    // A layer number is a bit position in a ray mask: layer 8 is 1 << 8 = 256, and layer 9 is 1 <<
    // 9.
    a.SetLayer(8);
    box = &a.AddComponent<BoxCollider>();
    auto& b = SceneObject::Create("ball");
    b.transform().SetPosition({0, 0, 10});
    b.SetLayer(9);
    ball = &b.AddComponent<SphereCollider>();
    auto& c = SceneObject::Create("capsule");
    c.transform().SetPosition({0, 0, 15});
    c.SetLayer(8);
    capsule = &c.AddComponent<CapsuleCollider>();
  }
};

TEST_F(PhysicsTest, NearestHitHonoursMaskDistanceAndEnabledState) {
  Lane lane;
  const Ray ray({0, 0, 0}, Vector3::forward);
  struct Case {
    const char* what;
    float maxDistance;
    int32_t mask;
    const char* hit;  // null: none
    float distance;
  };
  // A near face lies half a unit before its centre, so the box at 5 is hit at 4.5 and a limit of
  // 4.4 falls short. Mask -1 has all bits set, and 0 has none.
  const Case cases[] = {
      {"all layers", Physics::kInfinity, -1, "box", 4.5f},
      {"only the ball's layer", Physics::kInfinity, 1 << 9, "ball", 9.5f},
      {"no layer", Physics::kInfinity, 0, nullptr, 0},
      {"short of the box", 4.4f, -1, nullptr, 0},
      {"the mask 256 of layer 8", Physics::kInfinity, 256, "box", 4.5f},
  };
  for (const Case& c : cases) {
    auto hit = physics().CastRay(ray, c.maxDistance, c.mask);
    // An assertion here ends the test on a mismatch, so the checks below can rely on a hit being
    // present.
    ASSERT_EQ(hit.has_value(), c.hit != nullptr) << c.what;
    if (!c.hit) continue;
    EXPECT_EQ(hit->collider->owner().name(), c.hit) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-4) << c.what;
    EXPECT_NEAR(hit->normal.z, -1, 1e-4) << c.what;
  }
  // With the box disabled, the ray passes on to the capsule, the other shape on layer 8, at 15 -
  // 0.5 = 14.5.
  lane.box->SetEnabled(false);
  auto hit = physics().CastRay(ray, Physics::kInfinity, 256);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, lane.capsule);
  EXPECT_NEAR(hit->distance, 14.5f, 1e-4);
  lane.box->SetEnabled(true);
  // Deactivating the owner hides the shape from rays although the collider itself is still
  // enabled.
  lane.ball->owner().SetActive(false);
  EXPECT_FALSE(physics().CastRay(ray, Physics::kInfinity, 1 << 9));
}

TEST_F(PhysicsTest, AllHitsComeByDistanceAndShapesFollowTheirTransforms) {
  Lane lane;
  // The half depth 0.5 times 4 is 2, so the near face moves to 5 - 2 = 3.
  lane.box->owner().transform().SetLocalScale({1, 1, 4});  // now from z 3 to 7
  auto hits = physics().CastRayAll(Ray({0, 0, 0}, Vector3::forward));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, lane.box);
  EXPECT_NEAR(hits[0].distance, 3, 1e-4);
  EXPECT_EQ(hits[1].collider, lane.ball);
  EXPECT_EQ(hits[2].collider, lane.capsule);
  // A ray from the side of the capsule meets its cylinder; one from above its cap.
  auto side = physics().CastRay(Ray({-5, 0.2f, 15}, Vector3::right), Physics::kInfinity, 256);
  ASSERT_TRUE(side);
  EXPECT_NEAR(side->distance, 4.5f, 1e-4);
  EXPECT_NEAR(side->normal.x, -1, 1e-4);
  auto top = physics().CastRay(Ray({0, 5, 15}, Vector3::down), Physics::kInfinity, 256);
  ASSERT_TRUE(top);
  // The capsule reaches up to y 1, so a ray from y 5 travels 4.
  EXPECT_NEAR(top->distance, 4, 1e-4);
  // A ray starting inside the ball hits it at once.
  auto inside = physics().CastRay(Ray({0, 0, 10}, Vector3::up), Physics::kInfinity, 1 << 9);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->distance, 0);
  // The ball covers z 5.4 to 6.6, inside the stretched box and short of the sphere, which starts
  // at 9.5.
  auto near = physics().OverlapBall({0, 0, 6}, 0.6f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], lane.box);
}

// Writes "owner+other" on begin and "owner-other" on end. Each side reports for itself, so a pair
// in which both carry this component gives two lines.
class ContactLog final : public Component {
  ENGINE_COMPONENT(ContactLog, "Test.ContactLog", Component)
 public:
  // Must be set before the first contact, as the handlers use it unchecked.
  std::vector<std::string>* log = nullptr;
  void OnContactBegin(Collider& other) override { log->push_back(owner().name() + "+" + other.owner().name()); }
  void OnContactEnd(Collider& other) override { log->push_back(owner().name() + "-" + other.owner().name()); }
};

TEST_F(PhysicsTest, TriggerContactsBeginAndEndAtFixedStepsIncludingDisableAndDestroy) {
  std::vector<std::string> log;
  auto& gate = SceneObject::Create("gate");
  auto& gateBox = gate.AddComponent<BoxCollider>();
  gateBox.trigger = true;
  gate.AddComponent<ContactLog>().log = &log;
  auto& a = SceneObject::Create("a");
  a.transform().SetPosition({5, 0, 0});
  auto& aBall = a.AddComponent<SphereCollider>();
  a.AddComponent<ContactLog>().log = &log;
  auto& b = SceneObject::Create("b");
  b.transform().SetPosition({-5, 0, 0});
  b.AddComponent<SphereCollider>();
  b.AddComponent<ContactLog>().log = &log;
  auto& wall = SceneObject::Create("wall");  // two solid shapes never report
  wall.transform().SetPosition({5, 0, 0});
  wall.AddComponent<BoxCollider>();

  const float fixed = world().time().fixedStep;
  // Clears the log and runs exactly one fixed step, so the returned list holds the events of that
  // step alone.
  auto frame = [&] {
    log.clear();
    Step(1, fixed);
    return log;
  };
  using V = std::vector<std::string>;
  // The ball of a already overlaps the wall, but without a trigger in the pair nothing is
  // reported.
  EXPECT_EQ(frame(), V{});
  a.transform().SetPosition({0.5f, 0, 0});
  b.transform().SetPosition({-0.5f, 0, 0});
  EXPECT_EQ(frame(), (V{"gate+a", "a+gate", "gate+b", "b+gate"}));
  // Contacts are counted by pair, not by notified side: four log lines, two contacts.
  EXPECT_EQ(physics().contactCount(), 2u);
  EXPECT_EQ(frame(), V{});  // still touching: nothing new

  // Disabling calls no handler yet; the end is found by the next fixed step.
  aBall.SetEnabled(false);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(frame(), (V{"gate-a", "a-gate"}));
  aBall.SetEnabled(true);
  EXPECT_EQ(frame(), (V{"gate+a", "a+gate"}));

  // Ends come before begins within one step.
  b.transform().SetPosition({-5, 0, 0});
  // a only shifts within the gate, so its contact goes on and it adds no line.
  a.transform().SetPosition({0, 0, 0.2f});
  auto& c = SceneObject::Create("c");
  c.AddComponent<SphereCollider>();
  c.AddComponent<ContactLog>().log = &log;
  EXPECT_EQ(frame(), (V{"gate-b", "b-gate", "gate+c", "c+gate"}));

  log.clear();
  // The end is reported at once and only to the surviving side; the next step must not repeat it.
  DestroyNow(a);
  EXPECT_EQ(log, V{"gate-a"});
  EXPECT_EQ(frame(), V{});
  // The contact between the gate and c is the one left.
  EXPECT_EQ(physics().contactCount(), 1u);
}

TEST_F(PhysicsTest, AgentMovesOnTheSurfaceAndWarps) {
  auto& go = SceneObject::Create("walker");
  go.transform().SetPosition({0, 2, 0});
  auto& agent = go.AddComponent<NavAgent>();
  agent.Move({1, -1, 0});
  EXPECT_EQ(go.transform().position(), Vector3(1, 2, 0));  // no surface: height kept
  // The surface height is half of x. The optional result lets a surface have no height at some
  // point.
  physics().navSurface = [](float x, float) -> std::optional<float> { return x * 0.5f; };
  agent.Move({1, 0, 0});
  EXPECT_EQ(go.transform().position(), Vector3(2, 1, 0));
  agent.Warp({10, 0, 3});
  // The requested height 0 is replaced by the surface: 10 * 0.5 = 5.
  EXPECT_EQ(go.transform().position(), Vector3(10, 5, 3));
  EXPECT_EQ(agent.moveCount(), 2);
  EXPECT_EQ(agent.warpCount(), 1);

  auto& cc = go.AddComponent<CharacterController>();
  cc.SetEnabled(false);
  cc.Move({1, 0, 0});
  EXPECT_EQ(go.transform().position(), Vector3(10, 5, 3));
  cc.SetEnabled(true);
  cc.Move({1, 0, 0});
  // CharacterController does not follow the surface, which would be at 5.5 here; the height stays
  // 5.
  EXPECT_EQ(go.transform().position(), Vector3(11, 5, 3));
}

}  // namespace
