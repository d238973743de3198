/*
 * Holds small interface components: underlines for text, a button bar, loading labels, a
 * sprite-switching toggle, a delayed button announcement and a frame rate readout. TextUnderLine
 * and ToolBar carry most of the logic. The first lays its text out with its own generator, then
 * builds one image bar per line; the second swaps button sprites and must store the normal ones
 * before it shows a pressed one. The labels and the toggle react to value changes or poll on each
 * step, and handlers check that their component still exists before using it.
 */
#include "ui/text_decorations.h"

#include <algorithm>
#include <cmath>

#include "core/game_event_manager.h"
#include "core/helper_format.h"
#include "core/updater.h"
#include "core/world_owned.h"
#include "engine/format.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace {

// The white texture every underline bar of a world shows, tinted by its image's colour.
struct UnderlineWhite {
  std::shared_ptr<engine::Sprite> sprite;
  engine::Sprite& Get() {
    // Created on first use and then shared. Because the pixel is pure white, each bar shows
    // exactly its image's colour.
    if (!sprite) {
      auto tex = engine::Texture2D::Create("underline_white", 1, 1);
      tex->SetPixel(0, 0, 255, 255, 255, 255);
      tex->Apply();
      sprite = engine::Sprite::Create("underline_white", tex, engine::Rect(0, 0, 1, 1), {0, 0}, 100);
    }
    return *sprite;
  }
};

}  // namespace

// ---- underlines ----

float TextUnderLine::GetWidth(size_t idx, const std::vector<engine::UiCharInfo>& characters) {
  if (idx >= characters.size()) return 0;
  const float first = characters[idx].cursorPos.x;
  // A cursor that jumps back to the left marks the next line. For x values 0, 10, 20, 0 the result
  // is 20, the start of the line's last entry. On the final line it is the distance to the last
  // entry, and a lone last entry gives 0.
  for (size_t i = idx; i + 1 < characters.size(); ++i) {
    const float next = characters[i + 1].cursorPos.x;
    if (next < characters[i].cursorPos.x) return characters[i].cursorPos.x - first;
    if (i + 1 == characters.size() - 1) return next - first;
  }
  return 0;
}

// x runs 0, 0.5, 1 from left to right and y runs 0, 0.5, 1 from bottom to top. Build uses the
// result as the pivot of each bar.
engine::Vector2 TextUnderLine::GetTextAnchorPivot(engine::TextAnchor anchor) {
  switch (anchor) {
    case engine::TextAnchor::UpperLeft: return {0, 1};
    case engine::TextAnchor::UpperCenter: return {0.5f, 1};
    case engine::TextAnchor::UpperRight: return {1, 1};
    case engine::TextAnchor::MiddleLeft: return {0, 0.5f};
    case engine::TextAnchor::MiddleCenter: return {0.5f, 0.5f};
    case engine::TextAnchor::MiddleRight: return {1, 0.5f};
    case engine::TextAnchor::LowerLeft: return {0, 0};
    case engine::TextAnchor::LowerCenter: return {0.5f, 0};
    case engine::TextAnchor::LowerRight: return {1, 0};
  }
  return {0, 0};
}

void TextUnderLine::OnStarted() { _text = engine::Ref<engine::Text>(owner().GetComponent<engine::Text>()); }

void TextUnderLine::RefreshGenerator() {
  engine::Text* t = _text.get();
  if (!t) return;
  engine::RectTransform* rt = t->rectTransform();
  const engine::Vector2 size = rt ? rt->rect().size() : engine::Vector2{};
  // Laid out again only when what the layout depends on changed (colours do not count).
  std::string key = t->text;
  // The zero character separates the text from the settings, so digits at the end of the text
  // cannot be mistaken for a font size.
  key += '\0' + std::to_string(t->fontSize) + ',' + std::to_string(static_cast<int>(t->fontStyle)) + ',' +
         std::to_string(t->lineSpacing) + ',' + std::to_string(static_cast<int>(t->alignment)) + ',' +
         std::to_string(size.x) + ',' + std::to_string(size.y) + ',' + (t->supportRichText ? "r" : "p") +
         std::to_string(static_cast<int>(t->horizontalOverflow)) + std::to_string(static_cast<int>(t->verticalOverflow));
  // The key is never empty, so the first call always lays the text out.
  if (key == laidOut_) return;
  laidOut_ = std::move(key);
  engine::TextGenerationSettings s;
  s.fontSize = t->fontSize;
  s.fontStyle = t->fontStyle;
  s.lineSpacing = t->lineSpacing;
  s.richText = t->supportRichText;
  s.textAnchor = t->alignment;
  s.color = t->color;
  s.horizontalOverflow = t->horizontalOverflow;
  s.verticalOverflow = t->verticalOverflow;
  s.generationExtents = size;
  if (rt) s.pivot = rt->pivot();
  generator_.Populate(t->text, s);
}

void TextUnderLine::OnStep() {
  engine::Text* t = _text.get();
  if (!t) return;
  RefreshGenerator();
  if (!_isInitUnderline) {
    // The first build waits until there is a line to underline and tries again on each step.
    if (generator_.lineCount() == 0) return;
    _curCharacterCount = generator_.characterCount();
    _isInitUnderline = true;
    Build();
  } else if (generator_.characterCount() != _curCharacterCount) {
    _curCharacterCount = generator_.characterCount();
    Build();
  }
}

void TextUnderLine::Build() {
  engine::Text* t = _text.get();
  if (!t) return;
  ++buildCount_;
  // Only the bars this component made go; other children of the text stay.
  const std::vector<engine::Transform*> children = owner().transform().children();
  for (engine::Transform* c : children)
    if (c->owner().name().starts_with(kBarPrefix)) engine::Destroy(c->owner());
  // The bar list and the saved colours are matched by position, so they are emptied together.
  // Clearing the pressed flag keeps a later release from putting old colours on new bars.
  _lines.clear();
  savedColors_.clear();
  pressed_ = false;

  std::vector<UnderlineProperty> props;
  const auto& lines = generator_.lines();
  const auto& chars = generator_.characters();
  for (const engine::UiLineInfo& line : lines) {
    // A line may point outside the character list; it gets no bar.
    if (line.startCharIdx < 0 || static_cast<size_t>(line.startCharIdx) >= chars.size()) continue;
    const size_t first = static_cast<size_t>(line.startCharIdx);
    UnderlineProperty p;
    p._color = t->color;
    // A tenth of the font size in whole pixels, at least 1: size 24 gives 2 and size 8 gives 1.
    p._height = t->fontSize >= 10 ? static_cast<float>(t->fontSize / 10) : 1.0f;
    p._width = GetWidth(first, chars);
    // The line height is subtracted from the first character's position to put the bar at the foot
    // of the line.
    p._position = {chars[first].cursorPos.x, chars[first].cursorPos.y - line.height, 0};
    p._privot = GetTextAnchorPivot(t->alignment);
    props.push_back(p);
  }
  auto& white = Tolvane::CurrentOrWorld<UnderlineWhite>();
  // Called for its effect: it makes the sprite that is read from white.sprite in the loop.
  white.Get();
  const int a = static_cast<int>(t->alignment);
  for (size_t i = 0; i < props.size(); ++i) {
    const UnderlineProperty& p = props[i];
    auto& bar = engine::SceneObject::CreateWithRect(std::string(kBarPrefix) + std::to_string(i));
    bar.transform().SetParent(&owner().transform(), false);
    auto& img = bar.AddComponent<engine::Image>();
    // Keeps the bars from catching pointer events meant for what lies beneath them.
    img.raycastTarget = false;
    engine::RectTransform* rt = img.rectTransform();
    rt->SetPivot(p._privot);
    img.sprite = engine::AssetRef<engine::Sprite>(white.sprite);
    img.color = p._color;
    // Whole pixels, as a texture of that size would have been.
    const float w = std::isfinite(p._width) ? std::max(0.0f, std::trunc(p._width)) : 0.0f;
    const float h = std::max(0.0f, std::trunc(p._height));
    rt->SetSizeDelta({w, h});
    // The position must suit the pivot set above. A left pivot uses the line's start, a centred
    // one uses 0, and a right one uses the line's end, so a line from 30 with width 50 is placed
    // at 80. The remainder by 3 relies on the anchors running left, centre, right in each row.
    float x = p._position.x;
    if (a % 3 == 1) x = 0;                  // centred
    else if (a % 3 == 2) x = p._position.x + p._width;  // right-aligned
    rt->SetAnchoredPosition({x, p._position.y});
    _lines.push_back(engine::Ref<engine::Image>(&img));
  }
}

void TextUnderLine::OnPointerDown() {
  if (pressed_) return;  // a second press without a release keeps the saved colours
  pressed_ = true;
  savedColors_.clear();
  for (const auto& l : _lines) {
    engine::Image* img = l.get();
    // A missing bar still gets an entry, so that positions match when the colours are put back.
    savedColors_.push_back(img ? img->color : engine::Color{});
    if (img) img->color.a *= 0.7f;
  }
}

// A release without a press does nothing, which also covers bars rebuilt while the pointer was
// down.
void TextUnderLine::OnPointerUp() {
  if (!pressed_) return;
  pressed_ = false;
  for (size_t i = 0; i < _lines.size() && i < savedColors_.size(); ++i)
    if (engine::Image* img = _lines[i].get()) img->color = savedColors_[i];
}

// ---- tool bar ----

void ToolBar::Describe(engine::TypeBuilder<ToolBar>& t) {
  t.Field("m_buttons", &ToolBar::m_buttons)
      .Field("m_vertical", &ToolBar::m_vertical)
      .Field("m_interval", &ToolBar::m_interval)
      .Field("m_selectedIndex", &ToolBar::m_selectedIndex);
}

engine::Image* ToolBar::ImageOf(size_t i) const {
  engine::Button* b = i < m_buttons.size() ? m_buttons[i].get() : nullptr;
  if (!b) return nullptr;
  // The button's target graphic is preferred when it is an image; otherwise the image on the
  // button's own object is used, which may be null.
  if (auto* img = dynamic_cast<engine::Image*>(b->targetGraphic.get())) return img;
  return b->owner().GetComponent<engine::Image>();
}

void ToolBar::Init() {
  // An empty bar is not marked as done, so Init can run again once it has buttons.
  if (m_isInit || m_buttons.empty()) return;
  m_isInit = true;
  const int32_t wanted = m_selectedIndex;
  // No button shows as pressed yet, so Select must not restore a sprite for the wanted index.
  m_selectedIndex = -1;
  // The normal sprites have to be stored before Select puts a pressed one in place. A list of
  // matching size, as SetToolBar prepares, is kept.
  if (m_normalSprites.size() != m_buttons.size()) {
    m_normalSprites.assign(m_buttons.size(), {});
    for (size_t i = 0; i < m_buttons.size(); ++i)
      if (engine::Image* img = ImageOf(i)) m_normalSprites[i] = img->sprite;
  }
  // This also runs m_clickAction, so the action hears the starting selection and not only clicks.
  Select(wanted);
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (engine::Button* b = m_buttons[i].get()) {
      engine::Ref<ToolBar> self(this);
      const int32_t index = static_cast<int32_t>(i);
      b->onClick.AddListener([self, index] {
        if (ToolBar* bar = self.get()) bar->Select(index);
      });
    }
}

void ToolBar::Select(int32_t v) {
  const int32_t n = static_cast<int32_t>(std::min<size_t>(m_buttons.size(), INT32_MAX));
  // The old button is restored first, so selecting the same index again still ends with the
  // pressed sprite.
  if (m_selectedIndex >= 0 && m_selectedIndex < n)
    if (engine::Image* img = ImageOf(static_cast<size_t>(m_selectedIndex)))
      if (static_cast<size_t>(m_selectedIndex) < m_normalSprites.size())
        img->sprite = m_normalSprites[static_cast<size_t>(m_selectedIndex)];
  // An index out of range falls back to the first button: with three buttons, both 5 and -1 select
  // 0.
  if (v < 0 || v >= n) v = 0;
  m_selectedIndex = v;
  if (n > 0)
    if (engine::Button* b = m_buttons[static_cast<size_t>(v)].get())
      if (engine::Image* img = ImageOf(static_cast<size_t>(v))) img->sprite = b->pressedSprite;
  if (m_clickAction) m_clickAction(v);
}

void ToolBar::Reset() {
  if (!m_buttons.empty() && m_selectedIndex >= 0 && static_cast<size_t>(m_selectedIndex) < m_buttons.size() &&
      static_cast<size_t>(m_selectedIndex) < m_normalSprites.size())
    if (engine::Image* img = ImageOf(static_cast<size_t>(m_selectedIndex)))
      img->sprite = m_normalSprites[static_cast<size_t>(m_selectedIndex)];
  m_normalSprites.assign(m_normalSprites.size(), {});
  // Removes every listener on the buttons, including those added by other code.
  for (auto& b : m_buttons)
    if (b) b->onClick.RemoveAllListeners();
}

void ToolBar::SetToolBar(std::vector<engine::Ref<engine::Button>> buttons, int32_t selectedIndex, bool isSortOn) {
  // Must come before the new list is stored, because it restores the sprite and drops the
  // listeners of the old buttons.
  Reset();
  m_buttons = std::move(buttons);
  m_normalSprites.assign(m_buttons.size(), {});
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (engine::Image* img = ImageOf(i)) m_normalSprites[i] = img->sprite;
  if (isSortOn) SortOnPosition();
  // Lets Init run again, so the new buttons get their listeners and the starting selection.
  m_isInit = false;
  m_selectedIndex = selectedIndex;
  Init();
}

// Places buttons one after another, starting at 0. Vertical buttons 40 high with an interval of 10
// land at 0, -50 and -100. Missing buttons take no space.
void ToolBar::SortOnPosition() {
  float offset = 0;
  for (auto& b : m_buttons) {
    engine::Button* button = b.get();
    if (!button) continue;
    engine::Transform& t = button->transform();
    t.SetLocalPosition(m_vertical ? engine::Vector3(0, offset, 0) : engine::Vector3(offset, 0, 0));
    auto* rt = dynamic_cast<engine::RectTransform*>(&t);
    const engine::Vector2 size = rt ? rt->rect().size() : engine::Vector2{};
    offset -= (m_vertical ? size.y : size.x) + m_interval;
  }
}

void ToolBar::OnDestroyed() {
  for (auto& b : m_buttons)
    if (b) b->onClick.RemoveAllListeners();
  m_clickAction = nullptr;
  m_buttons.clear();
  m_normalSprites.clear();
}

// ---- loading labels ----

namespace {
std::string Percent(int64_t v) { return Helper::SafeFormat("{0}%", v); }
}  // namespace

void LoadingText::OnStarted() {
  if (engine::Slider* s = Slider.get()) {
    engine::Ref<LoadingText> self(this);
    // The handle is kept so that OnDestroyed removes just this listener and leaves others on the
    // slider.
    listener_ = s->onValueChanged.AddListener([self](float v) {
      if (LoadingText* l = self.get()) l->OnSliderValueChange(v);
    });
  }
  Text = engine::Ref<engine::Text>(owner().GetComponent<engine::Text>());
}

void LoadingText::OnDestroyed() {
  if (engine::Slider* s = Slider.get()) s->onValueChanged.RemoveListener(listener_);
}

void LoadingText::OnSliderValueChange(float value) {
  engine::Text* t = Text.get();
  if (!t) return;
  const double pct = static_cast<double>(value) * 100.0;
  // Truncated toward zero; a value outside any sane range shows its bound.
  const int64_t whole = std::isfinite(pct) ? static_cast<int64_t>(std::clamp(pct, -1e15, 1e15)) : 0;
  t->text = Percent(whole);
}

void LoadingValue::OnStep() {
  engine::Text* t = txt.get();
  if (!t) return;
  const double v = std::isfinite(value) ? std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0) : 0.0;
  const auto whole = static_cast<int32_t>(v);
  // The text is written only when the whole number changes: going from 41.2 to 41.9 writes
  // nothing, while 42.0 writes 42%.
  if (whole == cacheValue) return;
  cacheValue = whole;
  t->text = Percent(whole);
}

// ---- switch ----

void SwitchToggle::OnCreated() {
  Toggle::OnCreated();
  // Must be set before OnValueChange runs, since that method draws on this image.
  targetImage = engine::Ref<engine::Image>(dynamic_cast<engine::Image*>(targetGraphic.get()));
  // The listener only hears later changes, so the starting state is drawn by hand.
  OnValueChange(isOn);
  engine::Ref<SwitchToggle> self(this);
  listener_ = onValueChanged.AddListener([self](bool on) {
    if (SwitchToggle* s = self.get()) s->OnValueChange(on);
  });
}

void SwitchToggle::OnDestroyed() {
  onValueChanged.RemoveListener(listener_);
  Toggle::OnDestroyed();
}

void SwitchToggle::OnValueChange(bool on) {
  if (engine::Image* img = targetImage.get()) img->sprite = on ? onSprite : offSprite;
}

// ---- HUD buttons ----

void ShieldButton::OnCreated() {
  // The button may be destroyed during the delay, so the reference is checked when the call comes
  // due.
  Updater::Instance()->DelayCall(kDelay, [self = engine::Ref<ShieldButton>(*this)] {
    if (ShieldButton* s = self.get()) s->Raise();
  });
}

void ShieldButton::Raise() {
  engine::ValueList buttons;
  for (const auto& b : Buttons) buttons.push_back(engine::Value(b));
  // Receivers get two values in this order: the list of buttons, then Main_Menu.
  GameEventManager::RaiseEvent(GameEventTypes::OnMainHudButtonRegister,
                               {engine::Value(std::move(buttons)), engine::Value(Main_Menu)});
}

// ---- frame rate ----

void ShowFPS::OnStep() {
  const float dt = engine::World::Current().time().unscaledFrameTime();
  // Written as a negated test so that NaN is rejected along with zero and negative times, which
  // would spoil the division below.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  _timeLeft -= dt;
  // Sums the rate of each frame, so the result is a mean of rates: frames of 0.01 and 0.03 seconds
  // give (100 + 33.3) / 2, about 66.7.
  _accum += 1.0f / dt;
  ++_frames;
  if (_timeLeft <= 0) {
    _fps = _accum / static_cast<float>(_frames);
    m_FPS = engine::Format("{0:F1} FPS", static_cast<double>(_fps));
    // The countdown starts again from the full interval, and m_FPS keeps its text until the next
    // one ends.
    _timeLeft = _updateInterval;
    _accum = 0;
    _frames = 0;
  }
}

void RegisterTextDecorationTypes(engine::TypeRegistry& registry) {
  registry.Add<TextUnderLine>();
  registry.Add<ToolBar>();
  registry.Add<LoadingText>();
  registry.Add<LoadingValue>();
  registry.Add<SwitchToggle>();
  registry.Add<ShieldButton>();
  registry.Add<ShowFPS>();
}
