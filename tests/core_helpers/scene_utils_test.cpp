#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <string>

#include "core/helper.h"
#include "core/layer.h"
#include "core/msic.h"
#include "core/transform_util.h"
#include "engine/event_system.h"
#include "engine/math/quaternion.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/rect_transform.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"
#include "world_fixture.h"

namespace {

using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

class Probe : public engine::Component {
  ENGINE_COMPONENT(Probe, "Tests.Probe", engine::Component)
 public:
  int tag = 0;
};

class SceneUtilsTest : public HelpersTest {
 protected:
  SceneObject& Make(const std::string& name, SceneObject* parent = nullptr, int layer = 0) {
    SceneObject& o = SceneObject::Create(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    o.SetLayer(layer);
    return o;
  }
  // t / a / b / c
  struct Chain {
    SceneObject *t, *a, *b, *c;
  };
  Chain MakeChain() {
    Chain ch;
    ch.t = &Make("t");
    ch.a = &Make("a", ch.t);
    ch.b = &Make("b", ch.a);
    ch.c = &Make("c", ch.b);
    return ch;
  }
  std::vector<bool> ActiveChildren(SceneObject& p) {
    std::vector<bool> out;
    for (Transform* c : p.transform().children()) out.push_back(c->owner().active());
    return out;
  }
};

TEST_F(SceneUtilsTest, ChildRangesAndPaths) {
  SceneObject& five = Make("five");
  SceneObject& four = Make("four");
  for (int i = 0; i < 5; ++i) Make("c" + std::to_string(i), &five);
  for (int i = 0; i < 4; ++i) Make("c" + std::to_string(i), &four);
  TransformUtil::SetChildActive(five.transform(), 2, 3);
  EXPECT_EQ(ActiveChildren(five), (std::vector<bool>{false, false, true, true, true}));
  TransformUtil::SetChildActive(four.transform(), 2, 3);
  EXPECT_EQ(ActiveChildren(four), (std::vector<bool>{false, false, true, true}));
  TransformUtil::SetChildActive(five.transform(), 1, INT32_MAX);  // no overflow of start + length
  EXPECT_EQ(ActiveChildren(five), (std::vector<bool>{false, true, true, true, true}));
  TransformUtil::SetChildActive(four.transform(), 3);
  EXPECT_EQ(ActiveChildren(four), (std::vector<bool>{false, false, false, true}));

  Chain ch = MakeChain();
  EXPECT_EQ(TransformUtil::GetTransformPath(&ch.a->transform(), ch.c->transform()), "b/c");
  EXPECT_EQ(TransformUtil::GetTransformPath(nullptr, ch.c->transform()), "a/b/c");
  EXPECT_EQ(TransformUtil::GetTransformPath(&ch.c->transform(), ch.c->transform()), "");
  EXPECT_EQ(TransformUtil::Search(ch.t->transform(), "b"), &ch.b->transform());
  EXPECT_EQ(TransformUtil::Search(ch.t->transform(), "t"), &ch.t->transform());
  EXPECT_EQ(TransformUtil::Search(ch.a->transform(), "zz"), nullptr);
}

TEST_F(SceneUtilsTest, SearchAndAncestry) {
  Chain ch = MakeChain();
  SceneObject& p = Make("p");
  SceneObject& q = Make("x", &p);
  Make("p2", &q);
  EXPECT_EQ(Helper::FindChildRecursively(&p.transform(), "p"), nullptr);  // the parent itself is not searched
  EXPECT_EQ(Helper::FindChildrenRecursively(&p.transform(), "p"), (std::vector<Transform*>{&p.transform()}));
  EXPECT_EQ(Helper::FindChildRecursively(&ch.t->transform(), "c"), &ch.c->transform());
  EXPECT_TRUE(Helper::FindChildrenRecursively(nullptr, "p").empty());
  EXPECT_EQ(Helper::FindChildRecursively(nullptr, "p"), nullptr);

  EXPECT_FALSE(Helper::IsMyChild(&p.transform(), &p.transform()));
  EXPECT_TRUE(Helper::IsMyChild(&ch.a->transform(), &ch.c->transform()));
  EXPECT_FALSE(Helper::IsMyChild(&ch.c->transform(), &ch.a->transform()));
  EXPECT_FALSE(Helper::IsMyChild(nullptr, &ch.a->transform()));

  auto& probe = ch.c->AddComponent<Probe>();
  EXPECT_EQ(Helper::FindChildComponent<Probe>(&ch.a->transform(), "b/c"), &probe);
  EXPECT_EQ(Helper::FindChildComponent<Probe>(&ch.a->transform(), "b"), nullptr);
  EXPECT_EQ(Helper::FindChildComponent<Probe>(&ch.a->transform(), ""), nullptr);
  EXPECT_EQ(Helper::FindChildrenRecursively<Probe>(&ch.t->transform(), "c"), (std::vector<Probe*>{&probe}));
}

TEST_F(SceneUtilsTest, Layers) {
  SceneObject& p = Make("p", nullptr, 3);
  SceneObject& floor = Make("floor", &p, Layer::FLOOR);
  SceneObject& kid = Make("kid", &floor, 3);
  Helper::SetLayerRecursively(&p.transform(), Layer::NPC, Layer::ONLY_FLOOR);
  EXPECT_EQ(p.layer(), Layer::NPC);
  EXPECT_EQ(floor.layer(), Layer::FLOOR);  // ignored by the mask
  EXPECT_EQ(kid.layer(), Layer::NPC);      // below an ignored node, still set

  // Nothing moves unless the parent itself is on the original layer.
  Helper::SwitchLayerRecursively(&p.transform(), Layer::PLAYER, Layer::FLOOR);
  EXPECT_EQ(floor.layer(), Layer::FLOOR);
  Helper::SwitchLayerRecursively(&p.transform(), Layer::PLAYER, Layer::NPC);
  EXPECT_EQ(p.layer(), Layer::PLAYER);
  EXPECT_EQ(floor.layer(), Layer::FLOOR);
  EXPECT_EQ(kid.layer(), Layer::PLAYER);
  Helper::SwitchLayerRecursively(&p.transform(), Layer::PLAYER, Layer::PLAYER);
  EXPECT_EQ(p.layer(), Layer::PLAYER);

  SceneObject& model = Make("model", nullptr, Layer::BATTLE);
  Helper::PassLayer(&model, &p, 0);
  EXPECT_EQ(floor.layer(), Layer::BATTLE);
  Helper::PassLayer(nullptr, &p, 0);  // nothing
  utils::SceneObjectUtils::SetLayer(p, Layer::UI);
  EXPECT_EQ(kid.layer(), Layer::UI);
  Helper::SetLayerRecursively(&p.transform(), 7, -1);  // everything ignored
  EXPECT_EQ(p.layer(), Layer::UI);
}

TEST_F(SceneUtilsTest, ReparentingAndResets) {
  SceneObject& parent = Make("parent", nullptr, Layer::AVATAR_SHOW);
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  SceneObject& go = Make("go");
  go.transform().SetLocalPosition({1, 2, 3});
  go.transform().SetLocalScale({5, 5, 5});
  go.SetActive(false);

  SceneObjectUtil::SetParentNormalized(go, &parent.transform());
  EXPECT_EQ(go.transform().parent(), &parent.transform());
  EXPECT_EQ(go.transform().localPosition(), Vector3::zero);
  EXPECT_EQ(go.transform().localScale(), Vector3::one);
  EXPECT_TRUE(go.active());

  SceneObject& other = Make("other");
  other.transform().SetLocalPosition({4, 0, 0});
  Helper::SetParent(&other.transform(), &parent.transform(), false);  // world values kept
  EXPECT_TRUE(engine::ApproxEqual(other.transform().position(), Vector3(4, 0, 0)));
  Helper::SetParent(&other, &parent);
  EXPECT_EQ(other.transform().localPosition(), Vector3::zero);
  Helper::SetParent(&other, static_cast<Transform*>(nullptr));  // detached and reset
  EXPECT_EQ(other.transform().parent(), nullptr);
  Helper::SetParent(static_cast<SceneObject*>(nullptr), &parent);  // nothing

  other.transform().SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
  other.transform().SetLocalScale({3, 3, 3});
  TransformUtil::ResetPRS(other.transform());
  EXPECT_EQ(other.transform().localRotation(), engine::Quaternion::identity);
  EXPECT_EQ(other.transform().localScale(), Vector3::one);
  Helper::SetLocalPosition(other.transform(), 1, 2, 3);
  EXPECT_EQ(other.transform().localPosition(), Vector3(1, 2, 3));

  utils::SceneObjectUtils::addChild(parent, other);
  EXPECT_EQ(parent.transform().children().back(), &other.transform());
  EXPECT_EQ(other.layer(), Layer::AVATAR_SHOW);
  utils::SceneObjectUtils::removeChild(other);
  EXPECT_EQ(other.transform().parent(), nullptr);
  utils::SceneObjectUtils::Scale(other, 2, 3);
  EXPECT_EQ(other.transform().localScale(), Vector3(2, 3, 0));
}

TEST_F(SceneUtilsTest, ComponentsAndRemoval) {
  SceneObject& go = Make("go");
  Probe& first = SceneObjectUtil::SafeAddComponent<Probe>(go);
  EXPECT_EQ(&SceneObjectUtil::SafeAddComponent<Probe>(go), &first);
  EXPECT_EQ(&Tolvane::Msic::SafeAddComponent<Probe>(go), &first);
  EXPECT_EQ(&Helper::AddComponent<Probe>(go), &first);
  EXPECT_EQ(go.GetComponents<Probe>().size(), 1u);
  SceneObjectUtil::SafeRemoveComponent<Probe>(go);
  Step();
  EXPECT_EQ(go.GetComponent<Probe>(), nullptr);

  world().types().Add<Probe>();
  EXPECT_NE(Tolvane::Msic::AddComponentByName(go, "Tests.Probe"), nullptr);
  EXPECT_EQ(Tolvane::Msic::AddComponentByName(go, "Tests.Missing"), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Tests.Missing"));

  SceneObject& box = Make("box");
  std::vector<engine::Ref<SceneObject>> kids;
  for (int i = 0; i < 3; ++i) kids.emplace_back(&Make("k", &box));
  TransformUtil::RemoveAllChildren(box.transform(), true);
  EXPECT_FALSE(kids[0] || kids[1] || kids[2]);  // gone at once
  for (int i = 0; i < 2; ++i) kids[static_cast<size_t>(i)] = &Make("k", &box);
  Helper::DestroyChildren(&box.transform());
  EXPECT_TRUE(kids[0]);  // at the end of the frame
  Step();
  EXPECT_FALSE(kids[0] || kids[1]);
  Helper::DestroyChildren(nullptr);
}

TEST_F(SceneUtilsTest, ShuffleUsesTheSharedGenerator) {
  std::vector<int> a(20), b(20);
  std::iota(a.begin(), a.end(), 0);
  std::iota(b.begin(), b.end(), 0);
  world().random().Seed(7);
  Helper::RandomSortList(a);
  world().random().Seed(7);
  Helper::RandomSortList(b);
  EXPECT_EQ(a, b);  // reproducible from the seed
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> ids(20);
  std::iota(ids.begin(), ids.end(), 0);
  EXPECT_EQ(sorted, ids);  // a permutation
  EXPECT_NE(a, ids);
  std::vector<int> none;
  Helper::RandomSortList(none);
}

// p (renderer, box)
// |- fx (renderer with a particle system, sphere)
// |- off, inactive (renderer, box)
// |  `- deep (renderer, box)
// `- bare (renderer without material, two boxes)
//    `- multi (renderer with slots {material, empty})
class RenderSettingsTest : public SceneUtilsTest {
 protected:
  void SetUp() override {
    SceneUtilsTest::SetUp();
    shared = std::make_shared<engine::Material>(engine::Shaders::Add("Standard"));
    auto node = [&](const std::string& name, SceneObject* parent) -> SceneObject& {
      SceneObject& o = Make(name, parent);
      nodes[name] = &o;
      return o;
    };
    SceneObject& p = node("p", nullptr);
    node("fx", &p).AddComponent<engine::ParticleSystem>();
    SceneObject& off = node("off", &p);
    node("deep", &off);
    SceneObject& bare = node("bare", &p);
    node("multi", &bare);
    for (auto& [name, o] : nodes) {
      auto& r = o->AddComponent<engine::Renderer>();
      if (name == "multi") r.SetSharedMaterials({shared, nullptr});
      else if (name != "bare") r.SetSharedMaterial(shared);
      if (name == "fx") o->AddComponent<engine::SphereCollider>();
      else if (name != "multi") o->AddComponent<engine::BoxCollider>();
      if (name == "bare") o->AddComponent<engine::BoxCollider>();
    }
    off.SetActive(false);
  }
  engine::Renderer& R(const std::string& name) { return *nodes.at(name)->GetComponent<engine::Renderer>(); }
  // The material a renderer draws slot 0 with, without making it its own.
  engine::Material* Drawn(const std::string& name) { return R(name).sharedMaterial().get(); }
  bool CollidersOn(const std::string& name) {
    bool all = true;
    for (auto* c : nodes.at(name)->GetComponents<engine::Collider>()) all = all && c->enabled();
    return all;
  }

  std::shared_ptr<engine::Material> shared;
  std::map<std::string, SceneObject*> nodes;
};

TEST_F(RenderSettingsTest, ShadersQueuesSortingAndColliders) {
  auto glow = engine::Shaders::Add("Glow", engine::RenderQueue::kAlphaTest);
  Helper::SetShaderRecursively(&nodes["p"]->transform(), glow);
  Helper::SetRenderQ(&nodes["p"]->transform(), 3100);
  Helper::SetSortingLayer(&nodes["p"]->transform(), 7);
  Helper::SetCollider(nodes["p"], false);

  struct Case {
    const char* node;
    bool ownMaterial;     // the renderer took its own copy
    const char* shader;   // that slot 0 draws with ("" without a material)
    int queue;            // of slot 0
    int sortingOrder;
    bool collidersOn;
  };
  const Case cases[] = {
      {"p", true, "Glow", 3100, 7, false},
      {"fx", true, "Standard", 3100, 7, false},  // particle systems keep their shader, not their queue
      {"off", true, "Glow", 2450, 0, true},      // shaders reach inactive nodes, nothing else does
      {"deep", true, "Glow", 2450, 0, true},
      {"bare", false, "", 0, 7, false},
      {"multi", true, "Glow", 3100, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(R(c.node).HasOwnMaterial(0), c.ownMaterial);
    engine::Material* m = Drawn(c.node);
    EXPECT_EQ(m ? m->shader()->name() : "", c.shader);
    if (m) {
      EXPECT_EQ(m->renderQueue(), c.queue);
    }
    EXPECT_EQ(R(c.node).sortingOrder, c.sortingOrder);
    EXPECT_EQ(CollidersOn(c.node), c.collidersOn);
  }
  EXPECT_EQ(R("multi").sharedMaterials()[1], nullptr);
  EXPECT_EQ(shared->shader()->name(), "Standard");  // the shared asset is never changed
  EXPECT_EQ(shared->renderQueue(), engine::RenderQueue::kGeometry);

  // On an inactive node itself: its own colliders and those of its active children.
  Helper::SetCollider(nodes["off"], false);
  EXPECT_FALSE(CollidersOn("off"));
  EXPECT_FALSE(CollidersOn("deep"));
  Helper::SetCollider(nodes["p"], true);
  EXPECT_TRUE(CollidersOn("p") && CollidersOn("bare"));

  // Absent arguments do nothing.
  Helper::SetShaderRecursively(nullptr, glow);
  Helper::SetShaderRecursively(&nodes["fx"]->transform(), nullptr);
  Helper::SetRenderQ(nullptr, 1);
  Helper::SetSortingLayer(nullptr, 1);
  Helper::SetCollider(nullptr, true);
}

// A screen-filling overlay canvas: "back" over [0, 400)², "front" over [100, 300)² above it.
class PointerTest : public SceneUtilsTest {
 protected:
  void SetUp() override {
    SceneUtilsTest::SetUp();
    SceneObject& canvas = SceneObject::CreateWithRect("canvas");
    canvas.rectTransform()->SetSizeDelta({1334, 750});
    canvas.rectTransform()->SetAnchoredPosition({667, 375});
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::GraphicRayCaster>();
    back = &Box("back", canvas, {0, 0}, 400);
    front = &Box("front", canvas, {100, 100}, 200);
    events = &SceneObject::Create("EventSystem").AddComponent<engine::EventSystem>();
    script = std::make_unique<engine::testing::InputScript>(world());
  }
  void TearDown() override {
    script.reset();
    SceneUtilsTest::TearDown();
  }
  SceneObject& Box(const std::string& name, SceneObject& parent, engine::Vector2 at, float size) {
    SceneObject& o = SceneObject::CreateWithRect(name);
    o.transform().SetParent(&parent.transform(), false);
    engine::RectTransform& r = *o.rectTransform();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta({size, size});
    r.SetAnchoredPosition(at);
    o.AddComponent<engine::Graphic>();
    return o;
  }

  SceneObject* back = nullptr;
  SceneObject* front = nullptr;
  engine::EventSystem* events = nullptr;
  std::unique_ptr<engine::testing::InputScript> script;
};

TEST_F(PointerTest, IsOnGui) {
  script->After(0).MouseMove({150, 150});
  Step();
  EXPECT_TRUE(events->PointerOverUi(engine::kMousePointerId));
  EXPECT_FALSE(Helper::IsOnGui());  // the mouse alone never counts

  script->After(0).TouchDown(0, {150, 150});
  Step();
  EXPECT_TRUE(Helper::IsOnGui());  // the event system has the finger over the UI
  script->After(0).TouchMove(0, {600, 600});
  Step();
  EXPECT_FALSE(Helper::IsOnGui());
  // Moved under the finger since input was read: the pick at the pointer finds it.
  back->rectTransform()->SetAnchoredPosition({500, 300});
  EXPECT_FALSE(events->PointerOverUi(0));
  EXPECT_TRUE(Helper::IsOnGui());
  EXPECT_TRUE(Helper::RaycastResults().empty());

  engine::DestroyNow(events->owner());
  EXPECT_FALSE(Helper::IsOnGui());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[Helper] IsOnGui: no current event system"));
}

TEST_F(PointerTest, GetPointerOverSceneObject) {
  auto at = [](engine::Vector2 p) {
    engine::PointerEventData e;
    e.position = p;
    return e;
  };
  struct Case {
    engine::Vector2 position;
    SceneObject* ignore;
    SceneObject* expect;
  };
  const Case cases[] = {
      {{150, 150}, nullptr, front},
      {{150, 150}, front, back},
      {{50, 50}, nullptr, back},
      {{50, 50}, back, nullptr},
      {{900, 700}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    engine::PointerEventData e = at(c.position);
    EXPECT_EQ(Helper::GetPointerOverSceneObject(&e, c.ignore), c.expect) << c.position.x;
    EXPECT_TRUE(Helper::RaycastResults().empty());
  }

  // Without event data: at the first finger, else at the mouse.
  script->After(0).MouseMove({50, 50});
  Step();
  EXPECT_EQ(Helper::GetPointerOverSceneObject(nullptr, nullptr), back);
  script->After(0).TouchDown(1, {150, 150});
  Step();
  EXPECT_EQ(Helper::GetPointerOverSceneObject(nullptr, nullptr), front);

  events->SetEnabled(false);
  EXPECT_EQ(Helper::GetPointerOverSceneObject(nullptr, nullptr), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "GetPointerOverSceneObject: no current event system"));
}

}  // namespace
