#pragma once
// The UI root: the one object under which the interface lives (UI camera, root canvas, the
// parents of page canvases, the page canvas template and the shared mask), the design size of
// 1334 x 750 and how it adapts to the screen, the back-key poll and the disconnect on quit. Also
// the small components of page canvases: NestCanvas (per-page canvas settings) and
// Pellon::TouchArea (the invisible touch blocker).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/rect_transform.h"
#include "engine/render.h"
#include "engine/ref.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "ui/ui_bind.h"

class UIRoot : public engine::Component {
  ENGINE_COMPONENT(UIRoot, "UIRoot", engine::Component)

 public:
  static constexpr int DEFAULT_UI_WIDTH = 1334;
  static constexpr int DEFAULT_UI_HEIGHT = 750;
  static constexpr float DEFAULT_UI_ASPECT = 1334.0f / 750.0f;

  // This world's root: the last one created; null when it is gone.
  static UIRoot* S();

  engine::Ref<engine::Transform> m_PanelRoot;   // parent of page canvases; null: the root's own object
  engine::Ref<engine::Transform> m_GuideRoot;   // parent of Guide pages' canvases; null: the panel root
  engine::Ref<engine::Camera> m_UICamera;
  engine::Ref<engine::Canvas> m_RootCanvas;
  engine::Ref<engine::RectTransform> m_RootCanvasRect;
  engine::Ref<engine::RawImage> m_RawImageDefalut;
  engine::Ref<engine::Transform> m_TopUIRoot;
  engine::Ref<engine::Camera> m_TopUICamera;
  engine::Ref<engine::Canvas> m_TopUICanvas;
  engine::Ref<engine::Transform> m_TopUIPanelRoot;
  engine::Ref<engine::Canvas> m_TemplatePageCanvas;  // each page canvas clones it
  engine::Ref<engine::Transform> m_Mask;             // the shared background mask
  bool pageIsCanBack = true;                         // the back key reaches the pages only while set

  engine::Transform* panelRoot() const;
  engine::Transform* guideRoot() const;
  engine::Camera* uiCamera() const { return m_UICamera.get(); }
  engine::RectTransform* rootCanvasRect() const { return m_RootCanvasRect.get(); }
  engine::Canvas* rootCanvas() const { return m_RootCanvas.get(); }

  // The interface size in design units for a screen: wider than the design keeps the height,
  // narrower keeps the width, within 0.00001 of the design aspect both.
  static engine::Vector2 UiSizeFor(int screenWidth, int screenHeight);
  static bool IsMatchHeightFor(int screenWidth, int screenHeight);
  static bool IsMatchWidthFor(int screenWidth, int screenHeight);
  // For the world's screen.
  static engine::Vector2 uiSize();
  static bool isMatchHeight();
  static bool isMatchWidth();
  // 2 x the UI camera's orthographic size / 750 (1 without a camera).
  float uiScale() const;

  void SetDefalutPageEnabled(bool enabled);
  void HidePanel();

  // The layout lines on the engine console: the root canvas rect, then the safe-area insets and
  // switches when a safe-area manager exists.
  void Log() const;

  static void Describe(engine::TypeBuilder<UIRoot>& t);
  static void ResetClassState();

 protected:
  void OnCreated() override;
  void OnStep() override;
  void OnQuitting() override;
};

// Per-page canvas settings on the root object of a page asset.
class NestCanvas : public engine::Component {
  ENGINE_COMPONENT(NestCanvas, "NestCanvas", engine::Component)

 public:
  int32_t additionalShaderChannels = 0;  // None 0, TexCoord1 1, TexCoord2 2, TexCoord3 4, Normal 8, Tangent 16
  bool graphicRaycaster = true;          // false: the page cannot be touched
  bool ignoreReversedGraphics = true;
  bool isScaler = false;                 // carried by assets, not read

  static void Describe(engine::TypeBuilder<NestCanvas>& t) {
    t.Field("additionalShaderChannels", &NestCanvas::additionalShaderChannels)
        .Field("graphicRaycaster", &NestCanvas::graphicRaycaster)
        .Field("ignoreReversedGraphics", &NestCanvas::ignoreReversedGraphics)
        .Field("isScaler", &NestCanvas::isScaler);
  }
};

namespace Pellon {

// Draws nothing and catches every touch over its rect (the blocker of a loading page). Enabling
// clears the canvas renderer on its object.
class TouchArea : public engine::Graphic {
  ENGINE_COMPONENT(TouchArea, "Pellon.TouchArea", engine::Graphic)

 public:
  TouchArea() { raycastTarget = true; }
  bool AcceptsHit(engine::Vector2, const engine::Camera*) const override { return true; }

 protected:
  void OnEnabled() override;
};

}  // namespace Pellon

// Lifts its object's renderers to the page's order through the scripts' callback, and puts the
// hierarchy on the UI layer; when started and whenever enabled.
class UIRendererSorting : public engine::Component {
  ENGINE_COMPONENT(UIRendererSorting, "UIRendererSorting", engine::Component)

 public:
  static constexpr int kUiLayer = 5;
  int32_t offsetSorting = 1;

  using SortingAction = std::function<void(engine::Transform*, int32_t)>;
  // The scripts' callback, kept with the client's pages; empty: only the layer is set.
  static SortingAction& SetUIRendererSorting();

  static void Describe(engine::TypeBuilder<UIRendererSorting>& t) {
    t.Field("offsetSorting", &UIRendererSorting::offsetSorting);
  }

 protected:
  void OnStarted() override { Apply(); }
  void OnEnabled() override { Apply(); }

 private:
  void Apply();
};

namespace Pellon::UI {

// Gives the renderers and canvases it collected the root canvas's order plus `order`.
class UIOrder : public engine::Component {
  ENGINE_COMPONENT(UIOrder, "Pellon.UI.UIOrder", engine::Component)

 public:
  int32_t order = 0;
  engine::Ref<engine::Canvas> rootCanvas;
  std::vector<engine::Ref<engine::Renderer>> renders;
  std::vector<engine::Ref<engine::Canvas>> allCanvas;

  // Parents `obj` here (world placement kept) and lists its renderers and canvases and those of
  // its active descendants.
  void addObject(engine::SceneObject* obj);
  // Every listed renderer and canvas (those still alive) at the root canvas's order (0 without
  // one) + order.
  void setOrder();

  static void Describe(engine::TypeBuilder<UIOrder>& t) {
    t.Field("order", &UIOrder::order).Field("rootCanvas", &UIOrder::rootCanvas);
  }

 protected:
  void OnCreated() override;

 private:
  void Collect(engine::SceneObject& obj);
};

}  // namespace Pellon::UI

namespace Pellon {

// Gives the renderers of the particle systems under `panel` the order of the nearest canvas at
// or above `panel`, once when started.
class UIParticleOrder : public engine::Component {
  ENGINE_COMPONENT(UIParticleOrder, "Pellon.UIParticleOrder", engine::Component)

 public:
  engine::Ref<engine::SceneObject> panel;

  static void Describe(engine::TypeBuilder<UIParticleOrder>& t) { t.Field("panel", &UIParticleOrder::panel); }

 protected:
  void OnStarted() override;
};

}  // namespace Pellon

// UIBind, UIRoot, NestCanvas, Pellon::TouchArea and the sorting components, for assets that
// name them.
void RegisterUiRootTypes(engine::TypeRegistry& registry);
