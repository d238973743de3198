/*
 * Rests one cell of a horizontal grid in the middle of a scroll view and scales the cells by their
 * distance from a marker. Setup must succeed before a step has any effect, and
 * CalculateChilderPosX must have filled the position list before a drag end or a click can pick a
 * new target. Both of those set a target x and the centring flag, which StepCentre uses to ease
 * the content along before it rescales the children. The plain form steps each frame and scales
 * along a ramp; the army form steps from a subscribed clock and switches between two sizes.
 */
#include <cmath>

#include "core/updater.h"
#include "engine/console.h"
#include "engine/math/mathf.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui/widgets.h"

namespace {

void LogError(const std::string& text) { engine::World::Current().console().Write(engine::Channel::Error, text); }

void SetUniformScale(engine::Transform& t, float s) {
  const engine::Vector3 want(s, s, s);
  // Scaling is redone on each step, so a child already at the wanted size gets no write.
  if (!(t.localScale() == want)) t.SetLocalScale(want);
}

}  // namespace

bool CenterOnChildBase::Setup() {
  // Cleared first so that a failed repeat of Setup leaves StepCentre idle instead of running on
  // half-replaced references.
  ready_ = false;
  _scrollView = engine::Ref<engine::ScrollRect>(owner().GetComponent<engine::ScrollRect>());
  engine::ScrollRect* view = _scrollView.get();
  if (!view) {
    LogError(std::string(logName()) + ": No ScrollRect");
    return false;
  }
  engine::RectTransform* content = view->content();
  _scrollContainer = engine::Ref<engine::Transform>(content);
  _scrollParent = engine::Ref<engine::Transform>(owner().transform().parent());
  grid = engine::Ref<engine::GridLayoutGroup>(content ? content->owner().GetComponent<engine::GridLayoutGroup>() : nullptr);
  if (!grid) {
    LogError(std::string(logName()) + ": No GridLayoutGroup on the ScrollRect's content");
    return false;
  }
  // The first and last cells can reach the middle only if the content's edge may come inside the
  // view, which a movement limit would prevent.
  view->m_MovementType = engine::ScrollRect::MovementType::Unrestricted;
  ready_ = true;
  return true;
}

// Stores the content x that centres each cell. With a view 600 wide, cells of 100 and spacing 20,
// the first is 300 - 50 = 250, then 130, then 10: the content moves left to bring later cells in.
// Call it again when the child count, cell size or view width changes.
void CenterOnChildBase::CalculateChilderPosX(int32_t childCount) {
  _childrenPos.clear();
  engine::ScrollRect* view = _scrollView.get();
  engine::GridLayoutGroup* g = grid.get();
  if (!view || !g) return;
  const engine::RectTransform* rect = view->owner().rectTransform();
  const float viewWidth = rect ? rect->rect().width : 0;
  const float cell = g->cellSize.x;
  float x = viewWidth / 2 - cell / 2;
  _childrenPos.push_back(x);
  for (int32_t i = 1; i < childCount; ++i) {
    x -= cell + g->spacing.x;
    _childrenPos.push_back(x);
  }
  OnPositionsMade();
}

// The index comes from the position list, whose length need not match the present child count, so
// the result can be null and onCenter listeners must expect that.
engine::SceneObject* CenterOnChildBase::ChildAt(int32_t index) const {
  engine::Transform* c = _scrollContainer.get();
  if (!c || index < 0 || index >= c->childCount()) return nullptr;
  return &c->child(index)->owner();
}

float CenterOnChildBase::FindClosestPos(float currentPos) {
  if (_childrenPos.empty()) return currentPos;
  size_t best = 0;
  // The strict comparison gives a tie to the lower index: at 190, halfway between 250 and 130, the
  // first cell wins.
  for (size_t i = 1; i < _childrenPos.size(); ++i)
    if (std::fabs(_childrenPos[i] - currentPos) < std::fabs(_childrenPos[best] - currentPos)) best = i;
  const int32_t index = static_cast<int32_t>(best);
  onCenter.Invoke(ChildAt(index), index);
  return _childrenPos[best];
}

float CenterOnChildBase::FindClickedItemPos(int32_t itemIndex) {
  if (_childrenPos.empty()) return _targetPos;
  // A negative index is as far outside the positions as one past their end.
  if (itemIndex < 0 || itemIndex >= static_cast<int32_t>(_childrenPos.size())) itemIndex = 0;
  // Target and flag are set before the event, so a listener already sees the new state.
  _targetPos = _childrenPos[static_cast<size_t>(itemIndex)];
  _centering = true;
  onCenter.Invoke(ChildAt(itemIndex), itemIndex);
  return _targetPos;
}

// Stops the easing so that it does not pull against the pointer during a drag.
void CenterOnChildBase::OnDrag(engine::PointerEventData&) { _centering = false; }

void CenterOnChildBase::OnEndDrag(engine::PointerEventData&) {
  if (!_scrollContainer) return;
  _centering = true;
  _targetPos = FindClosestPos(contentX());
}

float CenterOnChildBase::contentX() const {
  engine::Transform* c = _scrollContainer.get();
  return c ? c->localPosition().x : 0;
}

float CenterOnChildBase::DistanceFromMiddle(const engine::Transform& child) const {
  engine::Transform* parent = _scrollParent.get();
  engine::Transform* middle = middleTran.get();
  if (!middle) return 0;
  // The child is brought into the scroll view's parent space because it is compared with the
  // marker's local position; the two agree only if the marker hangs under that same parent.
  const float x = parent ? parent->PointToLocal(child.position()).x : child.position().x;
  return std::fabs(x - middle->localPosition().x);
}

void CenterOnChildBase::StepCentre(float t) {
  if (!ready_) return;
  engine::Transform* c = _scrollContainer.get();
  if (!c) return;
  if (_centering) {
    engine::Vector3 p = c->localPosition();
    p.x = engine::Lerp(p.x, _targetPos, t);
    c->SetLocalPosition(p);
    // Easing covers a share of the remaining gap per step, so a small tolerance ends it.
    if (std::fabs(p.x - _targetPos) < 0.01f) _centering = false;
  }
  // Runs even when nothing is being centred, since a drag also moves the children past the marker.
  ScaleChildren();
}

// ---- the plain form ----

void CenterOnChild::Describe(engine::TypeBuilder<CenterOnChild>& t) {
  t.Field("centerSpeed", &CenterOnChild::centerSpeed)
      .Field("middleTran", &CenterOnChild::middleTran)
      .Field("rightTrans", &CenterOnChild::rightTrans)
      .Field("maxS", &CenterOnChild::maxS)
      .Field("minS", &CenterOnChild::minS);
}

void CenterOnChild::OnStarted() {
  // The ramp in ScaleChildren needs both spans: the scale range, and the distance between the
  // markers measured in the parent's space.
  maxScaleDis = maxS - minS;
  engine::Transform* parent = owner().transform().parent();
  engine::Transform* middle = middleTran.get();
  engine::Transform* right = rightTrans.get();
  if (middle && right) {
    const float rx = parent ? parent->PointToLocal(right->position()).x : right->position().x;
    const float mx = parent ? parent->PointToLocal(middle->position()).x : middle->position().x;
    maxPosDis = std::fabs(rx - mx);
  }
  Setup();
}

void CenterOnChild::OnPositionsMade() {
  // Children are cached here, so one added later is not scaled until the positions are calculated
  // again.
  childerTrans.clear();
  if (engine::Transform* c = _scrollContainer.get())
    for (int i = 0; i < c->childCount(); ++i) childerTrans.emplace_back(c->child(i));
}

void CenterOnChild::OnStep() { StepCentre(centerSpeed * engine::World::Current().time().frameTime()); }

void CenterOnChild::ScaleChildren() {
  for (const engine::Ref<engine::Transform>& r : childerTrans) {
    engine::Transform* t = r.get();
    if (!t) continue;
    const float d = DistanceFromMiddle(*t);
    // At or past the far marker (and always when the markers coincide) the smallest scale.
    SetUniformScale(*t, d >= maxPosDis ? minS : 1 - d * maxScaleDis / maxPosDis);
  }
}

// ---- the army form ----

void ArmyCenterOnChild::Describe(engine::TypeBuilder<ArmyCenterOnChild>& t) {
  t.Field("centerSpeed", &ArmyCenterOnChild::centerSpeed)
      .Field("middleTran", &ArmyCenterOnChild::middleTran)
      .Field("maxS", &ArmyCenterOnChild::maxS)
      .Field("minS", &ArmyCenterOnChild::minS);
}

void ArmyCenterOnChild::HandleUpdate(bool start) {
  // Repeated calls with the same value must not add the handler twice. The flag changes only once
  // a clock was found, so a call made without one can be repeated later.
  if (start == subscribed_) return;
  Updater* clock = Updater::Instance();
  if (!clock) return;
  const auto handler = Tolvane::Delegate<void(float)>::Bind(this, &ArmyCenterOnChild::Frame);
  if (start) clock->OnUpdate += handler;
  else clock->OnUpdate -= handler;
  subscribed_ = start;
}

// Here centerSpeed is itself the share of the gap covered per tick; the plain form multiplies it
// by the frame time.
void ArmyCenterOnChild::Frame(float) { StepCentre(centerSpeed); }

void ArmyCenterOnChild::ScaleChildren() {
  engine::Transform* c = _scrollContainer.get();
  if (!c) return;
  for (int i = 0; i < c->childCount(); ++i) {
    engine::Transform& t = *c->child(i);
    // There is no ramp: a child within 10 units of the marker, 10 included, takes maxS and the
    // others minS.
    SetUniformScale(t, DistanceFromMiddle(t) <= 10 ? maxS : minS);
  }
}
