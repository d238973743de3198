/*
 * Builds a Font from a JSON description and its texture, and lays text out with the result.
 * FontFromJson checks the document piece by piece and stops at the first bad value, returning null
 * and a message that says where it was found. SetGlyphs then sorts the glyphs and fills a small
 * lookup table, and both must be in place before Find, and so Layout, can give right answers.
 * RegisterFontLoaders ties this to asset loading.
 */
#include "engine/font.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/bundles.h"
#include "engine/console.h"
#include "engine/text_generator.h"
#include "engine/world.h"
#include "loaded_textures.h"

namespace engine {

using json = nlohmann::json;

namespace {

// The constant false lets a bool function return the call directly, while one returning a pointer
// writes "return Refuse(...), nullptr" and the comma operator drops the false.
bool Refuse(std::string* error, std::string_view at, const std::string& why) {
  if (error) *error = std::string(at) + ": " + why;
  return false;
}

// One code point from `text` at `i` (moved past it); a malformed sequence reads as U+FFFD and
// moves one byte, so a bad text never stalls or reads past its end.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  // The caller must keep i below text.size(), because this byte is read unchecked.
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) return ++i, b0;
  // n counts the bytes that follow the lead byte. For E2 82 AC it is 2, so three bytes must
  // remain; if the text stops after E2 82, two remain and the E2 alone is consumed as U+FFFD.
  int n = b0 >= 0xF0 && b0 <= 0xF4 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : -1;
  if (n < 0 || text.size() - i <= static_cast<size_t>(n)) return ++i, U'\uFFFD';
  const std::u32string cp = DecodeUtf8(text.substr(i, static_cast<size_t>(n) + 1));
  if (cp.size() != 1 || cp[0] == U'\uFFFD') return ++i, U'\uFFFD';
  i += static_cast<size_t>(n) + 1;
  return cp[0];
}

// An absent optional key succeeds and leaves *out as it was. Both limits are inclusive, and the
// check runs on the double before it is narrowed to float.
bool Metric(const json& j, const char* key, bool required, float min, float* out, std::string_view at,
            std::string* error) {
  if (!j.contains(key)) return required ? Refuse(error, at, std::string(key) + ": missing") : true;
  const json& v = j[key];
  if (!v.is_number()) return Refuse(error, at, std::string(key) + ": expected a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < min || d > Font::kMaxMetric)
    return Refuse(error, at, std::string(key) + ": expected a number from " + std::to_string(static_cast<int>(min)) +
                                 " to " + std::to_string(static_cast<int>(Font::kMaxMetric)));
  *out = static_cast<float>(d);
  return true;
}

// out needs room for n floats. Elements are stored as they pass, so a failure can leave out half
// written; an absent optional key leaves the caller's defaults alone.
bool Numbers(const json& j, const char* key, size_t n, bool required, float* out, std::string_view at,
             std::string* error) {
  if (!j.contains(key)) return required ? Refuse(error, at, std::string(key) + ": missing") : true;
  const json& v = j[key];
  const std::string want = std::string(key) + ": expected " + std::to_string(n) + " numbers";
  if (!v.is_array() || v.size() != n) return Refuse(error, at, want);
  for (size_t k = 0; k < n; ++k) {
    if (!v[k].is_number()) return Refuse(error, at, want);
    const double d = v[k].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e7) return Refuse(error, at, want);
    out[k] = static_cast<float>(d);
  }
  return true;
}

}  // namespace

void Font::SetGlyphs(std::vector<Glyph> glyphs) {
  // Find searches this vector by halves, which works only while it is ordered by code.
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
  glyphs_ = std::move(glyphs);
  // Entries hold the index plus one so that 0 can mean "no glyph": the glyph at index 0 is stored
  // as 1. The loop bound keeps i + 1 within int16_t.
  ascii_.fill(0);
  for (size_t i = 0; i < glyphs_.size() && i < 0x7fff; ++i)
    if (glyphs_[i].code < ascii_.size()) ascii_[glyphs_[i].code] = static_cast<int16_t>(i + 1);
}

// Low codes are answered by the table alone, others by binary search. The pointer leads into
// glyphs_, so a later SetGlyphs invalidates it.
const Font::Glyph* Font::Find(char32_t code) const {
  if (code < ascii_.size()) return ascii_[code] ? &glyphs_[static_cast<size_t>(ascii_[code] - 1)] : nullptr;
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), code, [](const Glyph& g, char32_t c) { return g.code < c; });
  return it != glyphs_.end() && it->code == code ? &*it : nullptr;
}

// Pass null quads to measure only. Quads are appended and *missing is added to, so neither is
// reset here. With advances 10 and 12 at scale 0.5, the second glyph starts from pen 5 and the
// result is 11.
float Font::Layout(std::string_view text, float scale, std::vector<Quad>* quads, int* missing) const {
  float pen = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    const Glyph* g = Find(c);
    // A character without a glyph takes no width, so the text closes up around it.
    if (!g) {
      if (missing) ++*missing;
      continue;
    }
    if (quads)
      quads->push_back({c,
                        {pen + g->offset.x * scale, g->offset.y * scale, g->rect.width * scale, g->rect.height * scale},
                        g->uv});
    pen += g->advance * scale;
  }
  return pen;
}

std::shared_ptr<Font> FontFromJson(std::string_view file, std::string_view text, const TextureResolver& textures,
                                   std::string* error) {
  // The last argument turns parse exceptions off; bad JSON comes back as a discarded value
  // instead.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Refuse(error, file, "not a JSON object"), nullptr;
  if (!doc.contains("texture") || !doc["texture"].is_string())
    return Refuse(error, file, "texture: expected an asset name"), nullptr;
  const std::string textureName = doc["texture"].get<std::string>();
  std::shared_ptr<Texture2D> texture = textures ? textures(textureName) : nullptr;
  if (!texture) return Refuse(error, file, "texture: no texture \"" + textureName + "\""), nullptr;
  auto font = std::make_shared<Font>();
  if (!Metric(doc, "size", true, 1, &font->fontSize, file, error) ||
      !Metric(doc, "lineHeight", true, 1, &font->lineHeight, file, error))
    return nullptr;
  if (!doc.contains("glyphs") || !doc["glyphs"].is_array() || doc["glyphs"].empty())
    return Refuse(error, file, "glyphs: expected a list of glyphs"), nullptr;
  const json& list = doc["glyphs"];
  const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  std::vector<Font::Glyph> glyphs;
  std::set<char32_t> seen;
  glyphs.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = std::string(file) + ": glyphs[" + std::to_string(i) + "]";
    const json& g = list[i];
    if (!g.is_object()) return Refuse(error, at, "expected an object"), nullptr;
    if (!g.contains("char") || !g["char"].is_string()) return Refuse(error, at, "char: expected one character"), nullptr;
    bool malformed = false;
    // Exactly one code point is accepted, so both "" and "ab" are refused.
    const std::u32string cps = DecodeUtf8(g["char"].get<std::string>(), &malformed);
    if (malformed || cps.size() != 1) return Refuse(error, at, "char: expected one character"), nullptr;
    Font::Glyph glyph;
    glyph.code = cps[0];
    float rect[4] = {}, offset[2] = {};
    if (!Numbers(g, "rect", 4, true, rect, at, error) || !Numbers(g, "offset", 2, false, offset, at, error) ||
        !Metric(g, "advance", true, 0, &glyph.advance, at, error))
      return nullptr;
    // Touching the edge is allowed: in a texture 128 wide, x 120 with width 8 passes. Zero sizes
    // pass too.
    if (rect[0] < 0 || rect[1] < 0 || rect[2] < 0 || rect[3] < 0 || rect[0] + rect[2] > tw || rect[1] + rect[3] > th)
      return Refuse(error, at, "rect: leaves the texture \"" + textureName + "\" (" + std::to_string(texture->width()) +
                                   " x " + std::to_string(texture->height()) + ")"),
             nullptr;
    glyph.rect = {rect[0], rect[1], rect[2], rect[3]};
    glyph.offset = {offset[0], offset[1]};
    // The UVs are the rectangle's two corners as fractions of the texture. In a 128 x 64 texture,
    // rect 32, 0, 16, 16 gives 0.25, 0, 0.375, 0.25. A texture with a zero side skips the
    // division.
    glyph.uv = tw > 0 && th > 0 ? Vector4(rect[0] / tw, rect[1] / th, (rect[0] + rect[2]) / tw, (rect[1] + rect[3]) / th)
                                : Vector4();
    if (!seen.insert(glyph.code).second)
      return Refuse(error, at, "char: \"" + g["char"].get<std::string>() + "\" is listed twice"), nullptr;
    glyphs.push_back(glyph);
  }
  // The name drops the folder and everything from the first dot: "ui/Title.font.json" becomes
  // "Title".
  size_t slash = file.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
  font->SetName(std::string(base.substr(0, base.find('.'))));
  // This gives the pointer away, so code that needs the texture's size has to come earlier.
  font->texture = AssetRef<Texture2D>(std::move(texture));
  font->SetGlyphs(std::move(glyphs));
  return font;
}

void RegisterFontLoaders(BuiltinResources& resources) {
  auto textures = [](std::string_view name) { return FindLoadedTexture(name); };
  resources.RegisterLoader(AssetKind::Font, ".font.json", [=](std::string_view n, std::vector<std::byte> b) -> AssetPtr {
    std::string error;
    auto f = FontFromJson(std::string(n) + ".font.json",
                          std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), textures, &error);
    // The message needs a current world to reach a console; without one the load still returns
    // null, silently.
    if (!f && World::TryCurrent()) Console::Current().Write(Channel::Error, "[Font] " + error);
    return f;
  });
}

}  // namespace engine
