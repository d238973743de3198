/*
 * Finds icon and material tags in decoded text and turns them into vertex effects, icon positions,
 * underline bars and click rectangles. ParseIcons swaps icon tags for placeholders,
 * TextInterpreter pairs the material tags of the resulting string, and after layout UpdateIcons
 * and ApplyTags apply both to the vertices. Everything is tied together by one convention:
 * character i of the parsed string, markup included, owns vertices 4i to 4i+3. A tag's start and
 * end are therefore character indices, both inclusive.
 */
#include "ui/rich_text_markup.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/logger.h"
#include "engine/math/html_color.h"
#include "engine/mesh_modifiers.h"

namespace Tolvane {

namespace markup {

bool IsSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decides what may form an attribute key. Full-width digits lie between two excluded ranges and so
// count as word characters, while the replacement character U+FFFD does not.
bool IsWordChar(char32_t c) {
  if (c < 0x80) return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_';
  if (IsSpace(c)) return false;
  // Punctuation blocks are not word characters; other scripts' letters are.
  if (c <= 0xBF || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) ||
      (c >= 0xFF1A && c <= 0xFF20) || c == 0xFFFD)
    return false;
  return true;
}

namespace {
constexpr std::u32string_view kIconOpen = U"<icon name=";
constexpr std::u32string_view kMaterial = U"material";
constexpr std::u32string_view kMaterialOpen = U"<material=";

// The first index ≥ i holding '>', or the size. The scanners ask with rising indices, so the
// last answer usually stands and the whole text is walked about once, with nothing allocated.
class NextGt {
 public:
  explicit NextGt(std::u32string_view text) : text_(text) {}
  size_t operator[](size_t i) {
    // The stored answer holds for i between from_ and found_, as no '>' lies in that stretch. A
    // stored size means none is left, so later calls do not scan the tail again.
    if (i < from_ || found_ < i) {
      from_ = i;
      found_ = i >= text_.size() ? text_.size() : std::min(text_.find(U'>', i), text_.size());
    }
    return found_;
  }

 private:
  std::u32string_view text_;
  size_t from_ = 1, found_ = 0;  // no answer yet: every index asks afresh
};
}  // namespace

// Accepts only tags closed by "/>" with a non-empty name that runs to the first space. "<icon
// name=a type=b/>" gives the name "a" and the attributes " type=b"; "<icon name=a/>" gives empty
// attributes. After a failure the search moves on by one character, after a match it resumes
// behind the tag.
std::vector<IconMatch> FindIconTags(std::u32string_view text) {
  std::vector<IconMatch> out;
  if (text.size() < kIconOpen.size()) return out;
  NextGt nextGt(text);
  size_t p = 0;
  while ((p = text.find(kIconOpen, p)) != std::u32string_view::npos) {
    const size_t g1 = p + kIconOpen.size();
    const size_t r = nextGt[g1];
    size_t e1 = g1;
    while (e1 < r && !IsSpace(text[e1])) ++e1;
    bool ok = false;
    IconMatch m;
    if (r < text.size() && text[r - 1] == U'/') {
      if (e1 == r && r - 1 > g1) {
        m = {{p, r + 1}, {g1, r - 1}, {r - 1, r - 1}};
        ok = true;
      } else if (e1 < r && e1 > g1) {
        m = {{p, r + 1}, {g1, e1}, {e1, r - 1}};
        ok = true;
      }
    }
    if (ok) {
      out.push_back(m);
      p = r + 1;
    } else {
      ++p;
    }
  }
  return out;
}

// Collects key=value pairs. A value runs to the next space, so "args=a=b" yields the key "args"
// with the value "a=b". A word not followed directly by '=' and a non-space character is dropped:
// in "my-key=1" the key is just "key".
std::vector<ItemMatch> FindItems(std::u32string_view text) {
  std::vector<ItemMatch> out;
  size_t p = 0;
  const size_t n = text.size();
  while (p < n) {
    if (!IsWordChar(text[p])) {
      ++p;
      continue;
    }
    size_t w = p;
    while (w < n && IsWordChar(text[w])) ++w;
    if (w < n && text[w] == U'=' && w + 1 < n && !IsSpace(text[w + 1])) {
      size_t v = w + 1;
      while (v < n && !IsSpace(text[v])) ++v;
      out.push_back({{p, w}, {w + 1, v}});
      p = v;
    } else {
      p = w;  // every later start inside this word ends at the same place and fails the same way
    }
  }
  return out;
}

// Finds opening and closing tags alike, since any number of slashes, including none, may precede
// the word. Only the prefix is checked, so "<material>" with no kind is listed too.
std::vector<Span> FindMaterialTags(std::u32string_view text) {
  std::vector<Span> out;
  NextGt nextGt(text);
  size_t p = 0;
  while ((p = text.find(U'<', p)) != std::u32string_view::npos) {
    size_t q = p + 1;
    while (q < text.size() && text[q] == U'/') ++q;
    if (text.substr(q, kMaterial.size()) == kMaterial) {
      const size_t r = nextGt[q + kMaterial.size()];
      if (r < text.size()) {
        out.push_back({p, r + 1});
        p = r + 1;
        continue;
      }
    }
    ++p;
  }
  return out;
}

// Splits an opening tag into kind and attributes: "<material=shadow x=2>" gives "shadow" and "
// x=2". An empty kind or a missing '>' is no match.
std::optional<std::pair<Span, Span>> MatchMaterialOpen(std::u32string_view text) {
  NextGt nextGt(text);
  size_t p = 0;
  while ((p = text.find(kMaterialOpen, p)) != std::u32string_view::npos) {
    const size_t g1 = p + kMaterialOpen.size();
    size_t e1 = g1;
    const size_t r = nextGt[g1];
    while (e1 < r && !IsSpace(text[e1])) ++e1;
    if (e1 > g1 && r < text.size()) return std::make_pair(Span{g1, e1}, Span{e1, r});
    ++p;
  }
  return std::nullopt;
}

}  // namespace markup

namespace {

std::string Utf8(std::u32string_view s, markup::Span span) {
  return engine::EncodeUtf8(s.substr(span.begin, span.end - span.begin));
}

engine::Color ParseColorAttribute(const std::string& value, engine::Color fallback) {
  engine::Color c;
  return engine::TryParseHtmlColor(value, c) ? c : fallback;
}

}  // namespace

float ParseNumberAttribute(std::string_view text) {
  // from_chars does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be a finite number: "+2.5" gives 2.5, while "2px", "inf" and an empty text
  // give 0.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return 0;
  return v;
}

// Unknown names are ignored. A colour that cannot be read keeps the current one, whereas an
// unreadable number becomes 0.
void Shadow::SetValue(const std::string& name, const std::string& value) {
  if (name == "c") c = ParseColorAttribute(value, c);
  else if (name == "x") x = ParseNumberAttribute(value);
  else if (name == "y") y = ParseNumberAttribute(value);
}

void GradientL::SetValue(const std::string& name, const std::string& value) {
  if (name == "from") from = ParseColorAttribute(value, from);
  else if (name == "to") to = ParseColorAttribute(value, to);
  else if (name == "x") x = ParseNumberAttribute(value);
  else if (name == "y") y = ParseNumberAttribute(value);
}

void Underline::SetValue(const std::string& name, const std::string& value) {
  if (name == "c") c = ParseColorAttribute(value, c);
  else if (name == "h") h = ParseNumberAttribute(value);
  else if (name == "event") e = value;
  else if (name == "args") args = value;
}

// Gives null for a kind with no vertex effect. Attributes are applied in the order written, so a
// repeated key ends with its last value, subject to each tag's own fallback.
std::unique_ptr<Tag> InterpretInfo::ToTag() const {
  const auto m = markup::MatchMaterialOpen(str);
  if (!m) return nullptr;
  const std::string kind = Utf8(str, m->first);
  std::unique_ptr<Tag> tag;
  if (kind == "shadow") tag = std::make_unique<Shadow>();
  else if (kind == "outline") tag = std::make_unique<Outline>();
  else if (kind == "gradient") tag = std::make_unique<GradientL>();
  else if (kind == "underline") tag = std::make_unique<Underline>();
  else return nullptr;  // a colour ("#...") or an unknown kind
  tag->start = start;
  tag->end = end;
  const std::u32string_view attrs = std::u32string_view(str).substr(m->second.begin, m->second.end - m->second.begin);
  for (const auto& item : markup::FindItems(attrs)) tag->SetValue(Utf8(attrs, item.key), Utf8(attrs, item.value));
  return tag;
}

// Pairs tags with a stack, so an inner tag is finished, and later applied, before the one around
// it. A closing tag without an opening one is skipped, and openings never closed are dropped at
// the end.
void TextInterpreter::Parse(std::u32string_view text) {
  close.clear();
  open.clear();
  for (const markup::Span& m : markup::FindMaterialTags(text)) {
    const std::u32string_view s = text.substr(m.begin, m.end - m.begin);
    if (s != U"</material>") {
      // Openings of unknown kind are pushed as well; otherwise their closing tag would end the
      // wrong range.
      open.push_back({std::u32string(s), static_cast<int32_t>(m.end), 0});
      continue;
    }
    if (open.empty()) continue;
    InterpretInfo info = std::move(open.back());
    open.pop_back();
    // The end is the last character before the closing tag. In "<material=shadow>Hi</material>"
    // start is 17 and end is 18, covering vertices 68 to 75. With nothing between the tags end is
    // start - 1, and the pair is dropped.
    info.end = static_cast<int32_t>(m.begin) - 1;
    if (info.end >= info.start)
      if (auto tag = info.ToTag()) close.push_back(std::move(tag));
  }
  open.clear();
}

std::string IconPlaceholder(int32_t faceSize) {
  const std::string f = std::to_string(faceSize);
  return "<color=#00000000><quad size=" + f + " x=" + f + " y=" + f + " width=" + f + " height=" + f + "/></color>";
}

// Copies the text with each icon tag replaced by the placeholder, and fills icons and events in
// step so that index i means the same icon in both.
std::u32string ParseIcons(std::u32string_view text, int32_t faceSize, std::vector<IconInfo>& icons,
                          std::vector<RichTextEvent>& events) {
  icons.clear();
  events.clear();
  const std::u32string placeholder = engine::DecodeUtf8(IconPlaceholder(faceSize));
  std::u32string out;
  out.reserve(text.size());
  int64_t growth = 0;
  size_t last = 0;
  for (const auto& m : markup::FindIconTags(text)) {
    IconInfo icon;
    icon.name = Utf8(text, m.name);
    const std::u32string_view attrs = text.substr(m.attributes.begin, m.attributes.end - m.attributes.begin);
    for (const auto& item : markup::FindItems(attrs)) {
      const std::string key = Utf8(attrs, item.key);
      if (key == "type") icon.type = Utf8(attrs, item.value);
      else if (key == "event") icon.e = Utf8(attrs, item.value);
      else if (key == "args") icon.args = Utf8(attrs, item.value);
    }
    icon.size = {static_cast<float>(faceSize), static_cast<float>(faceSize)};
    // Tag positions refer to the source, so growth adds what earlier replacements changed. With
    // faceSize 20 the placeholder has 69 characters: in "ab<icon name=x/>c<icon name=y/>" the
    // first icon gets vertex 8, growth becomes 69 - 14 = 55, and the second gets 4 * (17 + 55) =
    // 288.
    const int64_t vert = 4 * (static_cast<int64_t>(m.whole.begin) + growth);
    icon.vert = static_cast<int32_t>(std::min<int64_t>(vert, INT32_MAX));
    growth += static_cast<int64_t>(placeholder.size()) - static_cast<int64_t>(m.whole.end - m.whole.begin);
    // Pushed even when the event name is empty, because UpdateIcons fills the rectangles by index.
    events.push_back({{}, icon.e, icon.args});
    icons.push_back(std::move(icon));
    out.append(text.substr(last, m.whole.begin - last));
    out.append(placeholder);
    last = m.whole.end;
  }
  out.append(text.substr(last));
  return out;
}

void UpdateIcons(const std::vector<engine::UiVertex>& verts, float p, std::vector<IconInfo>& icons,
                 std::vector<RichTextEvent>& iconEvents) {
  for (size_t i = icons.size(); i-- > 0;) {
    IconInfo& icon = icons[i];
    // Layout may yield fewer vertices than the text has characters; such an icon has no position
    // to take and is not marked in range.
    if (icon.vert >= 0 && static_cast<size_t>(icon.vert) < verts.size()) {
      const auto& v = verts[static_cast<size_t>(icon.vert)].position;
      // The x coordinate moves by half the width, so a 20-wide icon is centred 10 to the right of
      // its vertex.
      icon.position = engine::Vector2(v.x * p, v.y * p) + engine::Vector2(icon.size.x * 0.5f, -5);
      icon.isInRange = true;
    }
    if (i < iconEvents.size()) iconEvents[i].rect = engine::Rect(icon.position.x, icon.position.y, icon.size.x, icon.size.y);
  }
}

namespace {

// Appends four shifted, recoloured copies of the range and then the range itself once more, so the
// glyphs follow their outline in drawing order. The source vertices keep their indices, which
// later tags rely on.
void ApplyOutline(std::vector<engine::UiVertex>& verts, size_t first, size_t last, const Shadow& t) {
  const size_t n = last - first;
  const engine::Rgba8 c = engine::Rgba8::FromColor(t.c);
  const int signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  // Reserving at least double keeps growth geometric; exact reservations would make a run of
  // outlines copy the whole buffer each time.
  if (const size_t need = verts.size() + 5 * n; verts.capacity() < need) verts.reserve(std::max(need, 2 * verts.capacity()));
  for (const auto& s : signs) {
    for (size_t k = first; k < last; ++k) {
      engine::UiVertex v = verts[k];
      v.position.x += t.x * static_cast<float>(s[0]);
      v.position.y += t.y * static_cast<float>(s[1]);
      engine::Rgba8 cc = c;
      // The outline fades with its glyph: alpha 200 over a glyph of alpha 128 gives 200 * 128 /
      // 255 = 100, and a fully transparent glyph gets an invisible outline.
      cc.a = static_cast<uint8_t>(c.a * v.color.a / 255);
      v.color = cc;
      verts.push_back(v);
    }
  }
  for (size_t k = first; k < last; ++k) verts.push_back(verts[k]);
}

// Projects each vertex on the direction (x, y) and spreads the colours over the whole range, not
// per glyph. With direction (1, 0) and x from 10 to 30, a vertex at 15 gets t = 0.25. The old
// colour is replaced, alpha included.
void ApplyGradient(std::vector<engine::UiVertex>& verts, size_t first, size_t last, const GradientL& g) {
  float lo = INFINITY, hi = -INFINITY;
  for (size_t k = first; k < last; ++k) {
    const float d = verts[k].position.x * g.x + verts[k].position.y * g.y;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  const engine::Rgba8 from = engine::Rgba8::FromColor(g.from), to = engine::Rgba8::FromColor(g.to);
  for (size_t k = first; k < last; ++k) {
    const float d = verts[k].position.x * g.x + verts[k].position.y * g.y;
    // A zero direction (or a range of one point) has no extent: every vertex takes `from`.
    const float t = hi > lo ? std::clamp((d - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
    verts[k].color = engine::Rgba8::Lerp(from, to, t);
  }
}

// Walks the bottom edges of the characters and emits one bar per line of text. Within a quad it
// reads vertex 1 as top right, 2 as bottom right and 3 as bottom left.
void ApplyUnderline(const std::vector<engine::UiVertex>& verts, const Underline& u, const EffectContext& cx,
                    std::vector<UnderlineInfo>& underlines, std::vector<RichTextEvent>& events) {
  const float p = cx.unitsPerPixel;
  // Clipped to the vertices that exist, so a range cut short by layout ends at its last laid-out
  // character. The test below leaves when not even one character remains.
  const int64_t last = std::min<int64_t>(4 * static_cast<int64_t>(u.end) + 4, static_cast<int64_t>(verts.size()));
  const int64_t first = 4 * static_cast<int64_t>(u.start);
  if (first + 2 > last - 2) return;
  auto y = [&](int64_t i) { return verts[static_cast<size_t>(i)].position.y; };
  auto x = [&](int64_t i) { return verts[static_cast<size_t>(i)].position.x; };
  float x0 = x(first + 3), refY = y(first + 3), bottom = refY;
  // Exact opaque white stands for the text's own colour, so asking for white also follows the
  // text.
  const engine::Color color =
      (u.c.r == 1 && u.c.g == 1 && u.c.b == 1 && u.c.a == 1) ? cx.textColor : u.c;
  // Closes the bar at the right edge of lastChar, using the lowest bottom met on this line so that
  // descenders are not crossed.
  auto endSegment = [&](int64_t lastChar) {
    const int64_t br = 4 * lastChar + 2;
    const float b = std::min(bottom, y(br));
    UnderlineInfo info;
    info.size = {(x(br) - x0) * p, u.h};
    // Gives the bar's centre, hung below the text by half its height, then measures it from the
    // rectangle's centre instead of the pivot: with width 200 and pivot 0, x drops by 100.
    info.position = engine::Vector2(x0 * p, b * p) + engine::Vector2(info.size.x * 0.5f, -u.h * 0.5f) +
                    engine::Vector2(cx.rectSize.x * (cx.pivot.x - 0.5f), cx.rectSize.y * (cx.pivot.y - 0.5f));
    info.color = color;
    underlines.push_back(info);
    // The click rectangle covers the text above the bar and stays in pivot space, unlike
    // info.position, because clicks arrive as local points.
    if (!u.e.empty()) events.push_back({engine::Rect(x0 * p, b * p, info.size.x, (y(4 * lastChar + 1) - b) * p), u.e, u.args});
  };
  int64_t k = u.start;
  while (4 * k + 2 <= last - 2) {
    const int64_t b = 4 * k + 2;
    const float d = std::fabs(y(b) - refY);
    const bool closes = b == last - 2;
    // A jump in the bottom edge of more than half the font size means a new line; smaller
    // differences are taken as glyph shapes. For characters 10 to 13 with a break before 12, the
    // walk closes 10 to 11 at k = 12, then 12 to 13 at the end.
    const bool lineChanged = d > static_cast<float>(cx.fontSize) * 0.5f;
    if (lineChanged || closes) {
      endSegment(lineChanged ? k - 1 : k);
      x0 = x(b + 1);
      refY = y(b + 1);
      bottom = refY;
      if (!lineChanged) break;
      // The character that changed line starts the next segment; walk it again, so the last
      // character on a new line ends a one-character segment of its own.
      if (closes) {
        endSegment(k);
        break;
      }
      continue;
    }
    bottom = std::min(bottom, y(b));
    ++k;
  }
}

}  // namespace

// Applies the tags in list order, so an effect works on colours left by earlier ones. Underline
// entries are appended, so the caller clears those lists beforehand. Returns false when the budget
// made it skip a tag.
bool ApplyTags(std::vector<engine::UiVertex>& verts, const std::vector<std::unique_ptr<Tag>>& tags,
               const EffectContext& context, std::vector<UnderlineInfo>& underlines,
               std::vector<RichTextEvent>& underlineEvents) {
  if (tags.empty()) return true;
  int64_t grow = 0;
  for (const auto& t : tags) {
    const int64_t len = std::max<int64_t>(0, static_cast<int64_t>(t->end) - t->start);
    if (t->type() == TagType::Outline) grow += len * 20;
    else if (t->type() == TagType::Shadow) grow += len * 4;
  }
  // Only an estimate to save reallocations, capped so that overlapping ranges cannot demand a huge
  // block up front; the vector can still grow beyond it.
  if (grow > 0) verts.reserve(verts.size() + static_cast<size_t>(std::max<int64_t>(16, std::min<int64_t>(grow, 1 << 24))));
  // Nested ranges of a hostile message could ask for billions of copies; past this much vertex
  // work the remaining effects are skipped.
  int64_t budget = kMaxEffectWork;
  bool skipped = false;
  for (const auto& t : tags) {
    const size_t count = verts.size();
    const size_t first = static_cast<size_t>(4 * static_cast<int64_t>(t->start));
    const size_t last = static_cast<size_t>(std::min<int64_t>(4 * static_cast<int64_t>(t->end) + 4, static_cast<int64_t>(count)));
    const int64_t span = last > first ? static_cast<int64_t>(last - first) : 0;
    // An outline costs five times its span because it appends five vertices for each one it
    // covers.
    const int64_t work = t->type() == TagType::Outline ? 5 * span : span;
    // Only the tag that does not fit is passed over; a later, cheaper one may still be applied
    // from what is left.
    if (work > budget) {
      skipped = true;
      continue;
    }
    budget -= work;
    switch (t->type()) {
      case TagType::Shadow: {
        const auto& s = static_cast<const Shadow&>(*t);
        if (first < last) engine::ApplyShadowStep(verts, first, last, engine::Rgba8::FromColor(s.c), s.x, s.y, true);
        break;
      }
      case TagType::Outline:
        if (first < last) ApplyOutline(verts, first, last, static_cast<const Shadow&>(*t));
        break;
      case TagType::Gradient:
        if (first < last) ApplyGradient(verts, first, last, static_cast<const GradientL&>(*t));
        break;
      case TagType::Underline:
        ApplyUnderline(verts, static_cast<const Underline&>(*t), context, underlines, underlineEvents);
        break;
      case TagType::None:
        break;
    }
  }
  if (skipped) Logger::LogWarning("[RichText] text effects beyond the vertex budget were skipped");
  return !skipped;
}

}  // namespace Tolvane
