/*
 * Gathers small UI helpers: sizing a rect from its parent or linking it to another, a double
 * outline, JPEG encoding, one shared RoutineUtil, and closing a panel when a blank area is
 * clicked. ContentSizeByParent only marks itself dirty and does the layout in its late step.
 * ClickBlankAreaBehaviour gathers raycasters and white objects first, then tests both the press
 * and the release against them before it closes.
 */
#include "ui/layout_links.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include "core/world_owned.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"

// ---- ContentSizeByParent ----

void ContentSizeByParent::SetScale(float v) {
  if (v == m_scale) return;
  m_scale = v;
  SetDirty();
}

void ContentSizeByParent::SetDirty() {
  // A scale changed while the component is inactive is stored, but no layout is requested for it.
  if (!activeAndEnabled()) return;
  dirty_ = true;
  ++dirtyCount;
}

void ContentSizeByParent::OnLateStep() {
  if (!dirty_) return;
  // Cleared before the layout runs, so a SetDirty raised during it is kept for the next late step.
  // Several changes within one step cost a single layout.
  dirty_ = false;
  SetLayoutHorizontal();
  SetLayoutVertical();
}

void ContentSizeByParent::Layout(engine::RectAxis axis) {
  if (!activeAndEnabled()) return;
  engine::RectTransform* rt = owner().rectTransform();
  if (!rt) return;
  engine::Transform* p = transform().parent();
  engine::RectTransform* prt = p ? p->owner().rectTransform() : nullptr;
  const float parentSize = prt ? (axis == engine::RectAxis::Horizontal ? prt->rect().width : prt->rect().height) : 0.0f;
  // The anchors are set before the size because a rect's size delta is measured from its anchors.
  // A parent 800 wide with m_scale 0.5 gives 400; without a parent rect the size becomes 0.
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetSizeOnAxis(axis, parentSize * m_scale);
}

// ---- SizeLink ----

void SizeLink::Apply() {
  engine::RectTransform* o = other.get();
  engine::RectTransform* self = owner().rectTransform();
  if (!o || !self) return;
  // The offsets are added to this rect's size to get the goal for the other one. With width 200,
  // offsetWidth 20 and a follower 110 wide, Type::Width sets its width to 220, while
  // Type::WidthScale keeps the width and sets its x scale to 2.
  const float w = self->rect().width + offsetWidth, h = self->rect().height + offsetHeight;
  const float ow = o->rect().width, oh = o->rect().height;
  const bool width = linkType == Type::Width || linkType == Type::WidthAndHeight;
  const bool height = linkType == Type::Height || linkType == Type::WidthAndHeight;
  // Unchanged sizes are not written again, which avoids needless layout work.
  if (width && w != ow) o->SetSizeOnAxis(engine::RectAxis::Horizontal, w);
  if (height && h != oh) o->SetSizeOnAxis(engine::RectAxis::Vertical, h);
  engine::Vector3 s = o->localScale();
  // A zero-sized follower cannot be scaled to match: its scale is left alone rather than
  // becoming infinite.
  if ((linkType == Type::WidthScale || linkType == Type::WidthAndHeightScale) && ow != 0 && std::isfinite(w / ow)) s.x = w / ow;
  if ((linkType == Type::HeightScale || linkType == Type::WidthAndHeightScale) && oh != 0 && std::isfinite(h / oh)) s.y = h / oh;
  if (!(s == o->localScale())) o->SetLocalScale(s);
}

void SizeLink::Describe(engine::TypeBuilder<SizeLink>& t) {
  t.Field("other", &SizeLink::other)
      .Field("type", &SizeLink::linkType)
      .Field("offsetWidth", &SizeLink::offsetWidth)
      .Field("offsetHeight", &SizeLink::offsetHeight);
}

// ---- Outline2 ----

namespace Pellon::UI {

// Eight passes of n vertices each take the list from n to 9n, for example from 6 to 54, and
// reserving that up front avoids reallocation on the way. The window moves on by n after each
// pass. The effectColor2 passes come first, so that outline comes earlier in the list and is drawn
// beneath the effectColor one.
void Outline2::ModifyVertices(std::vector<engine::UiVertex>& v) const {
  const size_t n = v.size();
  if (v.capacity() < 9 * n) v.reserve(9 * n);
  const float signs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  size_t start = 0;
  for (const auto& s : signs) {
    ApplyShadow(v, effectColor2, start, start + n, effectDistance2.x * s[0], effectDistance2.y * s[1]);
    start += n;
  }
  for (const auto& s : signs) {
    ApplyShadow(v, effectColor, start, start + n, effectDistance.x * s[0], effectDistance.y * s[1]);
    start += n;
  }
}

void Outline2::ModifyMesh(engine::VertexHelper& vh) {
  if (!activeAndEnabled()) return;
  vh.GetUIVertexStream(verts);
  ModifyVertices(verts);
  vh.AddUIVertexTriangleStream(verts);
}

void Outline2::Describe(engine::TypeBuilder<Outline2>& t) {
  t.Field("effectColor2", &Outline2::effectColor2).Field("effectDistance2", &Outline2::effectDistance2);
}

}  // namespace Pellon::UI

// ---- ImageUtil ----

namespace {
// mgr must stay the first member: libjpeg hands back only a pointer to it, and JpegErrorExit casts
// that to the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr{};
  std::jmp_buf jump{};
};
// libjpeg's own error exit ends the process; this one returns to the encoder, which gives no bytes.
[[noreturn]] void JpegErrorExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
}  // namespace

std::vector<uint8_t> ImageUtil::EncodeToJpg(engine::Texture2D& t) {
  const auto& px = t.pixels();
  const uint32_t w = t.width(), h = t.height();
  // Each pixel takes four bytes. The product is computed in size_t so that large dimensions do not
  // wrap in 32 bits.
  if (w == 0 || h == 0 || px.size() < static_cast<size_t>(w) * h * 4) return {};
  // result and row are built before setjmp, so a longjmp out of libjpeg skips no destructors.
  std::vector<uint8_t> result;
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  jpeg_compress_struct cinfo{};
  JpegError err;
  // The error manager must be in place before jpeg_create_compress, which can itself report an
  // error.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  if (setjmp(err.jump) == 0) {
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that has to be set first; the quality call then
    // adjusts what the defaults filled in.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < h) {
      // The pixels are stored bottom row first; JPEG rows run from the top.
      const size_t src = static_cast<size_t>(h - 1 - cinfo.next_scanline) * w * 4;
      for (uint32_t x = 0; x < w; ++x)
        for (size_t c = 0; c < 3; ++c) row[x * 3 + c] = px[src + x * 4 + c];
      JSAMPROW r = row.data();
      jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    result.assign(out, out + outSize);
  }
  // Reached after both success and failure; on failure result is still empty. jpeg_mem_dest
  // allocates its buffer with malloc, hence free, which also accepts null.
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return result;
}

// ---- RoutineUtil ----

namespace {
struct RoutineHost {
  engine::Ref<RoutineUtil> instance;
};
}  // namespace

RoutineUtil& RoutineUtil::Create(engine::SceneObject& root) {
  auto& host = Tolvane::CurrentOrWorld<RoutineHost>();
  // Tested before the component is added, so a refused call leaves root unchanged. Once the
  // earlier instance is destroyed the Ref reads as null and Create works again.
  if (host.instance) throw std::logic_error("重复创建RoutineUtil");
  auto& c = root.AddComponent<RoutineUtil>();
  host.instance = c;
  engine::MarkPersistent(root);
  return c;
}

RoutineUtil* RoutineUtil::Instance() {
  auto* host = Tolvane::FindCurrentOrWorld<RoutineHost>();
  return host ? host->instance.get() : nullptr;
}

void RoutineUtil::OnDestroyed() {}

void SelfActivter::SetActive(bool isActive) { owner().SetActive(isActive); }

void FillAmountCasting::Describe(engine::TypeBuilder<FillAmountCasting>& t) {
  t.Field("image", &FillAmountCasting::image).Field("minValue", &FillAmountCasting::minValue).Field("maxValue", &FillAmountCasting::maxValue);
}

// ClickBlankAreaBehaviour is not included; it is added by RegisterBlankAreaTypes, which must be
// called separately.
void RegisterLayoutLinkTypes(engine::TypeRegistry& registry) {
  registry.Add<ContentSizeByParent>();
  registry.Add<SizeLink>();
  registry.Add<Pellon::UI::Outline2>();
  registry.Add<RoutineUtil>();
  registry.Add<DataBehaviour>();
  registry.Add<FillAmountCasting>();
  registry.Add<Activation>();
  registry.Add<SelfActivter>();
  registry.Add<ObjArray>();
}

// ---- ClickBlankAreaBehaviour ----

namespace Pellon {

void ClickBlankAreaBehaviour::AddRaycaster(engine::GraphicRayCaster* r) {
  if (!r) return;
  for (auto& x : m_GraphicRayCasterList)
    if (x.get() == r) return;
  m_GraphicRayCasterList.emplace_back(r);
}

void ClickBlankAreaBehaviour::OnCreated() {
  auto found = owner().GetComponentsBelow<engine::GraphicRayCaster>();
  for (auto it = found.rbegin(); it != found.rend(); ++it) AddRaycaster(*it);
  // The own transform is listed as white, so hits on this object or its descendants count as
  // inside. The raycasters below were just gathered, so none is looked up.
  AddWhiteObject(&transform(), false);
}

void ClickBlankAreaBehaviour::AddWhiteObject(engine::Transform* obj, bool findRaycaster) {
  if (!obj) return;
  bool listed = false;
  for (auto& w : m_WhiteObjectList) listed = listed || w.get() == obj;
  if (!listed) m_WhiteObjectList.emplace_back(obj);
  // A white object may lie under a different canvas; without that canvas's raycaster, BlankTest
  // would get no hits on it.
  if (findRaycaster) AddRaycaster(obj->owner().GetComponentAbove<engine::GraphicRayCaster>());
}

// Blank means that no hit lies on or under a white object; a hit on something unrelated still
// counts as blank. Only the listed raycasters are asked.
bool ClickBlankAreaBehaviour::BlankTest() {
  engine::PointerEventData pointer;
  pointer.position = engine::World::Current().input().mousePosition();
  std::vector<engine::RaycastResult> results;  // one list per test, reused across raycasters
  for (size_t i = m_GraphicRayCasterList.size(); i-- > 0;) {
    results.clear();
    engine::GraphicRayCaster* r = m_GraphicRayCasterList[i].get();
    if (!r) continue;
    r->Raycast(pointer, results);
    for (size_t k = results.size(); k-- > 0;) {
      engine::SceneObject* hit = results[k].object.get();
      if (!hit) continue;
      std::erase_if(m_WhiteObjectList, [](const engine::Ref<engine::Transform>& w) { return !w; });
      // Climbs from the hit object through its parents, so a label inside a listed panel matches
      // the panel.
      for (auto& w : m_WhiteObjectList)
        for (engine::Transform* t = &hit->transform(); t; t = t->parent())
          if (t == w.get()) return false;
    }
  }
  return true;
}

void ClickBlankAreaBehaviour::OnStep() {
  // Skips one step's input, so a click already in progress when the flag was set does not count.
  if (blockOneFrame) {
    blockOneFrame = false;
    return;
  }
  auto& input = engine::World::Current().input();
  // Press and release must both be blank. A drag that starts inside and ends outside does not
  // close, and a release inside cancels the pending press.
  if (input.GetMouseButtonDown(0) && BlankTest()) m_HasDown = true;
  if (m_HasDown && input.GetMouseButtonUp(0)) {
    m_HasDown = false;
    if (BlankTest()) {
      // The close listeners run before the object is hidden or destroyed, so they still find it in
      // its open state.
      m_OnClose.Invoke();
      OnClickEmptyArea();
    }
  }
}

void ClickBlankAreaBehaviour::OnClickEmptyArea() {
  switch (m_Type) {
    case Type::Hide: owner().SetActive(false); break;
    case Type::Destroy:
      // Type::Destroy acts only when m_DisableWhenClose is set; otherwise the object remains after
      // the close event.
      if (m_DisableWhenClose) engine::Destroy(owner());
      break;
    case Type::None: break;
  }
}

void ClickBlankAreaBehaviour::Describe(engine::TypeBuilder<ClickBlankAreaBehaviour>& t) {
  t.Field("m_Type", &ClickBlankAreaBehaviour::m_Type)
      .Field("m_DisableWhenClose", &ClickBlankAreaBehaviour::m_DisableWhenClose)
      .Field("m_GraphicRayCasterList", &ClickBlankAreaBehaviour::m_GraphicRayCasterList)
      .Field("m_WhiteObjectList", &ClickBlankAreaBehaviour::m_WhiteObjectList);
}

}  // namespace Pellon

void RegisterBlankAreaTypes(engine::TypeRegistry& registry) { registry.Add<Pellon::ClickBlankAreaBehaviour>(); }
