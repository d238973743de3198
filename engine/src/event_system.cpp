/*
 * Finds which UI object lies under each pointer. In the input phase a subsystem picks the current
 * event system, lets it read touches or the mouse, then runs its modules. A pointer is cast
 * through the live ray casters, the hits are sorted topmost first, and the first with an object
 * becomes the pointer's entered object. World change stamps guard the cached component list,
 * canvases, screen bounds and last picks, so whatever alters a pick must move a stamp or enter the
 * pick key.
 */
#include "engine/event_system.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/scenes.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "world_impl.h"

namespace engine {

namespace {

// Phase 3: the current event system reads the input.
class EventInput final : public WorldSubsystem {
 public:
  void OnPhase(Phase phase, World& world) override {
    if (phase != Phase::Input) return;
    if (EventSystem* es = EventSystem::current()) {
      es->ReadInput(world.input());
      // Tested again because the casters ran during ReadInput and may have disabled or ended this
      // system.
      if (es->alive() && es->activeAndEnabled()) es->RunModules();
    }
  }
};

// The loaded scenes' event systems and ray casters (load order, then the persistent scene;
// hierarchy order within each), inactive ones too; made again when the shape changed.
World::Impl::UiComponents& UiComponents() {
  World& w = World::Current();
  World::Impl& im = w.internals();
  auto& cache = im.uiComponents;
  // Whether a component is active is not tested here: the list holds inactive ones, so users must
  // filter it with Live().
  if (cache.structureStamp == im.structureStamp && cache.sceneStamp == im.sceneStamp) return cache;
  cache.structureStamp = im.structureStamp;
  cache.sceneStamp = im.sceneStamp;
  const std::vector<Scene*> loaded = w.scenes().loaded();
  cache.scenes.assign(loaded.begin(), loaded.end());
  cache.scenes.push_back(&w.scenes().persistent());
  cache.eventSystems.clear();
  cache.rayCasters.clear();
  for (const Scene* s : cache.scenes)
    for (SceneObject* r : s->roots()) {
      for (EventSystem* c : r->GetComponentsBelow<EventSystem>(true)) cache.eventSystems.push_back(c);
      for (RayCaster* c : r->GetComponentsBelow<RayCaster>(true)) cache.rayCasters.push_back(c);
    }
  return cache;
}

bool Live(const Component* c) { return c->alive() && c->activeAndEnabled(); }

}  // namespace

// ---- graphic ray caster ----

Camera* GraphicRayCaster::eventCamera() const {
  Canvas* canvas = GetComponent<Canvas>();
  return canvas ? canvas->eventCamera() : nullptr;
}

// Keeps, for each graphic of this canvas, a screen box that lets Raycast skip most of the exact
// tests. A changed shape, liveness or canvas collects the graphics again; a changed placement or
// camera view only makes the boxes again.
void GraphicRayCaster::Refresh(const Canvas& canvas, Camera* cam) {
  World::Impl& im = World::Current().internals();
  // Without a camera the view keeps its defaults, so a switch between overlay and camera also
  // shows as a difference.
  View view;
  if (cam) {
    view.camera = cam;
    view.projection = cam->projectionMatrix();
    view.pixels = cam->pixelRect();
  }
  const bool shape = structureStamp_ != im.structureStamp || liveStamp_ != im.liveStamp || cachedCanvas_ != &canvas;
  if (!shape && placementStamp_ == im.placementStamp && view_ == view) return;
  if (shape) {
    targets_.clear();
    // Collected in hierarchy order, which Raycast turns into depth. Graphics that belong to a
    // nested canvas are left out here.
    for (Graphic* g : owner().GetComponentsBelow<Graphic>(false))
      if (g->activeAndEnabled() && g->canvas() == &canvas) targets_.push_back({g, 0, 0, 0, 0, true});
  }
  for (Target& t : targets_) {
    // Set before the early exits below: a graphic without a usable box is then tested exactly for
    // every pointer instead of being missed.
    t.anywhere = true;
    RectTransform* rt = t.graphic->rectTransform();
    if (!rt) continue;
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool first = true, safe = true;
    for (const Vector3& corner : rt->GetWorldCorners()) {
      Vector3 p = corner;
      if (cam) {
        p = cam->WorldToScreen(corner);
        // Corners at or behind a perspective camera do not project to a bound of the rect.
        if (!cam->orthographic && !(p.z > 0)) safe = false;
      }
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) safe = false;
      if (first) {
        xMin = xMax = p.x;
        yMin = yMax = p.y;
        first = false;
      } else {
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
      }
    }
    if (!safe) continue;
    // Widened a little, so that rounding never keeps a point out that the exact test takes.
    const float pad = 0.01f + 1e-4f * std::max({std::fabs(xMin), std::fabs(xMax), std::fabs(yMin), std::fabs(yMax)});
    t.xMin = xMin - pad, t.yMin = yMin - pad, t.xMax = xMax + pad, t.yMax = yMax + pad;
    t.anywhere = false;
  }
  // Stored after the work, so the next call with the same stamps, canvas and view returns early.
  structureStamp_ = im.structureStamp;
  liveStamp_ = im.liveStamp;
  placementStamp_ = im.placementStamp;
  cachedCanvas_ = &canvas;
  view_ = view;
}

// Fills the result only when every test passes. The tests on the graphic's own rect come first and
// the hierarchy walk later, so most misses cost little.
bool GraphicRayCaster::TestExact(Graphic& g, const PointerEventData& pointer, Camera* cam, const Ray& ray,
                                 RaycastResult& r) {
  RectTransform* rt = g.rectTransform();
  if (!g.raycastTarget || !rt) return false;
  Vector3 scale = rt->lossyScale();
  if (scale.x == 0 || scale.y == 0) return false;  // a flattened rect covers nothing
  Vector3 normal = rt->forward();
  // Positive when the ray runs the same way as the rect's forward axis, which is the front side
  // here.
  float facing = Vector3::Dot(normal, ray.direction);
  // The ray runs almost along the plane, and dividing by this value below would give a huge or
  // infinite distance.
  if (std::fabs(facing) < 1e-6f) return false;
  if (ignoreReversedGraphics && facing < 0) return false;  // seen from behind
  // Ray against plane: a plane 10 units ahead along the normal, with facing 0.5, is met at t = 20.
  float t = Vector3::Dot(normal, rt->position() - ray.origin) / facing;
  // An overlay has no camera to be behind, so there a rect at negative z can still be hit.
  if (cam && t < 0) return false;  // behind the camera
  Vector3 hit = ray.GetPoint(t);
  Vector3 local = rt->PointToLocal(hit);
  if (!rt->rect().Contains({local.x, local.y})) return false;
  // The walks up the hierarchy only for graphics under the pointer.
  if (!CanvasGroup::BlocksRaycastsAt(g.owner())) return false;
  if (!g.AcceptsHit(pointer.position, cam)) return false;
  r.object = Ref<SceneObject>(&g.owner());
  r.module = Ref<RayCaster>(this);
  // Overlay hits share distance 0, so z does not order them in PickAll.
  r.distance = cam ? t : 0;
  r.worldPosition = hit;
  r.screenPosition = pointer.position;
  return true;
}

// Caches the caster's canvas, its root, and the chain of canvases from its own outwards. Callers
// run it before they use those members, because the pointers hold only for the structure stamp
// they were found under.
void GraphicRayCaster::FindCanvases() {
  World::Impl& im = World::Current().internals();
  if (canvasStamp_ == im.structureStamp) return;
  canvasStamp_ = im.structureStamp;
  canvas_ = GetComponent<Canvas>();
  root_ = canvas_ ? &canvas_->rootCanvas() : nullptr;
  orderChain_.clear();
  for (Canvas* c = canvas_; c;) {
    orderChain_.push_back(c);
    // Searching from the parent object moves each step upwards, so the same canvas is not found
    // again.
    SceneObject* up = c->transform().parent() ? &c->transform().parent()->owner() : nullptr;
    c = up ? up->GetComponentAbove<Canvas>() : nullptr;
  }
}

// Adds what Raycast depends on beyond the stamps and position that PickKey already put in. A
// setting newly read by Raycast belongs here too, or an old pick would be reused after it changes.
bool GraphicRayCaster::AppendPickKey(std::vector<uint64_t>& key) {
  FindCanvases();
  // The bits are stored, not the value, so the comparison is exact and a NaN equals itself.
  auto f = [&](float v) { key.push_back(std::bit_cast<uint32_t>(v)); };
  key.push_back(ignoreReversedGraphics);
  if (!canvas_) {
    key.push_back(0);
    return true;
  }
  // The states differ in the key: 0 for no canvas, 1 for an inactive one, 2 for an active one.
  key.push_back(canvas_->activeAndEnabled() ? 2 : 1);
  for (const Canvas* c : orderChain_) {
    key.push_back(c->overrideSorting);
    key.push_back(static_cast<uint32_t>(c->sortingOrder));
  }
  key.push_back(static_cast<uint64_t>(root_->renderMode));
  const Camera* cam = root_->worldCamera.get();
  if (root_->renderMode == RenderMode::WorldSpace && !cam) cam = Camera::Main();
  key.push_back(reinterpret_cast<uintptr_t>(cam));
  if (cam && root_->renderMode != RenderMode::ScreenSpaceOverlay) {
    // Matrix and pixel rect go in by value, so a changed field of view or target size changes the
    // key even though the camera pointer is the same.
    const Matrix4x4 m = cam->projectionMatrix();
    for (float v : m.m) f(v);
    const Rect px = cam->pixelRect();
    f(px.x), f(px.y), f(px.width), f(px.height);
  }
  return true;
}

void GraphicRayCaster::Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& hits) {
  FindCanvases();
  Canvas* canvas = canvas_;
  if (!canvas || !canvas->activeAndEnabled()) return;
  // As Canvas::eventCamera and sortingOrderInEffect give them, from the canvases found.
  Camera* cam = nullptr;
  if (root_->renderMode == RenderMode::ScreenSpaceCamera) cam = root_->worldCamera.get();
  else if (root_->renderMode == RenderMode::WorldSpace) cam = root_->worldCamera ? root_->worldCamera.get() : Camera::Main();
  // The root's order holds unless a canvas nearer to this one overrides it. For an inner canvas
  // without override, a middle one overriding with 5 and a root with 0, the order is 5.
  int order = orderChain_.back()->sortingOrder;
  for (Canvas* c : orderChain_)
    if (c->overrideSorting) {
      order = c->sortingOrder;
      break;
    }
  Refresh(*canvas, cam);
  // An overlay's plane is the screen: the pointer is the line through it along +z.
  Ray ray = cam ? cam->ScreenRay(pointer.position) : Ray(Vector3(pointer.position.x, pointer.position.y, 0), Vector3::forward);
  const float x = pointer.position.x, y = pointer.position.y;
  for (size_t i = 0; i < targets_.size(); ++i) {
    const Target& target = targets_[i];
    // The box can only rule a graphic out; a pointer inside it still needs the exact test.
    if (!target.anywhere && (x < target.xMin || x > target.xMax || y < target.yMin || y > target.yMax)) continue;
    RaycastResult r;
    if (!TestExact(*target.graphic, pointer, cam, ray, r)) continue;
    // The index in hierarchy order serves as depth, so a later graphic ranks above an earlier one.
    r.depth = static_cast<int>(i);
    r.sortingOrder = order;
    hits.push_back(r);
  }
}

// ---- event system ----

EventSystem* EventSystem::current() {
  ENGINE_MAIN_THREAD();
  // The first live system in list order wins, so disabling it hands over to the next one without a
  // new list.
  for (Component* c : UiComponents().eventSystems)
    if (Live(c)) return static_cast<EventSystem*>(c);
  return nullptr;
}

void EventSystem::OnEnabled() {
  World& w = World::Current();
  // One subsystem serves the world's event systems; a second would read the input twice in a
  // frame.
  if (!w.GetSubsystem<EventInput>()) w.AddSubsystem<EventInput>();
}

void EventSystem::PickAll(const PointerEventData& pointer, std::vector<RaycastResult>& into) const {
  ENGINE_MAIN_THREAD();
  into.clear();
  // By index: a caster that changed the hierarchy would have the list made again.
  const World::Impl& im = World::Current().internals();
  const World::Impl::UiComponents& ui = UiComponents();
  const uint64_t stamp = im.structureStamp;
  for (size_t i = 0; i < ui.rayCasters.size(); ++i) {
    Component* c = ui.rayCasters[i];
    if (Live(c)) static_cast<RayCaster*>(c)->Raycast(pointer, into);
    if (im.structureStamp != stamp) break;  // the shape changed under the pick: what is left is stale
  }
  // Sorting order beats depth, and depth beats distance: order 1, depth 0 comes before order 0,
  // depth 9. Full ties keep the order in which the casters reported them.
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

// The pointer returned holds until the next ReadInput, which clears the map.
const PointerEventData* EventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// Two equal keys mean the same pick. An empty key means that a caster cannot describe its inputs,
// so the pointer is picked afresh and not remembered.
std::vector<uint64_t> EventSystem::PickKey(const PointerEventData& pointer) const {
  const World::Impl& im = World::Current().internals();
  const World::Impl::UiComponents& ui = UiComponents();
  std::vector<uint64_t> key = {im.structureStamp, im.liveStamp, im.placementStamp, im.sceneStamp,
                               std::bit_cast<uint32_t>(pointer.position.x), std::bit_cast<uint32_t>(pointer.position.y)};
  for (Component* c : ui.rayCasters) {
    if (!Live(c)) {
      // A caster that is not live still takes a slot, so turning it on or off changes the key.
      key.push_back(0);
      continue;
    }
    key.push_back(1);
    if (!static_cast<RayCaster*>(c)->AppendPickKey(key)) return {};
  }
  return key;
}

// Rebuilds the pointer map from this frame's input. Lookups use the memo of the last read while a
// new one is filled, so pointers that are gone drop out when it is replaced.
void EventSystem::ReadInput(const Input& input) {
  std::vector<RaycastResult> hits;
  std::map<int, Memo> memo;
  auto read = [&](PointerEventData p) {
    std::vector<uint64_t> key = PickKey(p);
    auto last = memo_.find(p.pointerId);
    if (!key.empty() && last != memo_.end() && last->second.key == key) {
      p.pointerEnter = last->second.enter;  // nothing it depends on changed: the same pick
    } else {
      PickAll(p, hits);
      // The hits come topmost first, so the first one that has an object wins; with no hit the
      // pointer enters nothing.
      for (const RaycastResult& h : hits)
        if (h.object) {
          p.pointerEnter = h.object;
          break;
        }
    }
    if (!key.empty()) memo[p.pointerId] = Memo{std::move(key), p.pointerEnter};
    pointers_[p.pointerId] = p;
  };
  pointers_.clear();
  // Touches take precedence: while there are any, even just ended ones, the mouse is not read.
  if (input.touchCount() > 0) {
    for (const Touch& t : input.touches()) {
      // A lifted or cancelled finger gets no entry, so it no longer counts as over the UI.
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
      PointerEventData p;
      p.pointerId = t.fingerId;
      p.position = t.position;
      p.delta = t.deltaPosition;
      read(p);
    }
    memo_ = std::move(memo);
    return;
  }
  PointerEventData p;
  p.position = input.mousePosition();
  p.delta = p.position - lastMouse_;
  lastMouse_ = p.position;
  read(p);
  memo_ = std::move(memo);
}

}  // namespace engine
