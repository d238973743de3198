/*
 * Places and styles UI elements and types text out bit by bit. The follow components work in the
 * late step and write a position in their parent's space; the two that start from a world point go
 * through the camera's screen point and ScreenPointToLocalPointInRectangle, which AutoAdjustPos
 * uses too. When a link in that chain is absent, the element stays where it was. The style helpers
 * do nothing for a null object. TextPrint computes its cut points when typing starts, and OnStep
 * then moves through them one per interval.
 */
#include "ui/ui_helper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui/ui_root.h"

// Meets the pointer ray with the rect's plane. Without a camera, screen pixels are taken as world
// x and y and the ray goes straight forward. True means the plane was met, not that the point lies
// inside the rect.
bool ScreenPointToLocalPointInRectangle(const engine::RectTransform& rect, engine::Vector2 screen, const engine::Camera* camera,
                                        engine::Vector2* local) {
  engine::Ray ray = camera ? camera->ScreenRay(screen) : engine::Ray(engine::Vector3(screen.x, screen.y, 0), engine::Vector3::forward);
  engine::Vector3 normal = rect.forward();
  float facing = engine::Vector3::Dot(normal, ray.direction);
  // A ray almost parallel to the plane would divide by nearly zero; local is left untouched.
  if (std::fabs(facing) < 1e-6f) return false;
  float t = engine::Vector3::Dot(normal, rect.position() - ray.origin) / facing;
  engine::Vector3 p = rect.PointToLocal(ray.GetPoint(t));
  *local = {p.x, p.y};
  return true;
}

namespace {
engine::RectTransform* ParentRect(const engine::Component& c) {
  engine::Transform* p = c.transform().parent();
  return p ? p->owner().rectTransform() : nullptr;
}
}  // namespace

void UIFollow::OnLateStep() {
  engine::Vector3 point;
  if (isFollowPos) point = position;
  else if (engine::Transform* t = target.get()) point = t->position();
  else return;
  engine::Camera* cam = worldCamera.get();
  engine::RectTransform* parent = ParentRect(*this);
  if (!cam || !parent) return;
  // offset is in world units and goes in before the projection; uiOffset is in the parent's units
  // and is added after it.
  engine::Vector3 screen = cam->WorldToScreen(point + offset);
  engine::Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(*parent, {screen.x, screen.y}, uiCamera.get(), &local)) return;
  transform().SetLocalPosition({local.x + uiOffset.x, local.y + uiOffset.y, 0});
}

void UIFollowPosition::OnStarted() {
  if (!worldCamera) worldCamera = engine::Ref<engine::Camera>(engine::Camera::Main());
  if (!parent) parent = engine::Ref<engine::RectTransform>(ParentRect(*this));
  // Places the element now, without waiting for the next late step.
  OnLateStep();
}

void UIFollowPosition::OnLateStep() {
  engine::Camera* cam = worldCamera.get();
  engine::RectTransform* p = parent.get();
  engine::RectTransform* self = owner().rectTransform();
  if (!cam || !p || !self) return;
  engine::Vector3 screen = cam->WorldToScreen(worldPos + offset);
  engine::Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(*p, {screen.x, screen.y}, uiCamera.get(), &local)) return;
  self->SetAnchoredPosition(local + uiOffset);
}

void UIFollowUI::OnLateStep() {
  engine::RectTransform* t = target.get();
  engine::RectTransform* self = owner().rectTransform();
  engine::RectTransform* p = ParentRect(*this);
  if (!t || !self || !p) return;
  engine::Vector2 a = t->anchoredPosition() + offset;
  engine::Transform* tp = t->parent();
  // Passing through world space lets the target and this element have different parents. A target
  // without a parent has its position taken as a world point.
  engine::Vector3 world = tp ? tp->PointToWorld({a.x, a.y, 0}) : engine::Vector3(a.x, a.y, 0);
  engine::Vector3 local = p->PointToLocal(world);
  self->SetAnchoredPosition(engine::Vector2(local.x, local.y) + uiOffset);
}

// ---- helpers ----

void UIHelper::SetGray(engine::SceneObject* root, bool isGray) {
  if (!root || !root->GetComponent<engine::Graphic>() || root->GetComponent<InvalidUIEffect>()) return;
  UIEffect* e = root->GetComponent<UIEffect>();
  if (!e) e = &root->AddComponent<UIEffect>();
  e->toneMode = isGray ? 1 : 0;
}

void UIHelper::SetGrayRecursive(engine::SceneObject* root, bool isGray) {
  if (!root) return;
  SetGray(root, isGray);
  // Children are visited even when SetGray passed over their parent. The walk uses a copy of the
  // child list.
  for (engine::Transform* c : std::vector<engine::Transform*>(root->transform().children())) SetGrayRecursive(&c->owner(), isGray);
}

std::string UIHelper::GetColorText(const engine::Color& color, const std::string& text) {
  // Truncated, and clamped so that out-of-range channels still give two digits.
  auto channel = [](float v) {
    // Written so that NaN gives 0 too. A channel of 0.5 gives 127.5, cut to 127 or 7f, so (1, 0.5,
    // 0) becomes ff7f00; alpha is dropped.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<int>(v * 255);
  };
  char tag[8];
  std::snprintf(tag, sizeof tag, "%02x%02x%02x", channel(color.r), channel(color.g), channel(color.b));
  return "<color=#" + std::string(tag) + ">" + text + "</color>";
}

float UIHelper::GetUIRectHeight(engine::RectTransform* transform) {
  if (!transform || !transform->owner().active()) return 0;
  return transform->rect().height;
}

void UIHelper::SetButtonEnable(engine::Button* btn, bool enable) {
  if (!btn) return;
  btn->interactable = enable;
  // Images without a sprite keep their colour.
  for (engine::Image* image : btn->owner().GetComponentsBelow<engine::Image>(false))
    if (image->sprite) image->color = enable ? btn->normalColor : btn->disabledColor;
}

void UIHelper::SetUINodeColor(engine::SceneObject* uiObj, const engine::Color& color) {
  SetUIImageColor(uiObj, color);
  SetUITextColor(uiObj, color);
}

void UIHelper::SetUIImageColor(engine::SceneObject* uiObj, const engine::Color& color) {
  if (!uiObj) return;
  for (engine::Image* i : uiObj->GetComponentsBelow<engine::Image>(true)) i->color = color;
}

void UIHelper::SetUITextColor(engine::SceneObject* uiObj, const engine::Color& color) {
  if (!uiObj) return;
  for (engine::Text* t : uiObj->GetComponentsBelow<engine::Text>(true)) t->color = color;
}

engine::CanvasGroup* UIHelper::SetCanvasGroupAlpha(engine::Transform* trans, float alpha) {
  if (!trans) return nullptr;
  engine::CanvasGroup* g = trans->owner().GetComponent<engine::CanvasGroup>();
  if (!g) g = &trans->owner().AddComponent<engine::CanvasGroup>();
  g->alpha = alpha;
  return g;
}

void UIHelper::SetBtnText(engine::Button* btn, const std::string& text) {
  if (!btn) return;
  if (engine::Text* t = btn->owner().GetComponentBelow<engine::Text>(false)) t->text = text;
}

// Puts rect to the right of the click, or to the left when the right side is too narrow, then
// pushes it inside the parent. The result is used as the rect's centre, which suits a centred
// pivot.
void UIHelper::AutoAdjustPos(const engine::Camera* uiCamera, engine::RectTransform* parent, engine::RectTransform* rect,
                             engine::Vector2 clickScreenPos, engine::Vector2 offsetPos) {
  if (!parent || !rect) return;
  engine::Rect pr = parent->rect();
  engine::Vector2 click;
  if (!ScreenPointToLocalPointInRectangle(*parent, clickScreenPos, uiCamera, &click)) return;
  engine::Vector2 size = rect->sizeDelta();
  engine::Vector2 shift(offsetPos.x + size.x / 2, offsetPos.y);
  engine::Vector2 centre = click + shift;
  // In a parent from -500 to 500, a click at 450 with width 200 and offset 10 gives a centre of
  // 560 and a right edge of 660. Taking off twice the shift of 110 gives 340, with the right edge
  // 10 left of the click.
  if (centre.x + size.x / 2 > pr.xMax()) centre = centre - shift * 2;  // opens to the left
  float left = centre.x - size.x / 2, right = centre.x + size.x / 2;
  float bottom = centre.y - size.y / 2, top = centre.y + size.y / 2;
  // For a rect wider than the parent the right edge wins, being tested first; below, the top edge
  // does.
  float dx = right > pr.xMax() ? pr.xMax() - right : left < pr.xMin() ? pr.xMin() - left : 0;
  float dy = top > pr.yMax() ? pr.yMax() - top : bottom < pr.yMin() ? pr.yMin() - bottom : 0;
  rect->SetAnchoredPosition(centre + engine::Vector2(dx, dy));
}

// (0.5, 0.5) is the middle: u = 0.75 on a width of 1,000 gives x = 250.
engine::Vector2 UIHelper::BGUV2UIPos(engine::Vector2 bgUV) {
  engine::Vector2 size = UIRoot::uiSize();
  return {(bgUV.x - 0.5f) * size.x, (bgUV.y - 0.5f) * size.y};
}

// ---- typewriter ----

namespace Pellon {

// Lists the index of each byte outside tags. A tagged stretch ends at its second '>', so the
// opening tag, its content and the closing tag appear as one piece: a, then hi in a bold pair,
// then c gives 0 and 10. This relies on pairs that are not nested; after an unclosed tag no more
// cuts follow.
std::vector<int32_t> TextPrint::CutPoints(const std::string& text) {
  std::vector<int32_t> cuts;
  bool inTag = false;
  int closes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!inTag) {
      if (c == '<') {
        inTag = true;
        closes = 0;
      } else {
        cuts.push_back(static_cast<int32_t>(i));
      }
    } else if (c == '>' && ++closes == 2) {
      inTag = false;
    }
  }
  return cuts;
}

void TextPrint::OnCreated() {
  // charsPerSeconds acts as the seconds between two steps, at least 0.05; the negated test
  // replaces NaN as well.
  if (!(charsPerSeconds >= 0.05f)) charsPerSeconds = 0.05f;
  // A full timer lets the first step reveal text without a wait; FinishTyperEffect refills it for
  // the next run.
  timer = charsPerSeconds;
}

void TextPrint::Show(const std::string& text) {
  if (auto* t = GetComponent<engine::Text>()) t->text = text;
}

void TextPrint::StartTyperEffect(const std::string& str) {
  strLength = CutPoints(str);
  Show("");
  currentPos = 0;
  content = str;
  isActive = true;
}

void TextPrint::FinishTyperEffect() {
  isActive = false;
  timer = charsPerSeconds;
  Show(content);
}

void TextPrint::OnStep() {
  if (!isActive) return;
  // Unscaled time keeps the typing going when game time is slowed or stopped. At most one cut is
  // passed per step, and surplus time is carried over.
  timer += engine::World::Current().time().unscaledFrameTime();
  if (timer <= charsPerSeconds) return;
  timer -= charsPerSeconds;
  ++currentPos;
  // For abc the cuts are 0, 1 and 2: the steps show a, then ab, and at currentPos 3 the whole
  // text. An empty text finishes on the first step.
  if (currentPos >= static_cast<int32_t>(strLength.size())) {
    FinishTyperEffect();
    return;
  }
  Show(content.substr(0, static_cast<size_t>(strLength[static_cast<size_t>(currentPos)])));
}

}  // namespace Pellon

void RegisterUiHelperTypes(engine::TypeRegistry& registry) {
  registry.Add<UIEffect>();
  registry.Add<InvalidUIEffect>();
  registry.Add<UIFollow>();
  registry.Add<UIFollowPosition>();
  registry.Add<UIFollowUI>();
  registry.Add<Pellon::TextPrint>();
}
