// Any chat text is sized with only breaks added, and gives icons whose vertex index points into the parsed text, ranges inside it,
// and effects that stay within their budget. Never a crash, hang or unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/rich_text_markup.h"
#include "ui/text_adaption.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u32string text = engine::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  // The sizer sees the raw text first: it only inserts line breaks and swaps blanks.
  const Tolvane::AdaptionResult sized = Tolvane::MeasureText(text, 20, 230, 200, 1);
  Check(sized.text.size() >= text.size() && (sized.text.size() - text.size()) % 2 == 0);
  Check(!sized.lines.empty() && sized.totalHeight >= 0);
  std::vector<Tolvane::IconInfo> icons;
  std::vector<Tolvane::RichTextEvent> iconEvents;
  const std::u32string parsed = Tolvane::ParseIcons(text, 32, icons, iconEvents);
  Check(icons.size() == iconEvents.size());
  for (const auto& icon : icons) Check(icon.vert >= 0 && static_cast<size_t>(icon.vert) / 4 < parsed.size());
  Tolvane::TextInterpreter interpreter;
  interpreter.Parse(parsed);
  for (const auto& tag : interpreter.close)
    Check(tag->start >= 0 && tag->start <= tag->end && static_cast<size_t>(tag->end) < parsed.size());

  engine::TextGenerator generator;
  engine::TextGenerationSettings settings;
  settings.fontSize = 20;
  settings.generationExtents = {200, 120};
  generator.Populate(std::u32string_view(parsed), settings);
  Check(generator.verts().size() % 4 == 0 && generator.verts().size() <= 4 * parsed.size());
  auto verts = generator.verts();
  Tolvane::UpdateIcons(verts, 1, icons, iconEvents);
  std::vector<Tolvane::UnderlineInfo> bars;
  std::vector<Tolvane::RichTextEvent> barEvents;
  Tolvane::EffectContext context;
  context.fontSize = 20;
  Tolvane::ApplyTags(verts, interpreter.close, context, bars, barEvents);
  Check(verts.size() <= generator.verts().size() + static_cast<size_t>(Tolvane::kMaxEffectWork));
  return 0;
}
