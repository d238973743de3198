// What page assets author (bindings, rect sizing, canvas channels), the sorting components, and
// the script collection after a page closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mvc/app_domain.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "ui/pages.h"
#include "ui/ui_bind.h"
#include "ui/ui_root.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using Pellon::UI::UIPage;

// Fixture whose world knows the UI component types. WorldFixture::SetUp has to run first, because
// the registration goes into its world; without it the type names in the JSON below, such as
// UIBind and NestCanvas, would have nothing to resolve to.
class PageAssetsTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    RegisterUiRootTypes(world().types());
  }
  // Parses the JSON and instantiates its root. Text that gives no asset or no root yields an empty
  // Ref, so callers assert on the result before using it. The name test.prefab matters: it is the
  // prefix the warnings carry, and the malformed-binding test matches on it.
  engine::Ref<SceneObject> Make(const std::string& json) {
    auto asset = engine::TemplateAsset::FromJson(json, "test.prefab");
    if (!asset || !asset->root()) return {};
    return engine::Instantiate(*asset->root());
  }
};

// Three objects linked by id. The outer UIBind names object 2's Button, object 3 itself, object
// 3's own UIBind, and an entry without a value. The nested bind repeats the name Ok with a
// different target (object 3) and adds Deep, so a lookup shows both which Ok is preferred and
// whether the search goes into nested binds.
const char* kPage = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"Page","components":[
    {"type":"engine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-40,-20]}},
    {"type":"UIBind","fields":{"bindVariables":[
      {"name":"Ok","value":{"obj":2,"comp":"engine.Button"},"objType":2},
      {"name":"Panel","value":{"obj":3}},
      {"name":"Inner","value":{"obj":3,"comp":"UIBind"}},
      {"name":"Nothing"}]}},
    {"type":"NestCanvas","fields":{"additionalShaderChannels":9}}]},
  {"id":2,"parent":1,"name":"Ok","components":[
    {"type":"engine.RectTransform","fields":{"pivot":[0,0],"anchoredPosition":[10,20],"sizeDelta":[200,80]}},
    {"type":"engine.Image"},{"type":"engine.Button"}]},
  {"id":3,"parent":1,"name":"Panel","components":[
    {"type":"engine.RectTransform"},
    {"type":"UIBind","fields":{"bindVariables":[{"name":"Ok","value":{"obj":3}},{"name":"Deep","value":{"obj":2}}]}}]}
]})";

TEST_F(PageAssetsTest, AuthoredBindingsAndSizingSurviveTheCopy) {
  auto page = Make(kPage);
  ASSERT_TRUE(page) << console().Dump();
  // The entry without a value is legal input: it must load without a warning, and later Find gives
  // null for it.
  EXPECT_EQ(console().Count(engine::Channel::Warning), 0) << console().Dump();
  // The instance's bindings point into the instance, not into the template.
  SceneObject* ok = page->transform().FindChild("Ok") ? &page->transform().FindChild("Ok")->owner() : nullptr;
  SceneObject* panel = page->transform().FindChild("Panel") ? &page->transform().FindChild("Panel")->owner() : nullptr;
  ASSERT_TRUE(ok && panel);
  auto* bind = page->GetComponent<UIBind>();
  ASSERT_NE(bind, nullptr);
  // The valueless entry still takes a slot, so the list has 4 entries although one resolves to
  // nothing.
  ASSERT_EQ(bind->bindVariables.size(), 4u);
  EXPECT_EQ(bind->Find("Ok"), ok->GetComponent<engine::Button>());  // the outer name wins
  EXPECT_EQ(bind->Find("Panel"), panel);
  EXPECT_EQ(bind->Find("Inner"), panel->GetComponent<UIBind>());
  EXPECT_EQ(bind->Find("Deep"), ok);  // reached through the nested bind
  EXPECT_EQ(bind->Find("Nothing"), nullptr);
  EXPECT_EQ(bind->bindVariables[0].objType, 2);
  // Of the four outer entries just Ok refers to a Button; the nested Deep points at the object
  // that holds it, not at the component.
  EXPECT_EQ(bind->buttons().size(), 1u);

  // Sizing: the child's rect keeps its authored size and pivot under the stretched root.
  auto* okRect = ok->rectTransform();
  EXPECT_EQ(okRect->sizeDelta(), Vector2(200, 80));
  EXPECT_EQ(okRect->anchoredPosition(), Vector2(10, 20));
  // A rect is measured from its pivot. With pivot (0,0) it starts at 0,0, where a centred pivot
  // would give -100,-40; the anchored position 10,20 does not enter into it.
  EXPECT_EQ(okRect->rect(), engine::Rect(0, 0, 200, 80));
  EXPECT_EQ(page->rectTransform()->anchorMax(), Vector2(1, 1));
  // On anchors stretched from 0 to 1 a negative delta is an inset: 40 narrower and 20 lower than
  // the parent.
  EXPECT_EQ(page->rectTransform()->sizeDelta(), Vector2(-40, -20));
  EXPECT_EQ(page->GetComponent<NestCanvas>()->additionalShaderChannels, 9);
}

TEST_F(PageAssetsTest, MalformedBindingsAreNamedAndKeepNone) {
  // Each list holds one fault. A fault costs the whole field and not the page: the object is still
  // made, its bind list is empty and one warning names the asset, the field and the component.
  const char* cases[] = {
      R"([{"name":"A","value":{"obj":99}}])",   // no such object
      R"([{"name":7}])",                        // a name that is no text
      R"([{"name":"A","value":{"obj":"x"}}])",  // no object id
      R"([{"name":"A","objType":1e30}])",       // a kind out of range
      R"({"name":"A"})",                        // no list
  };
  for (const char* list : cases) {
    SCOPED_TRACE(list);
    // Warnings from the previous case would satisfy the check below, so the console starts empty
    // for each list.
    console().Clear();
    // The list is spliced in raw as the value of bindVariables, so it need not be an array; the
    // closing text then ends the fields, the component, the component list, the object, the object
    // list and the document.
    auto page = Make(std::string(R"({"format":"engine-scene/1","kind":"template","objects":[{"id":1,"parent":0,)") +
                     R"("name":"P","components":[{"type":"UIBind","fields":{"bindVariables":)" + list + "}}]}]}");
    ASSERT_TRUE(page);
    EXPECT_TRUE(console().Has(engine::Channel::Warning, "test.prefab: field \"bindVariables\" of UIBind"))
        << console().Dump();
    EXPECT_TRUE(page->GetComponent<UIBind>()->bindVariables.empty());
    EXPECT_EQ(page->GetComponent<UIBind>()->Find("A"), nullptr);
  }
}

// Covers three components in one scene: UIOrder and UIParticleOrder work from the canvas order
// 9200, UIRendererSorting from a callback and the UI layer.
TEST_F(PageAssetsTest, SortingComponentsTakeThePageOrder) {
  SceneObject& canvasObj = SceneObject::CreateWithRect("PageCanvas");
  auto& canvas = canvasObj.AddComponent<engine::Canvas>();
  canvas.sortingOrder = 9200;

  // UIOrder: what it collected when made, and what addObject adds, at the root order + order.
  SceneObject& holder = SceneObject::Create("Holder");
  holder.transform().SetParent(&canvasObj.transform(), false);
  SceneObject& fx = SceneObject::Create("Fx");
  fx.transform().SetParent(&holder.transform(), false);
  auto& fxRenderer = fx.AddComponent<engine::Renderer>();
  SceneObject& hidden = SceneObject::Create("Hidden");
  hidden.transform().SetParent(&holder.transform(), false);
  auto& hiddenRenderer = hidden.AddComponent<engine::Renderer>();
  // Has to come before the UIOrder is added: the component collects its renderers as it is made
  // and passes over inactive objects. Deactivating afterwards would leave this renderer in the
  // collection, and it would get 9205 too.
  hidden.SetActive(false);
  auto& order = holder.AddComponent<Pellon::UI::UIOrder>();
  order.order = 5;
  order.rootCanvas = engine::Ref<engine::Canvas>(&canvas);
  SceneObject& later = SceneObject::Create("Later");
  // Given a world position while still at the top level, so the check after addObject can tell a
  // reparenting that keeps world placement from one that keeps the local values.
  later.transform().SetPosition({3, 4, 0});
  // A Canvas and no Renderer: addObject has to pick up nested canvases as well.
  auto& nested = later.AddComponent<engine::Canvas>();
  order.addObject(&later);
  // A null object must be ignored, leaving the collection as it was.
  order.addObject(nullptr);
  EXPECT_EQ(later.transform().parent(), &holder.transform());
  EXPECT_EQ(later.transform().position(), engine::Vector3(3, 4, 0));  // world placement kept
  order.setOrder();
  // 9200 from the root canvas plus the order 5.
  EXPECT_EQ(fxRenderer.sortingOrder, 9205);
  EXPECT_EQ(nested.sortingOrder, 9205);
  EXPECT_EQ(hiddenRenderer.sortingOrder, 0);  // inactive when collected
  // Without a root canvas the base is 0, so the result is the order alone, here the largest int32.
  order.rootCanvas = {};
  order.order = INT32_MAX;
  canvas.sortingOrder = 9200;
  order.setOrder();
  EXPECT_EQ(fxRenderer.sortingOrder, INT32_MAX);
  // A plain int32 sum would wrap to -2147474449 and put the effect behind everything, hence the
  // saturating add.
  order.rootCanvas = engine::Ref<engine::Canvas>(&canvas);
  order.setOrder();  // 9200 + INT32_MAX stops at the top of the range
  EXPECT_EQ(fxRenderer.sortingOrder, INT32_MAX);

  // UIParticleOrder: the particle renderers under the panel take the nearest canvas's order.
  SceneObject& panel = SceneObject::Create("Panel");
  panel.transform().SetParent(&canvasObj.transform(), false);
  SceneObject& sparks = SceneObject::Create("Sparks");
  sparks.transform().SetParent(&panel.transform(), false);
  // Sparks has a particle system next to its renderer, Plain has a renderer alone. That difference
  // decides which of the two UIParticleOrder changes.
  sparks.AddComponent<engine::ParticleSystem>();
  auto& sparksRenderer = sparks.AddComponent<engine::Renderer>();
  SceneObject& plain = SceneObject::Create("Plain");
  plain.transform().SetParent(&panel.transform(), false);
  auto& plainRenderer = plain.AddComponent<engine::Renderer>();
  auto& particles = canvasObj.AddComponent<Pellon::UIParticleOrder>();
  // Set after the component was added, so the order can be applied no earlier than the Step below.
  particles.panel = engine::Ref<SceneObject>(&panel);
  // With no panel set the component has nothing to sort and must get through the Step quietly.
  SceneObject::Create("NoPanel").AddComponent<Pellon::UIParticleOrder>();
  Step();
  EXPECT_EQ(sparksRenderer.sortingOrder, 9200);
  EXPECT_EQ(plainRenderer.sortingOrder, 0);

  // UIRendererSorting: the scripts' callback, then the UI layer down the hierarchy, when started
  // and whenever enabled; without a callback only the layer.
  SceneObject& widget = SceneObject::Create("Widget");
  SceneObject& part = SceneObject::Create("Part");
  part.transform().SetParent(&widget.transform(), false);
  // Inactive on purpose: the layer walk reaches inactive children, unlike UIOrder's collection
  // above.
  part.SetActive(false);
  std::vector<std::pair<std::string, int>> calls;
  auto& sorting = widget.AddComponent<UIRendererSorting>();
  EXPECT_EQ(part.layer(), UIRendererSorting::kUiLayer);  // enabled: layered without a callback
  // Puts the layer back, so the last layer check proves that it was applied again.
  widget.SetLayer(0);
  // The callback sits in one static slot shared by all instances. The component was enabled before
  // it was set, so that first enabling leaves no entry in calls.
  UIRendererSorting::SetUIRendererSorting() = [&](engine::Transform* t, int32_t offset) {
    calls.emplace_back(t->owner().name(), offset);
  };
  sorting.offsetSorting = 3;
  Step();
  sorting.SetEnabled(false);
  sorting.SetEnabled(true);
  // One call from the start during Step and one from enabling again, both with the offset 3 that
  // was set before the Step.
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, int>>{{"Widget", 3}, {"Widget", 3}}));
  EXPECT_EQ(widget.layer(), UIRendererSorting::kUiLayer);
  // The lambda captures the local vector by reference. Left in the static slot, it would write to
  // a dead object when a later test enables such a component.
  UIRendererSorting::SetUIRendererSorting() = nullptr;
}

// A script domain that counts its collections.
class CountingDomain final : public Mevric::Extend::IScriptDomain {
 public:
  bool HasClass(std::string_view) const override { return false; }
  std::shared_ptr<Mevric::Object> CreateInstance(std::string_view, std::string_view) override { return nullptr; }
  void Collect() override { ++collections; }
  int collections = 0;
};

TEST_F(PageAssetsTest, AClosedPageCollectsTheScriptsUnlessItsOwnerSaidNo) {
  // The key prefix is the folder a page puts before its name, so Load("a") finds
  // assets/ui/panelui/a.
  for (const char* name : {"a", "b", "c"})
    world().resources().Add(std::string("assets/ui/panelui/") + name,
                            engine::TemplateAsset::Build(name, [](SceneObject& root) { root.AddComponent<UIBind>(); }));
  auto domain = std::make_shared<CountingDomain>();
  // appdomain() hands out a process-wide slot; it is emptied again further down so that the
  // counter does not leak into other tests.
  Mevric::Extend::MevricAppDomain::appdomain() = domain;
  auto a = std::make_shared<UIPage>();
  auto b = std::make_shared<UIPage>();
  auto c = std::make_shared<UIPage>();
  // b opts out, so its Close leaves the count at 1.
  b->isGCOnClose = false;
  a->Load("a", false);
  b->Load("b", false);
  c->Load("c", false);
  EXPECT_EQ(domain->collections, 0);
  a->Close();
  EXPECT_EQ(domain->collections, 1);
  b->Close();
  EXPECT_EQ(domain->collections, 1);
  // c is still open at this point, so there is a page to tear down and the unchanged count means
  // something.
  UIPage::ClearAll();  // a tear-down is no close
  EXPECT_EQ(domain->collections, 1);
  // Emptied before the second Close on purpose: a repeated Close must return before it reaches for
  // the domain.
  Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
  a->Close();  // already closed: nothing more, and no domain needed
  EXPECT_EQ(domain->collections, 1);
}

}  // namespace
