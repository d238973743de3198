#pragma once
// Small components page assets carry: an underline bar under every line of a plain text, a
// tool bar that keeps one button selected, two percentage labels, a two-picture switch, the
// HUD buttons handed to the scripts through a game event, and a frame-rate meter. Main thread
// only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event_handlers.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/text_generator.h"
#include "engine/type_registry.h"
#include "engine/ui_controls.h"
#include "engine/ui_graphics.h"

struct UnderlineProperty {
  engine::Color _color;
  engine::Vector3 _position;
  float _width = 0;
  float _height = 0;
  engine::Vector2 _privot;
};

// One bar per laid-out line of the text on the same object, rebuilt when the text's character
// count changes. Bars are images over one white texture the world shares, tinted with the
// text's colour; a press dims them and the release brings back the colours they had.
class TextUnderLine : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
  ENGINE_COMPONENT(TextUnderLine, "TextUnderLine", engine::Component)

 public:
  static constexpr std::string_view kBarPrefix = "underline";
  TextUnderLine() = default;

  static float GetWidth(size_t idx, const std::vector<engine::UiCharInfo>& characters);
  static engine::Vector2 GetTextAnchorPivot(engine::TextAnchor anchor);

  // Pointer down and up on the text (the input module calls these).
  void OnPointerDown();
  void OnPointerUp();
  void OnPointerDown(engine::PointerEventData&) override { OnPointerDown(); }
  void OnPointerUp(engine::PointerEventData&) override { OnPointerUp(); }

  const std::vector<engine::Ref<engine::Image>>& lines() const { return _lines; }
  int32_t buildCount() const { return buildCount_; }
  const engine::TextGenerator& generator() const { return generator_; }

 protected:
  void OnStarted() override;
  void OnStep() override;

 private:
  void RefreshGenerator();
  void Build();
  engine::Ref<engine::Text> _text;
  int32_t _curCharacterCount = 0;
  std::vector<engine::Ref<engine::Image>> _lines;
  std::vector<engine::Color> savedColors_;
  bool _isInitUnderline = false;
  bool pressed_ = false;
  int32_t buildCount_ = 0;
  engine::TextGenerator generator_;
  std::string laidOut_;  // what the generator was last given (text, size, rect)
};

class ToolBar : public engine::Component {
  ENGINE_COMPONENT(ToolBar, "ToolBar", engine::Component)

 public:
  ToolBar() = default;
  std::vector<engine::Ref<engine::Button>> m_buttons;
  std::vector<engine::AssetRef<engine::Sprite>> m_normalSprites;
  bool m_vertical = true;
  float m_interval = 10;
  int32_t m_selectedIndex = 0;
  std::function<void(int32_t)> m_clickAction;

  int32_t SelectedIndex() const { return m_selectedIndex; }
  void SetSelectedIndex(int32_t v) { Select(v); }
  void SetToolBar(std::vector<engine::Ref<engine::Button>> buttons, int32_t selectedIndex, bool isSortOn);
  void SetClickAction(std::function<void(int32_t)> clickAction) { m_clickAction = std::move(clickAction); }
  void OnClick(int32_t index) { Select(index); }

  static void Describe(engine::TypeBuilder<ToolBar>& t);

 protected:
  void OnStarted() override { Init(); }
  void OnDestroyed() override;

 private:
  void Init();
  void Reset();
  void Select(int32_t v);
  void SortOnPosition();
  engine::Image* ImageOf(size_t i) const;
  bool m_isInit = false;
};

class LoadingText : public engine::Component {
  ENGINE_COMPONENT(LoadingText, "LoadingText", engine::Component)

 public:
  LoadingText() = default;
  engine::Ref<engine::Slider> Slider;
  engine::Ref<engine::Text> Text;
  void OnSliderValueChange(float value);
  static void Describe(engine::TypeBuilder<LoadingText>& t) { t.Field("Slider", &LoadingText::Slider); }

 protected:
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  int listener_ = 0;
};

class LoadingValue : public engine::Component {
  ENGINE_COMPONENT(LoadingValue, "LoadingValue", engine::Component)

 public:
  LoadingValue() = default;
  engine::Ref<engine::Text> txt;
  float value = 0;
  int32_t cacheValue = -1;
  static void Describe(engine::TypeBuilder<LoadingValue>& t) {
    t.Field("txt", &LoadingValue::txt).Field("value", &LoadingValue::value);
  }

 protected:
  void OnStep() override;
};

class SwitchToggle : public engine::Toggle {
  ENGINE_COMPONENT(SwitchToggle, "SwitchToggle", engine::Toggle)

 public:
  SwitchToggle() = default;
  engine::AssetRef<engine::Sprite> onSprite;
  engine::AssetRef<engine::Sprite> offSprite;
  engine::Ref<engine::Image> targetImage;
  void OnValueChange(bool isOn);
  static void Describe(engine::TypeBuilder<SwitchToggle>& t) {
    t.Field("onSprite", &SwitchToggle::onSprite).Field("offSprite", &SwitchToggle::offSprite);
  }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  int listener_ = 0;
};

// Hands the HUD's buttons and main menu to the scripts half a second after it is created, on
// the client's shared clock; one destroyed before then hands nothing.
class ShieldButton : public engine::Component {
  ENGINE_COMPONENT(ShieldButton, "ShieldButton", engine::Component)

 public:
  static constexpr float kDelay = 0.5f;
  ShieldButton() = default;
  std::vector<engine::Ref<engine::SceneObject>> Buttons;
  engine::Ref<engine::SceneObject> Main_Menu;
  // Raises OnMainHudButtonRegister with (Buttons, Main_Menu).
  void Raise();
  static void Describe(engine::TypeBuilder<ShieldButton>& t) {
    t.Field("Buttons", &ShieldButton::Buttons).Field("Main_Menu", &ShieldButton::Main_Menu);
  }

 protected:
  void OnCreated() override;
};

// Frames per second over each interval of real (unscaled) time; frames of zero length are
// skipped.
class ShowFPS : public engine::Component {
  ENGINE_COMPONENT(ShowFPS, "ShowFPS", engine::Component)

 public:
  ShowFPS() = default;
  std::string m_FPS;
  float _updateInterval = 1;
  float fps() const { return _fps; }
  static void Describe(engine::TypeBuilder<ShowFPS>& t) { t.Field("_updateInterval", &ShowFPS::_updateInterval); }

 protected:
  void OnStarted() override { _timeLeft = _updateInterval; }
  void OnStep() override;

 private:
  float _accum = 0;
  int32_t _frames = 0;
  float _timeLeft = 0;
  float _fps = 0;
};

void RegisterTextDecorationTypes(engine::TypeRegistry& registry);
