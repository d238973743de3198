#include "engine/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/scenes.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"

namespace engine {

namespace {

// Phase 3: the current event system reads the input.
class EventInput final : public WorldSubsystem {
 public:
  void OnPhase(Phase phase, World& world) override {
    if (phase != Phase::Input) return;
    if (EventSystem* es = EventSystem::current()) es->ReadInput(world.input());
  }
};

// Live, enabled components of T on active objects, in scene and hierarchy order.
template <class T>
std::vector<T*> EnabledInScenes() {
  std::vector<T*> out;
  World& w = World::Current();
  auto collect = [&](const Scene& s) {
    for (SceneObject* r : s.roots())
      for (T* c : r->GetComponentsBelow<T>(false))
        if (c->alive() && c->activeAndEnabled()) out.push_back(c);
  };
  for (Scene* s : w.scenes().loaded()) collect(*s);
  collect(w.scenes().persistent());
  return out;
}

}  // namespace

// ---- graphic ray caster ----

Camera* GraphicRayCaster::eventCamera() const {
  Canvas* canvas = GetComponent<Canvas>();
  return canvas ? canvas->eventCamera() : nullptr;
}

void GraphicRayCaster::Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& hits) {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->activeAndEnabled()) return;
  Camera* cam = eventCamera();
  // An overlay's plane is the screen: the pointer is the line through it along +z.
  Ray ray = cam ? cam->ScreenRay(pointer.position) : Ray(Vector3(pointer.position.x, pointer.position.y, 0), Vector3::forward);
  int order = canvas->sortingOrderInEffect();
  int depth = 0;
  for (Graphic* g : owner().GetComponentsBelow<Graphic>(false)) {
    if (!g->activeAndEnabled() || g->canvas() != canvas) continue;
    int d = depth++;
    RectTransform* rt = g->rectTransform();
    if (!g->raycastTarget || !rt) continue;
    Vector3 scale = rt->lossyScale();
    if (scale.x == 0 || scale.y == 0) continue;  // a flattened rect covers nothing
    Vector3 normal = rt->forward();
    float facing = Vector3::Dot(normal, ray.direction);
    if (std::fabs(facing) < 1e-6f) continue;
    if (ignoreReversedGraphics && facing < 0) continue;  // seen from behind
    float t = Vector3::Dot(normal, rt->position() - ray.origin) / facing;
    if (cam && t < 0) continue;  // behind the camera
    Vector3 hit = ray.GetPoint(t);
    Vector3 local = rt->PointToLocal(hit);
    if (!rt->rect().Contains({local.x, local.y})) continue;
    // The walks up the hierarchy only for graphics under the pointer.
    if (!CanvasGroup::BlocksRaycastsAt(g->owner())) continue;
    if (!g->AcceptsHit(pointer.position, cam)) continue;
    RaycastResult r;
    r.object = Ref<SceneObject>(&g->owner());
    r.module = Ref<RayCaster>(this);
    r.distance = cam ? t : 0;
    r.depth = d;
    r.sortingOrder = order;
    r.worldPosition = hit;
    r.screenPosition = pointer.position;
    hits.push_back(r);
  }
}

// ---- event system ----

EventSystem* EventSystem::current() {
  ENGINE_MAIN_THREAD();
  auto all = EnabledInScenes<EventSystem>();
  return all.empty() ? nullptr : all.front();
}

void EventSystem::OnEnabled() {
  World& w = World::Current();
  if (!w.GetSubsystem<EventInput>()) w.AddSubsystem<EventInput>();
}

void EventSystem::PickAll(const PointerEventData& pointer, std::vector<RaycastResult>& into) const {
  ENGINE_MAIN_THREAD();
  into.clear();
  for (RayCaster* caster : EnabledInScenes<RayCaster>()) caster->Raycast(pointer, into);
  std::stable_sort(into.begin(), into.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.distance < b.distance;
  });
}

std::vector<RaycastResult> EventSystem::PickAll(Vector2 position) const {
  PointerEventData p;
  p.position = position;
  std::vector<RaycastResult> out;
  PickAll(p, out);
  return out;
}

bool EventSystem::PointerOverUi(int pointerId) const {
  const PointerEventData* p = pointer(pointerId);
  return p && p->pointerEnter;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::ReadInput(const Input& input) {
  std::vector<RaycastResult> hits;
  auto read = [&](PointerEventData p) {
    PickAll(p, hits);
    for (const RaycastResult& h : hits)
      if (h.object) {
        p.pointerEnter = h.object;
        break;
      }
    pointers_[p.pointerId] = p;
  };
  pointers_.clear();
  if (input.touchCount() > 0) {
    for (const Touch& t : input.touches()) {
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
      PointerEventData p;
      p.pointerId = t.fingerId;
      p.position = t.position;
      p.delta = t.deltaPosition;
      read(p);
    }
    return;
  }
  PointerEventData p;
  p.position = input.mousePosition();
  p.delta = p.position - lastMouse_;
  lastMouse_ = p.position;
  read(p);
}

}  // namespace engine
