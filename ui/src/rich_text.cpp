/*
 * Turns a marked-up string into a text mesh plus pooled icon and underline objects, and routes
 * clicks to the tags under them. A new text is parsed at once and sets verticesDirty_; OnLateStep
 * then builds the mesh and click rectangles and sets meshDirty_, and OnStep spawns and places the
 * objects. Icons live from one parse to the next, while underlines are returned and rebuilt along
 * with the mesh. parseSerial_ counts parses, so code that calls a delegate can tell that its lists
 * were replaced.
 */
#include "ui/rich_text.h"

#include <algorithm>
#include <cmath>

#include "core/logger.h"
#include "engine/math/quaternion.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "ui/text_adaption.h"

namespace Tolvane {

void RichText::Describe(engine::TypeBuilder<RichText>& t) {
  t.Field("iconPool", &RichText::iconPool).Field("faceSize", &RichText::faceSize).Field("offsetCenter", &RichText::offsetCenter);
}

void RichText::OnEnabled() {
  textAdaption_ = owner().GetComponent<TextAdaption>();
  // The icon placeholder is itself built from color and quad tags, so layout needs rich text
  // switched on.
  supportRichText = true;
  ParseText();
  verticesDirty_ = true;
}

// Compares against curValue_, the text as the caller gave it, because text may hold the sizer's
// altered form. An unchanged value costs nothing, and an empty one clears both strings without
// consulting the sizer.
void RichText::SetText(const std::string& value) {
  if (value.empty()) {
    if (curValue_.empty()) return;
    curValue_.clear();
    text.clear();
    ParseText();
    verticesDirty_ = true;
    return;
  }
  if (value == curValue_) return;
  curValue_ = value;
  if (!textAdaption_) textAdaption_ = owner().GetComponent<TextAdaption>();
  if (textAdaption_) {
    text = textAdaption_->OnStart(value);
  } else {
    // The asset should carry a sizer; without one the text is shown as given.
    Logger::LogWarning("[RichText] " + owner().name() + " has no TextAdaption; the text is not sized");
    text = value;
  }
  ParseText();
  verticesDirty_ = true;
  if (textAdaption_) textAdaption_->SetChildPos();
}

// Parses again even when the text is unchanged, which SetText would skip, so a direct change to
// text or faceSize can take effect.
void RichText::UpdateText() {
  ParseText();
  verticesDirty_ = true;
}

void RichText::ParseText() {
  // Icons go first: this call writes parsedText_, with placeholders in place of icon tags. The
  // interpreter must index that same string, since it is the one laid out.
  ParseIcons();
  textInterpreter.Parse(parsedText_);
}

// Gives null when there is no pool, no instance or no RectTransform. Layer and local transform are
// set on every spawn because a reused object may still carry old values, such as the zero scale
// PlaceObjects gives a hidden icon.
engine::RectTransform* RichText::Spawn(std::string_view templateName) {
  pool::SpawnPool* p = iconPool.get();
  if (!p) return nullptr;
  engine::Transform* t = p->Spawn(templateName, &transform());
  if (!t) return nullptr;
  auto* rt = dynamic_cast<engine::RectTransform*>(t);
  if (!rt) {
    // Icon templates must be UI objects; anything else goes straight back.
    p->Despawn(t);
    return nullptr;
  }
  rt->owner().SetLayer(owner().layer());
  rt->SetLocalPosition({0, 0, 0});
  rt->SetLocalRotation(engine::Quaternion::identity);
  rt->SetLocalScale({1, 1, 1});
  return rt;
}

// Empties the handles but keeps the icon entries, so a later PlaceObjects would spawn them afresh.
void RichText::ReturnIcons() {
  pool::SpawnPool* p = iconPool.get();
  for (IconInfo& icon : icons_) {
    if (p && icon.trans) p->Despawn(icon.trans.get());
    icon.trans = nullptr;
  }
}

void RichText::ReturnUnderlines() {
  pool::SpawnPool* p = iconPool.get();
  for (UnderlineInfo& u : underlines_)
    if (p && u.trans) p->Despawn(u.trans.get());
  underlines_.clear();
  underlineEvents_.clear();
}

void RichText::ParseIcons() {
  // Must come before the list is refilled below, or the handles to the spawned objects would be
  // lost with the old entries.
  ReturnIcons();
  ++parseSerial_;
  bool malformed = false;
  const std::u32string decoded = engine::DecodeUtf8(text, &malformed);
  if (malformed) Logger::LogWarning("[RichText] " + owner().name() + ": malformed UTF-8 shown as U+FFFD");
  parsedText_ = Tolvane::ParseIcons(decoded, faceSize, icons_, iconEvents_);
}

void RichText::PopulateMesh() {
  verticesDirty_ = false;
  mesh_.clear();
  // ApplyTags appends to the underline lists, so the previous layout's bars and events have to go
  // first.
  ReturnUnderlines();
  // With no font the mesh stays empty, and meshDirty_ is not raised here.
  if (font.empty()) return;
  engine::RectTransform* rt = rectTransform();
  engine::TextGenerationSettings s;
  s.fontSize = fontSize;
  s.fontStyle = fontStyle;
  s.lineSpacing = lineSpacing;
  s.richText = supportRichText;
  s.textAnchor = alignment;
  s.color = color;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  if (rt) {
    s.generationExtents = rt->rect().size();
    s.pivot = rt->pivot();
  }
  generator_.Populate(std::u32string_view(parsedText_), s);
  // The working copy keeps its room from one layout to the next.
  std::vector<engine::UiVertex>& verts = layout_;
  verts.assign(generator_.verts().begin(), generator_.verts().end());
  const float p = 1.0f;  // units per pixel: the headless canvas draws one unit per pixel
  // Icon indices count the generated vertices, so positions are read before ApplyTags adds copies
  // for effects.
  UpdateIcons(verts, p, icons_, iconEvents_);
  EffectContext cx;
  cx.unitsPerPixel = p;
  cx.fontSize = fontSize;
  cx.textColor = color;
  cx.rectSize = rt ? rt->sizeDelta() : engine::Vector2{};
  cx.pivot = s.pivot;
  ApplyTags(verts, tags(), cx, underlines_, underlineEvents_);

  // The corner the alignment anchors to, snapped to whole pixels.
  engine::Vector2 offset;
  if (rt) {
    const engine::Rect r = rt->rect();
    // The remainder by 3 picks the column and the quotient the row: 5 gives right but not bottom,
    // 7 gives bottom but not right. A corner at x = 10.3 rounds to 10, so the mesh moves by -0.3.
    const int a = static_cast<int>(alignment);
    const bool right = a % 3 == 2, bottom = a / 3 == 2;
    const engine::Vector2 ref(right ? r.xMax() : r.x, bottom ? r.y : r.yMax());
    offset = engine::Vector2(std::round(ref.x / p) * p, std::round(ref.y / p) * p) - ref;
  }
  const bool shift = offset.x != 0 || offset.y != 0;
  mesh_.reserve(verts.size());
  for (engine::UiVertex v : verts) {
    v.position.x = v.position.x * p + (shift ? offset.x : 0);
    v.position.y = v.position.y * p + (shift ? offset.y : 0);
    mesh_.push_back(v);
  }
  meshDirty_ = true;
}

void RichText::PlaceObjects() {
  meshDirty_ = false;
  engine::RectTransform* self = rectTransform();
  const engine::Vector2 pivot = self ? self->pivot() : engine::Vector2{0.5f, 0.5f};
  const engine::Vector2 size = self ? self->rect().size() : engine::Vector2{};
  bool missing = false;
  const uint64_t serial = parseSerial_;
  // The serial is tested along with the index because loadDelegate can trigger a parse that
  // replaces icons_ in mid-loop and leaves the icon reference dangling. For the same reason
  // nothing touches icon after the call until the serial has been checked.
  for (size_t i = 0; i < icons_.size() && serial == parseSerial_; ++i) {
    IconInfo& icon = icons_[i];
    if (!icon.trans) {
      engine::RectTransform* rt = Spawn(icon.type);
      if (!rt) {
        missing = true;
        continue;
      }
      icon.trans = rt;
      if (loadDelegate) {
        // Copied because the delegate may replace icons_ while its arguments are still in use.
        const std::string name = icon.name, type = icon.type;
        loadDelegate(name, type, &rt->owner());
      }
      // The delegate may have set a new text (new icons) or destroyed the object.
      if (serial != parseSerial_) break;
      if (!icon.trans) continue;
    }
    engine::RectTransform* rt = icon.trans.get();
    if (!icon.isInRange) {
      // An icon whose placeholder got no vertices stays spawned but is scaled to nothing.
      rt->SetLocalScale({0, 0, 0});
      continue;
    }
    rt->SetSizeDelta(icon.size);
    // Moves the point from the pivot's origin to the one offsetCenter names: with pivot 0.5,
    // offsetCenter 0 and width 200, x grows by 100.
    rt->SetAnchoredPosition(icon.position + engine::Vector2((pivot.x - offsetCenter.x) * size.x,
                                                            (pivot.y - offsetCenter.y) * size.y + 14));
  }
  // A text naming a template the pool does not hold keeps its placeholder and click rectangle.
  if (serial != parseSerial_) return;  // the new text is placed after its own mesh build
  if (missing && iconPool)
    Logger::LogWarning("[RichText] " + owner().name() + ": the icon pool " + iconPool->poolName() +
                       " has no template for an icon of this text");
  // These entries hold no object yet, since PopulateMesh rebuilt the list, so each one asks for a
  // new bar.
  for (UnderlineInfo& u : underlines_) {
    engine::RectTransform* rt = Spawn(kBarTemplate);
    if (!rt) continue;
    rt->SetSizeDelta(u.size);
    rt->SetAnchoredPosition(u.position);
    if (auto* img = rt->owner().GetComponent<engine::Image>()) {
      img->color = u.color;
      img->raycastTarget = false;
    }
    u.trans = rt;
  }
}

// A mesh built in OnLateStep gets its objects on the next call of this.
void RichText::OnStep() {
  if (meshDirty_) PlaceObjects();
}

void RichText::OnLateStep() {
  if (verticesDirty_) PopulateMesh();
}

void RichText::OnDestroyed() {
  ReturnIcons();
  ReturnUnderlines();
}

void RichText::OnPointerClick(engine::Vector2 screen, const engine::Camera* pressCamera) {
  engine::RectTransform* rt = rectTransform();
  if (!rt) return;
  // The pointer's line meets the text's plane: along +z through the screen point for an
  // overlay, the camera's ray otherwise.
  const engine::Ray ray = pressCamera ? pressCamera->ScreenRay(screen)
                                      : engine::Ray(engine::Vector3(screen.x, screen.y, 0), engine::Vector3::forward);
  const engine::Vector3 normal = rt->forward();
  const float facing = engine::Vector3::Dot(normal, ray.direction);
  // A line parallel to the plane has no single meeting point, and dividing by a facing near zero
  // would throw the point far away.
  if (std::fabs(facing) < 1e-6f) return;
  const float t = engine::Vector3::Dot(normal, rt->position() - ray.origin) / facing;
  const engine::Vector3 local = rt->PointToLocal(ray.GetPoint(t));
  // A NaN point fails the icon comparisons and could pass for a click on plain text, so it stops
  // here.
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return;
  ClickAtLocal({local.x, local.y});
}

// Later entries win within each list. An icon hit does not end the search, so one click can reach
// both an icon and an underline; onClickedDelegate runs only when neither was hit. An icon without
// an event name still counts as a hit and calls the handler with an empty name.
void RichText::ClickAtLocal(engine::Vector2 point) {
  // Copies: a handler may set a new text, which replaces the lists.
  const std::vector<RichTextEvent> icons = iconEvents_, lines = underlineEvents_;
  bool iconHit = false;
  for (size_t i = icons.size(); i-- > 0;) {
    const engine::Rect& r = icons[i].rect;
    // The rectangle's size is taken as a half extent on each side of its corner point.
    if (std::fabs(point.x - r.x) <= r.width && std::fabs(point.y - r.y) <= r.height) {
      if (clickHandler) clickHandler(icons[i].name, icons[i].args);
      iconHit = true;
      break;
    }
  }
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i].rect.Contains(point)) {
      if (clickHandler) clickHandler(lines[i].name, lines[i].args);
      return;
    }
  }
  if (!iconHit && onClickedDelegate) onClickedDelegate();
}

void RegisterRichTextTypes(engine::TypeRegistry& registry) { registry.Add<RichText>(); }

}  // namespace Tolvane
