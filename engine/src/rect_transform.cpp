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
  // The rect's size may change without its position moving.
  if (World* w = World::TryCurrent()) ++w->internals().placementStamp;
  placedUnder_ = parent();
  Vector2 p = AnchorReference() + anchoredPosition_;
  if (p.x != localPosition_.x || p.y != localPosition_.y) {
    localPosition_.x = p.x;
    localPosition_.y = p.y;
    Changed();
  }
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
    placedUnder_ = parent();
    PlaceChildren();  // a new parent may stretch this rect differently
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
}

}  // namespace engine
