// Rect size changes: which placements tell a rect's components, and how often.
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui_layout.h"
#include "engine_testing/testing.h"

namespace engine {
namespace {

// Builds small rect trees, changes a placement and compares the notifications that follow with an
// expected list. SizeProbe stores its rect's size each time OnRectSizeChanged runs, then calls an
// optional onSize hook, so a test can check both how often and with what sizes a component is
// told, or act from inside the notification. MakeRect and Stretch build the trees, while SameSizes
// and Text compare and print the logs. The later tests use the same probe for disabled and
// inactive listeners, hooks that resize or destroy, and copied objects; the last one checks layout
// results directly.
class SizeProbe : public Component {
  ENGINE_COMPONENT(SizeProbe, "Test.SizeProbe", Component)

 public:
  std::vector<Vector2> seen;
  std::function<void(SizeProbe&)> onSize;

 protected:
  void OnRectSizeChanged() override {
    // The size goes into the log before the hook runs, so the entry is kept even when the hook
    // throws or destroys this object.
    seen.push_back(owner().rectTransform()->rect().size());
    if (onSize) onSize(*this);
  }
};

// NaN never equals itself, so a plain == would fail the cases that expect a NaN size. Infinities
// pass through ==, and there is no tolerance for other values.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::string Text(const std::vector<Vector2>& v) {
  std::string s;
  for (Vector2 p : v) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  return s;
}

// Count and order both matter, so one notification too many fails as surely as a wrong size.
// Checking the lengths first keeps b[i] in range.
bool SameSizes(const std::vector<Vector2>& a, const std::vector<Vector2>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i].x, b[i].x) || !Same(a[i].y, b[i].y)) return false;
  return true;
}

// The parent is set first, with false so that world placement is not kept, and the size is applied
// last. The returned reference is valid only as long as the scene object that owns the rect.
RectTransform& MakeRect(std::string name, Vector2 size, RectTransform* parent = nullptr) {
  RectTransform& r = *SceneObject::CreateWithRect(std::move(name)).rectTransform();
  if (parent) r.SetParent(parent, false);
  r.SetSizeDelta(size);
  return r;
}

// Puts the anchors on the parent's opposite corners with nothing added, so the rect takes the
// parent's size: 200 × 100 under the panel, and 300 × 100 once the panel is that wide.
void Stretch(RectTransform& r) {
  r.SetAnchorMin({0, 0});
  r.SetAnchorMax({1, 1});
  r.SetSizeDelta({0, 0});
}

class RectSizeTest : public testing::WorldFixture {
 public:
  // Lets the case lambdas, which are handed only a Rig, run a frame through its test pointer.
  void Frame() { Step(); }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A 200 × 100 panel holding `item` (100 × 100 on centred point anchors unless the set-up says
// otherwise); the probe joins after the set-up, so only the change is counted.
struct Rig {
  RectTransform* panel;
  RectTransform* item;
  RectTransform* wide;  // 400 × 100, another parent
  RectSizeTest* test;
};

TEST_F(RectSizeTest, PlacementsTellRealSizeChangesOnce) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> setUp;
    std::function<void(Rig&)> change;
    // The sizes the probe should log, in order; an empty list means that the change must stay
    // silent.
    std::vector<Vector2> expected;
  };
  auto none = [](Rig&) {};
  // A rect's size is its anchor span times the parent's size, plus the size delta. In "anchors
  // spread apart" the span grows from 0 to half the panel, so 0.5 × 200 + 100 = 200 and 0.5 × 100
  // + 100 = 150. With point anchors the span is 0, which is why a resizing parent changes nothing
  // there.
  const std::vector<Case> cases = {
      {"size delta", none, [](Rig& r) { r.item->SetSizeDelta({50, 40}); }, {{50, 40}}},
      {"the same size delta", none, [](Rig& r) { r.item->SetSizeDelta({100, 100}); }, {}},
      {"a move and a new pivot", none,
       [](Rig& r) {
         // Position, pivot and local position all move the rect without touching its size, so none
         // of the three may be reported.
         r.item->SetAnchoredPosition({5, 7});
         r.item->SetPivot({0, 1});
         r.item->transform().SetLocalPosition({3, 4, 0});
       },
       {}},
      {"one edge moved (size and position at once)", none,
       [](Rig& r) { r.item->SetOffsetMax(r.item->offsetMax() + Vector2(10, 0)); }, {{110, 100}}},
      {"size on an axis", none, [](Rig& r) { r.item->SetSizeOnAxis(RectAxis::Horizontal, 80); }, {{80, 100}}},
      {"anchors spread apart", none, [](Rig& r) { r.item->SetAnchorMin({0, 0}); }, {{200, 150}}},
      {"stretched under a resizing parent", [](Rig& r) { Stretch(*r.item); },
       [](Rig& r) { r.panel->SetSizeDelta({300, 100}); }, {{300, 100}}},
      {"point anchors under a resizing parent", none, [](Rig& r) { r.panel->SetSizeDelta({300, 80}); }, {}},
      {"grandchild stretched under a resizing grandparent",
       [](Rig& r) {
         Stretch(*r.item);
         // Both levels are stretched, so the panel's new size has to pass through mid before it
         // reaches the item.
         RectTransform& mid = MakeRect("mid", {0, 0}, r.panel);
         Stretch(mid);
         r.item->SetParent(&mid, false);
       },
       [](Rig& r) { r.panel->SetSizeDelta({250, 60}); }, {{250, 60}}},
      {"re-parented keeping world placement (several placements, one change)",
       [](Rig& r) { Stretch(*r.item); }, [](Rig& r) { r.item->SetParent(r.wide, true); }, {{400, 100}}},
      {"re-parented under a parent of the same size", [](Rig& r) {
         Stretch(*r.item);
         // Gives the new parent the panel's 200 × 100, so the stretched item ends at the size it
         // had before and must hear nothing.
         r.wide->SetSizeDelta({200, 100});
       },
       [](Rig& r) { r.item->SetParent(r.wide, false); }, {}},
      {"placed by its parent's layout group",
       [](Rig& r) {
         r.panel->owner().AddComponent<VerticalLayoutGroup>();
         r.test->Frame();  // the group's first layout: the item fills the panel
       },
       [](Rig& r) {
         r.panel->SetSizeDelta({300, 100});  // the group hears of it and lays out again
         r.test->Frame();
       },
       {{300, 100}}},
      {"a NaN size, then the same NaN and a move",
       none,
       [](Rig& r) {
         // A check written as "old != new" would see a change each time here, since NaN differs
         // from itself. Only the first call may be reported.
         r.item->SetSizeDelta({kNaN, 10});
         r.item->SetSizeDelta({kNaN, 10});
         r.item->SetAnchoredPosition({1, 1});
       },
       {{kNaN, 10}}},
      {"an infinite size twice", none,
       [](Rig& r) {
         // Comparing by difference would give inf - inf = NaN on the second call, so an unchanged
         // infinite size is a case of its own.
         r.item->SetSizeDelta({kInf, 10});
         r.item->SetSizeDelta({kInf, 10});
       },
       {{kInf, 10}}},
      {"back from NaN", [](Rig& r) { r.item->SetSizeDelta({kNaN, kNaN}); },
       [](Rig& r) { r.item->SetSizeDelta({20, 20}); }, {{20, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig{&MakeRect("panel", {200, 100}), nullptr, &MakeRect("wide", {400, 100}), this};
    // The item needs the finished panel as its parent, so the rig starts with a null item and gets
    // it here.
    rig.item = &MakeRect("item", {100, 100}, rig.panel);
    c.setUp(rig);
    auto& probe = rig.item->owner().AddComponent<SizeProbe>();
    c.change(rig);
    EXPECT_TRUE(SameSizes(probe.seen, c.expected)) << "seen " << Text(probe.seen) << " expected " << Text(c.expected);
    // Both roots are destroyed because some cases have moved the item from the panel to the wide
    // rect; it goes with whichever holds it, and the next case starts without leftovers.
    DestroyNow(rig.panel->owner());
    DestroyNow(rig.wide->owner());
  }
}

TEST_F(RectSizeTest, OnlyLiveEnabledComponentsAreTold) {
  RectTransform& panel = MakeRect("panel", {200, 100});
  RectTransform& item = MakeRect("item", {100, 100}, &panel);
  auto& off = item.owner().AddComponent<SizeProbe>();
  auto& on = item.owner().AddComponent<SizeProbe>();
  // Two probes share one object, so any difference between their logs comes from the enabled flag
  // alone.
  off.SetEnabled(false);
  item.SetSizeDelta({10, 10});
  EXPECT_TRUE(off.seen.empty());
  EXPECT_EQ(on.seen.size(), 1u);

  // The parent is switched off rather than the item, so this also covers an object that is
  // inactive only through its ancestor.
  panel.owner().SetActive(false);
  item.SetSizeDelta({20, 20});
  EXPECT_EQ(on.seen.size(), 1u) << "an inactive object hears nothing";
  panel.owner().SetActive(true);
  off.SetEnabled(true);
  item.SetSizeDelta({30, 30});
  // 20 × 20 is missing because a size set while the object was inactive is not reported later,
  // when it becomes active again.
  EXPECT_TRUE(SameSizes(on.seen, {{10, 10}, {30, 30}})) << Text(on.seen);
  EXPECT_TRUE(SameSizes(off.seen, {{30, 30}})) << Text(off.seen);
}

// A hook that keeps resizing is told once more after it returns, and no further.
TEST_F(RectSizeTest, HooksThatResizeAgainEnd) {
  RectTransform& item = MakeRect("item", {100, 100});
  auto& probe = item.owner().AddComponent<SizeProbe>();
  // Each call widens the rect by 1, which would never settle without a limit. 50 is reported and
  // becomes 51, 51 is reported and becomes 52, and that last change is applied but not reported.
  probe.onSize = [&](SizeProbe&) { item.SetSizeDelta(item.sizeDelta() + Vector2(1, 0)); };
  item.SetSizeDelta({50, 50});
  EXPECT_TRUE(SameSizes(probe.seen, {{50, 50}, {51, 50}})) << Text(probe.seen);
  EXPECT_EQ(item.rect().size(), Vector2(52, 50));
  probe.seen.clear();
  item.SetSizeDelta({52, 50});
  EXPECT_TRUE(probe.seen.empty()) << "the last size made in a hook is the one compared with";

  // Two rects that size each other by one more than themselves.
  RectTransform& a = MakeRect("a", {1, 1});
  RectTransform& b = MakeRect("b", {1, 1});
  auto& pa = a.owner().AddComponent<SizeProbe>();
  auto& pb = b.owner().AddComponent<SizeProbe>();
  pa.onSize = [&](SizeProbe&) { b.SetSizeDelta(a.sizeDelta() + Vector2(1, 1)); };
  pb.onSize = [&](SizeProbe&) { a.SetSizeDelta(b.sizeDelta() + Vector2(1, 1)); };
  // The chain runs a = 10, b = 11, a = 12, b = 13, a = 14. Each probe is told twice, so the final
  // 14 is set by pb's second call without pa hearing of it.
  a.SetSizeDelta({10, 10});
  EXPECT_TRUE(SameSizes(pa.seen, {{10, 10}, {12, 12}})) << Text(pa.seen);
  EXPECT_TRUE(SameSizes(pb.seen, {{11, 11}, {13, 13}})) << Text(pb.seen);
  EXPECT_EQ(a.sizeDelta(), Vector2(14, 14));
}

TEST_F(RectSizeTest, WhatAHookDestroysOrDisablesIsNotToldAfterwards) {
  struct Case {
    const char* name;
    std::function<void(SceneObject& item, SizeProbe& second, SceneObject& child)> inHook;
    // Whether the second probe and the child's probe should still be told after the first probe's
    // hook has acted.
    bool secondTold, childTold;
  };
  const std::vector<Case> cases = {
      {"nothing", [](SceneObject&, SizeProbe&, SceneObject&) {}, true, true},
      {"the next component destroyed", [](SceneObject&, SizeProbe& s, SceneObject&) { DestroyNow(s); }, false, true},
      {"the next component disabled", [](SceneObject&, SizeProbe& s, SceneObject&) { s.SetEnabled(false); }, false,
       true},
      {"the object destroyed", [](SceneObject& o, SizeProbe&, SceneObject&) { DestroyNow(o); }, false, false},
      {"the object hidden", [](SceneObject& o, SizeProbe&, SceneObject&) { o.SetActive(false); }, false, false},
      {"the resized child destroyed", [](SceneObject&, SizeProbe&, SceneObject& c) { DestroyNow(c); }, true, false},
      {"the hook throws", [](SceneObject&, SizeProbe&, SceneObject&) { throw std::runtime_error("hook"); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform& item = MakeRect("item", {100, 100});
    RectTransform& child = MakeRect("child", {0, 0}, &item);
    // Stretching ties the child to the item, so the single resize to 60 × 60 below changes both
    // rects and gives the child's probe something to hear.
    Stretch(child);
    auto& first = item.owner().AddComponent<SizeProbe>();
    auto& second = item.owner().AddComponent<SizeProbe>();
    auto& childProbe = child.owner().AddComponent<SizeProbe>();
    // The first probe is added before the second, so its hook runs while the second probe and the
    // child are still waiting for their turn.
    first.onSize = [&](SizeProbe&) { c.inHook(item.owner(), second, child.owner()); };
    // The throwing hook must not stop the others or let its exception out of this call, which
    // would end the test before the checks.
    item.SetSizeDelta({60, 60});
    EXPECT_EQ(first.seen.size(), 1u);
    // These logs may belong to destroyed probes. They can still be read because no frame runs
    // inside the loop; a Step before this point would free them.
    EXPECT_EQ(second.seen.size(), c.secondTold ? 1u : 0u);
    EXPECT_EQ(childProbe.seen.size(), c.childTold ? 1u : 0u);
    // One case has already destroyed the item in its hook, so it must not be destroyed a second
    // time.
    if (item.alive()) DestroyNow(item.owner());
  }
  Step(1);  // the destroyed ones are freed
}

// Copies start from their copied size: a move is no change, a real one is told.
TEST_F(RectSizeTest, CopiesCompareWithTheirCopiedSize) {
  RectTransform& panel = MakeRect("panel", {300, 50});
  SceneObject& original = SceneObject::CreateWithRect("cell");
  original.AddComponent<SizeProbe>();
  RectTransform& cell = *original.rectTransform();
  cell.SetAnchorMin({0, 0});
  cell.SetAnchorMax({1, 0});
  // The cell spans its parent's width less 20 and has a fixed height of 40, which gives 300 - 20 =
  // 280 by 40 under the panel.
  cell.SetSizeDelta({-20, 40});
  Ref<SceneObject> copy = Instantiate(original, &panel, false);
  ASSERT_TRUE(copy);
  RectTransform& rc = *copy->rectTransform();
  auto& probe = *copy->GetComponent<SizeProbe>();
  EXPECT_EQ(rc.rect().size(), Vector2(280, 40));
  EXPECT_TRUE(probe.seen.empty()) << Text(probe.seen);
  rc.SetAnchoredPosition({3, 3});
  // Sets the delta the copy already has. Had the copy started with no remembered size, this or the
  // move above would be reported as a change.
  rc.SetSizeDelta({-20, 40});
  EXPECT_TRUE(probe.seen.empty()) << Text(probe.seen);
  // The copy follows its own parent: 400 - 20 = 380.
  panel.SetSizeDelta({400, 50});
  EXPECT_TRUE(SameSizes(probe.seen, {{380, 40}})) << Text(probe.seen);
}

TEST_F(RectSizeTest, LayoutsRebuildWhenTheirRectIsResized) {
  // A fitter puts its rect back to the preferred size after someone else sized it.
  RectTransform& label = MakeRect("label", {10, 10});
  auto& element = label.owner().AddComponent<LayoutElement>();
  element.preferredWidthValue = 120;
  // Only the horizontal fit is set, so the width goes to the element's 120 while the height stays
  // at 10.
  label.owner().AddComponent<ContentSizeFitter>().horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  Step();
  EXPECT_EQ(label.rect().size(), Vector2(120, 10));
  label.SetSizeDelta({300, 10});
  Step();
  EXPECT_EQ(label.rect().size(), Vector2(120, 10));

  // A group stretched by its parent lays its children out over the new width.
  RectTransform& root = MakeRect("root", {200, 100});
  RectTransform& group = MakeRect("group", {0, 0}, &root);
  Stretch(group);
  group.owner().AddComponent<HorizontalLayoutGroup>();
  RectTransform& left = MakeRect("left", {10, 10}, &group);
  RectTransform& right = MakeRect("right", {10, 10}, &group);
  Step();
  EXPECT_EQ(left.rect().size(), Vector2(100, 100));
  // The group is resized only through its stretched anchors, yet has to lay out again: 400 / 2 =
  // 200 for each child, at the full height of 60.
  root.SetSizeDelta({400, 60});
  Step();
  EXPECT_EQ(left.rect().size(), Vector2(200, 60));
  EXPECT_EQ(right.rect().size(), Vector2(200, 60));
  // The right child covers 200 to 400, and 300 is its middle.
  EXPECT_EQ(right.anchoredPosition().x, 300);
}

}  // namespace
}  // namespace engine
