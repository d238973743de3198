// Any bytes either give a font whose glyphs lie inside its atlas, sorted and each found by its
// character, or a refusal naming the file; any bytes either give a picture of exactly
// width x height x 4 bytes or a refusal naming the file and line. Never a crash or hang.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/font.h"
#include "packer_lib/pixel_text.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  if (data[0] % 2 == 0) {
    static const auto atlas = engine::Texture2D::Create("atlas", 64, 32);
    auto font = engine::FontFromJson("fuzz.font.json", text,
                                     [](std::string_view name) { return name == "atlas" ? atlas : nullptr; }, &error);
    if (!font) {
      Check(error.rfind("fuzz.font.json", 0) == 0);
      return 0;
    }
    Check(font->fontSize >= 1 && font->lineHeight >= 1 && !font->glyphs().empty());
    char32_t last = 0;
    bool first = true;
    for (const auto& g : font->glyphs()) {
      Check(first || g.code > last);
      Check(g.rect.x >= 0 && g.rect.y >= 0 && g.rect.xMax() <= 64 && g.rect.yMax() <= 32 && g.advance >= 0);
      Check(font->Find(g.code) == &g);
      last = g.code;
      first = false;
    }
    std::vector<engine::Font::Quad> quads;
    int missing = 0;
    font->Layout(text.substr(0, 256), 1, &quads, &missing);
    Check(quads.size() + static_cast<size_t>(missing) <= 256);
    return 0;
  }
  packer::PixelPicture pic;
  if (packer::ReadPixelText("fuzz.pixels.txt", text, &pic, &error))
    Check(pic.width > 0 && pic.height > 0 && pic.rgba.size() == size_t(pic.width) * pic.height * 4);
  else
    Check(error.rfind("fuzz.pixels.txt: line ", 0) == 0);
  return 0;
}
