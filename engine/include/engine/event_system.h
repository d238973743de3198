#pragma once
// The UI event system: which UI objects a pointer is over. Ray casters report hits; the current
// event system sorts them, top first, and at phase 3 of each frame reads the input, picking at
// every touch (or at the mouse when no finger is down) to record what each pointer is over.
// Main thread.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"

namespace engine {

class Canvas;
class Graphic;
class Input;
class RayCaster;
class RectTransform;
class SceneObject;

inline constexpr int kMousePointerId = -1;

struct RaycastResult {
  Ref<SceneObject> object;  // reads empty once the object is destroyed
  Ref<RayCaster> module;
  float distance = 0;       // along the event camera's ray; 0 for overlays
  int depth = 0;            // draw order within its canvas: later drawn, greater
  int sortingOrder = 0;
  Vector3 worldPosition;
  Vector2 screenPosition;
  bool isValid() const { return static_cast<bool>(object) && static_cast<bool>(module); }
};

// What every event carries: handlers mark it used.
struct BaseEventData {
  bool used = false;
  void Use() { used = true; }
  void Reset() { used = false; }
  // The object selected when the event was sent.
  Ref<SceneObject> selectedObject;
};

enum class MoveDirection : uint8_t { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

struct AxisEventData : BaseEventData {
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

enum class InputButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData : BaseEventData {
  int pointerId = kMousePointerId;  // a touch's finger id, or the mouse (-1, -2, -3 for its buttons)
  Vector2 position;                 // screen pixels, origin bottom left
  Vector2 delta;
  Ref<SceneObject> pointerEnter;    // the top object under the pointer
  // What the input module keeps per pointer.
  Vector2 pressPosition;
  Vector2 scrollDelta;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<SceneObject> pointerPress;     // the object that took the press (or the click handler)
  Ref<SceneObject> lastPress;        // the pressed object of the last press, for click counts
  Ref<SceneObject> rawPointerPress;  // the object under the pointer at the press
  Ref<SceneObject> pointerDrag;
  std::vector<Ref<SceneObject>> hovered;  // entered objects, nearest first
  double clickTime = 0;  // unscaled seconds of the last press
  int clickCount = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  InputButton button = InputButton::Left;

  bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
  bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0; }
  Camera* enterEventCamera() const;
  Camera* pressEventCamera() const;
};

class RayCaster : public Component {
  ENGINE_COMPONENT(RayCaster, "engine.RayCaster", Component)

 public:
  // Appends this caster's hits at the pointer, in any order.
  virtual void Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& hits) = 0;
  virtual Camera* eventCamera() const = 0;
  // Appends what this caster's picks depend on beside the world's change stamps (objects,
  // components, parents, activation, placement, scenes); false when its picks must always be
  // made afresh.
  virtual bool AppendPickKey(std::vector<uint64_t>& /*key*/) { return false; }

 protected:
  RayCaster() = default;
};

// Picks the raycast targets of the canvas on its object (not those of nested canvases, which
// need casters of their own): a hit is a screen point inside a graphic's rect, unless a canvas
// group above it does not block raycasts, a rect mask above it clips the point away, or (when
// ignoring reversed graphics) the graphic faces away from the pointer. Disabling the caster
// makes its canvas untouchable.
class GraphicRayCaster final : public RayCaster {
  ENGINE_COMPONENT(GraphicRayCaster, "engine.GraphicRayCaster", RayCaster)

 public:
  GraphicRayCaster() = default;
  bool ignoreReversedGraphics = true;
  static void Describe(TypeBuilder<GraphicRayCaster>& t) {
    t.Field("ignoreReversedGraphics", &GraphicRayCaster::ignoreReversedGraphics);
  }
  void Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& hits) override;
  Camera* eventCamera() const override;
  // The canvases' sorting and render fields, the camera's projection and the screen, and
  // whether reversed graphics are ignored.
  bool AppendPickKey(std::vector<uint64_t>& key) override;

 private:
  // The canvas's live graphics in draw order, each with a screen rect that holds every point
  // the exact test can hit; rebuilt when the hierarchy, activation or placement changed, or the
  // camera's projection or the screen did. Only graphics whose rect holds the pointer get the
  // exact test.
  struct Target {
    Graphic* graphic;
    float xMin, yMin, xMax, yMax;  // the screen rect
    bool anywhere;  // no safe screen rect (seen from behind a perspective camera): always tested
  };
  struct View {
    const Camera* camera = nullptr;
    Matrix4x4 projection;
    Rect pixels;
    bool operator==(const View&) const = default;
  };
  void Refresh(const Canvas& canvas, Camera* cam);
  // The canvas on this object, its root and the canvases its order may come from (its own,
  // then the nearest above each in turn), found again when the hierarchy's shape changed.
  void FindCanvases();
  bool TestExact(Graphic& g, const PointerEventData& pointer, Camera* cam, const Ray& ray, RaycastResult& out);

  std::vector<Target> targets_;
  uint64_t structureStamp_ = 0, liveStamp_ = 0, placementStamp_ = 0;
  const Canvas* cachedCanvas_ = nullptr;
  uint64_t canvasStamp_ = 0;
  Canvas* canvas_ = nullptr;
  Canvas* root_ = nullptr;
  std::vector<Canvas*> orderChain_;
  View view_;
};

class BaseInputModule;

class EventSystem final : public Component {
  ENGINE_COMPONENT(EventSystem, "engine.EventSystem", Component)

 public:
  EventSystem() = default;

  Ref<SceneObject> firstSelectedSceneObject;
  bool sendNavigationEvents = true;
  int pixelDragThreshold = 10;  // screen pixels a press moves before it drags
  static void Describe(TypeBuilder<EventSystem>& t);

  // The object navigation events go to; null when none.
  SceneObject* currentSelectedSceneObject() const { return selected_.get(); }
  bool alreadySelecting() const { return selecting_; }
  // Sends deselect to the old object and select to the new. A call made from inside a select
  // or deselect handler is refused with an error, so handlers cannot recurse.
  void SetSelectedSceneObject(SceneObject* object);
  void SetSelectedSceneObject(SceneObject* object, BaseEventData& data);

  // The module that processed input last; null before one was activated.
  BaseInputModule* currentInputModule() const;
  // Phase 3, after ReadInput: updates the input modules on this object, activates the first
  // supported one that asks to be (or keeps the current one, or takes the first supported) and
  // lets it process the frame.
  void RunModules();

  // The first enabled event system on an active object (loaded scenes in load order, then the
  // persistent one); null when there is none.
  static EventSystem* current();

  // The hits of every enabled ray caster on an active object, top first: higher sorting order,
  // then greater depth, then nearer; ties keep the casters' order. `into` is cleared first.
  void PickAll(const PointerEventData& pointer, std::vector<RaycastResult>& into) const;
  std::vector<RaycastResult> PickAll(Vector2 position) const;

  // Whether the pointer (a finger id, or kMousePointerId) was over a UI object when input was
  // last read. A lifted finger is over nothing.
  bool PointerOverUi(int pointerId = kMousePointerId) const;
  // The pointer as last read; null for a finger that is not down.
  const PointerEventData* pointer(int pointerId) const;

  // Reads this frame's touches, or the mouse when no finger is down (phase 3; tests may call it).
  // A pointer that has not moved over a world whose change stamps and casters' keys are those of
  // its last pick keeps what it was over without a new pick; so a change of a graphic's or a
  // group's public flags alone (raycastTarget, blocksRaycasts) shows when the pointer moves or
  // the world next changes. PickAll always picks afresh.
  void ReadInput(const Input& input);

 protected:
  void OnEnabled() override;

 private:
  struct Memo {
    std::vector<uint64_t> key;
    Ref<SceneObject> enter;
  };
  // The key of a pick at the pointer now; empty when a caster's picks cannot be reused.
  std::vector<uint64_t> PickKey(const PointerEventData& pointer) const;

  std::map<int, PointerEventData> pointers_;
  std::map<int, Memo> memo_;
  Ref<SceneObject> selected_;
  bool selecting_ = false;
  Ref<BaseInputModule> module_;
  Vector2 lastMouse_;
};

}  // namespace engine
