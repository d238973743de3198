#pragma once
// The transform of UI objects (made by SceneObject::CreateWithRect): a rectangle placed by
// anchors in the parent's rectangle. With the parent's rect P (an empty rect at the origin when
// the parent is no rect transform, or there is none):
//   anchor rect A  = P.min + anchor × P.size                (per corner, anchorMin and anchorMax)
//   size           = A.size + sizeDelta
//   pivot point    = lerp(A.min, A.max, pivot) + anchoredPosition   (the local position's x, y)
//   rect           = (-pivot × size, size)                  (in the object's own plane, z = 0)
//   offsetMin      = anchoredPosition - sizeDelta × pivot
//   offsetMax      = anchoredPosition + sizeDelta × (1 - pivot)
// Changing the rectangle keeps the anchored position of this object and of every child, which
// move with their anchors. Moving the transform (local or world setters, re-parenting) keeps
// the local position and recomputes the anchored position from it.
#include <array>
#include <cstdint>

#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/transform.h"

namespace engine {

enum class RectAxis : uint8_t { Horizontal = 0, Vertical = 1 };

class RectTransform final : public Transform {
  ENGINE_COMPONENT(RectTransform, "engine.RectTransform", Transform)

 public:
  // Authored sizing in assets: anchors, pivot, size and position, in that order of meaning.
  static void Describe(TypeBuilder<RectTransform>& t);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  // Move one edge pair, keeping the other (the size and the anchored position change).
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // The size on one axis, relative to the current anchors.
  void SetSizeOnAxis(RectAxis axis, float size);

  Rect rect() const;
  // Bottom left, top left, top right, bottom right; local to this object, or in world space.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;

 protected:
  RectTransform() = default;

 private:
  void CopyLocalFrom(const Transform& other) override;
  void LocalChanged() override;
  Rect parentRect() const;
  Vector2 AnchorReference() const;  // the pivot point with a zero anchored position
  // Sets the local x, y from the rectangle, then places the rect children (their parent rect moved).
  void Place();
  void PlaceChildren();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  const Transform* placedUnder_ = nullptr;  // the parent the anchored position was computed in
  bool copying_ = false;
};

}  // namespace engine
