// Scene objects, components and their lifecycle: creation, activation, destruction.
#include <algorithm>
#include <atomic>

#include "engine/resources.h"
#include "engine/rect_transform.h"
#include "engine/transform.h"
#include "world_impl.h"

namespace engine {

using HLA = detail::HookListAccess;

namespace {
// The function-local static is built once, on first use, so type() does not depend on the order in
// which other globals are initialised.
const TypeInfo& ObjectTypeInfo() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.fullName = "engine.Object";
    return t;
  }();
  return info;
}
const TypeInfo& SceneObjectTypeInfo() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.fullName = "engine.SceneObject";
    return t;
  }();
  return info;
}
// Ids for assets made while no world is current. Atomic, so that assets made on several threads
// still get distinct ids.
std::atomic<int32_t> g_looseAssetIds{1 << 30};

int32_t NextAssetId() {
  if (World* w = World::TryCurrent()) return w->internals().nextAssetId++;
  return g_looseAssetIds.fetch_add(1);
}
}  // namespace

const TypeInfo& EngineObject::type() const { return ObjectTypeInfo(); }
const TypeInfo& SceneObject::type() const { return SceneObjectTypeInfo(); }

Asset::Asset() : EngineObject(NextAssetId()) {}

// ---------------------------------------------------------------------------------------------
// World::Impl: objects

void World::Impl::Adopt(EngineObject& o, bool assetSpace) {
  uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots.size());
    // slots and owned grow together, so one index serves both. A reused slot keeps the generation
    // that MarkDeadSlot raised, which is why a handle to its former occupant no longer matches.
    slots.push_back({nullptr, generationBase});
    owned.emplace_back();
  }
  slots[slot].object = &o;
  o.slot_ = slot;
  o.generation_ = slots[slot].generation;
  // Asset ids count up and runtime ids count down, so the two sequences move away from each other.
  o.instanceId_ = assetSpace ? nextAssetId++ : nextRuntimeId--;
}

// Makes an object together with its transform, which is always its first component, and puts it at
// the end of the scene's roots. A caller that wants a parent has to move it afterwards.
SceneObject& World::Impl::NewObject(std::string name, Scene& scene, bool assetSpace, bool rect) {
  auto up = std::unique_ptr<SceneObject>(new SceneObject());
  SceneObject& o = *up;
  o.SetName(std::move(name));
  o.seq_ = nextSeq++;
  Adopt(o, assetSpace);
  // Ownership can be handed over only now, because Adopt has just chosen the slot. The transform
  // gets no entry in owned: the object's destructor deletes it.
  owned[o.slot_] = std::move(up);
  Transform* t = rect ? new RectTransform() : new Transform();
  Adopt(*t, assetSpace);
  if (rect) RectMade(static_cast<RectTransform&>(*t));
  HLA::owner(*t) = &o;
  HLA::seq(*t) = nextSeq++;
  o.transform_ = t;
  o.components_.push_back(t);
  o.scene_ = &scene;
  scene.roots_.push_back(&o);
  o.activeInTree_ = scene.activated_;
  allObjects.push_back(&o);
  ++structureStamp;
  // Comes last, when the object is in all its lists.
  if (o.activeInTree_) ActivateComponent(*t);
  return o;
}

void World::Impl::Attach(SceneObject& owner, Component& c) {
  Adopt(c, owner.isTemplate());
  HLA::owner(c) = &owner;
  HLA::seq(c) = nextSeq++;
  owner.components_.push_back(&c);
  ++structureStamp;
  ++componentStamp;
  // The component is linked in before this test because DestroyComponentNow reads its owner and
  // removes it from the owner's list. It then waits in the graves, so the reference the caller
  // holds stays valid until FreeGraves.
  if (!owner.alive() || owner.destroying_) {
    world.console().Write(Channel::Error, "[SceneObject] AddComponent on a destroyed object: " + owner.name());
    DestroyComponentNow(c);
    return;
  }
  if (owner.activeInTree()) ActivateComponent(c);
}

// Brings a component to life as far as its state allows: the first time it joins the hook lists
// and gets OnCreated, then OnEnabled if it is enabled on an active object, and finally a place in
// the start queue. Calling it again on a live component with hooks does nothing.
void World::Impl::ActivateComponent(Component& c) {
  if (!c.alive() || HLA::destroying(c)) return;
  const TypeInfo& type = c.type();
  if (!HLA::created(c)) {
    // Set before the hook runs, so an activation from inside OnCreated does not create it twice.
    HLA::created(c) = true;
    uint32_t m = type.hookMask;
    if (m & kHookFixedStep) lists[kFixed].Add(&c);
    if (m & kHookStep) lists[kStep].Add(&c);
    if (m & kHookLateStep) lists[kLate].Add(&c);
    if (m & kHookFocusChanged) lists[kFocus].Add(&c);
    if (m & kHookPauseChanged) lists[kPause].Add(&c);
    if (m & kHookQuitting) lists[kQuit].Add(&c);
    if (m & kHookCreated) Guard(c, "OnCreated", [&] { HLA::Created(c); });
    // OnCreated may have destroyed the component. Its memory is still there, as destruction only
    // moves it to the graves.
    if (!c.alive()) return;
  }
  // A component without hooks may keep its flag from before a settled hide (see Live), so
  // only a hooked one reads it here; for the other this is idempotent.
  if (HLA::enabled(c) && (!HLA::live(c) || !HLA::Hooked(c)) && c.owner().activeInTree()) {
    HLA::live(c) = true;
    ++liveStamp;
    if (type.Has(kHookEnabled)) Guard(c, "OnEnabled", [&] { HLA::Enabled(c); });
    // OnEnabled may have disabled or destroyed it again; such a component must not be queued.
    if (c.alive() && HLA::live(c)) QueueStart(c);
  }
}

void World::Impl::DeactivateComponent(Component& c) {
  if (!HLA::live(c)) return;
  ++liveStamp;
  if (!HLA::Hooked(c)) return;  // its owner's activity or its enabled flag ends its liveness
  // Cleared before the hook, so a nested deactivation from OnDisabled returns at the first test.
  HLA::live(c) = false;
  if (c.type().Has(kHookDisabled)) Guard(c, "OnDisabled", [&] { HLA::Disabled(c); });
}

void World::Impl::QueueStart(Component& c) {
  constexpr uint32_t kNeedsStart = kHookStarted | kHookStep | kHookFixedStep | kHookLateStep;
  // Components with a step hook are queued even without OnStarted. The queued flag keeps a
  // component that is toggled several times from entering twice.
  if (HLA::started(c) || HLA::startQueued(c) || !(c.type().hookMask & kNeedsStart)) return;
  HLA::startQueued(c) = true;
  startQueue.push_back(&c);
}

void World::Impl::PreOrder(SceneObject& root, std::vector<SceneObject*>& out, bool activeOnly) {
  // Depth first, children in order: each object is followed by its children's subtrees,
  // before its later siblings'. Children go on the stack last first.
  std::vector<SceneObject*>& stack = preOrderStack;
  stack.clear();
  // The root goes in whatever its own flag says; activeOnly filters only what lies below it. For A
  // with children B and C, and D under B, the result is A, B, D, C.
  stack.push_back(&root);
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    out.push_back(o);
    const auto& kids = o->transform_->children_;
    for (auto k = kids.rbegin(); k != kids.rend(); ++k)
      if (!activeOnly || (*k)->owner().activeSelf_) stack.push_back(&(*k)->owner());
  }
}

// Subtrees larger than this are walked afresh each time: their walk costs little beside what
// showing them does, and a kept list per nested root would grow with the depth.
constexpr size_t kKeptWalkMax = 64;

// Fills out with root and the self-active objects below it, in the order of PreOrder. Equal stamps
// mean that the shape has not changed since the list was kept, so it can be copied.
void World::Impl::ActiveWalk(SceneObject& root, std::vector<SceneObject*>& out) {
  // A kept list first: the root's transform need not be read. A childless object keeps none.
  if (root.activeWalkStamp_ == root.shapeStamp_) {
    out.assign(root.activeWalk_.begin(), root.activeWalk_.end());
    return;
  }
  // A childless object is its own walk: no list of its own, so the first hiding of a bar or a
  // shadow at a death allocates nothing.
  if (root.transform_->children_.empty()) {
    out.assign(1, &root);
    return;
  }
  // PreOrder appends, so out must arrive empty on this path, while the two above replace its
  // contents.
  PreOrder(root, out, true);
  if (out.size() <= kKeptWalkMax) {
    root.activeWalk_.assign(out.begin(), out.end());
    root.activeWalkStamp_ = root.shapeStamp_;
  } else if (!root.activeWalk_.empty()) {
    // Swapping with an empty vector gives the memory back; clear() would keep it.
    std::vector<SceneObject*>().swap(root.activeWalk_);
  }
}

namespace {
// Calls f on each of the object's components as the list stood when the visit began. The list
// is copied only from the first component whose hook may run (and so may add or remove
// components); before that nothing can have changed it.
template <class MayRunHook, class F>
void EachComponent(SceneObject& o, std::vector<Component*>& copy, MayRunHook&& mayRunHook, F&& f) {
  const std::vector<Component*>& list = o.components();
  for (size_t i = 0; i < list.size(); ++i) {
    if (mayRunHook(*list[i])) {
      // The copy starts at i, so nothing is visited twice. With five components and the first hook
      // at index 2, 0 and 1 are visited in place and 2, 3 and 4 from the copy.
      copy.assign(list.begin() + static_cast<std::ptrdiff_t>(i), list.end());
      for (Component* c : copy) f(*c, true);
      return;
    }
    f(*list[i], false);
  }
}
}  // namespace

void World::Impl::ActivateSubtree(SceneObject& root) {
  if (IsSettled(root)) {  // its kept list follows its flag: nothing else is read or written
    // Lead must come before the flag is written: it makes the objects of the kept list follow this
    // root, so the single write shows them all.
    Lead(root);
    root.activeInTree_ = true;
    ++liveStamp;
    return;
  }
  WalkLease lease(*this);
  std::vector<SceneObject*>& objs = lease.b->objs;
  std::vector<Component*>& comps = lease.b->comps;
  ActiveWalk(root, objs);
  // The flags of the whole subtree are set before the first component is activated, so a hook
  // finds the other objects already active.
  for (SceneObject* o : objs) SetInTree(*o, true);
  // Compared again in RecordWalk to notice a component added, removed or switched during the walk.
  const uint64_t componentsBefore = componentStamp;
  bool settled = true;
  auto mayRunHook = [](Component& c) {
    uint32_t m = c.type().hookMask;
    return (m & kHookEnabled) || (!HLA::created(c) && (m & kHookCreated));
  };
  for (SceneObject* o : objs) {
    // A hook on an earlier object may have destroyed or hidden this one.
    if (!o->alive() || !o->activeInTree()) continue;
    EachComponent(*o, comps, mayRunHook, [&](Component& c, bool copied) {
      // In a copy, hooks may have destroyed components or made the object inactive again.
      if (!copied || (c.alive() && &c.owner() == o && o->activeInTree())) ActivateComponent(c);
      // One component that ran from a copy or is not settled is enough to make the next change
      // walk the subtree again.
      settled = settled && !copied && IsSettled(c);
    });
  }
  ++liveStamp;
  RecordWalk(root, settled, componentsBefore);
}

// Mirror of ActivateSubtree: flags go down first, then the components are deactivated, and last
// the routines and timed calls are ended where there can be some.
void World::Impl::DeactivateSubtree(SceneObject& root) {
  if (IsSettled(root)) {  // its kept list follows its flag: nothing else is read or written
    Lead(root);
    root.activeInTree_ = false;
    ++liveStamp;
    return;
  }
  WalkLease lease(*this);
  std::vector<SceneObject*>& objs = lease.b->objs;
  std::vector<Component*>& comps = lease.b->comps;
  ActiveWalk(root, objs);
  for (SceneObject* o : objs) SetInTree(*o, false);
  const uint64_t componentsBefore = componentStamp;
  bool settled = true;
  // Nothing can start a routine or a timed call on an inactive object: unless a hook ran (and
  // could have moved an object out), only the components that had some need the sweep below.
  bool sweep = false;
  auto mayRunHook = [](Component& c) { return c.type().Has(kHookDisabled); };
  for (SceneObject* o : objs) {
    EachComponent(*o, comps, mayRunHook, [&](Component& c, bool copied) {
      if (copied) sweep = true;
      // Read before the component is deactivated, while its counts are still those from before the
      // hide.
      if (HLA::timedCalls(c) != 0 || !HLA::routines(c).empty()) sweep = true;
      if (c.alive()) DeactivateComponent(c);
      settled = settled && !copied && IsSettled(c);
    });
  }
  ++liveStamp;
  // A walk that needs the sweep is not recorded as settled, as the next one has to look at the
  // components again.
  RecordWalk(root, settled && !sweep, componentsBefore);
  if (!sweep) return;
  // Runs after all OnDisabled hooks, so it also catches what those hooks started. Each component
  // list is copied first, so a change to it cannot upset the loop.
  for (SceneObject* o : objs) {
    comps.assign(o->components_.begin(), o->components_.end());
    for (Component* c : comps) {
      KillRoutines(*c);
      CancelTimedCalls(*c);
    }
  }
}

// True for a component that showing or hiding need not visit: it has no OnEnabled or OnDisabled,
// is already created, waits for no start, and has no routine or timed call that a hide would have
// to end.
bool World::Impl::IsSettled(Component& c) {
  constexpr uint32_t kNeedsStart = kHookStarted | kHookStep | kHookFixedStep | kHookLateStep;
  const uint32_t m = c.type().hookMask;
  return c.alive() && !HLA::destroying(c) && !(m & (kHookEnabled | kHookDisabled)) && HLA::created(c) &&
         (HLA::started(c) || !(m & kNeedsStart)) && HLA::timedCalls(c) == 0 && HLA::routines(c).empty();
}

// Three things must still hold: the kept list fits the current shape, the settled walk was
// recorded for that shape, and componentStamp has not moved. That stamp is shared by the whole
// world, so adding a component to an unrelated object also sends this root through one full walk.
bool World::Impl::IsSettled(const SceneObject& root) const {
  return root.activeWalkStamp_ == root.shapeStamp_ && root.settledShapeStamp_ == root.shapeStamp_ &&
         root.settledComponentStamp_ == componentStamp;
}

void World::Impl::RecordWalk(SceneObject& root, bool settled, uint64_t componentStampBefore) {
  // Only a walk from a kept list, during which nothing changed, can stand for the next one.
  const bool keep = settled && componentStamp == componentStampBefore && root.activeWalkStamp_ == root.shapeStamp_;
  root.settledShapeStamp_ = keep ? root.shapeStamp_ : 0;
  root.settledComponentStamp_ = keep ? componentStamp : 0;
  // The walk has just written every object of the list: following the root costs no more line.
  if (keep) Lead(root);
}

// Makes every object in the root's kept list take its activity from the root. Any older leader is
// written out first, so that no object depends on two.
void World::Impl::Lead(SceneObject& root) {
  if (root.follow_) WriteOut(*root.follow_);  // its own flag must be its activity
  if (root.leads_) return;
  const std::vector<SceneObject*>& walk = root.activeWalk_;
  // Starts at 1 because the first entry of the walk is the root itself.
  for (size_t i = 1; i < walk.size(); ++i) {
    SceneObject& o = *walk[i];
    // A nested root hands its followers over (they come after it in the list).
    if (o.leads_) WriteOut(o);
    if (o.follow_) WriteOut(*o.follow_);
    o.follow_ = &root;
  }
  root.leads_ = true;
}

// Ends the object's identity but not its memory. Raising the generation makes stored slot and
// generation pairs stale, and the slot waits in graveSlots so it cannot be reused before
// FreeGraves. Slot 0 means the object has none; the alive test keeps the generation from being
// raised twice.
void World::Impl::MarkDeadSlot(EngineObject& o) {
  if (!o.alive_) return;
  o.alive_ = false;
  if (o.slot_ != 0) {
    ++slots[o.slot_].generation;
    graveSlots.push_back(o.slot_);
  }
}

// Leaves the object in neither a child list nor a root list, with scene_ still pointing at the old
// scene. The caller must then attach it elsewhere or finish destroying it.
void World::Impl::DetachFromParent(SceneObject& o) {
  ++structureStamp;
  ++placementStamp;
  Transform* t = o.transform_;
  if (Transform* p = t->parent_) {
    ShapeChanged(&p->owner());
    std::erase(p->children_, t);
    t->parent_ = nullptr;
    o.parentObject_ = nullptr;
  } else if (o.scene_) {
    std::erase(o.scene_->roots_, &o);
  }
}

// Inactive objects are included, since they belong to the scene as well.
void World::Impl::SetSceneRecursive(SceneObject& o, Scene* scene) {
  std::vector<SceneObject*> objs;
  PreOrder(o, objs, false);
  for (SceneObject* x : objs) x->scene_ = scene;
}

// Expects an object that DetachFromParent has released or that is in no list. With a parent the
// scene argument is ignored and the parent's scene is used. The activity flags are not touched
// here.
void World::Impl::AttachTo(SceneObject& o, SceneObject* parent, Scene* scene, int index) {
  ++structureStamp;
  ++placementStamp;
  Transform* t = o.transform_;
  if (parent) {
    parent->transform_->Unmark();  // the child may be neither dirty nor marked
    auto& kids = parent->transform_->children_;
    // A negative or too large index means the end: with three children, both -1 and 7 become 3.
    if (index < 0 || index > static_cast<int>(kids.size())) index = static_cast<int>(kids.size());
    kids.insert(kids.begin() + index, t);
    t->parent_ = parent->transform_;
    o.parentObject_ = parent;
    ShapeChanged(parent);
    if (o.scene_ != parent->scene_) SetSceneRecursive(o, parent->scene_);
  } else {
    auto& roots = scene->roots_;
    if (index < 0 || index > static_cast<int>(roots.size())) index = static_cast<int>(roots.size());
    roots.insert(roots.begin() + index, &o);
    if (o.scene_ != scene) SetSceneRecursive(o, scene);
  }
}

// Must name the same hook lists as the first activation in ActivateComponent, or a dead component
// stays in a list that is not marked. The entries are not removed here; FreeGraves compacts the
// lists.
static void MarkListsDirty(World::Impl& im, const Component& c) {
  uint32_t m = c.type().hookMask;
  if (m & kHookFixedStep) im.lists[World::Impl::kFixed].dirty = true;
  if (m & kHookStep) im.lists[World::Impl::kStep].dirty = true;
  if (m & kHookLateStep) im.lists[World::Impl::kLate].dirty = true;
  if (m & kHookFocusChanged) im.lists[World::Impl::kFocus].dirty = true;
  if (m & kHookPauseChanged) im.lists[World::Impl::kPause].dirty = true;
  if (m & kHookQuitting) im.lists[World::Impl::kQuit].dirty = true;
}

// Destroys a whole subtree in passes: mark, disable, clear activity, call OnDestroyed, then detach
// and bury. The hooks run while the tree is still linked, so they can reach parents and children.
// The memory lives on in the graves.
void World::Impl::DestroyObjectNow(SceneObject& o) {
  if (!o.alive() || o.destroying_) return;
  std::vector<SceneObject*> objs;
  PreOrder(o, objs, false);
  // Marked before any hook runs: from here SetActive and a nested destroy of these objects return
  // at once, and Attach rejects new components.
  for (SceneObject* x : objs) x->destroying_ = true;
  // Every OnDisabled in the subtree runs before the first OnDestroyed. The component lists are
  // copied because a hook may change them.
  for (SceneObject* x : objs)
    for (Component* c : std::vector<Component*>(x->components_))
      if (c->alive()) DeactivateComponent(*c);
  for (SceneObject* x : objs) SetInTree(*x, false);
  for (SceneObject* x : objs)
    for (Component* c : std::vector<Component*>(x->components_)) {
      // A component that never got OnCreated gets no OnDestroyed either.
      if (!c->alive() || !HLA::created(*c) || HLA::destroying(*c)) continue;
      HLA::destroying(*c) = true;
      if (c->type().Has(kHookDestroyed)) Guard(*c, "OnDestroyed", [&] { HLA::Destroyed(*c); });
    }
  // Hooks may have added objects or components: take the subtree as it is now.
  objs.clear();
  PreOrder(o, objs, false);
  DetachFromParent(o);
  ++componentStamp;
  for (SceneObject* x : objs) {
    x->destroying_ = true;
    SetInTree(*x, false);
    for (Component* c : x->components_) {
      // Cleared directly, as DeactivateComponent leaves the flag set on components without hooks.
      HLA::live(*c) = false;
      KillRoutines(*c);
      CancelTimedCalls(*c);
      MarkListsDirty(*this, *c);
      MarkDeadSlot(*c);
    }
    MarkDeadSlot(*x);
    // Only the object moves to the graves. Its components go with it, deleted by its destructor,
    // and must not be put in graveComponents as well.
    if (x->slot_ < owned.size() && owned[x->slot_]) graveObjects.push_back(std::move(owned[x->slot_]));
  }
  allObjectsDirty = true;
  ++structureStamp;
}

void World::Impl::DestroyComponentNow(Component& c) {
  if (!c.alive() || HLA::destroying(c)) return;
  SceneObject& owner = c.owner();
  if (&c == owner.transform_) {
    world.console().Write(Channel::Error, "[World] A Transform cannot be destroyed; destroy its object: " + owner.name(), &c);
    return;
  }
  // Set before the hooks, so a destroy of the same component from inside them returns at the top.
  HLA::destroying(c) = true;
  DeactivateComponent(c);
  if (HLA::created(c) && c.type().Has(kHookDestroyed)) Guard(c, "OnDestroyed", [&] { HLA::Destroyed(c); });
  KillRoutines(c);
  CancelTimedCalls(c);
  // Out of the owner's list before burial, otherwise ~SceneObject would delete the component a
  // second time.
  std::erase(owner.components_, &c);
  ++structureStamp;
  ++componentStamp;
  MarkListsDirty(*this, c);
  MarkDeadSlot(c);
  graveComponents.emplace_back(&c);
}

// An empty method name matches every call of the component. Entries are only marked dead, because
// RunTimedCalls may be in the middle of the list; FreeGraves removes them.
void World::Impl::CancelTimedCalls(Component& c, std::string_view method) {
  if (HLA::timedCalls(c) == 0) return;
  for (auto& tc : timedCalls) {
    if (tc.dead || tc.target != &c || (!method.empty() && tc.method != method)) continue;
    tc.dead = true;
    --HLA::timedCalls(c);
    timedCallsDirty = true;
  }
}

void World::Impl::FreeGraves() {
  bool any = !graveObjects.empty() || !graveComponents.empty() || !graveSlots.empty() || !graveScenes.empty();
  if (!any && !timedCallsDirty) return;
  // Everything that still points at dead objects is cleaned before their memory goes, as the tests
  // below read alive() through those pointers.
  for (auto& l : lists) l.Compact();
  std::erase_if(startQueue, [](Component* c) { return !c->alive(); });
  if (allObjectsDirty) {
    std::erase_if(allObjects, [](SceneObject* o) { return !o->alive(); });
    allObjectsDirty = false;
  }
  if (timedCallsDirty) {
    std::erase_if(timedCalls, [](const TimedCall& t) { return t.dead; });
    timedCallsDirty = false;
  }
  // Destructors are user code: take the graves out before running them.
  auto comps = std::move(graveComponents);
  auto objs = std::move(graveObjects);
  auto scenes = std::move(graveScenes);
  auto freed = std::move(graveSlots);
  // A moved-from vector has no promised contents, so each is emptied. Whatever the destructors
  // bury lands here and waits for the next call.
  graveComponents.clear();
  graveObjects.clear();
  graveScenes.clear();
  graveSlots.clear();
  comps.clear();
  objs.clear();
  scenes.clear();
  // Slots are released after the destructors have run, so an object made by one of them cannot
  // take a slot that is still being cleared.
  for (uint32_t s : freed) {
    slots[s].object = nullptr;
    freeSlots.push_back(s);
  }
}

void World::Impl::RunTimedCalls() {
  // Calls added by the methods run below lie past n and wait for the next run.
  size_t n = timedCalls.size();
  double game = world.time_.gameTime_;
  uint64_t frame = world.time_.frameCount_;
  for (size_t i = 0; i < n; ++i) {
    TimedCall& tc = timedCalls[i];
    if (tc.dead) continue;
    // A call without delay waits for a later frame than the one it was requested in; the others
    // compare elapsed game time.
    bool due = tc.delay <= 0 ? frame > tc.frame : game - tc.since >= tc.delay;
    if (!due) continue;
    // Target and name are taken out of the entry because the invoked method may add timed calls,
    // and a growing vector would leave tc dangling.
    Component* c = tc.target;
    std::string method = tc.method;
    if (tc.every < 0) {
      // Retired before the method runs, so the method can schedule itself again.
      tc.dead = true;
      --HLA::timedCalls(*c);
      timedCallsDirty = true;
    } else {
      // Counts on from the due time, not from now, so lateness does not add up: since 10.0 with a
      // delay of 0.5, run at 10.52, is next due at 11.0. After a long frame the backlog is worked
      // off one call per run.
      tc.since = tc.delay > 0 ? tc.since + tc.delay : game;
      tc.delay = tc.every;
      tc.frame = frame;
    }
    if (!c->alive()) continue;
    if (const MethodInfo* m = c->type().FindMethod(method)) InvokeMethod(*c, *m, {});
  }
}

void World::Impl::RunTimedDestroys() {
  if (timedDestroys.empty()) return;
  double game = world.time_.gameTime_;
  std::vector<TimedDestroy> keep;
  for (const auto& d : timedDestroys) {
    // Another generation means that the object is already gone, and the slot may hold a different
    // one, so the request is dropped.
    if (slots[d.slot].generation != d.generation) continue;
    // Due objects are only passed to the deferred list. No hook runs in this loop, so no new
    // request can be lost when keep replaces the list.
    if (game - d.since >= d.delay) deferred.push_back({d.slot, d.generation});
    else keep.push_back(d);
  }
  timedDestroys = std::move(keep);
}

// ---------------------------------------------------------------------------------------------
// SceneObject

SceneObject::~SceneObject() {
  // The list owns its components. Those destroyed singly have already left it.
  for (Component* c : components_) delete c;
}

SceneObject& SceneObject::Create(std::string name) {
  ENGINE_MAIN_THREAD();
  World& w = World::Current();
  World::Impl& im = w.internals();
  // A creationScene, while set, takes precedence over the active scene.
  Scene* scene = im.creationScene ? im.creationScene : &w.scenes().active();
  return im.NewObject(std::move(name), *scene, scene->assetSpace_);
}

SceneObject& SceneObject::CreateWithRect(std::string name) {
  ENGINE_MAIN_THREAD();
  World& w = World::Current();
  World::Impl& im = w.internals();
  Scene* scene = im.creationScene ? im.creationScene : &w.scenes().active();
  return im.NewObject(std::move(name), *scene, scene->assetSpace_, true);
}

RectTransform* SceneObject::rectTransform() const { return dynamic_cast<RectTransform*>(transform_); }

// Scans all objects and returns the first match in list order, or null. Inactive objects are not
// found.
SceneObject* SceneObject::FindByName(std::string_view name) {
  ENGINE_MAIN_THREAD();
  for (SceneObject* o : World::Current().internals().allObjects)
    if (o->alive() && o->activeInTree() && o->name() == name) return o;
  return nullptr;
}

SceneObject* SceneObject::FindByTag(std::string_view tag) {
  ENGINE_MAIN_THREAD();
  for (SceneObject* o : World::Current().internals().allObjects)
    if (o->alive() && o->activeInTree() && o->tag_ == tag) return o;
  return nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllByTag(std::string_view tag) {
  ENGINE_MAIN_THREAD();
  std::vector<SceneObject*> out;
  for (SceneObject* o : World::Current().internals().allObjects)
    if (o->alive() && o->activeInTree() && o->tag_ == tag) out.push_back(o);
  return out;
}

void SceneObject::SetActive(bool active) {
  ENGINE_MAIN_THREAD();
  if (!alive() || destroying_ || activeSelf_ == active) return;
  activeSelf_ = active;
  SceneObject* p = parentObject();
  // Needed even under an inactive parent: kept walks list only self-active children, so the ones
  // above are now out of date.
  World::Impl::ShapeChanged(p);
  bool parentActive = p ? p->activeInTree() : scene_->activated_;
  // Under an inactive parent only the object's own flag changes; the subtree is activated later,
  // when the ancestor is.
  if (!parentActive) return;
  World::Impl& im = World::Current().internals();
  if (active) im.ActivateSubtree(*this);
  else im.DeactivateSubtree(*this);
}

bool SceneObject::isTemplate() const { return scene_ && scene_->assetSpace_; }

SceneObject* SceneObject::parentObject() const { return parentObject_; }

void SceneObject::CollectBelow(std::vector<const SceneObject*>& out, bool inactiveToo) const {
  // An inactive start object gives nothing, not even its children, unless inactive ones are
  // wanted.
  if (!inactiveToo && !activeInTree()) return;
  out.push_back(this);
  // Depth first, each object before its children, on one explicit stack: no recursion for deep
  // hierarchies and no list per visited object.
  struct Level {
    // Points into the live child list, so the hierarchy must not change during the walk.
    const std::vector<Transform*>* kids;
    size_t next;
  };
  std::vector<Level> stack;
  if (!transform_->children_.empty()) stack.push_back({&transform_->children_, 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.kids->size()) {
      stack.pop_back();
      continue;
    }
    // The index is advanced before the push below, which may move the stack and leave level
    // dangling.
    const SceneObject& o = (*level.kids)[level.next++]->owner();
    if (!inactiveToo && !o.activeInTree()) continue;
    out.push_back(&o);
    if (!o.transform_->children_.empty()) stack.push_back({&o.transform_->children_, 0});
  }
}

Component* SceneObject::AddComponentByName(std::string_view fullTypeName) {
  ENGINE_MAIN_THREAD();
  World& w = World::Current();
  const TypeInfo* type = w.types().Find(fullTypeName);
  if (!type || type->kind != TypeKind::Component || !type->create) {
    w.console().Write(Channel::Error, "[SceneObject] Unknown component type \"" + std::string(fullTypeName) + "\"", this);
    return nullptr;
  }
  if (type->IsA(Transform::StaticType())) {
    w.console().Write(Channel::Error, "[SceneObject] An object has exactly one Transform: " + name(), this);
    return nullptr;
  }
  std::unique_ptr<EngineObject> made = type->create();
  // Until the cast has succeeded, made keeps ownership and deletes an object of the wrong kind.
  auto* c = dynamic_cast<Component*>(made.get());
  if (!c) return nullptr;
  made.release();
  // On a destroyed object the result is still not null, but Attach has already destroyed the
  // component, so alive() is false.
  return &detail::AddComponentImpl(*this, std::unique_ptr<Component>(c), *type);
}

bool SceneObject::HasMethod(std::string_view method) const {
  for (Component* c : components_)
    if (c->alive() && c->type().FindMethod(method)) return true;
  return false;
}

void SceneObject::CallByName(std::string_view method, const Value& arg) {
  ENGINE_MAIN_THREAD();
  bool any = false;
  // Works on a copy because a called method may add or destroy components. Disabled components are
  // called too; only dead ones are skipped.
  for (Component* c : std::vector<Component*>(components_)) {
    if (!c->alive()) continue;
    if (const MethodInfo* m = c->type().FindMethod(method)) {
      any = true;
      InvokeMethod(*c, *m, arg);
    }
  }
  if (!any)
    World::Current().console().Write(
        Channel::Warning, "[SceneObject] No receiver for \"" + std::string(method) + "\" on \"" + name() + "\"", this);
}

Component& detail::AddComponentImpl(SceneObject& owner, std::unique_ptr<Component> c, const TypeInfo&) {
  ENGINE_MAIN_THREAD();
  Component& ref = *c;
  // From here the owner's component list holds the ownership, and ref stays usable for the caller.
  World::Current().internals().Attach(owner, *c.release());
  return ref;
}

// ---------------------------------------------------------------------------------------------
// Component

Transform& Component::transform() const { return *owner_->transform_; }

// Asks Live instead of reading the flag, which a component without hooks may keep after its object
// is hidden.
bool Component::activeAndEnabled() const { return HLA::Live(*this); }

void Component::SetEnabled(bool enabled) {
  ENGINE_MAIN_THREAD();
  if (enabled_ == enabled || !alive()) return;
  if (this == owner_->transform_) return;  // transforms are always enabled
  enabled_ = enabled;
  // Invalidates recorded settled walks, so the next show or hide visits the components again.
  if (World* w = World::TryCurrent()) ++w->internals().componentStamp;
  // Otherwise only the flag is stored, and ActivateComponent reads it once the object becomes
  // active.
  if (!created_ || !owner_->activeInTree() || destroying_) return;
  World::Impl& im = World::Current().internals();
  if (enabled) im.ActivateComponent(*this);
  else im.DeactivateComponent(*this);
}

void Component::CallByName(std::string_view method, const Value& arg) const { owner_->CallByName(method, arg); }

// The interval of -1 marks a single call, which RunTimedCalls retires after it has come due.
void Component::CallLater(std::string_view method, float seconds) { CallEvery(method, seconds, -1); }

void Component::CallEvery(std::string_view method, float firstSeconds, float everySeconds) {
  ENGINE_MAIN_THREAD();
  World& w = World::Current();
  if (!alive()) return;
  std::string name(type().fullName);
  if (!type().FindMethod(method)) {
    w.console().Write(Channel::Warning, "[Component] " + name + " has no method \"" + std::string(method) + "\" to call", this);
    return;
  }
  if (!owner_->activeInTree()) {
    w.console().Write(Channel::Warning, "[Component] Timed call of " + name + "." + std::string(method) +
                                            " on an inactive object is dropped", this);
    return;
  }
  // The comparison with itself fails only for NaN. Negative intervals pass, as they stand for a
  // single call.
  if (everySeconds == 0 || !(everySeconds == everySeconds)) {
    w.console().Write(Channel::Error, "[Component] A repeating call needs a positive interval: " + name + "." +
                                          std::string(method), this);
    return;
  }
  float every = everySeconds < 0 ? -1.0f : everySeconds;
  w.internals().timedCalls.push_back(
      {this, std::string(method), w.time().gameTime(), firstSeconds, every, w.frameCount(), false});
  // Counts the entries that are not dead. CancelTimedCalls and IsCallPending rely on it to skip
  // the search when it is 0.
  ++timedCalls_;
  // Without this a settled subtree could be hidden by its short cut, which does not cancel timed
  // calls.
  ++w.internals().componentStamp;
}

void Component::CancelCalls(std::string_view method) {
  ENGINE_MAIN_THREAD();
  World::Current().internals().CancelTimedCalls(*this, method);
}

bool Component::IsCallPending(std::string_view method) const {
  if (timedCalls_ == 0) return false;
  for (const auto& tc : World::Current().internals().timedCalls)
    if (!tc.dead && tc.target == this && (method.empty() || tc.method == method)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Destroy

void World::Impl::DestroyLater(EngineObject& object, float delay) {
  if (!object.alive()) return;
  // Assets ignore the delay: they read as dead at once.
  if (dynamic_cast<Asset*>(&object)) {
    object.alive_ = false;
    return;
  }
  if (auto* t = dynamic_cast<Transform*>(&object)) {
    world.console().Write(Channel::Error, "[World] A Transform cannot be destroyed; destroy its object: " + t->owner().name(), t);
    return;
  }
  if (object.slot_ == 0) return;
  // Slot and generation are stored instead of a pointer, so an object destroyed in the meantime is
  // recognised when its turn comes.
  if (delay > 0)
    timedDestroys.push_back({object.slot_, object.generation_, world.time_.gameTime(), delay, world.frameCount()});
  else deferred.push_back({object.slot_, object.generation_});
}

void World::Impl::DestroyAnyNow(EngineObject& object) {
  if (!object.alive()) return;
  if (auto* o = dynamic_cast<SceneObject*>(&object)) DestroyObjectNow(*o);
  else if (auto* c = dynamic_cast<Component*>(&object)) DestroyComponentNow(*c);
  else object.alive_ = false;  // assets: holders keep the memory, references read empty
}

void World::Impl::MarkPersistent(SceneObject& object) {
  if (!object.alive()) return;
  // The whole tree moves, whichever of its objects was passed in.
  SceneObject& root = object.transform().root().owner();
  if (root.isTemplate() || !root.scene_->activated_) {
    world.console().Write(Channel::Warning, "[World] Only objects of a loaded scene can be made persistent: " + root.name(), &root);
    return;
  }
  Scene& persistent = world.scenes().persistent();
  if (root.scene_ == &persistent) return;
  // Detaching must come first: it removes the root from the list of the scene that scene_ still
  // names, and AttachTo then rewrites scene_ for the whole tree.
  DetachFromParent(root);
  AttachTo(root, nullptr, &persistent);
}

// Scene objects and components stay alive until the deferred list is worked off, even with no
// delay; DestroyNow runs their hooks before it returns.
void Destroy(EngineObject& object, float delay) {
  ENGINE_MAIN_THREAD();
  World::Current().internals().DestroyLater(object, delay);
}

void DestroyNow(EngineObject& object) {
  ENGINE_MAIN_THREAD();
  World::Current().internals().DestroyAnyNow(object);
}

void MarkPersistent(SceneObject& object) {
  ENGINE_MAIN_THREAD();
  World::Current().internals().MarkPersistent(object);
}

}  // namespace engine
