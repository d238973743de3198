#pragma once
// Render textures as data: what a camera renders into and a raw image or material shows.
// Textures made with Create are the caller's (DestroyNow frees them); temporary ones are
// borrowed from the world's pool and given back, and a given-back texture of the same size,
// depth and format is lent out again. Both kinds are counted (RenderState::textureCounts).
// Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/resources.h"

namespace engine {

enum class RenderTextureFormat : uint8_t { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7 };
enum class FilterMode : uint8_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : uint8_t { Repeat = 0, Clamp = 1 };

class RenderTexture final : public Asset {
 public:
  AssetKind kind() const override { return AssetKind::RenderTexture; }

  // A texture of its own; sizes below 1 are 1, depth is 0, 16 or 24 (others round down to one
  // of those).
  static std::shared_ptr<RenderTexture> Create(std::string name, int width, int height, int depth = 0,
                                               RenderTextureFormat format = RenderTextureFormat::Default);
  // A texture from the world's pool, made when no free one matches.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::Default);
  // Gives a borrowed texture back to the pool; a texture that is not on loan is refused with
  // a warning (given back twice, or one made by Create).
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  bool temporary() const { return temporary_; }

  // Settings a real device would honour; kept as set.
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  int antiAliasing = 1;
  bool useMipMap = false;
  bool autoGenerateMips = true;
  bool isPowerOfTwo = false;
  // Kept out of saved scenes and the unused-asset sweep (the mirror's own textures).
  bool hideAndDontSave = false;

  RenderTexture(std::string name, int width, int height, int depth, RenderTextureFormat format, bool temporary);

 private:
  friend class RenderState;
  int width_, height_, depth_;
  RenderTextureFormat format_;
  bool temporary_;
  bool onLoan_ = false;
};

}  // namespace engine
