/*
 * Surrounds a rectangular hole with four strips and keeps the hole on a chosen target. SetGoData
 * stores the target, Fit copies its rect to center by way of m_Point, and Refrsh turns center into
 * strip positions and sizes through Pinwheel. OnCreated must run first, because it reads the
 * canvas scale used by Fit and the images used by SetRaycast, SetEffect and SetFrame. OnStep hides
 * Division once the target is gone or inactive. A separate click script runs its callback once and
 * then removes itself.
 */
#include "ui/guide_mask.h"

#include <algorithm>
#include <cctype>

#include "core/logger.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"
#include "resources/resource_manager.h"
#include "ui/ui_root.h"

// Each strip starts at one corner of the hole and runs to two canvas edges, so the four meet
// without overlapping. W and H are half the canvas, with the origin at its middle; a and b are
// half the hole. With cx = cy = 0, a = 100, b = 50, W = 640, H = 360, the first strip starts at
// (-100, 50) with size 740 x 310 and the second at (100, 50) with size 540 x 410.
std::array<GuideMask::Strip, 4> GuideMask::Pinwheel(float cx, float cy, float a, float b, float W, float H) {
  std::array<Strip, 4> s;
  s[0] = {{cx - a, cy + b}, {W - cx + a, H - cy - b}};
  s[1] = {{cx + a, cy + b}, {W - cx - a, H + cy + b}};
  s[2] = {{cx + a, cy - b}, {W + cx + a, H + cy - b}};
  s[3] = {{cx - a, cy - b}, {W + cx - a, H - cy + b}};
  // A negative size means the hole reaches past that canvas edge: with W = 640, cx = 600 and a =
  // 100, the second strip would be -60 wide, so it is not shown.
  for (auto& x : s) x.shown = x.size.x >= 0 && x.size.y >= 0;
  return s;
}

void GuideMask::OnCreated() {
  auto imageOf = [](const engine::Ref<engine::RectTransform>& r) -> engine::Image* {
    return r ? r->owner().GetComponent<engine::Image>() : nullptr;
  };
  upImage = imageOf(up);
  leftImage = imageOf(left);
  downImage = imageOf(down);
  rightImage = imageOf(right);
  if (UIRoot* root = UIRoot::S())
    if (engine::RectTransform* rc = root->rootCanvasRect()) scaleFix = rc->localScale().x;
  if (auto* e = effectRoot.get()) effectRootImage = e->owner().GetComponent<engine::Image>();
  // The listeners hold a Ref and test it, since a button can still be clicked after this component
  // is destroyed.
  engine::Ref<GuideMask> self(*this);
  for (auto* strip : {up.get(), down.get(), left.get(), right.get()})
    if (strip)
      if (auto* b = strip->owner().GetComponent<engine::Button>())
        b->onClick.AddListener([self] {
          if (self) self->OnError();
        });
}

void GuideMask::SetRaycast(bool on) {
  for (auto* img : {upImage.get(), leftImage.get(), downImage.get(), rightImage.get()})
    if (img) img->raycastTarget = on;
}

void GuideMask::SetGoData(engine::Transform* target) {
  if (!target || !target->owner().rectTransform()) return;
  go = &target->owner();
  // Remembering the position here keeps the next Refrsh from taking the new target for one that
  // moved, which would refit it without the AddSize margin.
  goPosition = target->position();
  Fit(true);
}

void GuideMask::Fit(bool withMargin) {
  engine::SceneObject* g = go.get();
  engine::RectTransform* c = center.get();
  engine::RectTransform* pt = m_Point.get();
  if (!g || !c || !pt || !g->rectTransform()) return;
  engine::RectTransform& t = *g->rectTransform();
  const engine::Rect r = t.rect();
  const engine::Vector3 p = t.position();
  const engine::Vector3 s = t.localScale();
  const engine::Vector2 rc = r.center();
  // The rect's centre is a local offset, so it is scaled by the canvas and by the target before
  // being added to the world position: 50 with scaleFix 0.5 and scale 2 moves the point by 50. The
  // point must be placed before its anchoredPosition is read back for center.
  pt->SetPosition({p.x + rc.x * scaleFix * s.x, p.y + rc.y * scaleFix * s.y, c->position().z});
  const float m = withMargin ? static_cast<float>(AddSize) : 0.0f;
  c->SetSizeDelta({r.width + m, r.height + m});
  c->SetAnchoredPosition(pt->anchoredPosition());
}

void GuideMask::Refrsh() {
  engine::RectTransform* c = center.get();
  if (!c) return;
  centerWidth = c->rect().width / 2;
  centerHeight = c->rect().height / 2;
  if (engine::Canvas* cv = c->owner().GetComponentAbove<engine::Canvas>())
    if (auto* crt = cv->owner().rectTransform()) {
      canvasWidth = crt->rect().width / 2;
      canvasHeight = crt->rect().height / 2;
    }
  if (engine::SceneObject* g = go.get()) {
    const engine::Vector3 now = g->transform().position();
    if (!(now == goPosition)) {
      goPosition = now;
      Fit(false);
    }
  }
  const engine::Vector2 cp = c->anchoredPosition();
  const auto strips = Pinwheel(cp.x, cp.y, centerWidth * c->localScale().x, centerHeight * c->localScale().y, canvasWidth,
                               canvasHeight);
  // Same order as the array from Pinwheel: up, right, down, left. Changing one without the other
  // would give strips each other's places.
  engine::RectTransform* rts[4] = {up.get(), right.get(), down.get(), left.get()};
  for (size_t i = 0; i < 4; ++i) {
    engine::RectTransform* rt = rts[i];
    if (!rt) continue;
    // A hidden strip keeps its last position and size, so a negative size never reaches the
    // transform.
    if (strips[i].shown) {
      rt->SetAnchoredPosition(strips[i].position);
      rt->SetSizeDelta(strips[i].size);
    }
    if (rt->owner().active() != strips[i].shown) rt->owner().SetActive(strips[i].shown);
  }
}

void GuideMask::OnStep() {
  deltaTime += engine::World::Current().time().frameTime();
  if (deltaTime <= 1.5f) return;
  // Subtracting instead of zeroing keeps the remainder: 1.6 leaves 0.1 towards the next check. A 4
  // second frame leaves 2.5, so the next step checks again.
  deltaTime -= 1.5f;
  engine::SceneObject* d = Division.get();
  if (!d || !d->active() || !d->activeInTree()) return;
  engine::SceneObject* g = go.get();
  if (g && g->active() && g->activeInTree()) return;
  auto& console = engine::Console::Current();
  console.Write(engine::Channel::Error, "---------------- Guide Check, Go == null -----------------");
  console.Write(engine::Channel::Plain, " GuideMask  Go: 2----------- " + (g ? g->name() : std::string()));
  d->SetActive(false);
}

void GuideMask::SetEffect(const std::string& effectName, float scale) {
  if (auto* old = iconObj.get()) engine::Destroy(*old);
  // Cleared before loading, so a failed load leaves no icon recorded.
  iconObj = nullptr;
  std::string bundle = engine::Format("{0}{1}", "effect/", effectName);
  // Only the bundle path is lowered; the asset name keeps its case, so "Arrow" is looked up as
  // "Arrow" in "effect/arrow". The unsigned char parameter matters because tolower is undefined
  // for negative values.
  std::transform(bundle.begin(), bundle.end(), bundle.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(
      Tolvane::ResourceManager::LoadAsset(bundle, effectName, engine::AssetKind::Template));
  if (!asset || !asset->root()) {
    Tolvane::Debugger::LogError("Load  Error " + bundle);
    return;
  }
  auto inst = engine::Instantiate(*asset->root(), effectRoot.get(), false);
  // The bundle is released only after the instance has been made from its template.
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
  if (engine::SceneObject* o = inst.get()) {
    o->transform().SetLocalScale({scale, scale, 1});
    localScale = {scale, scale, 1};
    iconObj = o;
  }
  if (auto* img = effectRootImage.get()) img->SetEnabled(false);
}

// Counterpart of SetEffect: the effect's objects are switched off rather than destroyed, and the
// frame image comes back. iconObj still refers to the old icon, which the next SetEffect destroys.
void GuideMask::SetFrame() {
  if (auto* e = effectRoot.get())
    for (engine::Transform* child : e->children()) child->owner().SetActive(false);
  if (auto* img = effectRootImage.get()) img->SetEnabled(true);
}

void GuideMask::Describe(engine::TypeBuilder<GuideMask>& t) {
  t.Field("center", &GuideMask::center)
      .Field("up", &GuideMask::up)
      .Field("down", &GuideMask::down)
      .Field("left", &GuideMask::left)
      .Field("right", &GuideMask::right)
      .Field("Division", &GuideMask::Division)
      .Field("effectRoot", &GuideMask::effectRoot)
      .Field("m_Point", &GuideMask::m_Point)
      .Field("GuideId", &GuideMask::GuideId);
}

void GuideMouseClickScript::OnPointerClick(engine::PointerEventData&) {
  if (!callBack) return;
  // The copy keeps the running function alive even if the callback replaces or clears callBack.
  // Without a callback the component stays in place.
  auto cb = callBack;
  cb(GuideId);
  engine::Destroy(*this);
}

void GuideMouseClickScript::OnPointerDown(engine::PointerEventData&) {
  if (!callBackDown) return;
  auto cb = callBackDown;
  cb();
  engine::Destroy(*this);
}

void RegisterGuideMaskTypes(engine::TypeRegistry& registry) {
  registry.Add<GuideMask>();
  registry.Add<GuideMouseClickScript>();
}
