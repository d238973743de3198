#pragma once
// Sizes a text bubble before its text is shown: measures the text glyph by glyph (inline icons
// at their declared size, mark-up as nothing), breaks before an icon that overflows the line,
// turns every blank into a no-break space, and sizes the text's box, an optional background
// and an optional vertical container from the measured width and height. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"

namespace Tolvane {

enum class CharType : int32_t { Char = 0, Line = 1, Icon = 2, Material = 3, Color = 4 };

struct CharInfo {
  CharType type = CharType::Char;
  float width = 0;
  float height = 0;
  std::u32string info;
  int32_t index = 0;
};

struct PreLineInfo {
  float lineHeight = 0;
  float lineWidth = 0;
};

// The tag matching every sizer shares (stateless, so nothing class-wide is kept).
class TextAdaptionIns {
 public:
  // The tags of `text` sorted by position: icons (sized by "size=", else "width=" with
  // "height=", else 0 × 0; a value that is not a number counts as 0 and logs), material and
  // colour openings and closings (0 × 0). No tag at all gives one entry at index −1.
  static void TagChar(std::vector<CharInfo>& tagList, std::u32string_view text);
};

// One sizing without the boxes: the text to show and the lines and totals it measured.
struct AdaptionResult {
  std::u32string text;
  std::vector<PreLineInfo> lines;
  float totalWidth = 0;
  float totalHeight = 0;
};
AdaptionResult MeasureText(std::u32string_view value, int32_t fontSize, float maxWidth, float maxHeight,
                           float lineSpacing);

class TextAdaption : public engine::Component {
  ENGINE_COMPONENT(TextAdaption, "Tolvane.TextAdaption", engine::Component)

 public:
  TextAdaption() = default;

  engine::Ref<engine::SceneObject> vertycal;
  engine::Ref<engine::SceneObject> bgImage;
  float maxWidth = 230;
  float maxHeight = 200;
  float totalWidth = 0;
  float totalHeight = 0;
  std::string text;

  // Sizes the boxes for `value` and returns the text to show (UTF-8).
  std::string OnStart(const std::string& value);
  // Every direct child back to local position zero, no rotation, scale one.
  void SetChildPos();
  void ClearChild();
  // The measured size of the last sizing (the totals themselves are reset after it).
  engine::Vector2 lastSize() const { return lastSize_; }

  static void Describe(engine::TypeBuilder<TextAdaption>& t);

 protected:
  void OnCreated() override { Init(); }

 private:
  void Init();
  bool initialized_ = false;
  bool vertycalMeasured_ = false;
  bool bgImageMeasured_ = false;
  int32_t fontSize_ = 14;
  engine::Vector2 vertycalSize_, bgImageSize_, selfSize_;
  engine::Vector2 lastSize_;
};

void RegisterTextAdaptionTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
