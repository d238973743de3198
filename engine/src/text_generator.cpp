#include "engine/text_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/math/html_color.h"

namespace engine {

std::u32string DecodeUtf8(std::string_view s, bool* malformed) {
  std::u32string out;
  out.reserve(s.size());
  bool bad = false;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07, min = 0x10000;
    int got = 1;
    if (len > 0) {
      while (got < len && i + got < n && (static_cast<unsigned char>(s[i + got]) & 0xC0) == 0x80) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + got]) & 0x3F);
        ++got;
      }
    }
    if (len == 0 || got < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      bad = true;
      i += static_cast<size_t>(got);  // skip the lead byte and the continuation bytes it took
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  if (malformed) *malformed = bad;
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

float TextGenerator::Advance(char32_t c, float size, bool bold) {
  float a = c < 0x250 ? size * 0.5f : size;
  return bold ? a * 1.1f : a;
}

namespace {

enum class Kind : uint8_t { Glyph, Tag, Quad, Newline };

struct Item {
  char32_t c = 0;
  Kind kind = Kind::Glyph;
  float adv = 0;
  float size = 0;  // what the item adds to its line's height
  Rgba8 color;
  float em = 0;  // the size in effect: zero-area items sit on this glyph bottom
};

// Longest tag the scanner looks for; a '<' without a '>' within it is plain text, so a text of
// many '<' stays linear.
constexpr size_t kMaxTagLength = 256;

bool StartsWith(std::u32string_view s, std::u32string_view p) { return s.substr(0, p.size()) == p; }

// A decimal size of at most 9 digits, clamped; anything else is not a size.
bool ParseSize(std::u32string_view v, float& out) {
  if (v.empty() || v.size() > 9) return false;
  int64_t n = 0;
  for (char32_t c : v) {
    if (c < U'0' || c > U'9') return false;
    n = n * 10 + (c - U'0');
  }
  out = static_cast<float>(std::min<int64_t>(n, TextGenerator::kMaxFontSize));
  return true;
}

// The value of attribute `key` in a quad tag body ("quad size=32 x=0 ..."), up to a blank.
std::u32string_view Attribute(std::u32string_view body, std::u32string_view key) {
  size_t at = 0;
  while ((at = body.find(key, at)) != std::u32string_view::npos) {
    const bool boundary = at == 0 || body[at - 1] == U' ';
    const size_t v = at + key.size();
    if (boundary && v < body.size() && body[v] == U'=') {
      size_t e = v + 1;
      while (e < body.size() && body[e] != U' ' && body[e] != U'/') ++e;
      return body.substr(v + 1, e - v - 1);
    }
    at = v;
  }
  return {};
}

struct Style {
  std::vector<Rgba8> colors;
  std::vector<float> sizes;
  int bold = 0;
  int italic = 0;
};

// Recognises the tag starting at text[i] ('<'); on success applies it to `style` and returns
// its length (through '>'), else 0. `quad` receives a quad's size.
size_t ScanTag(std::u32string_view text, size_t i, Style& style, float& quad) {
  const size_t limit = std::min(text.size(), i + kMaxTagLength);
  size_t j = i + 1;
  while (j < limit && text[j] != U'>' && text[j] != U'<') ++j;
  if (j >= limit || text[j] != U'>') return 0;
  const std::u32string_view body = text.substr(i + 1, j - i - 1);
  const size_t len = j - i + 1;
  quad = -1;
  if (body == U"b") return ++style.bold, len;
  if (body == U"i") return ++style.italic, len;
  if (body == U"/b") return style.bold = std::max(0, style.bold - 1), len;
  if (body == U"/i") return style.italic = std::max(0, style.italic - 1), len;
  if (body == U"/color") {
    if (!style.colors.empty()) style.colors.pop_back();
    return len;
  }
  if (body == U"/size") {
    if (!style.sizes.empty()) style.sizes.pop_back();
    return len;
  }
  if (body == U"/material" || StartsWith(body, U"material=")) return len;
  if (StartsWith(body, U"color=")) {
    std::u32string_view v = body.substr(6);
    if (v.size() >= 2 && v.front() == U'"' && v.back() == U'"') v = v.substr(1, v.size() - 2);
    Color c;
    if (!TryParseHtmlColor(EncodeUtf8(v), c)) return 0;
    style.colors.push_back(Rgba8::FromColor(c));
    return len;
  }
  if (StartsWith(body, U"size=")) {
    float s = 0;
    if (!ParseSize(body.substr(5), s)) return 0;
    style.sizes.push_back(s);
    return len;
  }
  if (body == U"quad" || body == U"quad/" || StartsWith(body, U"quad ")) {
    float s = 0;
    const std::u32string_view v = Attribute(body, U"size");
    quad = ParseSize(v, s) ? s : (style.sizes.empty() ? -2 : style.sizes.back());
    return len;
  }
  return 0;
}

struct Line {
  size_t start = 0, end = 0;  // items [start, end)
  float width = 0;
  float height = 0;
  float tall = 0;  // the tallest item: the baseline lies this far below the top
};

}  // namespace

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
  bool malformed = false;
  const std::u32string cps = DecodeUtf8(text, &malformed);
  Populate(std::u32string_view(cps), settings);
  return !malformed;
}

bool TextGenerator::Populate(std::u32string_view text, const TextGenerationSettings& s) {
  lines_.clear();
  chars_.assign(text.size(), UiCharInfo{});
  const float baseSize = static_cast<float>(std::clamp(s.fontSize, 0, kMaxFontSize));
  const bool baseBold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
  const Rgba8 baseColor = Rgba8::FromColor(s.color);
  const float spacing = std::isfinite(s.lineSpacing) ? std::clamp(s.lineSpacing, -100.0f, 100.0f) : 1.0f;

  // Items: one per character; a recognised tag's characters are all zero-area items, a quad
  // tag's first character carries the quad.
  std::vector<Item> items(text.size());
  Style style;
  for (size_t i = 0; i < text.size();) {
    const float size = style.sizes.empty() ? baseSize : style.sizes.back();
    const Rgba8 color = style.colors.empty() ? baseColor : style.colors.back();
    float quad = -1;
    size_t tagLen = 0;
    if (s.richText && text[i] == U'<') {
      Style next = style;
      tagLen = ScanTag(text, i, next, quad);
      if (tagLen) style = std::move(next);
    }
    if (tagLen) {
      for (size_t k = i; k < i + tagLen; ++k) items[k] = {text[k], Kind::Tag, 0, 0, color, size};
      if (quad != -1) {
        const float q = quad < 0 ? size : quad;
        items[i] = {text[i], Kind::Quad, q, q, color, q};
      }
      i += tagLen;
      continue;
    }
    const char32_t c = text[i];
    if (c == U'\n') {
      items[i] = {c, Kind::Newline, 0, size, color, size};
    } else if (c == U'\r') {
      items[i] = {c, Kind::Tag, 0, 0, color, size};  // takes no room; the line feed breaks
    } else {
      const bool bold = baseBold || style.bold > 0;
      items[i] = {c, Kind::Glyph, Advance(c, size, bold), size, color, size};
    }
    ++i;
  }

  // Lines: wrap at blanks and line feeds; a word longer than the line breaks where it overflows.
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  const float maxWidth = s.generationExtents.x;
  constexpr float kEps = 1e-3f;
  std::vector<Line> lines;
  size_t lineStart = 0;
  size_t lastBreak = SIZE_MAX;
  float x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.kind == Kind::Newline) {
      lines.push_back({lineStart, i + 1});
      lineStart = i + 1;
      x = 0;
      lastBreak = SIZE_MAX;
      continue;
    }
    if (wrap && it.adv > 0 && x > 0 && it.c != U' ' && x + it.adv > maxWidth + kEps) {
      if (lastBreak != SIZE_MAX && lastBreak > lineStart && lastBreak <= i) {
        lines.push_back({lineStart, lastBreak});
        lineStart = lastBreak;
        x = 0;
        for (size_t k = lastBreak; k < i; ++k) x += items[k].adv;
      } else {
        lines.push_back({lineStart, i});
        lineStart = i;
        x = 0;
      }
      lastBreak = SIZE_MAX;
    }
    x += it.adv;
    if (it.c == U' ') lastBreak = i + 1;
  }
  lines.push_back({lineStart, items.size()});

  preferredWidth_ = 0;
  preferredHeight_ = 0;
  for (Line& l : lines) {
    float w = 0, trailing = 0, tall = 0;
    for (size_t k = l.start; k < l.end; ++k) {
      w += items[k].adv;
      trailing = items[k].c == U' ' ? trailing + items[k].adv : (items[k].adv > 0 ? 0 : trailing);
      tall = std::max(tall, items[k].size);
    }
    l.width = w - trailing;
    l.tall = tall;
    l.height = LineHeight(l.start == l.end || tall == 0 ? baseSize : tall, spacing);
    preferredWidth_ = std::max(preferredWidth_, l.width);
    preferredHeight_ += l.height;
  }

  // Vertical truncation drops every line from the first that does not fit, whole.
  size_t visible = lines.size();
  float visibleHeight = preferredHeight_;
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    float acc = 0;
    visible = 0;
    for (const Line& l : lines) {
      if (acc + l.height > s.generationExtents.y + kEps) break;
      acc += l.height;
      ++visible;
    }
    visibleHeight = acc;
  }

  const int anchor = std::clamp(static_cast<int>(s.textAnchor), 0, 8);
  const float col = static_cast<float>(anchor % 3) * 0.5f;
  const float row = static_cast<float>(anchor / 3) * 0.5f;
  const float w = s.generationExtents.x, h = s.generationExtents.y;
  const float left = -s.pivot.x * w;
  float top = (1 - s.pivot.y) * h - (h - visibleHeight) * row;
  size_t visibleChars = 0;
  for (size_t li = 0; li < visible; ++li) visibleChars += lines[li].end - lines[li].start;
  // Sized once and written in place (the old quads are overwritten, not cleared first): a long
  // message is thousands of quads.
  verts_.resize(visibleChars * 4);
  UiVertex* out = verts_.data();
  for (size_t li = 0; li < visible; ++li) {
    const Line& l = lines[li];
    lines_.push_back({static_cast<int32_t>(l.start), l.height, top});
    float cx = left + (w - l.width) * col;
    for (size_t k = l.start; k < l.end; ++k) {
      const Item& it = items[k];
      chars_[k] = {{cx, top}, it.adv};
      const float right = cx + (it.kind == Kind::Tag || it.kind == Kind::Newline ? 0 : it.adv);
      // Glyphs and quads stand on the line's baseline (under its tallest item); hidden tags
      // are zero-area quads there, so a range's bottoms stay level across mark-up.
      const float bottom = top - (l.tall > 0 ? l.tall : it.em);
      const float upper = it.kind == Kind::Glyph || it.kind == Kind::Quad ? bottom + it.em : bottom;
      *out++ = {{cx, upper}, it.color, {0, 0}};
      *out++ = {{right, upper}, it.color, {1, 0}};
      *out++ = {{right, bottom}, it.color, {1, 1}};
      *out++ = {{cx, bottom}, it.color, {0, 1}};
      cx += it.adv;
    }
    top -= l.height;
  }
  return true;
}

float TextGenerator::PreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  TextGenerator g;
  g.Populate(text, s);
  return g.preferredWidth();
}

}  // namespace engine
