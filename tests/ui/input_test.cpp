// The game's input module, virtual input, gesture vetoes, click helpers, drag movers and
// pointer listeners, driven by scripted touches on the stepped clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mvc/mvc.h"
#include "engine/event_system.h"
#include "engine/event_trigger.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "engine_testing/ui.h"
#include "platform_gestures/gestures.h"
#include "ui/drag_movers.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace {

using engine::testing::UiRect;

using engine::PointerEventData;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;
using engine::testing::InputScript;

// Adds a record to the shared pointer fixture: the tests build boxes, play scripted touches, step
// the world and compare `log` with an exact list, so the order of the entries matters as much as
// their presence.
class InputTest : public engine::testing::PointerFixture<Tolvane::CustomInputModule> {
 protected:
  // The base set-up comes first because the listener needs its `module`. This listener adds an
  // entry to every clicking test, and it comes after those of the clicked object's own handlers.
  void SetUp() override {
    PointerFixture::SetUp();
    module->onClick().AddListener([this](SceneObject* go) { log.push_back("onClick " + go->name()); });
  }
  SceneObject& Box(const std::string& name, SceneObject& parent, Vector2 at, Vector2 size) {
    RectTransform& r = UiRect(name, &parent, at, size);
    r.owner().AddComponent<Tolvane::Empty4Raycast>();
    return r.owner();
  }
  // `after` counts frames from the moment of scheduling, not from the previous call, so After(4)
  // then After(5) are one frame apart. The release comes one frame after the press.
  void Tap(InputScript& input, int finger, Vector2 at, uint64_t after) {
    input.After(after).TouchDown(finger, at).After(after + 1).TouchUp(finger);
  }

  std::vector<std::string> log;
};

// The two cases bracket the double-click window: 10 frames of 25 ms make 0.25 s and count as a
// second click, 14 make 0.35 s and start again at 1.
TEST_F(InputTest, ClickCountsFollowTheDoubleClickWindow) {
  SceneObject& b = Box("b", *canvas, {0, 0}, {100, 100});
  auto& handler = b.AddComponent<ClickHandler>();
  std::vector<int> counts;
  handler.onClick = [&](PointerEventData& d) { counts.push_back(d.clickCount); };
  struct Case {
    int gapFrames;  // at 25 ms a frame, from one press to the next
    std::vector<int> expected;
  };
  // 0.25 s and 0.35 s between the presses.
  for (const Case& c : {Case{10, {1, 2}}, Case{14, {1, 1}}}) {
    counts.clear();
    InputScript input(world());
    Tap(input, 0, {50, 50}, 0);
    Tap(input, 0, {50, 50}, static_cast<uint64_t>(c.gapFrames));
    // The second release falls on frame gapFrames + 1, so four extra frames are enough to play it
    // out.
    Step(c.gapFrames + 4, 0.025f);
    EXPECT_EQ(counts, c.expected) << c.gapFrames;
    // Another 0.75 s passes so that the next case's first press cannot pair with this case's last
    // one and start at a count of 2.
    Step(30, 0.025f);
  }
}

TEST_F(InputTest, ClicksRaiseOnClickOnlyWhenNoDragBegan) {
  // A list (drag handler) holding a button: a tap clicks it, a drag drops on the list.
  SceneObject& list = Box("list", *canvas, {0, 0}, {600, 600});
  auto& trigger = list.AddComponent<engine::EventTrigger>();
  for (auto [type, name] : {std::pair{engine::EventTriggerType::Drag, "drag"}, std::pair{engine::EventTriggerType::Drop, "drop"},
                            std::pair{engine::EventTriggerType::EndDrag, "end"}})
    trigger.On(type).AddListener([this, name = std::string(name)](engine::BaseEventData&) {
      // A drag is raised again as the finger moves, so equal entries in a row collapse into one
      // and the expected list does not depend on the number of drag events.
      if (log.empty() || log.back() != "list " + name) log.push_back("list " + name);
    });
  // The cell covers 100 to 200 on both axes and handles no drags itself, so a drag that starts on
  // it at (150, 150) goes up to the list.
  SceneObject& cell = Box("cell", list, {100, 100}, {100, 100});
  cell.AddComponent<engine::Button>();
  // A click handler above a plain graphic: the press finds it and clicks it.
  SceneObject& panel = Box("panel", *canvas, {700, 0}, {300, 300});
  panel.AddComponent<ClickHandler>();
  // The label covers 710 to 760 by 10 to 60, so the tap at (720, 20) lands on it, yet the log must
  // name the panel, which holds the handler.
  Box("label", panel, {10, 10}, {50, 50});

  InputScript input(world());
  Tap(input, 0, {150, 150}, 0);
  input.After(4).TouchDown(1, {150, 150}).After(5).TouchMove(1, {150, 200}).After(6).TouchUp(1);
  Tap(input, 2, {720, 20}, 10);
  Step(14);
  // "onClick cell" appears once, for the plain tap. The second touch also starts on the cell, but
  // its 50 unit move begins a drag, so its release gives a drop and no click.
  EXPECT_EQ(log, (std::vector<std::string>{"onClick cell", "list drag", "list drop", "list end", "onClick panel"}));
}

TEST_F(InputTest, ClickAndTransferPassesTheClickToWhatIsUnderneath) {
  SceneObject& b = Box("button", *canvas, {0, 0}, {200, 200});
  auto& button = b.AddComponent<engine::Button>();
  ButtonUtil::AddClickListener(&button, [&](engine::Button* self) { log.push_back(self == &button ? "first" : "?"); });
  // This overload hands its listener the value bound at registration, here 7, which gives "second
  // 7".
  ButtonUtil::AddClickListener(&button,
                               [&](engine::Button*, const engine::Value& v) { log.push_back("second " + v.ToString()); },
                               engine::Value(7));
  // Made after the button under the same parent, this box lies on top of it, and the tap at (50,
  // 50) is inside both.
  SceneObject& over = Box("over", *canvas, {0, 0}, {100, 100});
  over.AddComponent<ClickAndTransferHandler>().onClick = [&](PointerEventData&) { log.push_back("over"); };
  InputScript input(world());
  Tap(input, 0, {50, 50}, 0);
  Step(3);
  // The button's listeners run in the order they were added, after the upper handler. The module
  // reports only "over": the click passed down raises no onClick of its own for the button.
  EXPECT_EQ(log, (std::vector<std::string>{"over", "first", "second 7", "onClick over"}));
  ButtonUtil::RemoveAllClickListener(b.GetComponent<engine::Button>());
  EXPECT_EQ(b.GetComponent<engine::Button>()->onClick.listenerCount(), 0u);
}

TEST_F(InputTest, VirtualButtonsReadDownAndUpInTheNextFrame) {
  EXPECT_FALSE(InputManager::ButtonExists("Jump"));
  EXPECT_FALSE(InputManager::GetButtonDown("Jump"));  // made by the read
  EXPECT_TRUE(InputManager::ButtonExists("Jump"));
  InputManager::SetButtonDown("Jump");
  // The held state changes at once, but the press edge does not: a press set in frame N reads as
  // down in frame N + 1 only, so a reader gets the same answer wherever it runs in the frame.
  EXPECT_FALSE(InputManager::GetButtonDown("Jump"));
  EXPECT_TRUE(InputManager::GetButton("Jump"));
  Step(1);
  EXPECT_TRUE(InputManager::GetButtonDown("Jump"));
  InputManager::SetButtonDown("Jump");  // already held: the press frame stays
  Step(1);
  // Had the second SetButtonDown stamped the press anew, this frame would read as down again.
  EXPECT_FALSE(InputManager::GetButtonDown("Jump"));
  InputManager::SetButtonUp("Jump");
  EXPECT_FALSE(InputManager::GetButtonUp("Jump"));
  Step(1);
  EXPECT_TRUE(InputManager::GetButtonUp("Jump"));
  // Setting an axis that nobody registered creates it, and unlike a button edge its value can be
  // read in the same frame.
  InputManager::SetAxisNegative("Move");
  EXPECT_FLOAT_EQ(InputManager::GetAxis("Move"), -1);
  EXPECT_FLOAT_EQ(InputManager::GetAxisRaw("Move"), -1);
  InputManager::SetVirtualMousePositionY(4);
  EXPECT_FLOAT_EQ(InputManager::mousePosition().y, 4);
  EXPECT_THROW(InputManager::UnRegisterVirtualAxis(nullptr), std::invalid_argument);
  // "Move" exists since SetAxisNegative above, so the duplicate is turned down with false and an
  // error line instead of replacing the axis.
  EXPECT_FALSE(InputManager::RegisterVirtualAxis({"Move", 0}));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "already a virtual axis named Move"));
}

TEST_F(InputTest, GestureVetoesKeepWorldTapsAndDragsOffTheUi) {
  Box("button", *canvas, {0, 0}, {200, 200});
  SceneObject& g = SceneObject::Create("gestures");
  auto& tap = g.AddComponent<gestures::TapRecognizer>();
  auto& drag = g.AddComponent<gestures::DragRecognizer>();
  auto& pinch = g.AddComponent<gestures::PinchRecognizer>();
  TapRecognizerDelegate tapDelegate;
  DragRecognizerDelegate dragDelegate;
  // The delegates are asked directly and no recognizer runs. The gesture carries only its
  // recognizer, which is how a delegate can tell a pinch from a tap or a drag.
  auto gesture = [](gestures::GestureRecognizer& r) {
    gestures::Gesture out;
    out.recognizer = &r;
    return out;
  };
  const engine::Input& in = world().input();
  InputScript input(world());
  input.After(0).TouchDown(0, {50, 50});             // over the button
  input.After(2).TouchUp(0);
  input.After(4).TouchDown(1, {900, 600});           // over nothing
  input.After(6).TouchDown(2, {910, 600});           // a second finger
  Step(1);
  EXPECT_FALSE(tapDelegate.CanBegin(gesture(tap), in));
  EXPECT_FALSE(dragDelegate.CanBegin(gesture(drag), in));
  // A callback, when set, decides in place of the check for UI under the finger. Clearing it
  // brings that check back for the questions below.
  dragDelegate.canBegin = [] { return true; };
  EXPECT_TRUE(dragDelegate.CanBegin(gesture(drag), in));
  dragDelegate.canBegin = nullptr;
  // A pinch may begin even while the finger is on the button, where the drag was refused.
  EXPECT_TRUE(dragDelegate.CanBegin(gesture(pinch), in));
  // Five frames have run after this, so the first finger is up and the second, pressed at offset 4
  // over nothing, is the only one down.
  Step(4);
  EXPECT_TRUE(tapDelegate.CanBegin(gesture(tap), in));
  EXPECT_TRUE(dragDelegate.CanBegin(gesture(drag), in));
  Step(2);
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_FALSE(tapDelegate.CanBegin(gesture(tap), in));  // two fingers never tap
  // With two fingers down, the drag delegate refuses any recognizer here but the pinch, even
  // though neither finger is over the UI.
  EXPECT_FALSE(dragDelegate.CanBegin(gesture(tap), in));
  EXPECT_TRUE(dragDelegate.CanBegin(gesture(pinch), in));
}

TEST_F(InputTest, ListenersForwardInTheOrderAdded) {
  SceneObject& b = Box("b", *canvas, {0, 0}, {100, 100});
  EXPECT_EQ(PointerClickListener::Get(nullptr), nullptr);
  PointerClickListener* click = PointerClickListener::Get(&b);
  // Get adds the listener on the first call and returns the same one afterwards, so callbacks set
  // through either pointer end up together.
  EXPECT_EQ(PointerClickListener::Get(&b), click);
  click->onClick = [&](SceneObject* go) { log.push_back("click " + go->name()); };
  click->onClickObject = [&](SceneObject*, SceneObject* raw) { log.push_back("raw " + raw->name()); };
  PointerListener* pl = PointerListener::Get(&b);
  pl->onPointerDown = [&](SceneObject*) { log.push_back("down"); };
  pl->onPointerUp = [&](SceneObject*) { log.push_back("up"); };
  EventTriggerListener* etl = EventTriggerListener::Get(&b);
  etl->onClick = [&](SceneObject*) { log.push_back("trigger click"); };
  // "entry" is missing from the expected list on purpose: on this listener a click goes to
  // `onClick` and does not reach listeners added through On.
  etl->On(engine::EventTriggerType::PointerClick).AddListener([&](engine::BaseEventData&) { log.push_back("entry"); });
  InputScript input(world());
  Tap(input, 0, {50, 50}, 0);
  Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click b", "raw b", "trigger click", "onClick b"}));
}

// ---- movers ----

class MoverTest : public InputTest {};

TEST_F(MoverTest, DragMoverPansWithinTheCanvasAndDriftsLayers) {
  RectTransform& view = UiRect("view", canvas, {0, 0}, {1334, 750});
  RectTransform& body = UiRect("body", &view.owner(), {0, 0}, {2000, 1500});
  body.SetAnchorMin({0.5f, 0.5f});
  body.SetAnchorMax({0.5f, 0.5f});
  body.SetPivot({0.5f, 0.5f});
  body.SetAnchoredPosition({0, 0});
  RectTransform& bg = UiRect("bg", &view.owner(), {0, 0}, {1400, 800});
  bg.SetAnchorMin({0.5f, 0.5f});
  bg.SetAnchorMax({0.5f, 0.5f});
  bg.SetPivot({0.5f, 0.5f});
  bg.SetAnchoredPosition({0, 0});
  auto& mover = view.owner().AddComponent<UIDragMover>();
  mover.canvasRectangle = &view;
  mover.body = &body;
  mover.bg = &bg;
  mover.bgProportion = 0.5f;
  mover.Init();
  // The border is half of what the body has beyond the canvas: (2000 - 1334) / 2 = 333 and (1500 -
  // 750) / 2 = 375. It holds for a body anchored and pivoted at its centre, as set above.
  EXPECT_FLOAT_EQ(mover.border.x, 333);
  EXPECT_FLOAT_EQ(mover.border.y, 375);

  PointerEventData d;
  d.pressPosition = {600, 300};
  d.position = d.pressPosition;
  mover.OnBeginDrag(d);
  d.position = {5000, -5000};
  mover.OnDrag(d);
  EXPECT_EQ(body.anchoredPosition(), Vector2(333, -375));
  const Vector2 bgAfter = bg.anchoredPosition();
  // The background's own border is (1400 - 1334) / 2 = 33 by (800 - 750) / 2 = 25, much tighter
  // than the body's.
  EXPECT_EQ(bgAfter, Vector2(33, -25));  // clamped to its own border
  // Less than 2 units from the last layer update: the layers stay.
  mover.body->SetAnchoredPosition({300, -300});
  mover.anchoredPrePosition = {300, -300};
  // Measured from the press at (600, 300), this asks for (301, -299), which is about 1.4 units
  // from the previous layer position of (300, -300) and so under the limit.
  d.position = {600 + 301, 300 - 299};
  mover.OnDrag(d);
  EXPECT_EQ(bg.anchoredPosition(), bgAfter);
  // A body smaller than the canvas stays centred instead of clamping into an empty range.
  body.SetSizeDelta({1000, 500});
  // Here the border formula would give (1000 - 1334) / 2 = -167 and (500 - 750) / 2 = -125, a
  // range whose lower end lies above its upper one.
  mover.Reset();
  EXPECT_EQ(body.anchoredPosition(), Vector2(0, 0));
}

// Writes each notification it hears as one line of text. It borrows the log, which must outlive
// it, so the test unregisters it before the fixture goes.
class BattleMediator : public Mevric::Patterns::Mediator {
 public:
  explicit BattleMediator(std::vector<std::string>* log) : log_(log) {
    // The facade passes on only the notifications named here, so one left out would be absent from
    // the log without any error.
    m_Notifications = {"DragIconInit", "CleanDrag", "WallWithDrawStaionGroup", "ChangeWallSubStation"};
  }
  void HandleNotification(const Mevric::INotificationPtr& n) override {
    std::string text = n->Name();
    const engine::Value& body = n->Body();
    // The payload's type picks the format: a DragInfo prints id, dropId, index and dropIndex, as
    // in "ChangeWallSubStation 3,5,1,2"; a SingleDragInfo prints id and index; anything else
    // leaves the bare name, as with "CleanDrag".
    if (auto i = body.PayloadShared<UIAreaDrag2::DragInfo>()) {
      text += " " + std::to_string(i->id) + "," + std::to_string(i->dropId) + "," + std::to_string(i->index) + "," +
              std::to_string(i->dropIndex);
    } else if (auto s = body.PayloadShared<UIAreaDrag2::SingleDragInfo>()) {
      text += " " + std::to_string(s->id) + "," + std::to_string(s->index);
    }
    log_->push_back(text);
  }

 private:
  std::vector<std::string>* log_;
};

TEST_F(MoverTest, WallSlotsDragOutAndDropThroughTheBattleFacade) {
  auto facade = std::make_shared<Mevric::Patterns::Facade>();
  // The slots send to the facade registered under this key, so it has to exist before any drag
  // starts.
  facade->Init(UIAreaDrag2::kFacade);
  facade->RegisterMediator("Rec", std::make_shared<BattleMediator>(&log));
  auto slot = [&](const std::string& name, Vector2 at, int id, int index) -> UIAreaDrag2& {
    SceneObject& o = Box(name, *canvas, at, {100, 100});
    auto& s = o.AddComponent<UIAreaDrag2>();
    s.area = o.rectTransform();
    s.id = id;
    s.index = index;
    return s;
  };
  UIAreaDrag2& from = slot("from", {0, 0}, 3, 1);
  slot("to", {400, 0}, 5, 2);
  UIAreaDrag2& first = slot("first", {0, 400}, 4, 0);
  slot("still", {800, 0}, 0, 1);  // id 0: no drags
  Step(1);

  // The scripts make the icon when asked.
  auto facadeIcon = [&](UIAreaDrag2& s) {
    // Waits for `isInit` and makes one icon at most. It is called between frames, which is why the
    // loops below step one frame at a time.
    if (!s.dragicon && s.isInit) s.dragicon = &UiRect("icon", canvas, {0, 0}, {10, 10}).owner();
  };
  InputScript input(world());
  input.After(0).TouchDown(0, {50, 50});
  // The finger goes from x = 50 through 160, 270 and 380 to 490, inside the "to" slot at 400 to
  // 500, and is released there.
  for (int i = 1; i <= 4; ++i) input.After(static_cast<uint64_t>(i)).TouchMove(0, {50.0f + 110 * static_cast<float>(i), 50});
  input.After(5).TouchUp(0);
  for (int i = 0; i < 7; ++i) {
    Step(1);
    facadeIcon(from);
  }
  // The first entry has zeros for the drop side because no target is known when the drag begins;
  // the drop then fills in 5 and 2.
  EXPECT_EQ(log, (std::vector<std::string>{"DragIconInit 3,0,1,0", "ChangeWallSubStation 3,5,1,2", "CleanDrag",
                                           "WallWithDrawStaionGroup 3,1"}));
  log.clear();
  // Index 0 dragged out and released outside: only the clean-up.
  input.After(0).TouchDown(1, {50, 450});
  // The finger ends at y = 120, just past the "from" slot, which stops at 100, so no slot receives
  // the drop.
  for (int i = 1; i <= 3; ++i) input.After(static_cast<uint64_t>(i)).TouchMove(1, {50.0f, 450.0f - 110 * static_cast<float>(i)});
  input.After(4).TouchUp(1);
  for (int i = 0; i < 6; ++i) {
    Step(1);
    facadeIcon(first);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"DragIconInit 4,0,0,0", "CleanDrag"}));
  log.clear();
  input.After(0).TouchDown(2, {850, 50}).After(1).TouchMove(2, {850, 300}).After(2).TouchUp(2);
  Step(4);
  EXPECT_TRUE(log.empty());
  facade->RemoveMediator("Rec");
  // The registry keeps the facade under its key beyond this test, so it is taken out here to keep
  // later users of that key from finding it.
  Mevric::Patterns::Facade::RemoveCore(UIAreaDrag2::kFacade);
}

TEST_F(MoverTest, RotateHandlerFlingsOnlyPastHalfATurn) {
  SceneObject& model = SceneObject::Create("model");
  SceneObject& o = Box("turn", *canvas, {0, 0}, {1334, 750});
  auto& h = o.AddComponent<ScrollRotateHandler>();
  h.SetTarget(&model.transform());
  h.m_PrefectStop = false;
  struct Case {
    float releaseDx;
    bool flings;
    float angle;
  };
  // Both cases work out to 1.2 degrees a unit: 900 gives 1080, well past 180, and 100 gives 120,
  // short of it. One handler serves both, so the second case also shows that the first one's fling
  // time is not carried over.
  for (const Case& c : {Case{900, true, 1080}, Case{100, false, 120}}) {
    PointerEventData d;
    d.position = {1000, 300};
    h.OnBeginDrag(d);
    d.position = {1000 - c.releaseDx, 300};
    h.OnEndDrag(d);
    EXPECT_EQ(h.lastFlingSeconds() > 0, c.flings) << c.releaseDx;
    if (c.flings) {
      // The fling target is absolute, so the model's present angle is taken off to get the turn
      // itself. The 120 of the other case is never compared.
      EXPECT_FLOAT_EQ(h.lastFlingY() - model.transform().localEulerAngles().y, c.angle);
      EXPECT_FLOAT_EQ(h.lastFlingSeconds(), 9);
    }
  }
  float v = 5;
  EXPECT_TRUE(ScrollRotateHandler::Clamp(v, 0, 5));  // on a limit counts as changed
  // Clamp takes its value by reference; the assignment yields `v` itself, now 2, which lies
  // strictly inside the limits.
  EXPECT_FALSE(ScrollRotateHandler::Clamp(v = 2, 0, 5));
}

}  // namespace
