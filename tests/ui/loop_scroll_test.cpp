// The recycling scroll rect against a full list: which items the cells show, where they sit,
// how few there are, and how cells leave.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/event_system.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_layout.h"
#include "engine_testing/testing.h"
#include "engine_testing/ui.h"
#include "platform_pool/pool.h"
#include "engine/ui_scroll.h"
#include "ui/input.h"
#include "ui/list_controllers.h"
#include "ui/loop_scroll_rect.h"
#include "ui/loop_views.h"
#include "ui/widgets.h"
#include "platform_scroller/scroller.h"

namespace {

using engine::testing::UiRect;

using engine::RectTransform;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using Tolvane::LoopScrollRect;
using Tolvane::LoopVerticalScrollRect;

// Ten rows fill the viewport exactly (500 / 50 = 10). Several tests lean on that, for example the
// 10 cells expected at the start, or four rows that fit where a hundred do not.
constexpr float kRow = 50, kView = 500;

// Common ground for the list tests. MakeList hooks the list's spawn and despawn delegates to the
// maps below, and ExpectLikeFullList then compares those records with the real child order and
// positions. PointerFixture supplies the world, the canvas and the simulated input.
class LoopScrollTest : public engine::testing::PointerFixture<Tolvane::CustomInputModule> {
 protected:
  void SetUp() override {
    PointerFixture::SetUp();
    // The pool has to exist before AddTemplate runs, because each template is registered in it by
    // name.
    pool = &SceneObject::Create("cells").AddComponent<pool::SpawnPool>();
    AddTemplate("cell", kRow);
  }
  // The ASSERT at the end returns from this function alone, so a test goes on after a failed
  // registration and then fails again further down.
  void AddTemplate(const std::string& name, float height) {
    SceneObject& t = SceneObject::CreateWithRect(name);
    t.rectTransform()->SetSizeDelta({100, height});
    // The layout element repeats the rect's height, so a layout group that asks for the preferred
    // height gets the same number as the rect.
    t.AddComponent<engine::LayoutElement>().preferredHeightValue = height;
    t.SetActive(false);
    pool::TemplatePoolSettings s;
    s.name = name;
    s.original = &t;
    ASSERT_TRUE(pool->CreateTemplatePool(s));
  }
  // A vertical list of `total` items in a 300 × 500 viewport at the screen's bottom left.
  LoopVerticalScrollRect& MakeList(int total, int perRow = 0) {
    // The viewport has no separate child rect: the list component is added to this same object
    // further down, which makes the list its own viewport.
    RectTransform& view = UiRect("view", canvas, {0, 0}, {300, kView});
    view.owner().AddComponent<Tolvane::Empty4Raycast>();
    RectTransform& content = UiRect("content", &view.owner(), {0, 0}, {0, 0});
    // Anchored to the viewport's top edge with its pivot at the top left, the content grows
    // downwards as the fitter enlarges it, and its top stays put. With an anchored y of 0 the list
    // is at its start.
    content.SetAnchorMin({0, 1});
    content.SetAnchorMax({1, 1});
    content.SetPivot({0, 1});
    content.SetSizeDelta({0, 0});
    content.SetAnchoredPosition({0, 0});
    // A positive perRow builds a grid and 0 builds a single column. With 3 per row the 100-wide
    // cells fill the 300-wide viewport exactly.
    if (perRow > 0) {
      auto& grid = content.owner().AddComponent<engine::GridLayoutGroup>();
      grid.cellSize = {100, kRow};
      grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
      grid.constraintCount = perRow;
    } else {
      auto& line = content.owner().AddComponent<engine::VerticalLayoutGroup>();
      // Rows must keep their preferred height. Spare height shared out among them would break the
      // item * kRow positions that the checks compute.
      line.childForceExpandHeight = false;
    }
    content.owner().AddComponent<engine::ContentSizeFitter>().verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto& list = view.owner().AddComponent<LoopVerticalScrollRect>();
    list.m_Content = &content;
    list.m_Horizontal = false;
    list.prefabName = "cell";
    list.cellPool = pool;
    list.totalCount = total;
    // Records which item each cell shows now. A reused cell simply overwrites its entry, and the
    // lambda captures the fixture, so the list must not outlive it.
    list.spawnDelegate = [this](Transform* cell, int index, bool) {
      shows[cell] = index;
      ++spawns;
    };
    // The index is kept exactly as the list passes it, since its meaning differs between clearing
    // and shrinking (see CellsLeaveOnceWithTheirIndex). Erasing the entry makes a cell that stays
    // in the content without a new spawn fail the lookup in ExpectLikeFullList.
    list.despawnDelegate = [this](Transform* cell, int index) {
      despawned.push_back(index);
      shows.erase(cell);
    };
    // The delegates, pool and total must be set by now, because the refill already spawns cells.
    // The step afterwards lets the layout place them before a test measures anything.
    list.RefillCells(0);
    Step(1);
    return list;
  }
  // The y of the top edge of a cell in the viewport's space.
  static float TopInView(LoopScrollRect& list, const Transform& cell) {
    // The cell must have a RectTransform. Corner 1 is the top left one, and the viewport's local y
    // runs from 0 at its bottom to kView at its top.
    const auto* r = dynamic_cast<const RectTransform*>(&cell);
    const RectTransform& view = *list.owner().rectTransform();
    return view.PointToLocal(r->GetWorldCorners()[1]).y;
  }
  // Every cell shows item itemTypeStart + its child position, and sits where a full list
  // scrolled by `scrolled` would put that item; the cells cover the viewport.
  void ExpectLikeFullList(LoopVerticalScrollRect& list, float scrolled, const std::string& where) {
    // The ASSERTs below leave this helper but not the calling test, so one wrong step can be
    // followed by many more failures. The text in `where` tells which came first.
    const RectTransform& content = *list.content();
    const int n = content.childCount();
    ASSERT_GT(n, 0) << where;
    for (int i = 0; i < n; ++i) {
      const Transform& cell = *content.child(i);
      ASSERT_TRUE(shows.count(&cell)) << where;
      const int item = shows.at(&cell);
      // Child order must equal item order without gaps: with itemTypeStart at 7, the children show
      // 7, 8, 9 and so on.
      ASSERT_EQ(item, list.itemTypeStart + i) << where;
      ASSERT_GE(item, 0) << where;
      ASSERT_LT(item, list.totalCount) << where;
      // For example, scrolled by 120, item 3 must have its top at 500 + 120 - 150 = 470.
      ASSERT_NEAR(TopInView(list, cell), kView + scrolled - static_cast<float>(item) * kRow, 0.1f) << where << " item " << item;
    }
    const float firstTop = TopInView(list, *content.child(0));
    const float lastBottom = TopInView(list, *content.child(n - 1)) - kRow;
    // If items come before the first cell, that cell must reach the viewport's top edge, or a gap
    // would show there. At item 0 a gap is allowed, as nothing could fill it.
    if (list.itemTypeStart > 0) {
      ASSERT_GE(firstTop, kView - 0.1f) << where;
    }
    // itemTypeEnd is exclusive, so it equals totalCount once the last item has a cell. Until then
    // the last cell must reach down to the bottom edge.
    if (list.itemTypeEnd < list.totalCount) {
      ASSERT_LE(lastBottom, 0.1f) << where;
    }
  }
  // The most cells a list may hold: the view plus a threshold and one row on both sides, in rows,
  // plus one. With a threshold of 165 that is (500 + 2 * 215) / 50 = 18.6, cut to 18, plus 1, so
  // 19. It follows the list's current threshold, which tall rows can raise.
  int Bound(const LoopScrollRect& list) const {
    return static_cast<int>((kView + 2 * (list.threshold + kRow)) / kRow) + 1;
  }

  pool::SpawnPool* pool = nullptr;
  // Keyed by the cell's transform, so it holds the current item of each live cell, not a history.
  std::map<const Transform*, int> shows;
  // Collects over the whole test, refills included. Clear it right before the action whose
  // departures are to be compared.
  std::vector<int> despawned;
  int spawns = 0;
};

TEST_F(LoopScrollTest, WheelStepsMatchAFullList) {
  auto& list = MakeList(10000);
  // Without a movement limit and without inertia, each wheel event moves the list by exactly its
  // delta. That lets the test track the position by plain addition.
  list.m_MovementType = LoopScrollRect::MovementType::Unrestricted;
  list.m_Inertia = false;
  ExpectLikeFullList(list, 0, "start");
  EXPECT_EQ(list.itemTypeStart, 0);
  EXPECT_EQ(list.content()->childCount(), 10);
  // Deterministic steps of both signs and sizes up to two rows, bouncing at the ends.
  float scrolled = 0;
  // Unsigned arithmetic wraps on overflow by definition, so the sequence is the same on every
  // platform and a failing step can be repeated.
  uint32_t seed = 12345;
  int sign = 1;
  // The furthest scroll position: 10000 * 50 - 500 = 499500.
  const float end = 10000 * kRow - kView;
  for (int step = 0; step < 3000; ++step) {
    seed = seed * 1664525u + 1013904223u;
    // The top byte gives 0 to 255, scaled to 0 to 100. A byte of 51 gives 0.2 * 100 = 20, with the
    // current sign.
    float delta = static_cast<float>(seed >> 24) / 255.0f * 2 * kRow * static_cast<float>(sign);
    // The flip comes after delta was computed, so it takes effect on the next step. Long runs in
    // one direction followed by a turn make cells leave and return at both ends.
    if (step % 97 == 0) sign = -sign;
    // A step that would pass either end is mirrored instead. This keeps `scrolled` between 0 and
    // `end`, where a full list has items to compare with.
    if (scrolled + delta < 0 || scrolled + delta > end) {
      sign = -sign;
      delta = -delta;
    }
    engine::PointerEventData wheel;
    // A negative wheel y moves the list towards its end, so the sign is turned round here.
    wheel.scrollDelta = Vector2(0, -delta);
    list.OnScroll(wheel);
    scrolled += delta;
    ExpectLikeFullList(list, scrolled, "step " + std::to_string(step));
    ASSERT_LE(list.content()->childCount(), Bound(list)) << step;
  }
}

TEST_F(LoopScrollTest, JumpsAndFlingsKeepFewCellsAndReachTheEnd) {
  auto& list = MakeList(10000);
  // Near 499500 neighbouring floats are 0.03125 apart, so the 0.1 tolerance in ExpectLikeFullList
  // covers about three rounding steps.
  const float span = 10000 * kRow - kView;
  // On this list 0 is the top and 1 the end. A jump to 0.25 lands at 124875, halfway through item
  // 2497. The last value, 0.997, leaves 1498.5 units to the end and sets up the fling below.
  for (float v : {0.25f, 0.5f, 0.73f, 0.0f, 1.0f, 0.997f}) {
    list.SetVerticalNormalizedPosition(v);
    ExpectLikeFullList(list, v * span, "jump " + std::to_string(v));
    EXPECT_NEAR(list.verticalNormalizedPosition(), v, 0.01f) << v;
  }
  // A touch fling from near the end: inertia carries it to the end, where it settles.
  engine::testing::InputScript input(world());
  input.After(0).TouchDown(0, {150, 20});
  // The finger rises 100 per frame, 800 in all, which is less than the 1498.5 units left. Inertia
  // has to cover the rest.
  for (int i = 1; i <= 8; ++i) input.After(static_cast<uint64_t>(i)).TouchMove(0, {150, 20.0f + 100 * static_cast<float>(i)});
  input.After(9).TouchUp(0);
  const float before = list.verticalNormalizedPosition();
  int most = 0;
  // Six hundred frames of 1/60 s give the fling ten seconds to settle. The cell count is sampled
  // in each of them, because the peak may come in mid-flight and be gone at the end.
  for (int f = 0; f < 600; ++f) {
    Step(1, 1.0f / 60);
    most = std::max(most, list.content()->childCount());
  }
  EXPECT_LE(most, Bound(list));
  // Guards the test itself: had the list already stood at the end, the checks that follow would
  // prove nothing.
  EXPECT_LT(before, 0.998f);
  EXPECT_EQ(list.itemTypeEnd, 10000);
  EXPECT_NEAR(list.verticalNormalizedPosition(), 1, 0.01f);
  ExpectLikeFullList(list, span, "settled");
  // Back to the top.
  list.SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(list.verticalNormalizedPosition(), 0, 0.01f);
  ExpectLikeFullList(list, 0, "top");
}

TEST_F(LoopScrollTest, HorizontalListsMatchAFullListToo) {
  SceneObject& t = SceneObject::CreateWithRect("hcell");
  // The same 50 as the vertical rows, this time as the width, so item positions are again
  // multiples of kRow.
  t.rectTransform()->SetSizeDelta({kRow, 100});
  t.AddComponent<engine::LayoutElement>().preferredWidthValue = kRow;
  t.SetActive(false);
  pool::TemplatePoolSettings settings;
  settings.name = "hcell";
  settings.original = &t;
  ASSERT_TRUE(pool->CreateTemplatePool(settings));
  const float viewWidth = 300;
  RectTransform& view = UiRect("hview", canvas, {0, 600}, {viewWidth, 100});
  RectTransform& content = UiRect("hcontent", &view.owner(), {0, 0}, {0, 0});
  // The sideways counterpart of MakeList: anchored to the left edge and stretched over the height,
  // with the pivot on the left, so the content grows to the right.
  content.SetAnchorMin({0, 0});
  content.SetAnchorMax({0, 1});
  content.SetPivot({0, 0.5f});
  content.SetSizeDelta({0, 0});
  content.SetAnchoredPosition({0, 0});
  content.owner().AddComponent<engine::HorizontalLayoutGroup>().childForceExpandWidth = false;
  content.owner().AddComponent<engine::ContentSizeFitter>().horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  auto& list = view.owner().AddComponent<Tolvane::LoopHorizontalScrollRect>();
  list.m_Content = &content;
  list.m_Vertical = false;
  list.m_MovementType = LoopScrollRect::MovementType::Unrestricted;
  list.m_Inertia = false;
  list.prefabName = "hcell";
  list.cellPool = pool;
  list.totalCount = 1000;
  list.spawnDelegate = [this](Transform* cell, int index, bool) { shows[cell] = index; };
  list.despawnDelegate = [this](Transform* cell, int) { shows.erase(cell); };
  list.RefillCells(0);
  Step(1);
  // Mirrors ExpectLikeFullList along x. Positions fall as the list scrolls forward: after 37.5,
  // item 1 must have its left edge at 50 - 37.5 = 12.5.
  auto expectLikeFull = [&](float scrolled, const std::string& where) {
    ASSERT_GT(content.childCount(), 0) << where;
    for (int i = 0; i < content.childCount(); ++i) {
      const auto* cell = dynamic_cast<const RectTransform*>(content.child(i));
      // `at` throws for a cell the spawn delegate did not record, so such a cell fails the test.
      const int item = shows.at(cell);
      ASSERT_EQ(item, list.itemTypeStart + i) << where;
      const float left = view.PointToLocal(cell->GetWorldCorners()[0]).x;
      ASSERT_NEAR(left, static_cast<float>(item) * kRow - scrolled, 0.1f) << where << " item " << item;
    }
    ASSERT_LE(content.childCount(), static_cast<int>((viewWidth + 2 * (list.threshold + kRow)) / kRow) + 1) << where;
  };
  expectLikeFull(0, "start");
  float scrolled = 0;
  for (int step = 0; step < 400; ++step) {
    // Two hundred steps forward reach 7500, and two hundred back return to 0. As 37.5 is not a
    // multiple of the 50-wide cell, the edges land at varying offsets within the view.
    const float d = step < 200 ? 37.5f : -37.5f;
    engine::PointerEventData wheel;
    // As on the vertical axis, a negative wheel value moves towards the end.
    wheel.scrollDelta = Vector2(-d, 0);
    list.OnScroll(wheel);
    scrolled += d;
    expectLikeFull(scrolled, "wheel " + std::to_string(step));
  }
  // 1000 * 50 - 300 = 49700, so the jump to 0.5 lands at 24850 and puts item 497 at the left edge.
  const float span = 1000 * kRow - viewWidth;
  for (float v : {0.5f, 1.0f, 0.1f}) {
    list.SetHorizontalNormalizedPosition(v);
    expectLikeFull(v * span, "jump " + std::to_string(v));
    EXPECT_NEAR(list.horizontalNormalizedPosition(), v, 0.01f);
  }
}

TEST_F(LoopScrollTest, CellsLeaveOnceWithTheirIndex) {
  auto& list = MakeList(10);
  // Starting at item 7 leaves items 7, 8 and 9. The list does not fill the free room with earlier
  // items, so three cells remain after the steps.
  list.RefillCells(7);
  Step(2);
  ASSERT_EQ(list.content()->childCount(), 3);
  // Drops what the refill may have reported, so the next check sees ClearCells alone.
  despawned.clear();
  list.ClearCells();
  // Clearing goes from the last cell to the first and reports item indices. Child positions would
  // have read 2, 1, 0.
  EXPECT_EQ(despawned, (std::vector<int>{9, 8, 7}));
  // ClearCells also resets the total, so it must be set again before the next refill.
  EXPECT_EQ(list.totalCount, 0);
  EXPECT_EQ(list.content()->childCount(), 0);

  // A shrunk list gives its surplus back with each cell's child position as the index.
  despawned.clear();
  list.totalCount = 10;
  list.RefillCells(0);
  Step(2);
  ASSERT_EQ(list.content()->childCount(), 10);
  list.totalCount = 6;
  list.RefreshCells();
  // The cell at child position 6 leaves, the next one moves up into position 6 and leaves in turn.
  // Items 6 to 9 are therefore all reported as 6.
  EXPECT_EQ(despawned, (std::vector<int>{6, 6, 6, 6}));
  EXPECT_EQ(list.content()->childCount(), 6);
}

TEST_F(LoopScrollTest, ATallRowGrowsTheThreshold) {
  AddTemplate("tall", 150);
  auto& list = MakeList(0);
  // Set before the total and the refill, so that the first fill already picks the template per
  // item. The list starts empty for the same reason.
  list.prefabDelegate = [](int i) { return std::string(i == 3 ? "tall" : "cell"); };
  list.totalCount = 100;
  list.RefillCells(0);
  Step(2);
  // 165 is 1.1 times the 150 of the tall row. Item 3 lies within the first screen, so the list has
  // met it by now.
  EXPECT_FLOAT_EQ(list.threshold, 165);
  EXPECT_LE(list.content()->childCount(), Bound(list));
}

TEST_F(LoopScrollTest, AGridFillsItsPartialRowFirst) {
  // Four items in rows of three leave item 3 alone in the second row.
  auto& list = MakeList(4, 3);
  ASSERT_EQ(list.content()->childCount(), 4);
  // No refresh or refill follows: stepping the world is enough for the list to notice the larger
  // total. It must add items 4 and 5 beside item 3 before it starts a new row with item 6.
  list.totalCount = 10;
  Step(2);
  ASSERT_EQ(list.content()->childCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(shows.at(list.content()->child(i)), i);
  // Items 3, 4 and 5 share the second row.
  const float y3 = TopInView(list, *list.content()->child(3));
  EXPECT_FLOAT_EQ(TopInView(list, *list.content()->child(5)), y3);
  EXPECT_FLOAT_EQ(TopInView(list, *list.content()->child(6)), y3 - kRow);
}

TEST_F(LoopScrollTest, OnlyTheLeftButtonDrags) {
  auto& list = MakeList(1000);
  engine::testing::InputScript input(world());
  // Button 1 is not the left one. The pointer travels 180 units upwards, a distance that does
  // scroll the list when button 0 makes the same move below.
  input.After(0).MouseDown(1, {150, 100});
  for (int i = 1; i <= 3; ++i) input.After(static_cast<uint64_t>(i)).MouseMove({150, 100.0f + 60 * static_cast<float>(i)});
  input.After(4).MouseUp(1);
  // Six steps play the whole script, whose last event comes after four frames.
  Step(6);
  EXPECT_EQ(list.itemTypeStart, 0);
  EXPECT_FLOAT_EQ(list.content()->anchoredPosition().y, 0);
  // The same gesture with the left button is the control: it shows that the first one was ignored
  // because of its button and not because it missed the list.
  input.After(0).MouseDown(0, {150, 100});
  for (int i = 1; i <= 3; ++i) input.After(static_cast<uint64_t>(i)).MouseMove({150, 100.0f + 60 * static_cast<float>(i)});
  input.After(4).MouseUp(0);
  Step(6);
  EXPECT_GT(list.verticalNormalizedPosition(), 0);
}

// A scroll bar of `size` at `at` under `parent` whose handle fills its track.
engine::Scrollbar& Bar(const std::string& name, SceneObject& parent, Vector2 at, Vector2 size,
                       engine::Scrollbar::Direction direction) {
  RectTransform& track = UiRect(name, &parent, at, size);
  track.owner().AddComponent<engine::Image>();
  auto& bar = track.owner().AddComponent<engine::Scrollbar>();
  bar.direction = direction;
  // The handle starts out covering the whole track. Once the bar is attached to a list, its size
  // follows the share of items in view.
  RectTransform& handle = engine::testing::Stretch(name + "Handle", track.owner(), {0, 0}, {1, 1});
  handle.owner().AddComponent<engine::Image>();
  bar.handleRect = &handle;
  return bar;
}

TEST_F(LoopScrollTest, ABarSpansAllItemsAndDraggingItScrollsTheList) {
  auto& list = MakeList(100);
  // Placed at x 310, the bar stands clear of the 300-wide viewport.
  engine::Scrollbar& bar = Bar("bar", *canvas, {310, 0}, {20, kView}, engine::Scrollbar::Direction::TopToBottom);
  list.SetVerticalScrollbar(&bar);
  Step(1);
  // The view shows 10 of 100 items, whatever the cells present.
  EXPECT_NEAR(bar.size(), 0.1f, 1e-3);
  EXPECT_NEAR(bar.value(), 0, 1e-3);
  list.SetVerticalNormalizedPosition(1);
  Step(1);
  EXPECT_NEAR(bar.value(), 1, 0.01f);
  EXPECT_NEAR(bar.size(), 0.1f, 1e-3);
  list.SetVerticalNormalizedPosition(0);
  Step(1);

  // The handle (the top 50 of the track) dragged down by half the track's free length.
  engine::testing::InputScript input(world());
  // The handle is a tenth of the 500-high track and sits at y 450 to 500, so 475 is its middle, as
  // 320 is the middle of the bar's width.
  input.After(0).TouchDown(0, {320, 475});
  // Five moves of 45 make 225, half of the 450 that the handle can travel.
  for (int i = 1; i <= 5; ++i) input.After(static_cast<uint64_t>(i)).TouchMove(0, {320, 475 - 45.0f * static_cast<float>(i)});
  input.After(6).TouchUp(0);
  Step(8);
  EXPECT_NEAR(bar.value(), 0.5f, 0.01f);
  EXPECT_NEAR(list.verticalNormalizedPosition(), 0.5f, 0.01f);
  // Half of the 4500 scroll range is 2250, which brings item 45 to the top.
  ExpectLikeFullList(list, 0.5f * (100 * kRow - kView), "dragged");

  // The list is its own viewport, so the bar beside it cannot take room from it.
  list.SetVerticalScrollbarVisibility(LoopScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
  Step(2);
  // Expansion is refused although the visibility mode asks for it. The bar stays active, as 100
  // items do not fit, and the list keeps its full width.
  EXPECT_FALSE(list.verticalScrollbarExpands());
  EXPECT_TRUE(bar.owner().active());
  EXPECT_FLOAT_EQ(list.owner().rectTransform()->rect().width, 300);

  // A bar taken away no longer moves the list, nor does a position that is no number.
  list.SetVerticalScrollbar(nullptr);
  // Were the bar still connected, this would send the list back to the top and the last check
  // would read 0.
  bar.SetValue(0);
  // A NaN that got into the position would spread to every later calculation, so the call must
  // leave the position as it is.
  list.SetVerticalNormalizedPosition(std::nanf(""));
  EXPECT_NEAR(list.verticalNormalizedPosition(), 0.5f, 0.01f);
}

TEST_F(LoopScrollTest, AnExpandingBarTakesItsRoomFromTheViewportWhileItShows) {
  // A 320 × 500 frame holding the viewport and both bars (20 thick, at its right and bottom edges).
  RectTransform& frame = UiRect("frame", canvas, {0, 0}, {320, kView});
  RectTransform& viewport = engine::testing::Stretch("viewport", frame.owner(), {0, 0}, {1, 1});
  // With the pivot at the top left, a change of size takes room from the right and bottom edges,
  // where the bars stand.
  viewport.SetPivot({0, 1});
  viewport.owner().AddComponent<Tolvane::Empty4Raycast>();
  RectTransform& content = UiRect("content", &viewport.owner(), {0, 0}, {0, 0});
  content.SetAnchorMin({0, 1});
  content.SetAnchorMax({1, 1});
  content.SetPivot({0, 1});
  content.SetSizeDelta({0, 0});
  content.SetAnchoredPosition({0, 0});
  content.owner().AddComponent<engine::VerticalLayoutGroup>().childForceExpandHeight = false;
  content.owner().AddComponent<engine::ContentSizeFitter>().verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  auto& list = frame.owner().AddComponent<LoopVerticalScrollRect>();
  list.m_Content = &content;
  // The viewport is a child of the list's own object here, unlike in MakeList. That is what lets
  // the list resize it for the bars.
  list.m_Viewport = &viewport;
  list.m_Horizontal = false;
  list.prefabName = "cell";
  list.cellPool = pool;
  list.totalCount = 4;
  list.spawnDelegate = [this](Transform* cell, int index, bool) { shows[cell] = index; };
  list.despawnDelegate = [this](Transform* cell, int) { shows.erase(cell); };
  engine::Scrollbar& vBar = Bar("vbar", frame.owner(), {0, 0}, {20, 0}, engine::Scrollbar::Direction::TopToBottom);
  RectTransform& vRect = *vBar.owner().rectTransform();
  // Anchored along the whole right edge with a size of {20, 0}: 20 wide, and as high as the frame.
  vRect.SetAnchorMin({1, 0});
  vRect.SetAnchorMax({1, 1});
  vRect.SetPivot({1, 0});
  engine::Scrollbar& hBar = Bar("hbar", frame.owner(), {0, 0}, {0, 20}, engine::Scrollbar::Direction::LeftToRight);
  RectTransform& hRect = *hBar.owner().rectTransform();
  hRect.SetAnchorMax({1, 0});
  list.SetVerticalScrollbar(&vBar);
  list.SetHorizontalScrollbar(&hBar);
  list.SetVerticalScrollbarVisibility(LoopScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
  list.SetHorizontalScrollbarVisibility(LoopScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
  // The gap counts as taken room: with the bar shown the viewport loses 20 + 4 of its 320 and
  // becomes 296 wide.
  list.SetVerticalScrollbarSpacing(4);
  list.RefillCells(0);
  Step(3);
  EXPECT_TRUE(list.verticalScrollbarExpands());
  EXPECT_TRUE(list.horizontalScrollbarExpands());

  struct Phase {
    const char* name;
    int total;
    bool barShown;
    float viewWidth;
  };
  // Four rows need 200 of the 500 units and a hundred need 5000. The third entry repeats the first
  // to show that the room is given back when the bar hides again.
  const Phase phases[] = {
      {"four items fit", 4, false, 320},
      {"a hundred do not", 100, true, 296},  // 320 - (20 + 4)
      {"four again", 4, false, 320},
  };
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.name);
    list.totalCount = p.total;
    list.RefreshCells();
    // The bar's state, the viewport's width and the cells' layout depend on one another, so a few
    // frames pass before anything is measured.
    Step(3);
    EXPECT_EQ(vBar.owner().active(), p.barShown);
    EXPECT_FALSE(hBar.owner().active());  // a vertical list never scrolls sideways
    EXPECT_FLOAT_EQ(viewport.rect().width, p.viewWidth);
    EXPECT_FLOAT_EQ(viewport.rect().height, kView);
    // The cells were laid out again in the new width, beside the bar.
    ASSERT_GT(content.childCount(), 0);
    EXPECT_FLOAT_EQ(dynamic_cast<RectTransform*>(content.child(0))->rect().width, p.viewWidth);
    EXPECT_FLOAT_EQ(vRect.rect().height, kView);
    // The horizontal bar follows the viewport's width even while it is inactive.
    EXPECT_FLOAT_EQ(hRect.rect().width, p.viewWidth);
    // Positions are measured in the frame, the list's owner. That works since the viewport keeps
    // the frame's full height.
    ExpectLikeFullList(list, 0, p.name);
  }

}

}  // namespace

// ---- pages and sections ----

namespace {

using Tolvane::LoopPageCell;
using Tolvane::LoopPageScrollRect;
using Tolvane::LoopSectionCell;
using Tolvane::LoopSectionTableView;

// Nests lists: a horizontal outer list whose cells are pages, each with a vertical list of its own
// inside. It reuses the pool and the "cell" template from LoopScrollTest, but not MakeList or its
// recording delegates.
class LoopViewsTest : public LoopScrollTest {
 protected:
  // A page template: a 100-wide page holding a vertical list of "cell" rows.
  void AddPageTemplate() {
    SceneObject& page = SceneObject::CreateWithRect("page");
    page.rectTransform()->SetSizeDelta({100, kView});
    page.AddComponent<engine::LayoutElement>().preferredWidthValue = 100;
    SceneObject& inner = SceneObject::CreateWithRect("inner");
    // The inner content has to be a child of the page, so that a page made from the template
    // brings its own content along.
    inner.transform().SetParent(&page.transform(), false);
    RectTransform& c = *inner.rectTransform();
    c.SetAnchorMin({0, 1});
    c.SetAnchorMax({1, 1});
    c.SetPivot({0, 1});
    c.SetSizeDelta({0, 0});
    inner.AddComponent<engine::VerticalLayoutGroup>().childForceExpandHeight = false;
    inner.AddComponent<engine::ContentSizeFitter>().verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto& list = page.AddComponent<LoopVerticalScrollRect>();
    list.m_Content = &c;
    list.m_Horizontal = false;
    list.prefabName = "cell";
    page.AddComponent<LoopPageCell>();
    page.SetActive(false);
    pool::TemplatePoolSettings s;
    s.name = "page";
    s.original = &page;
    ASSERT_TRUE(pool->CreateTemplatePool(s));
  }
  // A horizontal list of pages, 600 wide, under the pool's object.
  LoopPageScrollRect& MakePages() {
    // The template must be in the pool before the outer list asks for "page".
    AddPageTemplate();
    RectTransform& view = UiRect("pages", canvas, {0, 0}, {600, kView});
    view.transform().SetParent(&pool->transform(), true);
    RectTransform& content = UiRect("pagesContent", &view.owner(), {0, 0}, {0, 0});
    content.SetAnchorMin({0, 0});
    content.SetAnchorMax({0, 1});
    content.SetPivot({0, 0.5f});
    content.SetSizeDelta({0, 0});
    content.SetAnchoredPosition({0, 0});
    auto& line = content.owner().AddComponent<engine::HorizontalLayoutGroup>();
    line.childForceExpandWidth = false;
    content.owner().AddComponent<engine::ContentSizeFitter>().horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto& outer = view.owner().AddComponent<Tolvane::LoopHorizontalScrollRect>();
    outer.m_Content = &content;
    outer.m_Vertical = false;
    outer.prefabName = "page";
    outer.cellPool = pool;
    // The pager goes on the object that already holds the horizontal list. The tests read its
    // loopScrollRect_View without setting it.
    return view.owner().AddComponent<LoopPageScrollRect>();
  }
};

TEST_F(LoopViewsTest, PagesHoldWholePagesThenTheRestThenTwoEmpty) {
  LoopPageScrollRect& pages = MakePages();
  std::vector<int> ended;
  pages.SpawnPageEnd = [&](LoopPageCell* p) { ended.push_back(p->GetPageIndex()); };
  pages.UpdatePageViewData(40);
  Step(4);
  // Forty items at 18 per page need three pages (18 + 18 + 4), and two empty ones follow.
  EXPECT_EQ(pages.pageCount, 5);
  // The callback comes for the pages with items, in order, and not for the two empty ones.
  EXPECT_EQ(ended, (std::vector<int>{0, 1, 2}));
  std::vector<int> perPage;
  for (Transform* t : pages.loopScrollRect_View->content()->children())
    perPage.push_back(t->owner().GetComponent<LoopPageCell>()->GetPageCellCount());
  EXPECT_EQ(perPage, (std::vector<int>{18, 18, 4, 0, 0}));
  // Four steps forward from page 0 stop at page 2, the last one with items, so the empty pages
  // cannot be reached this way.
  for (int i = 0; i < 4; ++i) pages.GoToNextPage();
  EXPECT_EQ(pages.currentPageIndex(), 2);
  // Three steps back from page 2 stop at 0 and do not run below it.
  pages.GoToPreviousPage();
  pages.GoToPreviousPage();
  pages.GoToPreviousPage();
  EXPECT_EQ(pages.currentPageIndex(), 0);
  // Fewer items than a page: no range between pages, so every page is at position 0.
  pages.UpdatePageViewData(10);
  // One page for the ten items plus the two empty ones.
  EXPECT_EQ(pages.pageCount, 3);
  pages.GoToPage(1);
  EXPECT_EQ(pages.currentPageIndex(), 1);
  // Three pages of 100 are narrower than the 600-wide view, so the scroll range is zero and
  // dividing by it would give a value that is not finite.
  EXPECT_TRUE(std::isfinite(pages.loopScrollRect_View->horizontalNormalizedPosition()));
  // A drag released to the left turns the page; one to the right on page 0 stays.
  pages.UpdatePageViewData(40);
  engine::PointerEventData d;
  d.position = {300, 200};
  pages.OnBeginDrag(d);
  d.position = {100, 200};
  pages.OnEndDrag(d);
  EXPECT_EQ(pages.currentPageIndex(), 1);
  pages.GoToPage(0);
  // `d` still holds x = 100 from the first release, so this drag runs from 100 to 400, to the
  // right.
  pages.OnBeginDrag(d);
  d.position = {400, 200};
  pages.OnEndDrag(d);
  EXPECT_EQ(pages.currentPageIndex(), 0);
}

// Lists with foldable sections. Each row is either a header (cellIndex below 0) or a cell of a
// section, and the rows of closed sections stay in the content as inactive objects, which is why
// Visible filters by active().
class SectionsTest : public LoopScrollTest {
 protected:
  LoopSectionTableView& MakeSections(std::vector<int32_t> counts, bool animate = false) {
    for (const char* name : {"header", "row"}) {
      SceneObject& t = SceneObject::CreateWithRect(name);
      t.rectTransform()->SetSizeDelta({100, kRow});
      t.AddComponent<engine::LayoutElement>().preferredHeightValue = kRow;
      t.AddComponent<engine::Toggle>();
      // Header rows carry a toggle group of their own, which the cell rows of their section join.
      if (std::string(name) == "header") t.AddComponent<engine::ToggleGroup>();
      t.SetActive(false);
      pool::TemplatePoolSettings s;
      s.name = name;
      s.original = &t;
      // EXPECT is used because a fatal ASSERT needs a function that returns void, and this one
      // returns a reference.
      EXPECT_TRUE(pool->CreateTemplatePool(s));
    }
    auto& list = MakeList(0);
    list.content()->owner().AddComponent<engine::ToggleGroup>();
    auto& view = list.owner().AddComponent<LoopSectionTableView>();
    view.sectionName = "header";
    view.sectionCellName = "row";
    view.inAnimation = animate;
    // The templates' names, the animation flag and the counts are all set before the first step,
    // so the view finds them in place when it first builds its rows.
    view.cellNumberForSections = std::move(counts);
    view.clickSectionDelegate = [this](int32_t k) { taps.push_back(k); };
    Step(12);
    return view;
  }
  std::vector<LoopSectionCell*> Rows(LoopSectionTableView& v) {
    std::vector<LoopSectionCell*> out;
    for (Transform* t : v.loopScrollRect()->content()->children()) out.push_back(t->owner().GetComponent<LoopSectionCell>());
    return out;
  }
  // Open sections by their visible cell rows: "section.cell" of every active cell row.
  std::vector<std::string> Visible(LoopSectionTableView& v) {
    std::vector<std::string> out;
    for (LoopSectionCell* c : Rows(v))
      if (c->cellIndex >= 0 && c->owner().active())
        out.push_back(std::to_string(c->sectionIndex) + "." + std::to_string(c->cellIndex));
    return out;
  }
  // Returns null when the section's header has no cell at the moment. A caller that dereferences
  // the result needs the header to be in the list.
  LoopSectionCell* Header(LoopSectionTableView& v, int k) {
    for (LoopSectionCell* c : Rows(v))
      if (c->cellIndex < 0 && c->sectionIndex == k) return c;
    return nullptr;
  }
  std::vector<int> taps;
};

TEST_F(SectionsTest, HeadersSitAfterTheirSectionsCells) {
  LoopSectionTableView& v = MakeSections({2, 0, 3});
  // Three headers plus 2 + 0 + 3 cells make 8 rows.
  ASSERT_EQ(v.isSection.size(), 8u);
  std::vector<int> headers;
  for (size_t r = 0; r < v.isSection.size(); ++r)
    if (v.isSection[r]) headers.push_back(static_cast<int>(r));
  // Row 0 heads section 0 and rows 1 and 2 are its cells. Row 3 heads the empty section 1, and row
  // 4 heads section 2 with its cells in rows 5 to 7. Each header thus comes right before its own
  // cells.
  EXPECT_EQ(headers, (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(v.loopScrollRect()->content()->childCount(), 8);
  EXPECT_EQ(Visible(v), (std::vector<std::string>{"0.0", "0.1"}));  // the first fill leaves section 0 open
}

TEST_F(SectionsTest, AHeaderTapOpensOnlyItsSection) {
  LoopSectionTableView& v = MakeSections({2, 2, 2});
  ASSERT_EQ(Visible(v), (std::vector<std::string>{"0.0", "0.1"}));
  // The tap goes straight to the handler with the header's object, so no pointer input is
  // involved.
  v.OnHeaderTap(&Header(v, 2)->owner());
  Step(1);
  EXPECT_EQ(Visible(v), (std::vector<std::string>{"2.0", "2.1"}));
  EXPECT_EQ(taps, (std::vector<int>{2}));
  v.OnHeaderTap(&Header(v, 2)->owner());  // already open: nothing, no callback
  EXPECT_EQ(taps, (std::vector<int>{2}));
  v.OnHeaderTap(&Header(v, 1)->owner());
  Step(1);
  EXPECT_EQ(Visible(v), (std::vector<std::string>{"1.0", "1.1"}));
  // A leaving row forgets only its own header: a cell row of section 2 that leaves and comes
  // back still joins its header's toggle group.
  LoopScrollRect& list = *v.loopScrollRect();
  // Of the 9 rows the last, row 8, is cell 1 of section 2. Lowering the total to 8 makes just that
  // row leave, while its header in row 6 stays.
  list.totalCount = 8;
  list.RefreshCells();
  list.totalCount = 9;
  // The raised total alone brings the row back during these steps.
  Step(4);
  ASSERT_EQ(list.content()->childCount(), 9);
  engine::SceneObject& back = list.content()->child(8)->owner();
  EXPECT_EQ(back.GetComponent<LoopSectionCell>()->cellIndex, 1);
  // The returned cell row must find the group of a header that was not spawned again, so the view
  // has to keep what it knows of that header while other rows come and go.
  EXPECT_EQ(back.GetComponent<engine::Toggle>()->group.get(), Header(v, 2)->owner().GetComponent<engine::ToggleGroup>());
}

TEST_F(SectionsTest, ALongListStartsWithTheFirstSectionOpenAndRowsCloseUpOnATap) {
  // With every section open the rows would overflow the 500 view before the last row.
  LoopSectionTableView& v = MakeSections({8, 2, 2});
  // `rfind` with position 0 can match at the very start only, so this tests for the prefix "0.".
  for (const std::string& shown : Visible(v)) EXPECT_EQ(shown.rfind("0.", 0), 0u) << shown;
  ASSERT_NE(Header(v, 1), nullptr);
  // Closing section 0 takes away eight rows, or 400 units, above this header.
  v.OnHeaderTap(&Header(v, 1)->owner());
  Step(2);
  EXPECT_EQ(Visible(v), (std::vector<std::string>{"1.0", "1.1"}));
  // The closed rows give up their room: section 1's first cell sits right below its header.
  auto top = [&](LoopSectionCell* c) { return TopInView(*v.loopScrollRect(), c->transform()); };
  LoopSectionCell* firstCell = nullptr;
  for (LoopSectionCell* c : Rows(v))
    if (c->sectionIndex == 1 && c->cellIndex == 0) firstCell = c;
  ASSERT_NE(firstCell, nullptr);
  EXPECT_FLOAT_EQ(top(firstCell), top(Header(v, 1)) - kRow);
  // Scrolling on to the last row changes no section's state.
  v.loopScrollRect()->SetVerticalNormalizedPosition(0);
  Step(4);
  EXPECT_EQ(Visible(v), (std::vector<std::string>{"1.0", "1.1"}));
}

TEST_F(SectionsTest, AnimatedOpeningsAreStaggered) {
  LoopSectionTableView& v = MakeSections({1, 4}, true);
  v.OnHeaderTap(&Header(v, 1)->owner());
  std::map<int, double> shownAt;
  // Taken after the tap and before the first step, so the recorded times count from the opening.
  const double t0 = world().time().gameTime();
  for (int f = 0; f < 20; ++f) {
    // Frames of 5 ms are short enough to tell openings 20 ms apart. Twenty of them cover 0.1 s,
    // more than the 0.06 s up to the fourth cell.
    Step(1, 0.005f);
    for (LoopSectionCell* c : Rows(v))
      if (c->sectionIndex == 1 && c->cellIndex >= 0 && c->owner().active() && !shownAt.count(c->cellIndex))
        shownAt[c->cellIndex] = world().time().gameTime() - t0;
  }
  ASSERT_EQ(shownAt.size(), 4u);
  // The cells follow one another by 0.02 s, so cell 3 comes 0.06 s after cell 0. A cell can become
  // visible at a frame's edge only, so the tolerance is one 5 ms frame and a little for rounding.
  for (int j = 1; j < 4; ++j) EXPECT_NEAR(shownAt[j] - shownAt[0], 0.02 * j, 0.0051) << j;
}

TEST_F(SectionsTest, NoSectionsShowNothingAndSayItOnce) {
  LoopSectionTableView& v = MakeSections({});
  // MakeSections has already stepped the view with no sections, and this second Init must not add
  // another warning to the one counted below.
  v.Init();
  EXPECT_EQ(v.loopScrollRect()->content()->childCount(), 0);
  EXPECT_EQ(console().Count(engine::Channel::Warning), 1);
}

}  // namespace

// ---- controllers ----

namespace {

TEST(ScrollRectUtilTest, JumpsCentreTheItem) {
  // Ten items in 1000 units are 100 each, so item 4 has its centre at 450. Less half the view, 450
  // - 200 = 250, and over the range of 600 that gives 0.4167.
  EXPECT_NEAR(ScrollRectUtil::Jump2ItemPosition(400, 1000, 4, 10), 0.4167f, 0.0001f);
  EXPECT_FLOAT_EQ(ScrollRectUtil::Jump2ItemPosition(400, 300, 4, 10), 0);  // narrower than the view
  EXPECT_FLOAT_EQ(ScrollRectUtil::Jump2ItemPosition(400, 400, 4, 10), 0);  // no range: no division by it
  EXPECT_FLOAT_EQ(ScrollRectUtil::Jump2ItemPosition(400, 1000, -1, 10), 0);
  // The vertical variant counts from the other end: 1 is the top, and also the answer when there
  // is nothing to scroll. On LoopScrollRect the top is 0.
  EXPECT_FLOAT_EQ(ScrollRectUtil::Jump2ItemVPosition(400, 300, 4, 10), 1);
  EXPECT_NEAR(ScrollRectUtil::Jump2ItemVPosition(400, 1000, 4, 10), 1 - 0.4167f, 0.0001f);
}

class AutoScrollTest : public engine::testing::WorldFixture {};

TEST_F(AutoScrollTest, AReleaseEasesToTheNearestPage) {
  SceneObject& o = SceneObject::CreateWithRect("pager");
  auto& bar = o.AddComponent<engine::Scrollbar>();
  auto& pager = o.AddComponent<AutoScrollView>();
  pager.m_Scrollbar = &bar;
  std::vector<int> reported;
  pager.actionCallBack = [&](int i) { reported.push_back(i); };
  pager.SetPageCount(5);
  // Page i of 5 sits at i / 4.
  EXPECT_EQ(pager.m_TargetValueList, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  // The borders lie halfway between neighbouring pages, 0.125 past each one. The last, 1.125, is
  // beyond the bar's range, so every value above 0.875 belongs to the last page.
  EXPECT_EQ(pager.m_StopValueList, (std::vector<float>{0.125f, 0.375f, 0.625f, 0.875f, 1.125f}));
  // 0.3 is past the border at 0.125 but below the one at 0.375, so the release picks page 1 and
  // eases back to 0.25.
  bar.SetValue(0.3f);
  pager.OnPointerUp();
  Step(60);
  EXPECT_EQ(reported, (std::vector<int>{1}));
  EXPECT_FLOAT_EQ(bar.value(), 0.25f);
  // A new count replaces the pages; one page sits at 0 wherever it is let go.
  pager.SetPageCount(3);
  EXPECT_EQ(pager.m_TargetValueList, (std::vector<float>{0, 0.5f, 1}));
  // With one page the spacing 1 / (count - 1) would divide by zero, so this case must yield
  // position 0.
  pager.SetPageCount(1);
  bar.SetValue(0.7f);
  pager.OnPointerUp();
  Step(60);
  // Just the two releases are reported. Changing the page count calls nothing back.
  EXPECT_EQ(reported, (std::vector<int>{1, 0}));
  EXPECT_FLOAT_EQ(bar.value(), 0);
}

}  // namespace

namespace {

// Tests the controllers that feed a Scroller. Template builds a cell view of a given height, and
// List builds a scroller with a set view size. Each test adds its controller to the scroller's own
// object.
class ScrollerControllerTest : public engine::testing::WorldFixture {
 protected:
  ScrollerCellView& Template(const std::string& name, float height) {
    SceneObject& t = SceneObject::CreateWithRect(name);
    t.rectTransform()->SetSizeDelta({100, height});
    auto& v = t.AddComponent<ScrollerCellView>();
    v.cellIdentifier = name;
    return v;
  }
  scroller::Scroller& List(float view = 500) {
    SceneObject& o = SceneObject::CreateWithRect("scroller");
    auto& s = o.AddComponent<scroller::Scroller>();
    s.viewSize = view;
    return s;
  }
};

TEST_F(ScrollerControllerTest, AHeadTemplateShowsTheFirstItemTwice) {
  scroller::Scroller& list = List();
  auto& c = list.owner().AddComponent<ScrollerController>();
  c.myScroller = &list;
  c.headPrefab = &Template("head", 80);
  c.cellPrefab = &Template("cell", 50);
  std::vector<std::string> filled;
  // Writes "row=item" for each filled cell, with a "?" added when the view is missing or belongs
  // to another controller, so one comparison covers all three.
  c.onUpdateCell = [&](ScrollerCellView* v, const engine::Value& item, int32_t i) {
    filled.push_back(std::to_string(i) + "=" + item.ToString() + (v && v->controller() == &c ? "" : "?"));
  };
  c.SetData({engine::Value("a"), engine::Value("b"), engine::Value("c")}, false);
  // Three items give four rows: the first item stands in row 0 for the head and again in row 1 as
  // an ordinary cell.
  ASSERT_EQ(c._data.size(), 4u);
  EXPECT_EQ(c._data[0].ToString(), "a");
  EXPECT_EQ(c._data[1].ToString(), "a");
  // The head row does not go through this callback, and the index passed is the row in _data, so
  // the items start at 1.
  EXPECT_EQ(filled, (std::vector<std::string>{"1=a", "2=b", "3=c"}));
  EXPECT_FLOAT_EQ(c.GetCellViewSize(list, 0), 80);
  EXPECT_FLOAT_EQ(c.GetCellViewSize(list, 2), 50);
  // The rows take 80 + 3 * 50 = 230 of the 500 units, so even the last one has a live view.
  ASSERT_NE(c.GetActiveCellView(3), nullptr);
  // Everything fits: no scroll range, so keeping the position keeps the start.
  c.SetData({engine::Value("x")}, true);
  EXPECT_FLOAT_EQ(list.ScrollPosition(), 0);
}

TEST_F(ScrollerControllerTest, ABadTemplateIndexLogsAndSizesTheCellZero) {
  scroller::Scroller& list = List();
  auto& c = list.owner().AddComponent<ScrollerControllerMultiPrefab>();
  c.myScroller = &list;
  c.prefabs = {&Template("one", 40), &Template("two", 60)};
  // Row 1 asks for template 2, while the two templates have the indices 0 and 1. Rows 0 and 2 both
  // get template 0.
  c.getPrefabIdx = [](int32_t i) { return i == 1 ? 2 : i % 2; };
  std::vector<int32_t> filled;
  c.onUpdateCell = [&](ScrollerCellView*, const engine::Value&, int32_t i) { filled.push_back(i); };
  c.SetData({engine::Value(1), engine::Value(2), engine::Value(3)}, 0.0f);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "无效的prefabIdx:2"));
  EXPECT_FLOAT_EQ(c.GetCellViewSize(list, 1), 0);
  EXPECT_EQ(filled, (std::vector<int32_t>{0, 2}));  // the bad cell shows nothing
  // The controller renames its templates by their index, so the name "two" given above is
  // replaced.
  EXPECT_EQ(c.prefabs[1]->cellIdentifier, "Cell1");
}

// A source that lies about its counts and sizes.
class LyingSource : public engine::Component, public scroller::IScrollerDataSource {
  ENGINE_COMPONENT(LyingSource, "Test.LyingSource", engine::Component)

 public:
  LyingSource() = default;
  // Starts out negative, so the first reload meets an impossible count. The test then sets 4 to
  // get as far as the sizes.
  int32_t count = -3;
  int32_t GetNumberOfCells(scroller::Scroller&) override { return count; }
  float GetCellViewSize(scroller::Scroller&, int32_t i) override { return i == 0 ? -5.0f : 50.0f; }
  // No view is supplied for any cell, so the scroller also has to cope with null here.
  scroller::CellView* GetCellView(scroller::Scroller&, int32_t, int32_t) override { return nullptr; }
};

TEST_F(ScrollerControllerTest, BadCountsAndSizesShowNothingForThem) {
  scroller::Scroller& list = List(100);
  auto& source = list.owner().AddComponent<LyingSource>();
  // The same object is passed twice, since it is both a component and a data source.
  list.SetDataSource(&source, &source);
  list.ReloadData(0.5f);
  EXPECT_EQ(list.NumberOfCells(), 0);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "reports -3 cells"));
  source.count = 4;
  list.ReloadData(1);
  EXPECT_EQ(list.NumberOfCells(), 4);
  // The sizes count as 0 + 50 + 50 + 50 = 150, and less the view of 100 that leaves 50 to scroll.
  EXPECT_FLOAT_EQ(list.ScrollSize(), 50);  // the bad size counts as 0
  EXPECT_TRUE(console().Has(engine::Channel::Error, "cell 0 has no usable size"));
  // The list is not told of this. It has to notice by itself that its source is gone, and then
  // reports no cells instead of the earlier 4.
  engine::DestroyNow(source);
  list.ReloadData(0);  // a destroyed source is not called
  EXPECT_EQ(list.NumberOfCells(), 0);
}

}  // namespace
