#pragma once
// World internals shared by the engine's sources.
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace engine {

class RectTransform;

namespace detail {

enum class WaitKind : uint8_t { Running, NextFrame, Seconds, RealSeconds, EndOfFrame, Predicate };

struct RoutineState {
  Routine::Handle handle;
  Component* owner = nullptr;
  uint64_t seq = 0;
  uint32_t slot = 0;
  WaitKind kind = WaitKind::Running;
  bool running = false;  // inside resume (possibly nested)
  bool stop = false;     // stop requested while running
  bool dead = false;
  uint64_t frame = 0;    // frame of the suspension
  double since = 0;
  double amount = 0;
  std::function<bool()> ready;
};

// The world calls the protected hooks through this.
struct HookListAccess {
  static void Created(Component& c) { c.OnCreated(); }
  static void Enabled(Component& c) { c.OnEnabled(); }
  static void Disabled(Component& c) { c.OnDisabled(); }
  static void Started(Component& c) { c.OnStarted(); }
  static void FixedStep(Component& c) { c.OnFixedStep(); }
  static void Step(Component& c) { c.OnStep(); }
  static void LateStep(Component& c) { c.OnLateStep(); }
  static void Destroyed(Component& c) { c.OnDestroyed(); }
  static void FocusChanged(Component& c, bool v) { c.OnFocusChanged(v); }
  static void PauseChanged(Component& c, bool v) { c.OnPauseChanged(v); }
  static void Quitting(Component& c) { c.OnQuitting(); }
  static void ParentChanged(Component& c) { c.OnParentChanged(); }
  static void RectSizeChanged(Component& c) { c.OnRectSizeChanged(); }
  static void VisibilityChanged(Component& c, bool v) { c.OnVisibilityChanged(v); }
  static void ContactBegin(Component& c, Collider& o) { c.OnContactBegin(o); }
  static void ContactEnd(Component& c, Collider& o) { c.OnContactEnd(o); }
  static void AboutToDraw(Component& c, Camera& cam) { c.OnAboutToDraw(cam); }

  static bool& created(Component& c) { return c.created_; }
  static bool& live(Component& c) { return c.live_; }
  // A component without enable or disable hooks keeps its flag through hides (a settled
  // subtree is shown and hidden without visiting it): the flag says it was made live since
  // it was enabled, and its liveness is that flag and its owner's activity.
  static bool Hooked(const Component& c) { return (c.type().hookMask & (kHookEnabled | kHookDisabled)) != 0; }
  static bool Live(const Component& c) {
    return c.live_ && c.enabled_ && !c.destroying_ && (c.owner_->activeInTree() || Hooked(c));
  }
  static bool& started(Component& c) { return c.started_; }
  static bool& startQueued(Component& c) { return c.startQueued_; }
  static bool& destroying(Component& c) { return c.destroying_; }
  static bool& enabled(Component& c) { return c.enabled_; }
  static uint32_t& timedCalls(Component& c) { return c.timedCalls_; }
  static uint64_t& seq(Component& c) { return c.seq_; }
  static SceneObject*& owner(Component& c) { return c.owner_; }
  static std::vector<RoutineState*>& routines(Component& c) { return c.routines_; }
};

// Components of one hook, ordered by (execution order, creation sequence). Additions wait in
// `pending` until the next walk; destroyed entries are dropped when `dirty`.
struct HookList {
  std::vector<Component*> items;
  std::vector<Component*> pending;
  bool dirty = false;

  static bool Before(const Component* a, const Component* b) {
    int oa = a->type().executionOrder, ob = b->type().executionOrder;
    if (oa != ob) return oa < ob;
    return HookListAccess::seq(const_cast<Component&>(*a)) < HookListAccess::seq(const_cast<Component&>(*b));
  }
  void Add(Component* c) { pending.push_back(c); }
  void Compact() {
    if (!dirty) return;
    auto dead = [](Component* c) { return !c->alive(); };
    std::erase_if(items, dead);
    std::erase_if(pending, dead);
    dirty = false;
  }
  // A frame's few additions are sorted and merged in place (the library's stable algorithms
  // take a temporary buffer each time); a large batch, as a scene load makes, sorts as before.
  void Prepare() {
    Compact();
    if (pending.empty()) return;
    constexpr size_t kInsertionSortMax = 32;
    if (pending.size() <= kInsertionSortMax) {
      for (size_t i = 1; i < pending.size(); ++i) {
        Component* c = pending[i];
        size_t j = i;
        for (; j > 0 && Before(c, pending[j - 1]); --j) pending[j] = pending[j - 1];
        pending[j] = c;
      }
    } else {
      std::stable_sort(pending.begin(), pending.end(), Before);
    }
    // From the back: equal keys keep the listed ones first.
    size_t i = items.size(), j = pending.size();
    items.resize(items.size() + pending.size());
    size_t w = items.size();
    while (j > 0) {
      if (i > 0 && Before(pending[j - 1], items[i - 1])) items[--w] = items[--i];
      else items[--w] = pending[--j];
    }
    pending.clear();
  }
};

}  // namespace detail

struct World::Impl {
  explicit Impl(World& w) : world(w) {}
  World& world;

  // ---- objects ----
  std::vector<detail::SlotEntry> slots;
  std::vector<std::unique_ptr<SceneObject>> owned;  // by slot
  std::vector<uint32_t> freeSlots;
  uint32_t generationBase = 1;
  int32_t nextRuntimeId = -1;
  int32_t nextAssetId = 1;
  uint64_t nextSeq = 1;
  std::vector<SceneObject*> allObjects;  // creation order
  bool allObjectsDirty = false;

  // ---- lifecycle ----
  enum ListId { kFixed, kStep, kLate, kFocus, kPause, kQuit, kListCount };
  detail::HookList lists[kListCount];
  std::vector<Component*> startQueue;
  std::vector<Component*> startRunning;  // the start phase's buffer, empty between frames
  struct Pending {
    uint32_t slot, generation;
  };
  std::vector<Pending> deferred;
  struct TimedDestroy {
    uint32_t slot, generation;
    double since;
    float delay;
    uint64_t frame;
  };
  std::vector<TimedDestroy> timedDestroys;
  std::vector<std::unique_ptr<SceneObject>> graveObjects;
  std::vector<std::unique_ptr<Component>> graveComponents;
  std::vector<uint32_t> graveSlots;
  std::vector<std::unique_ptr<Scene>> graveScenes;

  // ---- routines ----
  struct RoutineSlot {
    detail::RoutineState* state = nullptr;
    uint32_t generation = 1;
  };
  std::vector<detail::RoutineState*> routines;  // start order, owned
  std::vector<detail::RoutineState*> endOfFrame;
  std::vector<RoutineSlot> routineSlots;
  std::vector<uint32_t> freeRoutineSlots;
  uint64_t nextRoutineSeq = 1;
  size_t liveRoutines = 0;
  bool routinesDirty = false;
  double frameRealTime = 0;

  // ---- timed calls ----
  struct TimedCall {
    Component* target;
    std::string method;
    double since;
    float delay;
    float every;  // < 0: once
    uint64_t frame;
    bool dead;
  };
  std::vector<TimedCall> timedCalls;
  bool timedCallsDirty = false;

  // ---- operations ----
  struct PendingOp {
    std::shared_ptr<AsyncOp> op;
    std::function<void()> complete;
  };
  std::vector<PendingOp> ops;

  // ---- cross-thread queues ----
  std::mutex queueMutex;
  std::vector<std::function<void()>> posted;
  struct NativeMessage {
    std::string object, method, text;
  };
  std::vector<NativeMessage> natives;
  std::vector<std::pair<bool, bool>> focusPause;  // {isFocus, value}

  // ---- teardown ----
  std::vector<std::function<void()>> resets;
  bool tearingDown = false;

  // ---- change stamps (the UI's caches compare them) ----
  // The hierarchy's shape: objects and components made or destroyed, parents and sibling order.
  uint64_t structureStamp = 1;
  // Any transform's local values, or a parent change.
  uint64_t placementStamp = 1;
  // A component became live or stopped being live (enabled, activated, and the reverse).
  uint64_t liveStamp = 1;
  // A scene loaded or unloaded.
  uint64_t sceneStamp = 1;
  // Anything that may unsettle a component: one added or destroyed, enabled or disabled, a
  // routine or a timed call started on it.
  uint64_t componentStamp = 1;
  // The loaded scenes' components of the event system's kinds, inactive ones too, in scene
  // and hierarchy order; rebuilt when the shape or the loaded scenes changed.
  struct UiComponents {
    uint64_t structureStamp = 0, sceneStamp = 0;
    std::vector<const Scene*> scenes;
    std::vector<Component*> eventSystems, rayCasters;
  } uiComponents;

  // ---- rect sizes (rect_transform.cpp) ----
  // A rect's size as last placed, by its slot, so that a placement tells a new size from a move.
  struct RectSize {
    Vector2 size;
    uint32_t generation = 0;  // the rect's; any other: the slot held something else
    uint32_t round = 0;       // the delivery `queued` and `pending` count for
    uint8_t queued = 0;
    bool pending = false;
  };
  std::vector<RectSize> rectSizes;
  // Rects whose size changed, told once the outermost placement is over (hooks then see a
  // placed hierarchy, and a hook that places again cannot recurse).
  std::vector<RectTransform*> resized;
  uint32_t sizeRound = 1;
  int placementDepth = 0;
  bool deliveringSizes = false;
  void RectMade(RectTransform& r);
  void RectPlaced(RectTransform& r, Vector2 size);
  void DeliverRectSizes();
  // Open while a placement runs; the outermost one tells the components of resized rects.
  class PlacementScope {
   public:
    explicit PlacementScope(World* w) : im_(w ? &w->internals() : nullptr) {
      if (im_) ++im_->placementDepth;
    }
    ~PlacementScope() {
      if (im_ && --im_->placementDepth == 0) im_->DeliverRectSizes();
    }
    PlacementScope(const PlacementScope&) = delete;
    PlacementScope& operator=(const PlacementScope&) = delete;

   private:
    Impl* im_;
  };

  // ---- scenes ----
  Scene* creationScene = nullptr;  // where SceneObject::Create puts objects (scene loads, templates)

  // ---- helpers (objects.cpp) ----
  void Adopt(EngineObject& o, bool assetSpace);
  // rect: the object gets a RectTransform (a UI object).
  SceneObject& NewObject(std::string name, Scene& scene, bool assetSpace, bool rect = false);
  void Attach(SceneObject& owner, Component& c);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void QueueStart(Component& c);
  void ActivateSubtree(SceneObject& root);
  // Buffers the subtree walks reuse, so showing and hiding an object allocates nothing once
  // warm; a hook that starts another walk takes the next pair (a deque keeps the held ones put).
  struct WalkBuffers {
    std::vector<SceneObject*> objs;
    std::vector<Component*> comps;
  };
  std::deque<WalkBuffers> walkBuffers;
  size_t walkDepth = 0;
  // PreOrder's pending objects (it calls nothing that could enter it again).
  std::vector<SceneObject*> preOrderStack;
  class WalkLease {
   public:
    explicit WalkLease(Impl& im) : im_(im) {
      if (im_.walkDepth == im_.walkBuffers.size()) im_.walkBuffers.emplace_back();
      b = &im_.walkBuffers[im_.walkDepth++];
    }
    ~WalkLease() {
      b->objs.clear();
      b->comps.clear();
      --im_.walkDepth;
    }
    WalkLease(const WalkLease&) = delete;
    WalkLease& operator=(const WalkLease&) = delete;
    WalkBuffers* b;

   private:
    Impl& im_;
  };
  void DeactivateSubtree(SceneObject& root);
  void DestroyObjectNow(SceneObject& o);
  void DestroyComponentNow(Component& c);
  void DestroyLater(EngineObject& o, float delay);
  void DestroyAnyNow(EngineObject& o);
  void MarkPersistent(SceneObject& o);
  void MarkDeadSlot(EngineObject& o);
  void DetachFromParent(SceneObject& o);
  void AttachTo(SceneObject& o, SceneObject* parent, Scene* scene, int index = -1);
  void SetSceneRecursive(SceneObject& o, Scene* scene);
  void CancelTimedCalls(Component& c, std::string_view method = {});
  void FreeGraves();
  void RunTimedCalls();
  void RunTimedDestroys();
  void PreOrder(SceneObject& root, std::vector<SceneObject*>& out, bool activeOnly);
  // PreOrder(root, out, true), from the list the root keeps while its subtree holds still.
  void ActiveWalk(SceneObject& root, std::vector<SceneObject*>& out);
  // Whether the last walk of root found it settled and nothing changed since.
  bool IsSettled(const SceneObject& root) const;
  void RecordWalk(SceneObject& root, bool settled, uint64_t componentStampBefore);
  static bool IsSettled(Component& c);
  // The children of `o` or a child's own active flag changed: the walks kept by `o` and by
  // its ancestors no longer hold, nor does any of them lead its kept list's activity.
  static void ShapeChanged(SceneObject* o) {
    for (; o; o = o->parentObject()) {
      ++o->shapeStamp_;
      if (o->leads_) WriteOut(*o);
    }
  }
  // The objects following `leader` take its flag as their own and follow it no longer.
  static void WriteOut(SceneObject& leader) {
    leader.leads_ = false;
    const std::vector<SceneObject*>& walk = leader.activeWalk_;
    for (size_t i = 1; i < walk.size(); ++i) {
      SceneObject& o = *walk[i];
      if (o.follow_ != &leader) continue;
      o.activeInTree_ = leader.activeInTree_;
      o.follow_ = nullptr;
    }
  }
  // Writes an object's own activity; whatever it followed is written out first.
  static void SetInTree(SceneObject& o, bool active) {
    if (o.follow_) WriteOut(*o.follow_);
    o.activeInTree_ = active;
  }
  // Makes a settled root's kept list follow its flag (the objects' activity is the root's now).
  static void Lead(SceneObject& root);
  // Scenes::loaded() into `out`, with no list made per call.
  void LoadedScenes(std::vector<Scene*>& out) const;
  bool BuildFromJson(std::string_view text, std::string_view source, bool templateKind, Scene& into,
                     std::vector<SceneObject*>& roots);
  Ref<SceneObject> Instantiate(const SceneObject& original, Transform* parent, bool keepWorld);
  Scene& AssetSpace() { return *world.scenes_.assetSpace_; }

  // ---- routines (routines.cpp) ----
  RoutineHandle StartRoutine(Component& owner, Routine::Handle h);
  void Resume(detail::RoutineState* s);
  void Kill(detail::RoutineState* s);
  void KillRoutines(Component& c);
  void ResumeRoutines();
  void ResumeEndOfFrame();
  void CompactRoutines();
  detail::RoutineState* Lookup(RoutineHandle h) const;

  // ---- hooks ----
  template <class F>
  void Guard(Component& c, const char* hook, F&& f) {
    try {
      f();
    } catch (...) {
      world.LogException(std::string(c.type().fullName) + "." + hook, &c);
    }
  }

  // One walk over a hook list: components that join during the walk wait in `pending` for
  // the next one, so the count is taken after Prepare.
  template <class Eligible, class Call>
  void RunHooks(ListId id, const char* hook, Eligible&& eligible, Call&& call) {
    auto& list = lists[id];
    list.Prepare();
    size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = list.items[i];
      if (!c->alive() || !eligible(*c)) continue;
      Guard(*c, hook, [&] { call(*c); });
    }
  }
};

inline World::Impl& ImplOf(World& w) { return w.internals(); }
inline World::Impl& CurrentImpl() { return World::Current().internals(); }

}  // namespace engine
