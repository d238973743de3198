#pragma once
// UI elements that follow a world object, a world point or another UI element (moved in the
// late step, after the scene has moved), the static UI helpers page scripts use (grey-out,
// coloured rich text, colour and button switches, popup placement), and Pellon::TextPrint, the
// typewriter that keeps rich-text mark-up in one step. Main thread only.
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"

// The tone of a UI graphic: 0 none, 1 grayscale.
class UIEffect : public engine::Component {
  ENGINE_COMPONENT(UIEffect, "UIEffect", engine::Component)
 public:
  int32_t toneMode = 0;
  static void Describe(engine::TypeBuilder<UIEffect>& t) { t.Field("toneMode", &UIEffect::toneMode); }
};

// An object carrying it is never greyed.
class InvalidUIEffect : public engine::Component {
  ENGINE_COMPONENT(InvalidUIEffect, "InvalidUIEffect", engine::Component)
};

// A screen point as a local point of a rect, seen through a camera (null: an overlay); false
// when the ray runs along the rect's plane.
bool ScreenPointToLocalPointInRectangle(const engine::RectTransform& rect, engine::Vector2 screen, const engine::Camera* camera,
                                        engine::Vector2* local);

class UIFollow : public engine::Component {
  ENGINE_COMPONENT(UIFollow, "UIFollow", engine::Component)
 public:
  engine::Ref<engine::Camera> worldCamera, uiCamera;
  engine::Ref<engine::Transform> target;
  engine::Vector3 position, offset;
  bool isFollowPos = false;
  engine::Vector2 uiOffset;

 protected:
  void OnLateStep() override;
};

class UIFollowPosition : public engine::Component {
  ENGINE_COMPONENT(UIFollowPosition, "UIFollowPosition", engine::Component)
 public:
  engine::Ref<engine::Camera> worldCamera, uiCamera;
  engine::Vector3 worldPos, offset;
  engine::Vector2 uiOffset;
  engine::Ref<engine::RectTransform> parent;

 protected:
  void OnStarted() override;
  void OnLateStep() override;
};

class UIFollowUI : public engine::Component {
  ENGINE_COMPONENT(UIFollowUI, "UIFollowUI", engine::Component)
 public:
  engine::Ref<engine::RectTransform> target;
  engine::Vector2 offset, uiOffset;

 protected:
  void OnLateStep() override;
};

struct UIHelper {
  static void SetGray(engine::SceneObject* root, bool isGray);
  static void SetGrayRecursive(engine::SceneObject* root, bool isGray);
  // "<color=#rrggbb>text</color>", each channel × 255 truncated (alpha unused).
  static std::string GetColorText(const engine::Color& color, const std::string& text);
  static float GetUIRectHeight(engine::RectTransform* transform);
  static void SetButtonEnable(engine::Button* btn, bool enable);
  static void SetUINodeColor(engine::SceneObject* uiObj, const engine::Color& color);
  static void SetUIImageColor(engine::SceneObject* uiObj, const engine::Color& color);
  static void SetUITextColor(engine::SceneObject* uiObj, const engine::Color& color);
  static engine::CanvasGroup* SetCanvasGroupAlpha(engine::Transform* trans, float alpha);
  static void SetBtnText(engine::Button* btn, const std::string& text);
  // Places the popup `rect` next to a click inside `parent`: to the right, or to the left when
  // it would leave the parent's right edge, then pushed back inside.
  static void AutoAdjustPos(const engine::Camera* uiCamera, engine::RectTransform* parent, engine::RectTransform* rect,
                            engine::Vector2 clickScreenPos, engine::Vector2 offsetPos);
  static engine::Vector2 BGUV2UIPos(engine::Vector2 bgUV);
};

namespace Pellon {

class TextPrint : public engine::Component {
  ENGINE_COMPONENT(TextPrint, "Pellon.TextPrint", engine::Component)
 public:
  float charsPerSeconds = 0.2f;  // seconds between two steps

  void StartTyperEffect(const std::string& str);
  void FinishTyperEffect();
  bool IsActive() const { return isActive; }
  // The cut points of a text: every character outside mark-up (a tag, its text and its closing
  // tag form one unit).
  static std::vector<int32_t> CutPoints(const std::string& text);

  static void Describe(engine::TypeBuilder<TextPrint>& t) { t.Field("charsPerSeconds", &TextPrint::charsPerSeconds); }

 protected:
  void OnCreated() override;
  void OnStep() override;

 private:
  void Show(const std::string& text);
  std::string content;
  float timer = 0;
  int32_t currentPos = 0;
  bool isActive = false;
  std::vector<int32_t> strLength;
};

}  // namespace Pellon

void RegisterUiHelperTypes(engine::TypeRegistry& registry);
