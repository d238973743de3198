/*
 * Fits canvases to the screen, works out inherited group and mask settings, and runs the state of
 * images, buttons and toggles. Group and mask queries walk up the scene tree on demand, so a
 * change in an ancestor takes effect at the next query. Pointer events pass through
 * IsInteractable(), which combines the control's own flag with its canvas groups, before they
 * change state or raise an event. Toggles and their groups call each other: switching one on
 * switches its siblings off.
 */
#include "engine/ui_graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/ui_canvas.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace engine {

// ---- scaler ----

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .Field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
  // The scale is later used as a divisor, so zero, negative, infinite and NaN inputs fall back to
  // 1.
  auto positive = [](float v) { return std::isfinite(v) && v > 0; };
  if (uiScaleMode != ScaleMode::ScaleWithScreenSize) return positive(scaleFactor) ? scaleFactor : 1;
  if (!positive(screen.x) || !positive(screen.y) || !positive(referenceResolution.x) || !positive(referenceResolution.y))
    return 1;
  float rx = screen.x / referenceResolution.x, ry = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(rx, ry);
    case ScreenMatchMode::Shrink: return std::max(rx, ry);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      float m = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0;
      // Blending logarithms treats doubling and halving as equal steps: ratios 2 and 0.5 at m =
      // 0.5 give 1, where a plain average would give 1.25.
      float lw = std::log2(rx), lh = std::log2(ry);
      return std::exp2(lw + (lh - lw) * m);
    }
  }
}

void CanvasScaler::Apply() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  const Application& app = World::Current().app();
  Vector2 screen(float(app.screenWidth), float(app.screenHeight));
  // Recorded before the exits below, so OnLateStep does not apply again on each step for a nested
  // or world-space canvas.
  appliedScreen_ = screen;
  float scale = ScaleFor(screen);
  canvas->scaleFactor = scale;
  if (!canvas->isRootCanvas() || canvas->renderMode == RenderMode::WorldSpace) return;
  RectTransform* rt = owner().rectTransform();
  if (!rt) return;
  // The rectangle is sized in canvas units: a 1920x1080 screen at scale 2 becomes 960x540, and the
  // local scale brings it back to full size.
  Vector2 size = screen / scale;
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta(size);
  Camera* cam = canvas->renderMode == RenderMode::ScreenSpaceCamera ? canvas->worldCamera.get() : nullptr;
  if (!cam) {
    // An overlay's world units are screen pixels.
    rt->SetAnchoredPosition(screen * 0.5f);
    rt->SetLocalScale({scale, scale, 1});
    return;
  }
  // Fills the camera's view at the plane distance.
  float d = canvas->planeDistance;
  // Perspective height at distance d is 2 * d * tan(fov / 2) with the angle in radians: 90 degrees
  // at distance 100 gives 200.
  float viewHeight = cam->orthographic ? 2 * cam->orthographicSize
                                       : 2 * d * std::tan(cam->fieldOfView * 0.5f * 3.14159265358979f / 180);
  // World units per canvas unit: a view height of 200 over a canvas 400 high gives 0.5.
  float unit = size.y > 0 ? viewHeight / size.y : 1;
  rt->SetLocalScale({unit, unit, unit});
  // The pivot was set to the middle above, so this point on the camera's axis becomes the canvas
  // centre.
  rt->SetPositionAndRotation(cam->transform().position() + cam->transform().forward() * d, cam->transform().rotation());
}

void CanvasScaler::OnLateStep() {
  const Application& app = World::Current().app();
  if (appliedScreen_.x != float(app.screenWidth) || appliedScreen_.y != float(app.screenHeight)) Apply();
}

// ---- canvas group ----

namespace {
// Visits enabled groups from the object up to the scene root. The visitor returns false to end the
// walk at once.
template <class F>
void WalkGroups(const SceneObject& object, F&& visit) {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->owner().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (!visit(*g)) return;
      // Only noted here, so the remaining groups on the same object are still visited before the
      // parents are cut off.
      stop |= g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::AlphaAt(const SceneObject& object) {
  float a = 1;
  WalkGroups(object, [&](const CanvasGroup& g) {
    // Alphas multiply up the tree: 0.5 inside 0.5 gives 0.25.
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& object) {
  bool blocks = true;
  // The assignment's value is also the visitor's answer, so the first group that does not block
  // ends the walk with false.
  WalkGroups(object, [&](const CanvasGroup& g) { return blocks = g.blocksRaycasts; });
  return blocks;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
  bool on = true;
  WalkGroups(object, [&](const CanvasGroup& g) { return on = g.interactable; });
  return on;
}

// ---- masks ----

bool RectMask2D::Contains(Vector2 screen, const Camera* eventCamera) const {
  RectTransform* rt = owner().rectTransform();
  if (!rt) return true;
  // The pointer is projected onto the mask's plane and tested in local space, so rotated masks
  // work. With no camera the ray runs straight along z from the pixel.
  Ray ray = eventCamera ? eventCamera->ScreenRay(screen) : Ray(Vector3(screen.x, screen.y, 0), Vector3::forward);
  Vector3 normal = rt->forward();
  float facing = Vector3::Dot(normal, ray.direction);
  // A plane seen edge-on has no usable crossing point, and the division below would blow up.
  if (std::fabs(facing) < 1e-6f) return false;
  float t = Vector3::Dot(normal, rt->position() - ray.origin) / facing;
  Vector3 local = rt->PointToLocal(ray.GetPoint(t));
  return rt->rect().Contains({local.x, local.y});
}

// Gives the axis-aligned bounds of the mask in root canvas space, so a rotated mask yields a box
// larger than itself. On false, out is left untouched.
bool RectMask2D::CanvasRect(Rect& out) const {
  RectTransform* rt = owner().rectTransform();
  Canvas* canvas = owner().GetComponentAbove<Canvas>();
  if (!rt || !canvas) return false;
  Transform& root = canvas->rootCanvas().transform();
  auto corners = rt->GetWorldCorners();
  Vector2 lo{0, 0}, hi{0, 0};
  for (size_t i = 0; i < corners.size(); ++i) {
    Vector3 p = root.PointToLocal(corners[i]);
    // The first corner seeds all four bounds; starting from 0 would wrongly stretch the box to the
    // origin.
    if (i == 0 || p.x < lo.x) lo.x = p.x;
    if (i == 0 || p.y < lo.y) lo.y = p.y;
    if (i == 0 || p.x > hi.x) hi.x = p.x;
    if (i == 0 || p.y > hi.y) hi.y = p.y;
  }
  out = Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
  return true;
}

void RectMask2D::PerformClipping() {
  Rect r;
  // The flag goes on to Cull, since without a canvas r still holds its default value.
  const bool valid = CanvasRect(r);
  for (MaskableGraphic* g : owner().GetComponentsBelow<MaskableGraphic>(true))
    if (g->maskable) g->Cull(r, valid);
}

bool MaskableGraphic::AcceptsHit(Vector2 screen, const Camera* eventCamera) const {
  if (!maskable) return true;
  // The point must lie inside all active masks above, so nested masks act as their intersection.
  for (RectMask2D* m : owner().GetComponentsAbove<RectMask2D>())
    if (m->activeAndEnabled() && !m->Contains(screen, eventCamera)) return false;
  return true;
}

// ---- image ----

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite)
      .Field("type", &Image::imageType)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("fillCenter", &Image::fillCenter)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

// NaN has to be caught first because clamp would let it through.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0 : std::clamp(amount, 0.0f, 1.0f); }

bool Image::hasBorder() const {
  Sprite* s = activeSprite();
  return s && (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0);
}

float Image::preferredWidth() const {
  Sprite* s = activeSprite();
  return s ? s->rect.width : 0;
}

float Image::preferredHeight() const {
  Sprite* s = activeSprite();
  return s ? s->rect.height : 0;
}

void Image::SetNativeSize() {
  Sprite* s = activeSprite();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  // With both anchors on one point, sizeDelta is the size itself and not a difference from the
  // parent's size.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(s->rect.size());
}

void RawImage::SetNativeSize() {
  Texture2D* t = texture.get();
  RectTransform* rt = rectTransform();
  if (!t || !rt) return;
  rt->SetAnchorMax(rt->anchorMin());
  // Counts only the part of the texture that is shown: 256 pixels with a uvRect width of 0.5 give
  // 128.
  rt->SetSizeDelta({float(t->width()) * uvRect.width, float(t->height()) * uvRect.height});
}

void Text::Describe(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fontSize", &Text::fontSize)
      .Field("fontStyle", &Text::fontStyle)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("alignment", &Text::alignment)
      .Field("supportRichText", &Text::supportRichText)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("verticalOverflow", &Text::verticalOverflow);
}

// ---- selectables ----

void Selectable::Describe(TypeBuilder<Selectable>& t) {
  t.Field("interactable", &Selectable::interactable)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor)
      .Field("pressedSprite", &Selectable::pressedSprite);
}

bool Selectable::IsInteractable() const {
  return interactable && activeAndEnabled() && CanvasGroup::InteractableAt(owner());
}

void Selectable::Press() {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyState();
}

// Has no interactable check, unlike Press(), so a control disabled while held still drops its
// pressed state.
void Selectable::Release() {
  pressed_ = false;
  ApplyState();
}

void Selectable::ApplyState() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  // Disabled wins over pressed.
  g->color = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
  // On release an empty reference replaces the override sprite. Without a pressedSprite the
  // override is left alone.
  if (auto* image = dynamic_cast<Image*>(g); image && pressedSprite)
    image->overrideSprite = pressed_ ? pressedSprite : AssetRef<Sprite>();
}

void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.button == InputButton::Left) Press();
}

void Selectable::OnPointerUp(PointerEventData& data) {
  if (data.button == InputButton::Left) Release();
}

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button == InputButton::Left) Click();
}

void Button::OnSubmit(BaseEventData& /*data*/) { Click(); }

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.button == InputButton::Left) Click();
}

void Toggle::OnSubmit(BaseEventData& /*data*/) { Click(); }

void Button::Click() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  // Looks through the owner's subtree and drops toggles there that answer to another group.
  for (Toggle* t : owner().GetComponentsBelow<Toggle>(true))
    if (t->activeGroup() == this) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* t : toggles())
    if (t->isOn) return true;
  return false;
}

void ToggleGroup::SetAllTogglesOff() {
  for (Toggle* t : toggles()) t->SetIsOn(false);
}

void Toggle::Describe(TypeBuilder<Toggle>& t) {
  t.Field("isOn", &Toggle::isOn).Field("group", &Toggle::group).Field("graphic", &Toggle::graphic);
}

ToggleGroup* Toggle::activeGroup() const {
  if (ToggleGroup* g = group.get()) return g;
  return owner().GetComponentAbove<ToggleGroup>();
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  // Ends the call when nothing changes, so siblings that are already off raise no event.
  if (on == isOn) return;
  isOn = on;
  if (Graphic* g = graphic.get()) g->SetEnabled(on);
  // isOn is already true here, and switching a sibling off skips this branch, so the calls cannot
  // bounce back. Siblings send their off events before this toggle sends its on event.
  if (on)
    if (ToggleGroup* g = activeGroup())
      for (Toggle* other : g->toggles())
        if (other != this) other->Set(false, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::Click() {
  if (!IsInteractable()) return;
  if (isOn) {
    ToggleGroup* g = activeGroup();
    // Keeps one toggle on in such a group when the user clicks it. SetIsOn(false) from code does
    // not pass this check.
    if (g && !g->allowSwitchOff) return;
  }
  SetIsOn(!isOn);
}

}  // namespace engine
