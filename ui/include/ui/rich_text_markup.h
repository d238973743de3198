#pragma once
// The rich text's own mark-up, read by hand-written scanners (chat messages are outside input,
// so no backtracking regular expressions): icon tags become invisible quad placeholders, and
// "<material=KIND ...>...</material>" ranges become vertex effects (shadow, outline, gradient,
// underline) applied to the generator's vertices, four per character. Indices count code
// points.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/text_generator.h"

namespace Tolvane {

namespace markup {
// Blank as the tags' "\s" reads it (Unicode spaces included); word character as "\w".
bool IsSpace(char32_t c);
bool IsWordChar(char32_t c);

struct Span {
  size_t begin = 0, end = 0;  // [begin, end)
};
// "<icon name=([^>\s]+)([^>]*)/>" over the whole text, leftmost first.
struct IconMatch {
  Span whole, name, attributes;
};
std::vector<IconMatch> FindIconTags(std::u32string_view text);
// "(\w+)=([^\s]+)" over a text, leftmost first.
struct ItemMatch {
  Span key, value;
};
std::vector<ItemMatch> FindItems(std::u32string_view text);
// "</*material[^>]*>" over the whole text.
std::vector<Span> FindMaterialTags(std::u32string_view text);
// "<material=([^>\s]+)([^>]*)>": the first match in `text`.
std::optional<std::pair<Span, Span>> MatchMaterialOpen(std::u32string_view text);
}  // namespace markup

enum class TagType : int32_t { None = 0, Shadow = 1, Outline = 2, Gradient = 3, Underline = 4 };

class Tag {
 public:
  virtual ~Tag() = default;
  virtual TagType type() const { return TagType::None; }
  virtual void SetValue(const std::string& name, const std::string& value) { (void)name, (void)value; }
  int32_t start = 0;
  int32_t end = 0;  // inclusive
};

class Shadow : public Tag {
 public:
  TagType type() const override { return TagType::Shadow; }
  void SetValue(const std::string& name, const std::string& value) override;
  engine::Color c = engine::Color::black;
  float x = 1;
  float y = -1;
};

class Outline : public Shadow {
 public:
  TagType type() const override { return TagType::Outline; }
};

class GradientL : public Tag {
 public:
  TagType type() const override { return TagType::Gradient; }
  void SetValue(const std::string& name, const std::string& value) override;
  engine::Color from = engine::Color::white;
  engine::Color to = engine::Color::black;
  float x = 0;
  float y = -1;
};

class Underline : public Tag {
 public:
  TagType type() const override { return TagType::Underline; }
  void SetValue(const std::string& name, const std::string& value) override;
  engine::Color c = engine::Color::white;
  float h = 1.5f;
  std::string e;
  std::string args;
};

// A number attribute: a float, or 0 when the text is not one (or not finite).
float ParseNumberAttribute(std::string_view text);

struct InterpretInfo {
  std::u32string str;
  int32_t start = 0;
  int32_t end = 0;
  // The tag this opening tag and its range make; null for no effect.
  std::unique_ptr<Tag> ToTag() const;
};

class TextInterpreter {
 public:
  static constexpr std::string_view TagSuffix = "</material>";
  // The finished ranges of `text`, in order of closing.
  void Parse(std::u32string_view text);
  std::vector<std::unique_ptr<Tag>> close;
  std::vector<InterpretInfo> open;
};

struct IconInfo {
  std::string name;
  std::string type;
  engine::Vector2 position;
  engine::Vector2 size;
  int32_t vert = 0;
  std::optional<std::string> e;
  std::optional<std::string> args;
  bool isInRange = false;
  engine::Ref<engine::RectTransform> trans;  // the spawned icon object, none until spawned
};

struct UnderlineInfo {
  engine::Vector2 position;
  engine::Vector2 size;
  engine::Color color;
  engine::Ref<engine::RectTransform> trans;  // the spawned bar
};

struct RichTextEvent {
  engine::Rect rect;
  std::optional<std::string> name;
  std::optional<std::string> args;
};

// The placeholder that stands in for an icon of side `faceSize`.
std::string IconPlaceholder(int32_t faceSize);

// Replaces every icon tag of `text` by its placeholder; fills `icons` and their `events`.
// Returns the text for the generator.
std::u32string ParseIcons(std::u32string_view text, int32_t faceSize, std::vector<IconInfo>& icons,
                          std::vector<RichTextEvent>& events);

// What the effects need from the text component.
struct EffectContext {
  float unitsPerPixel = 1;
  int32_t fontSize = 14;
  engine::Color textColor = engine::Color::white;
  engine::Vector2 rectSize;
  engine::Vector2 pivot{0.5f, 0.5f};
};

// Places the icons from the generator's vertices (last to first), then applies every tag to
// `verts` in order; underlines add bars and, with an event, click rectangles.
void UpdateIcons(const std::vector<engine::UiVertex>& verts, float unitsPerPixel, std::vector<IconInfo>& icons,
                 std::vector<RichTextEvent>& iconEvents);
// Vertex work (copies and recolourings) one population may spend on effects.
inline constexpr int64_t kMaxEffectWork = int64_t{1} << 22;
// False (and one log line) when effects past the budget were skipped.
bool ApplyTags(std::vector<engine::UiVertex>& verts, const std::vector<std::unique_ptr<Tag>>& tags,
               const EffectContext& context, std::vector<UnderlineInfo>& underlines,
               std::vector<RichTextEvent>& underlineEvents);

}  // namespace Tolvane
