/*
 * Holds two small UI behaviours and their type registration. A dropdown item copies its label and
 * toggle state to a separate selected label, once at start and then on each toggle change. A gift
 * effect flies from a start point to a target with a tween, then hides itself and returns to its
 * parent. Callbacks hold a Ref to the component and test it, since they can outlive it.
 */
#include "ui/small_components.h"

#include "engine/math/vector3.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "platform_tween/tween.h"

// ---- DropdownItem ----

bool DropdownItem::isNeedGray(int index) {
  // Every fourth position from 3 and from 4, below 300.
  if (index < 3 || index >= 300) return false;
  // Gives pairs: 3, 4, 7, 8, 11, 12 and so on up to 299. Position 0 would pass this test and is
  // kept out by the lower bound.
  return index % 4 == 3 || index % 4 == 0;
}

void DropdownItem::OnStarted() {
  if (!toggle) toggle = GetComponent<engine::Toggle>();
  engine::Toggle* t = toggle.get();
  if (!t) return;
  engine::Ref<DropdownItem> self(*this);
  t->onValueChanged.AddListener([self](bool on) {
    if (self) self->OnToggleValueChanged(on);
  });
  if (auto* s = selectLabel.get()) {
    // The listener reports only later changes, so the toggle's current state is applied here.
    s->owner().SetActive(t->isOn);
    if (auto* l = label.get()) s->text = l->text;
  }
  // The position among the siblings is read once, so reordering the items later does not update
  // the mask.
  if (auto* m = maskImage.get()) m->owner().SetActive(isNeedGray(static_cast<int>(transform().siblingIndex())));
}

void DropdownItem::OnToggleValueChanged(bool isOn) {
  auto* s = selectLabel.get();
  if (!s) return;
  s->owner().SetActive(isOn);
  if (auto* l = label.get()) s->text = l->text;
}

void DropdownItem::Describe(engine::TypeBuilder<DropdownItem>& t) {
  t.Field("label", &DropdownItem::label).Field("selectLabel", &DropdownItem::selectLabel).Field("maskImage", &DropdownItem::maskImage);
}

// ---- GiftEffectController ----

void GiftEffectController::OnStarted() { oldPost = transform().position(); }

void GiftEffectController::ShowEffect(engine::Vector3 start, engine::Transform* targetTransform, float time) {
  // Switched off during the jump, so the effect is not shown moving from its last place to the
  // start.
  owner().SetActive(false);
  transform().SetPosition(start);
  owner().SetActive(true);
  target = targetTransform;
  if (!targetTransform) return;
  const engine::Vector3 from = transform().position();
  // Both end points are fixed now; the path does not follow a target that moves during the flight.
  const engine::Vector3 to = targetTransform->position();
  auto& runner = tween::TweenRunner::Of(engine::World::Current());
  // Two running tweens would both write the position, so the earlier one is cancelled first.
  if (tweenId_) runner.Cancel(tweenId_);
  engine::Ref<GiftEffectController> self(*this);
  tweenId_ = runner.Value(0, 1, time)
                 .SetOnUpdate([self, from, to](float f) {
                   if (self) self->OnProgressPositionUpdate(from + (to - from) * f);
                 })
                 .id();
}

void GiftEffectController::OnProgressPositionUpdate(engine::Vector3 v) {
  transform().SetPosition(v);
  engine::Transform* t = target.get();
  // Arrival is a distance test, so the flight can end before the tween does: over a length of 10,
  // f = 0.995 leaves 0.05 and counts as arrived.
  if (!t || (v - t->position()).magnitude() > 0.1f) return;
  transform().SetPosition(oldPost);
  auto& runner = tween::TweenRunner::Of(engine::World::Current());
  if (tweenId_) runner.Cancel(tweenId_);
  tweenId_ = 0;
  runner.Cancel(owner());
  owner().SetActive(false);
  if (auto* o = Ower.get()) transform().SetParent(o, true);
  transform().SetLocalPosition({0, 0, 0});
}

void GiftEffectController::Describe(engine::TypeBuilder<GiftEffectController>& t) {
  t.Field("target", &GiftEffectController::target).Field("Ower", &GiftEffectController::Ower);
}

void RegisterSmallComponentTypes(engine::TypeRegistry& registry) {
  registry.Add<DropdownHandler>();
  registry.Add<DropdownItem>();
  registry.Add<GiftEffectController>();
}
