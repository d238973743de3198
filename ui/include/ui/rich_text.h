#pragma once
// The UI text that shows inline icons and clickable words: icon tags become invisible quads
// whose places get pooled icon objects, "<material=...>" ranges become vertex effects, and
// underlined ranges get pooled bars. A click on an icon or on an underline that carries an
// event calls the click handler with the event's name and arguments; a click on neither calls
// the general delegate. Every non-empty text is sized by the TextAdaption on the same object
// first. Main thread only.
//
// Timing: a new text is parsed at once, its mesh is built in that frame's late step, and the
// icon objects and bars are placed in the next frame's step (icons appear one frame later).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "engine/camera.h"
#include "engine/ref.h"
#include "engine/text_generator.h"
#include "engine/type_registry.h"
#include "engine/event_handlers.h"
#include "engine/ui_graphics.h"
#include "platform_pool/pool.h"
#include "ui/rich_text_markup.h"

namespace Tolvane {

class TextAdaption;

class RichText : public engine::Text, public engine::IPointerClickHandler {
  ENGINE_COMPONENT(RichText, "Tolvane.RichText", engine::Text)

 public:
  // Fills an inline icon: (icon name, icon type, the spawned icon object).
  using LoadIconDelegate = Tolvane::Delegate<void(const std::string&, const std::string&, engine::SceneObject*)>;
  using OnClickedDelegate = Tolvane::Delegate<void()>;
  // (event name, event arguments); either may be none.
  using ClickHandler = std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>;
  // The template every underline bar is spawned from.
  static constexpr std::string_view kBarTemplate = "FaceImage";

  RichText() = default;

  engine::Ref<pool::SpawnPool> iconPool;
  TextInterpreter textInterpreter;
  LoadIconDelegate loadDelegate;
  OnClickedDelegate onClickedDelegate;
  ClickHandler clickHandler = [](const std::optional<std::string>&, const std::optional<std::string>&) {};
  int32_t faceSize = 32;
  engine::Vector2 offsetCenter{0.5f, 0.5f};

  // The shown text (after sizing), and the setter that sizes, parses and marks the mesh dirty.
  // Setting the value it was last given does nothing.
  const std::string& GetText() const { return text; }
  void SetText(const std::string& value);
  // Parses the current text again without sizing it.
  void UpdateText();

  // What the generator is given: the text with every icon tag replaced by its placeholder.
  const std::u32string& parsedText() const { return parsedText_; }
  const std::vector<IconInfo>& icons() const { return icons_; }
  const std::vector<UnderlineInfo>& underlines() const { return underlines_; }
  const std::vector<RichTextEvent>& iconEvents() const { return iconEvents_; }
  const std::vector<RichTextEvent>& underlineEvents() const { return underlineEvents_; }
  const std::vector<std::unique_ptr<Tag>>& tags() const { return textInterpreter.close; }
  // The last built mesh: four vertices per quad, effects included.
  const std::vector<engine::UiVertex>& mesh() const { return mesh_; }
  const engine::TextGenerator& generator() const { return generator_; }
  bool verticesDirty() const { return verticesDirty_; }
  bool meshDirty() const { return meshDirty_; }

  // Builds the mesh now (the late step does it when the text changed).
  void PopulateMesh();
  // Places icon objects and underline bars after a mesh build (the step does it).
  void PlaceObjects();

  // The click hook: a pointer click at `screen` (pixels, origin bottom left) seen through the
  // press camera (null for an overlay canvas). The input module calls it for a click released
  // on this text; `ClickAtLocal` takes the point already in the text's local coordinates.
  void OnPointerClick(engine::Vector2 screen, const engine::Camera* pressCamera);
  // The input module's click: the pointer's position through the camera it pressed with.
  void OnPointerClick(engine::PointerEventData& data) override { OnPointerClick(data.position, data.pressEventCamera()); }
  void ClickAtLocal(engine::Vector2 local);

  static void Describe(engine::TypeBuilder<RichText>& t);

 protected:
  void OnEnabled() override;
  void OnStep() override;
  void OnLateStep() override;
  void OnDestroyed() override;

 private:
  void ParseText();
  void ParseIcons();
  void ReturnIcons();
  void ReturnUnderlines();
  engine::RectTransform* Spawn(std::string_view templateName);

  TextAdaption* textAdaption_ = nullptr;
  std::string curValue_;
  std::u32string parsedText_;
  std::vector<IconInfo> icons_;
  std::vector<UnderlineInfo> underlines_;
  std::vector<RichTextEvent> iconEvents_, underlineEvents_;
  engine::TextGenerator generator_;
  std::vector<engine::UiVertex> mesh_;
  std::vector<engine::UiVertex> layout_;  // the generator's quads with icons and effects applied
  bool verticesDirty_ = false;
  bool meshDirty_ = false;
  uint64_t parseSerial_ = 0;
};

void RegisterRichTextTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
