/*
 * Estimates how large a rich text will be and resizes its object, an enclosing box and a
 * background to fit. TagChar finds the icon, material and colour tags, and MeasureText walks the
 * text with each tag as one unit, collecting line sizes and adding line breaks before icons that
 * do not fit. TextAdaption::OnStart applies the result and returns the edited text. Init must
 * record the original sizes before the first resize, because later sizes are worked out from them.
 */
#include "ui/text_adaption.h"

#include <algorithm>

#include "core/logger.h"
#include "engine/rect_transform.h"
#include "engine/text_generator.h"
#include "engine/transform.h"
#include "engine/ui_controls.h"
#include "engine/ui_layout.h"
#include "engine/ui_graphics.h"
#include "ui/rich_text_markup.h"

namespace Tolvane {

namespace {

using markup::IsSpace;

// "key=([^>\s]+)([^>]*)": group 1 of the first match, if any.
bool FindValue(std::u32string_view s, std::u32string_view key, std::u32string_view& out) {
  size_t p = 0;
  while ((p = s.find(key, p)) != std::u32string_view::npos) {
    const size_t v = p + key.size();
    size_t e = v;
    while (e < s.size() && s[e] != U'>' && !IsSpace(s[e])) ++e;
    // An empty value does not end the search: in "size= size=12" the first match has nothing after
    // it, so the second supplies 12.
    if (e > v) {
      out = s.substr(v, e - v);
      return true;
    }
    ++p;
  }
  return false;
}

// Negative sizes become 0 and large ones stop at kMaxFontSize.
float IconNumber(std::u32string_view v) {
  const std::string text = engine::EncodeUtf8(v);
  const float f = ParseNumberAttribute(text);
  if (f == 0 && text != "0") Logger::LogWarning("[TextAdaption] icon size is not a number: " + text);
  // A hostile size cannot push the totals to infinity (or NaN).
  return std::clamp(f, 0.0f, static_cast<float>(engine::TextGenerator::kMaxFontSize));
}

// "<prefix[^>]+>" over the text.
void AddOpenings(std::vector<CharInfo>& out, std::u32string_view text, std::u32string_view prefix, CharType type) {
  size_t p = 0;
  while ((p = text.find(prefix, p)) != std::u32string_view::npos) {
    const size_t r = text.find(U'>', p + prefix.size());
    if (r == std::u32string_view::npos) return;  // no later opening can close either
    // At least one character must stand between prefix and bracket, so "<color=>" is not taken as
    // a tag and stays ordinary text.
    if (r > p + prefix.size()) {
      // Width and height are 0, so the tag takes no room on the line; its full text is kept so the
      // walk knows how far to skip.
      out.push_back({type, 0, 0, std::u32string(text.substr(p, r + 1 - p)), static_cast<int32_t>(p)});
      p = r + 1;
    } else {
      ++p;
    }
  }
}

void AddLiteral(std::vector<CharInfo>& out, std::u32string_view text, std::u32string_view lit, CharType type) {
  size_t p = 0;
  while ((p = text.find(lit, p)) != std::u32string_view::npos) {
    out.push_back({type, 0, 0, std::u32string(lit), static_cast<int32_t>(p)});
    p += lit.size();
  }
}

}  // namespace

void TextAdaptionIns::TagChar(std::vector<CharInfo>& tagList, std::u32string_view text) {
  tagList.clear();
  for (const auto& m : markup::FindIconTags(text)) {
    CharInfo info{CharType::Icon, 0, 0, std::u32string(text.substr(m.whole.begin, m.whole.end - m.whole.begin)),
                  static_cast<int32_t>(m.whole.begin)};
    const std::u32string_view attrs = text.substr(m.attributes.begin, m.attributes.end - m.attributes.begin);
    std::u32string_view v, w, h;
    // size= wins over the other two and gives a square. Width and height count only as a pair;
    // with just one of them the icon measures 0 by 0.
    if (FindValue(attrs, U"size=", v)) {
      info.width = info.height = IconNumber(v);
    } else if (FindValue(attrs, U"width=", w) && FindValue(attrs, U"height=", h)) {
      info.width = IconNumber(w);
      info.height = IconNumber(h);
    }
    tagList.push_back(std::move(info));
  }
  AddOpenings(tagList, text, U"<material=", CharType::Material);
  AddLiteral(tagList, text, U"</material>", CharType::Material);
  AddOpenings(tagList, text, U"<color=", CharType::Color);
  AddLiteral(tagList, text, U"</color>", CharType::Color);
  // The list is never left empty: MeasureText reads an entry without checking, and index -1
  // matches no position in the text.
  if (tagList.empty()) {
    tagList.push_back({CharType::Char, 0, 0, {}, -1});
    return;
  }
  // Tags were gathered kind by kind, but the walk in MeasureText needs them in text order.
  std::stable_sort(tagList.begin(), tagList.end(), [](const CharInfo& a, const CharInfo& b) { return a.index < b.index; });
}

AdaptionResult MeasureText(std::u32string_view value, int32_t fontSize, float maxWidth, float maxHeight,
                           float lineSpacing) {
  std::vector<CharInfo> tags;
  TextAdaptionIns::TagChar(tags, value);
  const float size = static_cast<float>(std::clamp(fontSize, 0, engine::TextGenerator::kMaxFontSize));

  // Characters, with each tag as one entry. A tag that starts inside one already skipped (a
  // colour inside an icon's attributes) is passed over instead of stalling the walk.
  std::vector<CharInfo> chars;
  size_t cursor = 0;
  for (size_t i = 0; i < value.size();) {
    while (cursor + 1 < tags.size() && tags[cursor].index >= 0 && static_cast<size_t>(tags[cursor].index) < i) ++cursor;
    const CharInfo& tag = tags[cursor];
    if (tag.index >= 0 && static_cast<size_t>(tag.index) == i) {
      chars.push_back(tag);
      // Jumps over the whole tag, and by at least one character, so the loop always moves on.
      i += std::max<size_t>(1, tag.info.size());
      // The cursor stays on the last tag once there are no more. Its index is then behind i, so it
      // cannot match again.
      if (cursor + 1 < tags.size()) ++cursor;
      continue;
    }
    const char32_t c = value[i];
    if (c == U'\n') chars.push_back({CharType::Line, 0, 0, std::u32string(1, c), static_cast<int32_t>(i)});
    else chars.push_back({CharType::Char, engine::TextGenerator::Advance(c, size, false), 0, std::u32string(1, c), static_cast<int32_t>(i)});
    ++i;
  }

  AdaptionResult r;
  r.text.assign(value);
  float w = 0, lh = size;
  // Counts the characters inserted so far. Positions in chars refer to the original text, so each
  // edit of r.text must add n.
  size_t n = 0;
  for (const CharInfo& e : chars) {
    w += e.width;
    switch (e.type) {
      case CharType::Icon:
        // With maxWidth 100, 90 used and an icon 20 wide, w reaches 110: the line closes at 110 +
        // 2 - 20 = 92, a break goes in before the icon, and the next line starts at 20.
        if (w > maxWidth) {
          r.lines.push_back({lh, w + 2 - e.width});
          r.text.insert(static_cast<size_t>(e.index) + n, U"\r\n");
          n += 2;
          w = e.width;
          lh = e.height;
        } else {
          lh = std::max(lh, e.height);
        }
        break;
      case CharType::Line:
        r.lines.push_back({lh, w + 2});
        w = 0;
        lh = size;
        break;
      // A character that overflows closes the line at maxWidth and starts the next one, but no
      // break is written into the text.
      case CharType::Char:
        lh = std::max(lh, size);
        if (w > maxWidth) {
          r.lines.push_back({lh, maxWidth});
          w = e.width;
          lh = size;
        }
        break;
      default:
        break;
    }
    // A no-break space keeps the text layout from wrapping at this point. It replaces one
    // character with one, so n stays the same.
    if (e.type == CharType::Char && e.info == U" ") r.text[static_cast<size_t>(e.index) + n] = 0xA0;
  }
  // The last line has no newline to close it. Empty text also ends up here and gives one line, 2
  // wide.
  r.lines.push_back({lh, w + 2});

  const float s = lineSpacing;
  for (size_t k = 0; k < r.lines.size(); ++k) {
    r.totalWidth = std::max(r.totalWidth, r.lines[k].lineWidth);
    r.totalHeight += r.lines[k].lineHeight * 1.15f;
    if (k > 0) {
      // Extra spacing is charged on the line above. Two lines of height 20 with spacing 1.5 give
      // 23 + 23 + 0.5 * 23 = 57.5.
      r.totalHeight += (s - 1) * (r.lines[k - 1].lineHeight * 1.15f);
      // The line that passes the limit is still counted, so the total can exceed maxHeight; lines
      // after it add neither height nor width.
      if (r.totalHeight > maxHeight) break;
    }
  }
  return r;
}

void TextAdaption::Init() {
  auto sizeOf = [](engine::SceneObject* o) {
    if (!o) return engine::Vector2{};
    // A layout element's preferred size takes priority over the rect, matching how OnStart writes
    // sizes back.
    if (auto* le = o->GetComponent<engine::LayoutElement>()) return engine::Vector2{le->preferredWidthValue, le->preferredHeightValue};
    auto* rt = o->GetComponent<engine::RectTransform>();
    return rt ? rt->rect().size() : engine::Vector2{};
  };
  // A box set after creation (by a script) is measured when first seen, not taken as 0 × 0.
  if (!vertycalMeasured_ && vertycal) vertycalSize_ = sizeOf(vertycal.get()), vertycalMeasured_ = true;
  if (!bgImageMeasured_ && bgImage) bgImageSize_ = sizeOf(bgImage.get()), bgImageMeasured_ = true;
  // The object's own size is taken once. Measuring it again after a resize would shift the base
  // that both boxes are computed from.
  if (initialized_) return;
  initialized_ = true;
  if (auto* t = owner().GetComponent<engine::Text>()) fontSize_ = t->fontSize;
  selfSize_ = sizeOf(&owner());
}

std::string TextAdaption::OnStart(const std::string& value) {
  Init();
  const auto* t = owner().GetComponent<engine::Text>();
  if (t) fontSize_ = t->fontSize;
  const AdaptionResult r = MeasureText(engine::DecodeUtf8(value), fontSize_, maxWidth, maxHeight, t ? t->lineSpacing : 1.0f);
  text = engine::EncodeUtf8(r.text);
  totalWidth = r.totalWidth;
  totalHeight = r.totalHeight;
  // A box with a layout element is sized through it (its layout group places it); else its rect.
  auto setSize = [](engine::SceneObject* o, engine::Vector2 size) {
    if (!o) return;
    if (auto* le = o->GetComponent<engine::LayoutElement>()) {
      le->preferredWidthValue = size.x;
      le->preferredHeightValue = size.y;
      return;
    }
    auto* rt = o->GetComponent<engine::RectTransform>();
    if (!rt) return;
    rt->SetSizeOnAxis(engine::RectAxis::Horizontal, size.x);
    rt->SetSizeOnAxis(engine::RectAxis::Vertical, size.y);
  };
  // Only the height follows the text. A box 100 high around an object first 30 high, with text of
  // 57.5, becomes 127.5; a negative result stops at 0.
  if (vertycal)
    setSize(vertycal.get(), {std::max(vertycalSize_.x, 0.0f), std::max(vertycalSize_.y + totalHeight - selfSize_.y, 0.0f)});
  // The background follows in both directions, keeping its original margin around the text.
  if (bgImage)
    setSize(bgImage.get(), {std::max(bgImageSize_.x + totalWidth - selfSize_.x, 0.0f),
                            std::max(bgImageSize_.y + totalHeight - selfSize_.y, 0.0f)});
  setSize(&owner(), {totalWidth, totalHeight});
  // The totals are cleared next, so the measured size remains available only here.
  lastSize_ = {totalWidth, totalHeight};
  totalWidth = totalHeight = 0;
  return text;
}

void TextAdaption::SetChildPos() {
  engine::Transform& tr = owner().transform();
  for (engine::Transform* c : tr.children()) {
    c->SetLocalPosition({0, 0, 0});
    c->SetLocalRotation(engine::Quaternion::identity);
    c->SetLocalScale({1, 1, 1});
  }
}

void TextAdaption::ClearChild() {
  engine::Transform& tr = owner().transform();
  // A copy of the list, so destroying children cannot disturb the loop.
  const std::vector<engine::Transform*> children = tr.children();
  for (engine::Transform* c : children) engine::Destroy(c->owner());
}

void TextAdaption::Describe(engine::TypeBuilder<TextAdaption>& t) {
  t.Field("vertycal", &TextAdaption::vertycal)
      .Field("bgImage", &TextAdaption::bgImage)
      .Field("maxWidth", &TextAdaption::maxWidth)
      .Field("maxHeight", &TextAdaption::maxHeight);
}

void RegisterTextAdaptionTypes(engine::TypeRegistry& registry) { registry.Add<TextAdaption>(); }

}  // namespace Tolvane
