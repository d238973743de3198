/*
 * Plays scripted touches, mouse moves and keys into a UI canvas and compares the order of the
 * handler calls with the expected lists. Input is queued with InputScript and takes effect only as
 * Step advances the world, so each test steps beyond its last queued event. Recorder components
 * write into one log that the fixture connects before a test and disconnects after it. The last
 * two tests check layout groups, first by forced rebuilds and, for the vertical group, also by a
 * marked rebuild during a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/event_handlers.h"
#include "engine/event_system.h"
#include "engine/input_module.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"
#include "engine_testing/testing.h"
#include "engine_testing/ui.h"

namespace {

using engine::testing::UiRect;

using namespace engine;

std::vector<std::string>* g_log = nullptr;  // the running test's log (set per test)

// Takes every pointer event and logs "name:event".
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler,
                 public ISelectHandler,
                 public IDeselectHandler,
                 public IMoveHandler {
  ENGINE_COMPONENT(Recorder, "Test.PointerRecorder", Component)

 public:
  Recorder() = default;
  bool enterExit = false;  // off by default: most tests read the press sequence only
  // Makes OnSelect ask for another selection from inside the callback, to provoke the refusal of
  // nested selection.
  bool selectInSelect = false;
  void OnPointerEnter(PointerEventData&) override { if (enterExit) Log("enter"); }
  void OnPointerExit(PointerEventData&) override { if (enterExit) Log("exit"); }
  void OnPointerDown(PointerEventData&) override { Log("down"); }
  void OnPointerUp(PointerEventData&) override { Log("up"); }
  // The click count is part of the entry, so a tap wrongly joined to an earlier one would read
  // "click2" and fail.
  void OnPointerClick(PointerEventData& d) override { Log("click" + std::to_string(d.clickCount)); }
  void OnInitializePotentialDrag(PointerEventData&) override { Log("potential"); }
  void OnBeginDrag(PointerEventData&) override { Log("begin"); }
  void OnDrag(PointerEventData&) override { Log("drag"); }
  void OnEndDrag(PointerEventData&) override { Log("end"); }
  void OnDrop(PointerEventData&) override { Log("drop"); }
  void OnSelect(BaseEventData&) override {
    Log("select");
    if (selectInSelect) EventSystem::current()->SetSelectedSceneObject(nullptr);
  }
  void OnDeselect(BaseEventData&) override { Log("deselect"); }
  // Logs the direction as its enum number; the navigation test looks for "move2" after the right
  // arrow key.
  void OnMove(AxisEventData& d) override { Log("move" + std::to_string(static_cast<int>(d.moveDir))); }

 private:
  void Log(const std::string& e) {
    // Without a connected log the event is dropped, so handlers may also run outside a test body.
    if (g_log) g_log->push_back(owner().name() + ":" + e);
  }
};

class PointerEventsTest : public engine::testing::PointerFixture<StandaloneInputModule> {
 protected:
  void SetUp() override {
    PointerFixture::SetUp();
    // Connected after the base set-up, so the log starts with the events of the test itself.
    g_log = &log;
  }
  void TearDown() override {
    // Disconnected before the base tears down, so handlers called while objects go away write
    // nothing.
    g_log = nullptr;
    PointerFixture::TearDown();
  }
  // A raycast target at the screen rect (at, size).
  SceneObject& Box(const std::string& name, SceneObject& parent, Vector2 at, Vector2 size) {
    RectTransform& r = UiRect(name, &parent, at, size);
    r.owner().AddComponent<Image>();
    return r.owner();
  }

  std::vector<std::string> log;
};

TEST_F(PointerEventsTest, TapsClickAndPressesPastTheThresholdDrag) {
  SceneObject& box = Box("box", *canvas, {100, 100}, {200, 200});
  box.AddComponent<Recorder>();
  struct Case {
    const char* name;
    float moveBy;
    std::vector<std::string> expected;
  };
  // A press that becomes a drag gives no click: up comes first, then drop and last end. A move of
  // 5 stays under the threshold and still counts as a tap.
  const std::vector<Case> cases = {
      {"tap", 0, {"box:down", "box:potential", "box:up", "box:click1"}},
      {"moved under the threshold", 5, {"box:down", "box:potential", "box:up", "box:click1"}},
      {"moved 20 px",
       20,
       {"box:down", "box:potential", "box:begin", "box:drag", "box:drag", "box:up", "box:drop", "box:end"}},
  };
  // Each case uses a new finger number, so no touch continues an earlier one.
  int finger = 0;
  for (const Case& c : cases) {
    log.clear();
    engine::testing::InputScript input(world());
    input.After(0).TouchDown(finger, {150, 150});
    if (c.moveBy > 0) {
      // The move is split into two halves on separate steps: for 20 px the finger is first 10 and
      // then 20 px from the press.
      input.After(1).TouchMove(finger, {150 + c.moveBy / 2, 150});
      input.After(2).TouchMove(finger, {150 + c.moveBy, 150});
      input.After(3).TouchUp(finger);
    } else {
      input.After(1).TouchUp(finger);
    }
    // The last event is queued three steps ahead, so six steps see it through.
    Step(6);
    EXPECT_EQ(log, c.expected) << c.name;
    ++finger;
    Step(12);  // clear of the double-click window
  }
}

TEST_F(PointerEventsTest, DragFromAButtonInsideADragHandlerDropsWithoutClicking) {
  SceneObject& list = Box("list", *canvas, {0, 0}, {600, 600});
  list.AddComponent<Recorder>();
  SceneObject& cell = Box("cell", list, {100, 100}, {100, 100});
  // The button takes the press but does not handle drags, so the drag goes to the list above it.
  auto& button = cell.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  engine::testing::InputScript input(world());
  input.After(0).TouchDown(0, {150, 150}).After(1).TouchMove(0, {150, 180}).After(2).TouchUp(0);
  Step(4);
  EXPECT_EQ(clicks, 0);
  // The list logs no down or up, because those went to the button. The drag events look for their
  // own handler further up the hierarchy and find the list.
  EXPECT_EQ(log, (std::vector<std::string>{"list:potential", "list:begin", "list:drag", "list:drop", "list:end"}));
  // The button must not stay pressed after its press has turned into a drag.
  EXPECT_FALSE(button.pressed());

  // A plain tap on the same button clicks it through the module.
  input.After(0).TouchDown(1, {150, 150}).After(1).TouchUp(1);
  Step(3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, EnterAndExitFollowTheMouseUpToTheCommonRoot) {
  SceneObject& a = Box("a", *canvas, {0, 0}, {300, 300});
  a.AddComponent<Recorder>().enterExit = true;
  SceneObject& b = Box("b", a, {0, 0}, {100, 100});
  b.AddComponent<Recorder>().enterExit = true;
  engine::testing::InputScript input(world());
  // The pointer is first over both boxes, then over a alone, then outside both.
  input.After(0).MouseMove({50, 50}).After(1).MouseMove({200, 200}).After(2).MouseMove({900, 700});
  Step(4);
  // Entering goes from child to parent. The move from b to a exits b only: a is the common root,
  // was already entered and so gets neither an exit nor a second enter.
  EXPECT_EQ(log, (std::vector<std::string>{"b:enter", "a:enter", "b:exit", "a:exit"}));
}

TEST_F(PointerEventsTest, RightButtonPressesDoNotClickButtons) {
  SceneObject& b = Box("b", *canvas, {0, 0}, {100, 100});
  int clicks = 0;
  b.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  engine::testing::InputScript input(world());
  input.After(0).MouseDown(1, {50, 50}).After(1).MouseUp(1);
  // A left click on the same spot shows that the button does react; the single click counted must
  // be this one.
  input.After(3).MouseDown(0, {50, 50}).After(4).MouseUp(0);
  Step(7);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, SelectionRefusesReentryAndNavigationRepeats) {
  SceneObject& a = Box("a", *canvas, {0, 0}, {100, 100});
  Recorder& rec = a.AddComponent<Recorder>();
  SceneObject& b = Box("b", *canvas, {200, 0}, {100, 100});
  b.AddComponent<Recorder>();
  events->SetSelectedSceneObject(&a);
  events->SetSelectedSceneObject(&b);
  // The old object is deselected before the new one is selected.
  EXPECT_EQ(log, (std::vector<std::string>{"a:select", "a:deselect", "b:select"}));
  log.clear();
  rec.selectInSelect = true;
  // The handler runs while this call is still in progress. Its request to select nothing is
  // refused with an error, so a remains selected.
  events->SetSelectedSceneObject(&a);  // a's select handler tries to select again: refused
  EXPECT_EQ(events->currentSelectedSceneObject(), &a);
  EXPECT_TRUE(console().Has(Channel::Error, "while already selecting"));
  rec.selectInSelect = false;

  // A held direction moves once, after the repeat delay, then at the action rate.
  log.clear();
  std::vector<double> moves;
  engine::testing::InputScript input(world());
  input.After(0).KeyDown(KeyCode::RightArrow);
  const double t0 = world().time().unscaledTime();
  // Counts the moves so far; comparing before and after a step shows whether that step produced
  // one.
  auto moveCount = [&] { return std::count(log.begin(), log.end(), std::string("a:move2")); };
  // 75 steps of 0.01 s cover 0.75 s: one move at the start, then moves 0.5, 0.6 and 0.7 s later.
  // The next would come at 0.8, outside the loop.
  for (int i = 0; i < 75; ++i) {
    const auto before = moveCount();
    Step(1, 0.01f);
    if (moveCount() > before) moves.push_back(world().time().unscaledTime() - t0);
  }
  ASSERT_EQ(moves.size(), 4u) << ::testing::PrintToString(log);
  const double expected[] = {0, 0.5, 0.6, 0.7};
  // Times are taken relative to the first move, so the start-up delay drops out. The tolerance is
  // just over one step, since a move can only happen on a step.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(moves[i] - moves[0], expected[i], 0.011) << i;
}

TEST_F(PointerEventsTest, VerticalGroupStacksChildrenWithSpacingAndPadding) {
  RectTransform& content = UiRect("content", canvas, {0, 0}, {300, 10});
  auto& group = content.owner().AddComponent<VerticalLayoutGroup>();
  group.spacing = 4;
  group.padding = {10, 10, 10, 10};
  // The fitter sets the content's height from the group's preferred height, replacing the 10 given
  // above.
  content.owner().AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    RectTransform& row = UiRect("row" + std::to_string(i), &content.owner(), {0, 0}, {50, 60});
    row.owner().AddComponent<LayoutElement>().preferredHeightValue = 60;
    rows.push_back(&row);
  }
  LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  // Three rows of 60, two gaps of 4 and padding of 10 above and below: 180 + 8 + 20 = 208.
  EXPECT_FLOAT_EQ(group.preferredHeight(), 208);
  EXPECT_FLOAT_EQ(content.rect().height, 208);
  // Row tops measured down from the content's top: the padding 10, then 64 more for each row and
  // its gap.
  const float tops[] = {-10, -74, -138};
  for (int i = 0; i < 3; ++i) {
    const RectTransform& r = *rows[i];
    // The anchored position is that of the pivot; adding the part of the height above the pivot
    // gives the top edge.
    EXPECT_FLOAT_EQ(r.anchoredPosition().y + r.sizeDelta().y * (1 - r.pivot().y), tops[i]) << i;
    EXPECT_FLOAT_EQ(r.rect().height, 60) << i;
  }
  // Marked layouts rebuild at the canvas phase.
  UiRect("row3", &content.owner(), {0, 0}, {50, 60}).owner().AddComponent<LayoutElement>().preferredHeightValue = 60;
  // Marking only asks for a rebuild; the new height is there after the next step. A fourth row
  // adds 60 + 4, so 208 becomes 272.
  LayoutRebuilder::MarkLayoutForRebuild(content);
  Step(1);
  EXPECT_FLOAT_EQ(content.rect().height, 272);
}

TEST_F(PointerEventsTest, GridFillsRowsByColumnCount) {
  RectTransform& content = UiRect("grid", canvas, {0, 0}, {300, 300});
  auto& grid = content.owner().AddComponent<GridLayoutGroup>();
  // The grid gives its children this size and ignores their own 10 x 10.
  grid.cellSize = {100, 50};
  grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid.constraintCount = 3;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(&UiRect("c" + std::to_string(i), &content.owner(), {0, 0}, {10, 10}));
  LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  // Four cells in three columns need two rows: 2 * 50 = 100.
  EXPECT_FLOAT_EQ(grid.preferredHeight(), 100);
  // Bottom-left pivots: x is the left edge, y the bottom edge below the top.
  EXPECT_FLOAT_EQ(cells[3]->anchoredPosition().x, 0);     // first column
  // The second row runs from -50 down to -100, and the pivot is at its bottom edge.
  EXPECT_FLOAT_EQ(cells[3]->anchoredPosition().y, -100);  // second row
  // The third cell has two columns of 100 to its left.
  EXPECT_FLOAT_EQ(cells[2]->anchoredPosition().x, 200);
  grid.constraintCount = -5;  // read as one column
  LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  // In one column the four cells make four rows: 4 * 50 = 200.
  EXPECT_FLOAT_EQ(grid.preferredHeight(), 200);
}

}  // namespace
