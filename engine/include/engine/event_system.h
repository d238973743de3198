#pragma once
// The UI event system: which UI objects a pointer is over. Ray casters report hits; the current
// event system sorts them, top first, and at phase 3 of each frame reads the input, picking at
// every touch (or at the mouse when no finger is down) to record what each pointer is over.
// Main thread.
#include <map>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"

namespace engine {

class Input;
class RayCaster;
class SceneObject;

inline constexpr int kMousePointerId = -1;

struct PointerEventData {
  int pointerId = kMousePointerId;  // a touch's finger id, or the mouse
  Vector2 position;                 // screen pixels, origin bottom left
  Vector2 delta;
  Ref<SceneObject> pointerEnter;    // the top object under the pointer when input was read
};

struct RaycastResult {
  Ref<SceneObject> object;  // reads empty once the object is destroyed
  Ref<RayCaster> module;
  float distance = 0;       // along the event camera's ray; 0 for overlays
  int depth = 0;            // draw order within its canvas: later drawn, greater
  int sortingOrder = 0;
  Vector3 worldPosition;
  Vector2 screenPosition;
};

class RayCaster : public Component {
  ENGINE_COMPONENT(RayCaster, "engine.RayCaster", Component)

 public:
  // Appends this caster's hits at the pointer, in any order.
  virtual void Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& hits) = 0;
  virtual Camera* eventCamera() const = 0;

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
};

class EventSystem final : public Component {
  ENGINE_COMPONENT(EventSystem, "engine.EventSystem", Component)

 public:
  EventSystem() = default;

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
  void ReadInput(const Input& input);

 protected:
  void OnEnabled() override;

 private:
  std::map<int, PointerEventData> pointers_;
  Vector2 lastMouse_;
};

}  // namespace engine
