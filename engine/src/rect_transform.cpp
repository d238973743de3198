#include "engine/rect_transform.h"

#include <type_traits>

#include "engine/world.h"
#include "world_impl.h"

namespace engine {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
      .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
      .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
}

namespace {
struct AnchorRect {
  Vector2 min, max;
};
}  // namespace

namespace {
// The class is final, so its own type record names it exactly; this runs for every placement
// up the whole rect chain, where dynamic_cast's name comparisons cost more than the rect.
template <class T>
auto* AsRect(T* t) {
  using R = std::conditional_t<std::is_const_v<T>, const RectTransform, RectTransform>;
  return t && &t->type() == &RectTransform::StaticType() ? static_cast<R*>(t) : nullptr;
}
}  // namespace

Rect RectTransform::parentRect() const {
  const RectTransform* p = AsRect(parent());
  return p ? p->rect() : Rect();
}

static AnchorRect Anchors(const Rect& p, Vector2 anchorMin, Vector2 anchorMax) {
  return {p.min() + Vector2::Scale(anchorMin, p.size()), p.min() + Vector2::Scale(anchorMax, p.size())};
}

Rect RectTransform::rect() const {
  AnchorRect a = Anchors(parentRect(), anchorMin_, anchorMax_);
  Vector2 size = (a.max - a.min) + sizeDelta_;
  return Rect(-Vector2::Scale(pivot_, size), size);
}

Vector2 RectTransform::AnchorReference() const {
  AnchorRect a = Anchors(parentRect(), anchorMin_, anchorMax_);
  return a.min + Vector2::Scale(a.max - a.min, pivot_);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

void RectTransform::SetAnchorMin(Vector2 v) {
  anchorMin_ = v;
  Place();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  anchorMax_ = v;
  Place();
}

void RectTransform::SetPivot(Vector2 v) {
  pivot_ = v;
  Place();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  anchoredPosition_ = v;
  Place();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  sizeDelta_ = v;
  Place();
}

void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  sizeDelta_ -= d;
  anchoredPosition_ += Vector2::Scale(d, Vector2::one - pivot_);
  Place();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  sizeDelta_ += d;
  anchoredPosition_ += Vector2::Scale(d, pivot_);
  Place();
}

void RectTransform::SetSizeOnAxis(RectAxis axis, float size) {
  int i = static_cast<int>(axis);
  AnchorRect a = Anchors(parentRect(), anchorMin_, anchorMax_);
  sizeDelta_[i] = size - (a.max[i] - a.min[i]);
  Place();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
          Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> c = GetLocalCorners();
  for (Vector3& p : c) p = PointToWorld(p);
  return c;
}

void RectTransform::Place() {
  World* w = World::TryCurrent();
  World::Impl::PlacementScope scope(w);
  // The rect's size may change without its position moving.
  if (w) ++w->internals().placementStamp;
  placedUnder_ = parent();
  AnchorRect a = Anchors(parentRect(), anchorMin_, anchorMax_);
  Vector2 p = a.min + Vector2::Scale(a.max - a.min, pivot_) + anchoredPosition_;
  if (p.x != localPosition_.x || p.y != localPosition_.y) {
    localPosition_.x = p.x;
    localPosition_.y = p.y;
    Changed();
  }
  if (w) w->internals().RectPlaced(*this, (a.max - a.min) + sizeDelta_);
  PlaceChildren();
}

void RectTransform::PlaceChildren() {
  for (Transform* c : children())
    if (RectTransform* r = AsRect(c)) r->Place();
}

void RectTransform::LocalChanged() {
  if (copying_) return;
  // Computed as Place computes it, so a placement of our own never rewrites the anchored position.
  Vector2 ref = AnchorReference();
  Vector2 local(localPosition_.x, localPosition_.y);
  if (ref + anchoredPosition_ != local) anchoredPosition_ = local - ref;
  if (placedUnder_ != parent()) {
    World* w = World::TryCurrent();
    World::Impl::PlacementScope scope(w);
    placedUnder_ = parent();
    // A new parent may stretch this rect differently.
    if (w) w->internals().RectPlaced(*this, rect().size());
    PlaceChildren();
  }
}

void RectTransform::CopyLocalFrom(const Transform& other) {
  copying_ = true;
  Transform::CopyLocalFrom(other);
  copying_ = false;
  if (auto* o = dynamic_cast<const RectTransform*>(&other)) {
    anchorMin_ = o->anchorMin_;
    anchorMax_ = o->anchorMax_;
    pivot_ = o->pivot_;
    anchoredPosition_ = o->anchoredPosition_;
    sizeDelta_ = o->sizeDelta_;
  }
  placedUnder_ = this;  // never a parent: placed again once attached
  // The copied size is the one a later change compares with (its objects are not live yet).
  if (World* w = World::TryCurrent()) w->internals().RectPlaced(*this, rect().size());
}

// ---- size changes ----

namespace {
// A size that stays NaN is no change: a NaN would otherwise read as new at every placement.
bool SameSize(Vector2 a, Vector2 b) {
  auto same = [](float x, float y) { return x == y || (x != x && y != y); };
  return same(a.x, b.x) && same(a.y, b.y);
}

bool HasSizeHook(const SceneObject& o) {
  for (Component* c : o.components())
    if (c->type().Has(kHookRectSizeChanged) && detail::HookListAccess::Live(*c)) return true;
  return false;
}
}  // namespace

void World::Impl::RectMade(RectTransform& r) {
  if (r.slot_ >= rectSizes.size()) rectSizes.resize(slots.size());
  rectSizes[r.slot_] = {r.rect().size(), r.generation_};
}

// Within one delivery a rect is told at most twice: its change, and once more for a change
// its hooks (or hooks they set off) made meanwhile. Later changes in that delivery only become
// the size the next placement compares with, so hooks that keep resizing each other end.
void World::Impl::RectPlaced(RectTransform& r, Vector2 size) {
  if (r.slot_ == 0 || r.slot_ >= rectSizes.size()) return;
  RectSize& e = rectSizes[r.slot_];
  if (e.generation != r.generation_) {
    e = {size, r.generation_};
    return;
  }
  if (SameSize(e.size, size)) return;
  e.size = size;
  if (!HasSizeHook(r.owner())) return;
  if (e.round != sizeRound) {
    e.round = sizeRound;
    e.queued = 0;
    e.pending = false;
  }
  if (e.pending || e.queued >= 2) return;
  ++e.queued;
  e.pending = true;
  resized.push_back(&r);
}

void World::Impl::DeliverRectSizes() {
  if (deliveringSizes || resized.empty()) return;
  deliveringSizes = true;
  WalkLease lease(*this);
  std::vector<Component*>& comps = lease.b->comps;
  // By index: hooks may resize more rects, which join the end.
  for (size_t i = 0; i < resized.size(); ++i) {
    RectTransform& r = *resized[i];
    if (!r.alive()) continue;  // destroyed meanwhile: its memory lives to the frame's end
    rectSizes[r.slot_].pending = false;
    SceneObject& o = r.owner();
    comps.clear();
    for (Component* c : o.components_)
      if (c->type().Has(kHookRectSizeChanged)) comps.push_back(c);
    for (Component* c : comps) {
      if (!r.alive()) break;
      // A hook may destroy or disable the ones after it, or move them elsewhere.
      if (!c->alive() || !detail::HookListAccess::Live(*c) || &c->owner() != &o) continue;
      Guard(*c, "OnRectSizeChanged", [&] { detail::HookListAccess::RectSizeChanged(*c); });
    }
  }
  resized.clear();
  ++sizeRound;
  deliveringSizes = false;
}

}  // namespace engine
