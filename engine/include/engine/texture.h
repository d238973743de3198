#pragma once
// Textures and sprites. A texture asset is a PNG file: loading reads and checks its size (the
// whole chunk structure, so a cut file is refused at once); its pixels are decoded on request.
// A sprite is a rectangle of a texture with border and pivot, described by a ".sprite.json"
// beside the texture or in a sprite list (".atlas.json"):
//   {"texture": "ui/icons", "rect": [x, y, w, h], "border": [l, b, r, t], "pivot": [0.5, 0.5],
//    "pixelsPerUnit": 100}
//   {"texture": "ui/icons", "sprites": [{"name": "gold", "rect": [...], ...}, ...]}
// Rectangles are in pixels, origin bottom left; the pivot is normalised.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/render_texture.h"
#include "engine/resources.h"

namespace engine {

// The largest side a texture may have; larger ones are refused before any pixel is decoded.
inline constexpr uint32_t kMaxTextureSide = 8192;

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4 bytes, rows bottom first; empty unless asked
};

// Reads a PNG held in memory. Without `pixels` it checks the signature, the header and that the
// chunks run whole to the end chunk; with it, it decodes to RGBA too. A refusal sets `error` to a
// line naming `name` and why ("ui/icons.png: truncated PNG: ...").
bool ReadPng(std::string_view name, std::span<const std::byte> bytes, bool pixels, PngImage* out, std::string* error);
// An RGBA image (rows bottom first) as PNG bytes; used by the packer's seeds and tests.
std::vector<std::byte> WritePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

// Pixel layouts of run-time textures; pixels() stays RGBA whatever the layout (an Alpha8
// texture keeps its texels in the alpha byte).
enum class TextureFormat : uint8_t { RGBA32 = 0, Alpha8 = 1 };

class Texture2D final : public Asset {
 public:
  AssetKind kind() const override { return AssetKind::Texture; }
  TextureFormat format = TextureFormat::RGBA32;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  FilterMode filterMode = FilterMode::Bilinear;
  int anisoLevel = 1;
  bool mipChain = false;
  bool linear = false;
  // Hidden and not saved with the scene (made and freed by its owner).
  bool hideAndDontSave = false;
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

  // A checked PNG; null (after logging why, naming the file) when it is refused.
  static std::shared_ptr<Texture2D> FromPng(std::string name, std::vector<std::byte> bytes);
  // A blank texture made at run time.
  static std::shared_ptr<Texture2D> Create(std::string name, uint32_t width, uint32_t height);

  // The pixels, decoded on first request (RGBA, rows bottom first); empty when they cannot be.
  const std::vector<uint8_t>& pixels();
  // Run-time changes: a pixel outside the texture is ignored.
  void SetPixel(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void Apply() { ++applyCount_; }
  int applyCount() const { return applyCount_; }

 private:
  Texture2D() = default;
  uint32_t width_ = 0, height_ = 0;
  std::vector<std::byte> png_;
  std::vector<uint8_t> pixels_;
  bool decoded_ = false;
  int applyCount_ = 0;
};

class Sprite final : public Asset {
 public:
  AssetKind kind() const override { return AssetKind::Sprite; }

  AssetRef<Texture2D> texture;
  Rect rect;                     // pixels in the texture
  Vector4 border;                // left, bottom, right, top pixels
  Vector2 pivot{0.5f, 0.5f};     // normalised
  float pixelsPerUnit = 100;

  Vector2 size() const { return rect.size(); }
  // The rect over the texture's size (0 to 1); all zero without a texture.
  Vector4 outerUV() const;

  // A sprite over a texture; null with an error when the rect leaves the texture, the border
  // exceeds the rect or pixels per unit is not positive.
  static std::shared_ptr<Sprite> Create(std::string name, AssetRef<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100, Vector4 border = {}, std::string* error = nullptr);
};

// A list of sprites over one texture: the ".atlas.json" assets.
class SpriteList final : public Asset {
 public:
  AssetKind kind() const override { return AssetKind::SpriteList; }
  std::vector<std::shared_ptr<Sprite>> sprites;
  Sprite* Find(std::string_view spriteName) const;
};

// Resolves a texture by asset name for a sprite description (the bundle or built-in resources).
using TextureResolver = std::function<std::shared_ptr<Texture2D>(std::string_view name)>;
// A ".sprite.json" or ".atlas.json" text; null with `error` naming `file` and the field.
std::shared_ptr<Sprite> SpriteFromJson(std::string_view file, std::string_view text, const TextureResolver& textures,
                                       std::string* error);
std::shared_ptr<SpriteList> SpriteListFromJson(std::string_view file, std::string_view text, const TextureResolver& textures,
                                               std::string* error);

class BuiltinResources;
// ".png" textures, ".sprite.json" sprites and ".atlas.json" sprite lists.
void RegisterTextureLoaders(BuiltinResources& resources);

}  // namespace engine
