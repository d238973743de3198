#pragma once
// The UI root (least form: the current root, its panel root and its layout line) and the
// bindings component of page assets.
#include <string>

#include "engine/component.h"
#include "engine/math/rect.h"
#include "engine/ref.h"
#include "engine/transform.h"

// The named bindings of a page asset (filled in by the UI framework).
class UIBind : public engine::Component {
  ENGINE_COMPONENT(UIBind, "UIBind", engine::Component)
};

class UIRoot : public engine::Component {
  ENGINE_COMPONENT(UIRoot, "UIRoot", engine::Component)

 public:
  static constexpr int DEFAULT_UI_WIDTH = 1334;
  static constexpr int DEFAULT_UI_HEIGHT = 750;

  // The current root: the last one created; null when it is gone.
  static UIRoot* S() { return s_Root.get(); }

  // Parent of page canvases; null: the root's own object.
  engine::Ref<engine::Transform> m_PanelRoot;
  engine::Transform* panelRoot() const;

  // The root canvas rectangle (until canvases exist: centred on the origin, design size).
  engine::Rect m_RootCanvasRect{-DEFAULT_UI_WIDTH / 2.0f, -DEFAULT_UI_HEIGHT / 2.0f, DEFAULT_UI_WIDTH,
                                DEFAULT_UI_HEIGHT};

  // Writes "x:{0},y:{1},width:{2},height:{3}" of the root canvas rectangle to the engine console
  // (the safe-area line follows once a safe-area manager exists).
  void Log() const;

  static void ResetClassState() { s_Root = {}; }

 protected:
  void OnCreated() override;

 private:
  static inline engine::Ref<UIRoot> s_Root;
};
