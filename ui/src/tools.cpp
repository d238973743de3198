/*
 * Holds separate UI and scene tools, among them a pop-up option menu, a label localizer, a flat
 * decal mesh and a proxy that passes calls to a script route. The menu builder loads a template,
 * hands its cells and position to the panel and shows it; the panel reuses its buttons between
 * showings. For a decal, the factory picks a tile scale, Init checks the size and BuildMesh makes
 * the grid, and a renderer is added once a mesh exists. The proxy refuses to load modules and can
 * invoke through the route alone.
 */
#include "ui/tools.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/language_lookup.h"
#include "core/world_owned.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/math/matrix4x4.h"
#include "engine/rect_transform.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/text_generator.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/ui_canvas.h"
#include "resources/resource_manager.h"
#include "ui/ui_root.h"

namespace Pellon {

// ---- option menu ----

void OptionMenu::OptionMenuBuilder::Show(float pos_x, float pos_y) {
  m_Pos = {pos_x, pos_y};
  std::string path = kAssetPath;
  // Through unsigned char, because tolower is undefined for negative char values.
  std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto loaded = Tolvane::ResourceManager::LoadAsset(path, engine::AssetKind::Template);
  auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loaded);
  engine::Ref<engine::SceneObject> inst;
  if (asset && asset->root()) {
    UIRoot* root = UIRoot::S();
    inst = engine::Instantiate(*asset->root(), root ? root->panelRoot() : nullptr, false);
  }
  // The bundle goes back whatever the asset held.
  if (loaded) Tolvane::ResourceManager::UnloadSyncLoadedBundle(path);
  engine::SceneObject* o = inst.get();
  if (!o) return;
  // Stored before the panel check, so Close can destroy the menu even when it has no panel.
  m_SceneObject = o;
  o->transform().SetLocalPosition({0, 0, 0});
  o->transform().SetLocalScale({1, 1, 1});
  if (auto* c = o->GetComponent<engine::Canvas>()) {
    c->renderMode = engine::RenderMode::WorldSpace;
    c->overrideSorting = true;
    c->sortingOrder = 30000;
  }
  auto* panel = o->GetComponent<OptionMenuPanel>();
  if (!panel) return;
  panel->Add(m_CellList);
  panel->m_RootPosVec2 = m_Pos;
  panel->Show();
}

void OptionMenu::OptionMenuBuilder::Close() {
  if (auto* o = m_SceneObject.get()) engine::Destroy(*o);
  // Forgetting the object makes a second Close do nothing.
  m_SceneObject = nullptr;
}

void OptionMenuPanel::Add(const std::vector<Cell>& list) {
  for (const auto& c : list) Add(c.name, c.listener);
}

// Starting from one child, the first Add leaves 2 children and the second 3. Show empties the cell
// list but keeps the buttons, so the next round makes new ones only from its third cell on.
void OptionMenuPanel::Add(const std::string& buttonName, std::function<void()> l) {
  m_CellList.push_back({buttonName, std::move(l)});
  engine::Transform* root = m_ButtonRoot.get();
  engine::RectTransform* prefab = m_PrefabButton.get();
  // One spare button always waits under the root.
  if (root && prefab && m_CellList.size() >= root->children().size()) engine::Instantiate(prefab->owner(), root, false);
}

// Matches cells to the root's children by index and hides the children left over. The list is
// emptied at the end, so a second Show without new Add calls hides every button.
void OptionMenuPanel::Show() {
  if (engine::Transform* root = m_ButtonRoot.get()) {
    const auto children = root->children();
    for (size_t i = 0; i < children.size(); ++i) {
      engine::SceneObject& b = children[i]->owner();
      if (i >= m_CellList.size()) {
        b.SetActive(false);
        continue;
      }
      b.SetActive(true);
      if (engine::Transform* t = b.transform().FindChild("Graphic/Text"))
        if (auto* text = t->owner().GetComponent<engine::Text>()) text->text = m_CellList[i].name;
      if (auto* button = b.GetComponent<engine::Button>()) {
        // Buttons are reused, so the listener of an earlier option has to go first, or one click
        // would run both.
        button->onClick.RemoveAllListeners();
        if (m_CellList[i].listener) button->onClick.AddListener(m_CellList[i].listener);
      }
    }
  }
  AdjustUISize(m_CellList.size());
  // The position comes after the sizing, which sets offsets centred on zero and would undo it. (0,
  // 0) counts as no position and leaves the frame centred.
  if (engine::RectTransform* r = m_Root.get())
    if (!(m_RootPosVec2.x == 0 && m_RootPosVec2.y == 0)) r->SetAnchoredPosition(m_RootPosVec2);
  m_CellList.clear();
}

// With a 200 by 40 button, spacing 5, top padding 10 and three cells, W is 226 and H is 120 + 10 +
// 20 = 150, so the offsets run from (-113, -75) to (113, 75). The top padding is counted for the
// bottom as well.
void OptionMenuPanel::AdjustUISize(size_t n) {
  engine::RectTransform* prefab = m_PrefabButton.get();
  engine::RectTransform* r = m_Root.get();
  if (!prefab || !r) return;
  const engine::Rect pr = prefab->rect();
  const float s = m_LayoutGroup ? m_LayoutGroup->spacing : 0;
  const float t = m_LayoutGroup ? static_cast<float>(m_LayoutGroup->padding.top) : 0;
  const float cells = static_cast<float>(n);
  const float W = pr.width + 26;
  // No options: no gap either, so the frame never gets a negative height.
  const float gaps = n > 0 ? cells - 1 : 0;
  const float H = pr.height * cells + s * gaps + 2 * t;
  r->SetOffsetMin({-W / 2, -H / 2});
  r->SetOffsetMax({W / 2, H / 2});
}

// Drops cells not yet shown and unhooks the buttons, whose objects stay for reuse.
void OptionMenuPanel::Reset() {
  m_CellList.clear();
  if (engine::Transform* root = m_ButtonRoot.get())
    for (engine::Transform* c : root->children())
      if (auto* b = c->owner().GetComponent<engine::Button>()) b->onClick.RemoveAllListeners();
}

void OptionMenuPanel::Describe(engine::TypeBuilder<OptionMenuPanel>& t) {
  t.Field("m_ButtonRoot", &OptionMenuPanel::m_ButtonRoot)
      .Field("m_PrefabButton", &OptionMenuPanel::m_PrefabButton)
      .Field("m_Root", &OptionMenuPanel::m_Root)
      .Field("m_LayoutGroup", &OptionMenuPanel::m_LayoutGroup);
}

// ---- localizer, auto-size image, mirror camera ----

void Localizer::OnCreated() {
  m_Label = GetComponent<engine::Text>();
  RefreshUI();
}

// Returns the looked-up text, not m_Key itself.
std::string Localizer::key() const { return Tolvane::LanguageLookup::Get(m_Key); }

void Localizer::RefreshUI() {
  engine::Text* label = m_Label.get();
  if (!label) return;
  label->text = Tolvane::LanguageLookup::Get(m_Key);
  if (!m_autoSize) return;
  // Measures the new text with the label's own size, style and spacing; just the width is changed.
  engine::TextGenerationSettings s;
  s.fontSize = label->fontSize;
  s.fontStyle = label->fontStyle;
  s.lineSpacing = label->lineSpacing;
  s.richText = label->supportRichText;
  if (auto* rt = label->rectTransform()) rt->SetSizeOnAxis(engine::RectAxis::Horizontal, engine::TextGenerator::PreferredWidth(label->text, s));
}

void Localizer::Describe(engine::TypeBuilder<Localizer>& t) {
  t.Field("m_Key", &Localizer::m_Key).Field("m_autoSize", &Localizer::m_autoSize);
}

void ImageAutoSize::SetAutoSize() {
  if (auto* i = m_img.get(); i && m_autoSize) i->SetNativeSize();
}

void MirrorCamera::OnStarted() {
  if (auto* cam = GetComponent<engine::Camera>())
    cam->SetProjectionMatrix(cam->projectionMatrix() * engine::Matrix4x4::Scale({1, 1, 1}));
}

// ---- height-map decal ----

HeightMapDecal& HeightMapDecal::CreateHeightMapDecal(std::shared_ptr<engine::Material> mat, float width, float height,
                                                     float offsetX, float offsetY) {
  auto& o = engine::SceneObject::Create("HeightMapDecal");
  auto& d = o.AddComponent<HeightMapDecal>();
  // Sizes whose tile count leaves the int range keep one tile: the product is never cast
  // out of range.
  const double kd = std::floor(static_cast<double>(width) * height * 4);
  const double k = std::isfinite(kd) ? kd : 0;
  // 10 by 10 gives k = 400 and a tile of 25; 2 by 2 gives 16 and a tile of 1.
  const float tile = k < 17 ? 1.0f : static_cast<float>(std::floor(k / 16));
  d.Init(mat, width, height, offsetX, offsetY, tile);
  // Init may refuse the size; the decal is then returned without filter or renderer.
  if (d.m_Mesh) {
    o.AddComponent<engine::MeshFilter>().SetMesh(d.m_Mesh);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterial(std::move(mat));
    r.sortingOrder = DefaultSortingOrder;
  }
  return d;
}

// The material is not used here. The factory's offsetY arrives as offsetZ, as the decal lies in
// the x-z plane.
void HeightMapDecal::Init(std::shared_ptr<engine::Material>, float width, float height, float offsetX, float offsetZ,
                          float tileScale) {
  m_Width = width;
  m_Height = height;
  m_OffsetX = offsetX;
  m_OffsetZ = offsetZ;
  m_TileScale = tileScale;
  // Written so that NaN is refused too. It also keeps BuildMesh from dividing by a zero width or
  // height.
  if (!(width > 0) || !(height > 0)) return;
  // This is the lowest finite float on each axis, so the decal has to be moved before it can be
  // seen in place.
  transform().SetLocalPosition({-3.4028235e38f, -3.4028235e38f, -3.4028235e38f});
  BuildMesh();
}

void HeightMapDecal::BuildMesh() {
  const float a = m_TileScale * 10;
  // A grid of more than a million vertices (or a cell size that is not positive) is refused
  // with a log line instead of overflowing the counts.
  auto count = [a](float len) -> int64_t {
    // Whole cells, plus one for a remainder: a length of 25 with cells of 10 gives 2 whole and 5
    // left over, so 3. The 0.0001 tolerance keeps rounding noise from adding a sliver.
    const double whole = std::floor(static_cast<double>(len) / a);
    if (!std::isfinite(whole) || whole < 0 || whole > 1e6) return -1;
    int64_t n = static_cast<int64_t>(whole);
    if (std::fabs(static_cast<double>(a) * whole - len) > 0.0001) ++n;
    return n;
  };
  const int64_t R = a > 0 ? count(m_Height) : -1, C = a > 0 ? count(m_Width) : -1;
  // -1 marks a refused count and is tested before the product. Both counts stay near a million at
  // most, so the 64-bit product cannot overflow, and the vertex limit keeps every index within
  // int32_t.
  if (R < 0 || C < 0 || (R + 1) * (C + 1) > 1000000) {
    engine::Console::Current().Write(engine::Channel::Error, "[HeightMapDecal] " + owner().name() +
                                                                 ": the grid is too large or its cells are not positive");
    return;
  }
  const size_t cols = static_cast<size_t>(C) + 1, rows = static_cast<size_t>(R) + 1;
  m_Vertices.assign(cols * rows, {});
  std::vector<engine::Vector2> uv(cols * rows);
  for (size_t r = 0; r < rows; ++r) {
    const bool lastRow = r + 1 == rows;
    // The last row and column sit on the edge itself, since the last cell may be narrower. Width
    // 25 with cells of 10 puts x at -12.5, -2.5, 7.5 and 12.5, with u at 0, 0.4, 0.8 and 1.
    const float z = lastRow ? m_Height / 2 : -m_Height / 2 + a * static_cast<float>(r);
    const float v = lastRow ? 1.0f : static_cast<float>(r) * a / m_Height;
    for (size_t c = 0; c < cols; ++c) {
      const bool lastCol = c + 1 == cols;
      const float x = lastCol ? m_Width / 2 : -m_Width / 2 + a * static_cast<float>(c);
      const float u = lastCol ? 1.0f : static_cast<float>(c) * a / m_Width;
      // The offsets shift the vertices but not the texture coordinates.
      m_Vertices[r * cols + c] = {x + m_OffsetX, 0, z + m_OffsetZ};
      uv[r * cols + c] = {u, v};
    }
  }
  std::vector<int32_t> tris;
  tris.reserve(static_cast<size_t>(R * C * 6));
  for (int64_t r = 0; r < R; ++r)
    for (int64_t c = 0; c < C; ++c) {
      // p is the cell's first corner and q the vertex one row on; both triangles wind the same
      // way. With three columns, row 1 and column 2 give p = 6 and q = 10, so 6, 10, 7 and 7, 10,
      // 11.
      const int32_t p = static_cast<int32_t>(r * (C + 1) + c), q = p + static_cast<int32_t>(C) + 1;
      tris.insert(tris.end(), {p, q, p + 1, p + 1, q, q + 1});
    }
  auto mesh = std::make_shared<engine::Mesh>("HeightMapDecal");
  mesh->vertices = m_Vertices;
  mesh->uv0 = std::move(uv);
  mesh->SetTriangles(std::move(tris));
  mesh->RecalculateBounds();
  m_Mesh = std::move(mesh);
  m_RowCount = static_cast<int32_t>(R);
  m_ColCount = static_cast<int32_t>(C);
  m_VerticesHeight.assign(m_Vertices.size(), 0.0f);
}

// The order is remembered even when there is no renderer to take it.
void HeightMapDecal::SetSortingOrder(int32_t order) {
  m_SortingOrder = order;
  if (auto* r = GetComponent<engine::MeshRenderer>()) r->sortingOrder = order;
}

// ---- module proxy ----

NativeDllProxyObject::Routing& NativeDllProxyObject::routing() { return Tolvane::CurrentOrWorld<Routing>(); }

// Always refuses: the bytes are counted for the log, not read or run.
bool NativeDllProxyObject::Load(const std::vector<uint8_t>& dll) {
  engine::Console::Current().Write(engine::Channel::Warning,
                                   "[NativeDllProxyObject] refused to load a code module from " + std::to_string(dll.size()) +
                                       " bytes; calls go to the script domain");
  return false;
}

// With a route set, the result is the route's own.
bool NativeDllProxyObject::Invoke(const std::string& fullClassName, const std::string& methodName, const engine::ValueList& args) {
  if (auto& r = routing().route) return r(fullClassName, methodName, args);
  engine::Console::Current().Write(engine::Channel::Warning,
                                   "[NativeDllProxyObject] refused " + fullClassName + "." + methodName + ": no script domain");
  return false;
}

// The unnamed arguments are ignored, so this acts exactly as Invoke.
bool NativeDllProxyObject::InvokeStaticMember(const std::string& fullClassName, const std::string& methodName, int32_t,
                                              const engine::Value&, const engine::Value&, const engine::ValueList& args) {
  return Invoke(fullClassName, methodName, args);
}

}  // namespace Pellon

void RegisterToolTypes(engine::TypeRegistry& registry) {
  registry.Add<Pellon::OptionMenuPanel>();
  registry.Add<Pellon::Localizer>();
  registry.Add<Pellon::ImageAutoSize>();
  registry.Add<Pellon::MirrorCamera>();
  registry.Add<Pellon::HeightMapDecal>();
}
