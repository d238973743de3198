#pragma once
// The UI canvas's working parts as data: the scaler that fits a root canvas to the screen,
// canvas groups, canvas renderers, images, raw images, texts (the generator comes later),
// rect masks (which also clip picking) and the selectables (buttons, toggles, toggle groups)
// with run-time listeners. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event_handlers.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/event.h"
#include "engine/render_texture.h"
#include "engine/texture.h"
#include "engine/ui_canvas.h"

namespace engine {

class Camera;

// Fits the canvas on its object to the screen: constant pixel size, or scaled from a reference
// resolution (match width or height on a log scale, expand = the smaller ratio, shrink = the
// larger). On a root canvas it also sizes the canvas rect to screen / scale and places it: at
// the screen's centre for an overlay, across the camera's view at the plane distance otherwise.
class CanvasScaler final : public Component {
  ENGINE_COMPONENT(CanvasScaler, "engine.CanvasScaler", Component)

 public:
  enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  CanvasScaler() = default;

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 width, 1 height
  float scaleFactor = 1;         // constant pixel size

  // The canvas scale for a screen size (pixels). A non-positive or non-finite reference or
  // screen gives 1.
  float ScaleFor(Vector2 screen) const;
  // Applies the scale for the world's screen now (also done each late step when it changed).
  void Apply();

  static void Describe(TypeBuilder<CanvasScaler>& t);

 protected:
  void OnEnabled() override { Apply(); }
  void OnLateStep() override;

 private:
  Vector2 appliedScreen_{-1, -1};
};

// Fades and switches a subtree: alphas multiply down the tree; a group that does not block
// raycasts hides its graphics from picking; a non-interactable group disables selectables.
// A group that ignores parent groups stops the walk upwards.
class CanvasGroup final : public Component {
  ENGINE_COMPONENT(CanvasGroup, "engine.CanvasGroup", Component)

 public:
  CanvasGroup() = default;

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The product of the enabled groups' alphas at and above `object`.
  static float AlphaAt(const SceneObject& object);
  static bool BlocksRaycastsAt(const SceneObject& object);
  static bool InteractableAt(const SceneObject& object);

  static void Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }
};

// What a graphic hands to its canvas; headless it keeps counts only.
class CanvasRenderer final : public Component {
  ENGINE_COMPONENT(CanvasRenderer, "engine.CanvasRenderer", Component)

 public:
  CanvasRenderer() = default;

  bool cull = false;
  int vertexCount = 0;
  int clearCount = 0;  // Clear calls
  void Clear() {
    vertexCount = 0;
    ++clearCount;
  }
  void SetVertexCount(int n) { vertexCount = n < 0 ? 0 : n; }

  static void Describe(TypeBuilder<CanvasRenderer>& t) { t.Field("cull", &CanvasRenderer::cull); }
};

// Clips the graphics below it (and their picking) to its own rect.
class RectMask2D final : public Component {
  ENGINE_COMPONENT(RectMask2D, "engine.RectMask2D", Component)

 public:
  RectMask2D() = default;
  // Whether a screen point lies inside the mask's rect as seen through `eventCamera` (null: overlay).
  bool Contains(Vector2 screen, const Camera* eventCamera) const;
};

// A graphic that clips to the rect masks above it.
class MaskableGraphic : public Graphic {
  ENGINE_COMPONENT(MaskableGraphic, "engine.MaskableGraphic", Graphic)

 public:
  bool maskable = true;
  bool AcceptsHit(Vector2 screen, const Camera* eventCamera) const override;

  static void Describe(TypeBuilder<MaskableGraphic>& t) { t.Field("maskable", &MaskableGraphic::maskable); }

 protected:
  MaskableGraphic() = default;
};

class Image : public MaskableGraphic {
  ENGINE_COMPONENT(Image, "engine.Image", MaskableGraphic)

 public:
  // The platform's numbering (scripts and assets store these numbers).
  enum class Type : int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  Image() = default;

  AssetRef<Sprite> sprite;
  AssetRef<Sprite> overrideSprite;  // shown instead of `sprite` while set
  std::shared_ptr<Material> material;  // none: the default UI material
  Type imageType = Type::Simple;  // "type" to scripts and assets (type() is the engine type)
  bool preserveAspect = false;
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Radial360;
  int32_t fillOrigin = 0;
  bool fillClockwise = true;
  float pixelsPerUnitMultiplier = 1;

  float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1]; NaN reads as 0.
  void SetFillAmount(float amount);
  Sprite* activeSprite() const { return overrideSprite ? overrideSprite.get() : sprite.get(); }
  bool hasBorder() const;
  // The sprite's size in pixels over pixels per unit (100 without a sprite: 0).
  float preferredWidth() const;
  float preferredHeight() const;
  // Sizes the rect to the sprite's pixel size; without a sprite nothing changes.
  void SetNativeSize();

  static void Describe(TypeBuilder<Image>& t);

 private:
  float fillAmount_ = 1;
};

class RawImage final : public MaskableGraphic {
  ENGINE_COMPONENT(RawImage, "engine.RawImage", MaskableGraphic)

 public:
  RawImage() = default;
  AssetRef<Texture2D> texture;
  // Shown in place of `texture` while set (a camera's picture).
  AssetRef<RenderTexture> renderTexture;
  Rect uvRect{0, 0, 1, 1};
  void SetNativeSize();

  static void Describe(TypeBuilder<RawImage>& t) {
    t.Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
  }
};

enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };
// 0 upper left ... 8 lower right, row by row.
enum class TextAnchor : int32_t {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

class Text : public MaskableGraphic {
  ENGINE_COMPONENT(Text, "engine.Text", MaskableGraphic)

 public:
  Text() = default;

  std::string text;
  std::string font = "Arial";
  int32_t fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool supportRichText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

  static void Describe(TypeBuilder<Text>& t);
};

// Buttons and toggles: interactable unless switched off here or by a canvas group above; the
// target graphic shows the normal, pressed or disabled colour.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  ENGINE_COMPONENT(Selectable, "engine.Selectable", Component)

 public:
  // Left-button presses show the pressed state.
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78431374f, 0.78431374f, 0.78431374f, 1};
  Color disabledColor{0.78431374f, 0.78431374f, 0.78431374f, 0.5019608f};
  AssetRef<Sprite> pressedSprite;

  // Interactable, active and enabled, and not switched off by a canvas group.
  bool IsInteractable() const;
  // The player's finger going down and up on it: the pressed colour while down.
  void Press();
  void Release();
  bool pressed() const { return pressed_; }
  // Shows the colour of the current state on the target graphic.
  void ApplyState();

  static void Describe(TypeBuilder<Selectable>& t);

 protected:
  Selectable() = default;
  void OnEnabled() override { ApplyState(); }

 private:
  bool pressed_ = false;
};

class Button final : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  ENGINE_COMPONENT(Button, "engine.Button", Selectable)

 public:
  Button() = default;
  void OnPointerClick(PointerEventData& data) override;  // left button only
  void OnSubmit(BaseEventData& data) override;
  Event<> onClick;
  // The player's click: only on an interactable button.
  void Click();
};

class Toggle;

class ToggleGroup final : public Component {
  ENGINE_COMPONENT(ToggleGroup, "engine.ToggleGroup", Component)

 public:
  ToggleGroup() = default;
  bool allowSwitchOff = true;
  // The toggles whose group is this one (their nearest group above), in hierarchy order.
  std::vector<Toggle*> toggles() const;
  bool AnyTogglesOn() const;
  void SetAllTogglesOff();

  static void Describe(TypeBuilder<ToggleGroup>& t) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
};

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  ENGINE_COMPONENT(Toggle, "engine.Toggle", Selectable)

 public:
  Toggle() = default;
  void OnPointerClick(PointerEventData& data) override;  // left button only
  void OnSubmit(BaseEventData& data) override;

  bool isOn = false;
  Ref<ToggleGroup> group;  // unset: the nearest ToggleGroup above
  Ref<Graphic> graphic;    // shown while on
  Event<bool> onValueChanged;

  ToggleGroup* activeGroup() const;
  // Sets the value (the game, or the player's tap through Click); turning one on turns the
  // other toggles of its group off. Unchanged values call nothing.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // The player's tap: only on an interactable toggle; an on toggle of a group that does not
  // allow switching off stays on.
  void Click();

  static void Describe(TypeBuilder<Toggle>& t);

 private:
  void Set(bool on, bool notify);
};

}  // namespace engine
