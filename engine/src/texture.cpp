/*
 * Reads and writes PNG data, keeps it as textures, and builds sprites from JSON that names a
 * texture and pixel rects. Bytes pass CheckChunks before libpng sees them. FromPng reads just the
 * header and keeps the compressed bytes, and pixels() decodes them on first use. JSON text goes
 * through SpriteFromJson or SpriteListFromJson, both of which end in Sprite::Create, where the
 * geometry is checked. Failures travel as a false or null result plus an error string, and the
 * loaders at the bottom turn that string into a console line. Pixel rows are held bottom first
 * throughout, so y and v grow upwards.
 */
#include "engine/texture.h"

#include <png.h>

#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/bundles.h"
#include "engine/console.h"
#include "engine/world.h"
#include "loaded_textures.h"

namespace engine {

using json = nlohmann::json;

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG numbers are big-endian: bytes 00 00 01 00 give 256. Each byte is widened to uint32_t before
// the shift, so a top byte of 0x80 or more never reaches a sign bit.
uint32_t Be32(const std::byte* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Returns false so that a caller can report and leave in one statement. The error pointer may be
// null, in which case the text is dropped.
bool Refuse(std::string* error, std::string_view name, const std::string& why) {
  if (error) *error = std::string(name) + ": " + why;
  return false;
}

// Walks the chunks: every one whole (length, type, data, CRC), IHDR first, IEND last with
// nothing after it. libpng's own reader stops early on a cut file only once it decodes.
bool CheckChunks(std::string_view name, std::span<const std::byte> b, uint32_t* width, uint32_t* height, std::string* error) {
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return Refuse(error, name, "not a PNG file (bad signature)");
  size_t at = 8;
  bool first = true;
  for (;;) {
    // A chunk has 12 bytes besides its data: 4 of length, 4 of type, 4 of CRC. `at` never passes
    // b.size(), so the unsigned subtraction cannot wrap. A file that ends without IEND is caught
    // here too, with 0 bytes left.
    if (b.size() - at < 12) return Refuse(error, name, "truncated PNG: chunk at byte " + std::to_string(at) + " is cut short");
    uint32_t length = Be32(b.data() + at);
    // The test above makes `- 12` valid. With 30 bytes left a chunk may hold at most 18 bytes of
    // data. Comparing against what is left, and not adding to `at`, keeps a huge length from
    // overflowing the sum.
    if (length > 0x7fffffffu || length > b.size() - at - 12)
      return Refuse(error, name, "truncated PNG: chunk at byte " + std::to_string(at) + " runs past the end");
    std::string type(reinterpret_cast<const char*>(b.data() + at + 4), 4);
    if (first) {
      // IHDR data is 13 bytes and opens with width and height, 4 bytes each, which is why they are
      // read 8 and 12 bytes from the chunk's start.
      if (type != "IHDR" || length != 13) return Refuse(error, name, "malformed PNG: the header chunk is missing");
      *width = Be32(b.data() + at + 8);
      *height = Be32(b.data() + at + 12);
      first = false;
    }
    at += 12 + size_t(length);
    if (type == "IEND") break;
  }
  if (at != b.size()) return Refuse(error, name, "malformed PNG: " + std::to_string(b.size() - at) + " bytes after the end chunk");
  return true;
}

// Ties png_image_free to scope, so each early return in ReadPng releases what libpng allocated.
// That matters most for the header-only read, which never reaches png_image_finish_read.
struct ImageGuard {
  png_image image{};
  ImageGuard() {
    image.version = PNG_IMAGE_VERSION;
  }
  ~ImageGuard() { png_image_free(&image); }
};

}  // namespace

// With `pixels` false this stops after the header, and damage inside the compressed data goes
// unnoticed until a full read. On a failed decode `out` already has its size but rgba is empty,
// because the decoded buffer is moved in last.
bool ReadPng(std::string_view name, std::span<const std::byte> bytes, bool pixels, PngImage* out, std::string* error) {
  uint32_t w = 0, h = 0;
  if (!CheckChunks(name, bytes, &w, &h, error)) return false;
  if (w == 0 || h == 0) return Refuse(error, name, "malformed PNG: zero width or height");
  // The side limit is tested before the pixel buffer is sized, so a tiny file that claims enormous
  // dimensions costs no memory.
  if (w > kMaxTextureSide || h > kMaxTextureSide)
    return Refuse(error, name, "oversized PNG: " + std::to_string(w) + " x " + std::to_string(h) + " exceeds " +
                                   std::to_string(kMaxTextureSide) + " a side");
  ImageGuard g;
  if (!png_image_begin_read_from_memory(&g.image, bytes.data(), bytes.size()))
    return Refuse(error, name, std::string("malformed PNG: ") + g.image.message);
  // The buffer below is sized from w and h while libpng writes by its own width and height, so the
  // two must agree.
  if (g.image.width != w || g.image.height != h) return Refuse(error, name, "malformed PNG: inconsistent header");
  out->width = w;
  out->height = h;
  out->rgba.clear();
  if (!pixels) return true;
  // libpng converts whatever colour type the file has to four 8-bit channels, hence the 4 bytes
  // per pixel here and everywhere else in the texture code.
  g.image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  // A negative stride stores the rows bottom first, as textures hold them.
  const png_int_32 stride = -static_cast<png_int_32>(w * 4);
  if (!png_image_finish_read(&g.image, nullptr, rgba.data(), stride, nullptr))
    return Refuse(error, name, std::string("malformed PNG: ") + g.image.message);
  if (PNG_IMAGE_FAILED(g.image)) return Refuse(error, name, std::string("malformed PNG: ") + g.image.message);
  out->rgba = std::move(rgba);
  return true;
}

// Takes rows bottom first, as ReadPng delivers them, and flips them back with the same negative
// stride. An empty result means failure: a zero side, a buffer of the wrong size (2 x 3 pixels
// need exactly 24 bytes), or an error from libpng.
std::vector<std::byte> WritePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  if (width == 0 || height == 0 || rgba.size() != size_t(width) * height * 4) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  const png_int_32 stride = -static_cast<png_int_32>(width * 4);
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size needed. The second call does the writing and
  // sets `size` to the bytes used, to which the vector is then trimmed.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), stride, nullptr)) return {};
  std::vector<std::byte> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), stride, nullptr)) return {};
  out.resize(size);
  return out;
}

// ---- texture ----

std::shared_ptr<Texture2D> Texture2D::FromPng(std::string name, std::vector<std::byte> bytes) {
  // Only the header is decoded here, so loading stays cheap and width and height are known at
  // once. The bytes are moved into the texture after the check, since ReadPng still has to read
  // them.
  PngImage info;
  std::string error;
  if (!ReadPng(name + ".png", bytes, false, &info, &error)) {
    if (World::TryCurrent()) Console::Current().Write(Channel::Error, "[Texture] " + error);
    return nullptr;
  }
  std::shared_ptr<Texture2D> t(new Texture2D());
  t->SetName(std::move(name));
  t->width_ = info.width;
  t->height_ = info.height;
  t->png_ = std::move(bytes);
  return t;
}

// Sides above the limit are clamped without a message, so callers should read the size back from
// the texture. The pixels start as transparent black.
std::shared_ptr<Texture2D> Texture2D::Create(std::string name, uint32_t width, uint32_t height) {
  if (width > kMaxTextureSide) width = kMaxTextureSide;
  if (height > kMaxTextureSide) height = kMaxTextureSide;
  std::shared_ptr<Texture2D> t(new Texture2D());
  t->SetName(std::move(name));
  t->width_ = width;
  t->height_ = height;
  t->pixels_.assign(size_t(width) * height * 4, 0);
  // There are no PNG bytes behind this texture. Without the flag pixels() would try to decode an
  // empty png_ and log an error.
  t->decoded_ = true;
  return t;
}

const std::vector<uint8_t>& Texture2D::pixels() {
  if (!decoded_) {
    // Set before the attempt, so a broken image is decoded and logged once and not on every call.
    // After a failure the returned vector is empty, which callers must expect.
    decoded_ = true;
    PngImage img;
    std::string error;
    if (ReadPng(name() + ".png", png_, true, &img, &error))
      pixels_ = std::move(img.rgba);
    else if (World::TryCurrent())
      Console::Current().Write(Channel::Error, "[Texture] " + error);
  }
  return pixels_;
}

void Texture2D::SetPixel(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (x >= width_ || y >= height_) return;
  // Forces the decode first; a later one would overwrite the pixel set here. If decoding failed,
  // the buffer is still empty and the next line replaces it with a cleared one of full size.
  pixels();
  if (pixels_.size() != size_t(width_) * height_ * 4) pixels_.assign(size_t(width_) * height_ * 4, 0);
  // Row y counts from the bottom. In a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4
  // = 36.
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

// ---- sprites ----

Vector4 Sprite::outerUV() const {
  Texture2D* t = texture.get();
  if (!t || t->width() == 0 || t->height() == 0) return {};
  float w = float(t->width()), h = float(t->height());
  return {rect.x / w, rect.y / h, rect.xMax() / w, rect.yMax() / h};
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, AssetRef<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border, std::string* error) {
  // Captures `name` by reference, so it may be called only before the name is moved into the
  // sprite.
  auto fail = [&](const std::string& why) -> std::shared_ptr<Sprite> {
    if (error) *error = "sprite " + name + ": " + why;
    return nullptr;
  };
  Texture2D* t = texture.get();
  if (!t) return fail("no texture");
  auto finite = [](float v) { return std::isfinite(v); };
  // The finite tests are needed because a comparison with NaN is false, so a NaN would slip past
  // each of the range tests after them.
  if (!finite(rect.x) || !finite(rect.y) || !finite(rect.width) || !finite(rect.height) || rect.x < 0 || rect.y < 0 ||
      rect.width <= 0 || rect.height <= 0 || rect.xMax() > float(t->width()) || rect.yMax() > float(t->height()))
    return fail("rect leaves the " + std::to_string(t->width()) + " x " + std::to_string(t->height()) + " texture");
  // x and z share the rect's width, y and w its height. In a rect 32 wide, x = 20 with z = 12 just
  // fits and z = 13 is refused.
  if (!finite(border.x) || !finite(border.y) || !finite(border.z) || !finite(border.w) || border.x < 0 || border.y < 0 ||
      border.z < 0 || border.w < 0 || border.x + border.z > rect.width || border.y + border.w > rect.height)
    return fail("border exceeds the rect");
  // The pivot needs only to be finite; it may lie outside the rect.
  if (!finite(pivot.x) || !finite(pivot.y)) return fail("pivot is not a number");
  if (!(pixelsPerUnit > 0) || !finite(pixelsPerUnit)) return fail("pixelsPerUnit must be above 0");
  auto s = std::make_shared<Sprite>();
  s->SetName(std::move(name));
  s->texture = std::move(texture);
  s->rect = rect;
  s->border = border;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit;
  return s;
}

// Linear search by exact name. The pointer belongs to the list and lasts only as long as the
// sprite stays in it.
Sprite* SpriteList::Find(std::string_view spriteName) const {
  for (const auto& s : sprites)
    if (s->name() == spriteName) return s.get();
  return nullptr;
}

namespace {

// Sprite numbers are pixels and fractions; anything beyond this is a broken file, and a double
// outside float's range must not be narrowed.
bool InRange(double v) { return std::isfinite(v) && std::fabs(v) <= 1e7; }

// An absent optional key leaves `out` as it was, so callers put their defaults there first. On a
// bad element the earlier ones are already written, which is harmless because the caller gives up.
bool ReadFloats(const json& j, const char* key, size_t n, float* out, bool required, std::string_view at, std::string* error) {
  if (!j.contains(key)) {
    if (required) return Refuse(error, at, std::string(key) + ": missing");
    return true;
  }
  const json& v = j[key];
  if (!v.is_array() || v.size() != n) return Refuse(error, at, std::string(key) + ": expected " + std::to_string(n) + " numbers");
  for (size_t i = 0; i < n; ++i) {
    if (!v[i].is_number() || !InRange(v[i].get<double>()))
      return Refuse(error, at, std::string(key) + ": expected " + std::to_string(n) + " numbers");
    out[i] = static_cast<float>(v[i].get<double>());
  }
  return true;
}

std::shared_ptr<Sprite> SpriteFrom(const json& j, std::string name, const AssetRef<Texture2D>& texture, std::string_view at,
                                   std::string* error) {
  // The comma expression reports the error and then yields the null pointer to return. The same
  // form is used throughout the JSON readers.
  if (!j.is_object()) return Refuse(error, at, "expected an object"), nullptr;
  // Values for keys the JSON leaves out: no border, a centred pivot and 100 pixels per unit. Only
  // rect is required.
  float rect[4] = {}, border[4] = {}, pivot[2] = {0.5f, 0.5f}, ppu = 100;
  if (!ReadFloats(j, "rect", 4, rect, true, at, error) || !ReadFloats(j, "border", 4, border, false, at, error) ||
      !ReadFloats(j, "pivot", 2, pivot, false, at, error))
    return nullptr;
  if (j.contains("pixelsPerUnit")) {
    if (!j["pixelsPerUnit"].is_number() || !InRange(j["pixelsPerUnit"].get<double>()))
      return Refuse(error, at, "pixelsPerUnit: expected a number"), nullptr;
    ppu = static_cast<float>(j["pixelsPerUnit"].get<double>());
  }
  std::string why;
  auto s = Sprite::Create(std::move(name), texture, {rect[0], rect[1], rect[2], rect[3]}, {pivot[0], pivot[1]}, ppu,
                          {border[0], border[1], border[2], border[3]}, &why);
  if (!s) Refuse(error, at, why);
  return s;
}

// The resolver may be an empty function, which counts as finding nothing. In each failing case the
// error is written and the reference comes back empty, so callers test only the reference.
AssetRef<Texture2D> TextureOf(const json& doc, std::string_view file, const TextureResolver& textures, std::string* error) {
  if (!doc.contains("texture") || !doc["texture"].is_string()) {
    Refuse(error, file, "texture: expected an asset name");
    return {};
  }
  std::string name = doc["texture"].get<std::string>();
  std::shared_ptr<Texture2D> t = textures ? textures(name) : nullptr;
  if (!t) Refuse(error, file, "texture: no texture \"" + name + "\"");
  return AssetRef<Texture2D>(std::move(t));
}

// Drops the folders and everything from the first dot: "ui/icons.atlas.json" becomes "icons", and
// "a.b.sprite.json" becomes "a".
std::string StemOf(std::string_view file) {
  size_t slash = file.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
  return std::string(base.substr(0, base.find('.')));
}

}  // namespace

std::shared_ptr<Sprite> SpriteFromJson(std::string_view file, std::string_view text, const TextureResolver& textures,
                                       std::string* error) {
  // The last argument turns exceptions off; bad text then gives a discarded value, which the next
  // line tests.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Refuse(error, file, "not a JSON object"), nullptr;
  AssetRef<Texture2D> t = TextureOf(doc, file, textures, error);
  if (!t) return nullptr;
  return SpriteFrom(doc, StemOf(file), t, file, error);
}

// All or nothing: one bad entry fails the whole list. The texture is resolved once and shared by
// all the sprites.
std::shared_ptr<SpriteList> SpriteListFromJson(std::string_view file, std::string_view text, const TextureResolver& textures,
                                               std::string* error) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Refuse(error, file, "not a JSON object"), nullptr;
  AssetRef<Texture2D> t = TextureOf(doc, file, textures, error);
  if (!t) return nullptr;
  if (!doc.contains("sprites") || !doc["sprites"].is_array()) return Refuse(error, file, "sprites: expected a list"), nullptr;
  auto list = std::make_shared<SpriteList>();
  list->SetName(StemOf(file));
  const json& sprites = doc["sprites"];
  for (size_t i = 0; i < sprites.size(); ++i) {
    std::string at = std::string(file) + ": sprites[" + std::to_string(i) + "]";
    const json& s = sprites[i];
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
      return Refuse(error, at, "name: expected a text"), nullptr;
    std::string name = s["name"].get<std::string>();
    // Names must be unique because Find would only ever return the first of two.
    if (list->Find(name)) return Refuse(error, at, "name: \"" + name + "\" is listed twice"), nullptr;
    auto sprite = SpriteFrom(s, name, t, at, error);
    if (!sprite) return nullptr;
    list->sprites.push_back(std::move(sprite));
  }
  return list;
}

// Open bundles are asked first, in their order, so a bundle's texture hides a built-in resource of
// the same name. Without a current world the result is null.
std::shared_ptr<Texture2D> FindLoadedTexture(std::string_view name) {
  World* w = World::TryCurrent();
  if (!w) return nullptr;
  for (const auto& b : w->bundles().open())
    if (auto t = b->Load<Texture2D>(name, AssetKind::Texture)) return t;
  return w->resources().Load<Texture2D>(name, AssetKind::Texture);
}

void RegisterTextureLoaders(BuiltinResources& resources) {
  // The view points into the vector and must not outlive it. The loaders below parse while their
  // byte vector is still alive.
  auto text = [](const std::vector<std::byte>& b) {
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
  };
  auto textures = [](std::string_view name) { return FindLoadedTexture(name); };
  auto log = [](const std::string& error) {
    if (World::TryCurrent()) Console::Current().Write(Channel::Error, "[Sprite] " + error);
  };
  resources.RegisterLoader(AssetKind::Texture, ".png", [](std::string_view n, std::vector<std::byte> b) -> AssetPtr {
    return Texture2D::FromPng(std::string(n), std::move(b));
  });
  // The helpers are captured by value because the loaders run after this function has returned.
  resources.RegisterLoader(AssetKind::Sprite, ".sprite.json", [=](std::string_view n, std::vector<std::byte> b) -> AssetPtr {
    std::string error;
    auto s = SpriteFromJson(std::string(n) + ".sprite.json", text(b), textures, &error);
    if (!s) log(error);
    return s;
  });
  resources.RegisterLoader(AssetKind::SpriteList, ".atlas.json", [=](std::string_view n, std::vector<std::byte> b) -> AssetPtr {
    std::string error;
    auto s = SpriteListFromJson(std::string(n) + ".atlas.json", text(b), textures, &error);
    if (!s) log(error);
    return s;
  });
}

}  // namespace engine
