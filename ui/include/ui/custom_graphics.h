#pragma once
// Two graphics that build their own vertices: an image that slices its sprite in reverse (the
// centre keeps the sprite's size, the borders stretch) and a disc or ring of equal wedges
// filled up to a share. Main thread only.
#include <array>
#include <cstdint>

#include "engine/math/vector2.h"
#include "engine/texture.h"
#include "engine/ui_graphics.h"
#include "engine/ui_mesh.h"

class CustomImage : public engine::Image {
  ENGINE_COMPONENT(CustomImage, "CustomImage", engine::Image)

 public:
  CustomImage() = default;
  bool reverseSliced() const { return m_ReverseSliced; }
  void SetReverseSliced(bool v) {
    if (v == m_ReverseSliced) return;
    m_ReverseSliced = v;
    ++verticesVersion_;
  }
  int verticesVersion() const { return verticesVersion_; }
  // Reverse-sliced when sliced, switched on and the sprite has a border; else the image's own.
  void PopulateMesh(engine::VertexHelper& vh) const;
  // The image's rect (pixel-adjusted on a pixel-perfect canvas).
  engine::Rect PixelAdjustedRect() const;

  bool m_ReverseSliced = false;

  static void Describe(engine::TypeBuilder<CustomImage>& t);

 private:
  void GenerateReverseSliced(engine::VertexHelper& vh) const;
  int verticesVersion_ = 0;
};

class DrawSquald : public engine::MeshGraphic {
  ENGINE_COMPONENT(DrawSquald, "DrawSquald", engine::MeshGraphic)

 public:
  DrawSquald() = default;
  float FillAmount() const { return fillAmount; }
  void SetFillAmount(float v) {
    fillAmount = v;
    SetVerticesDirty();
  }
  engine::Texture2D* texture() const { return m_Texture.get(); }
  void SetTexture(engine::AssetRef<engine::Texture2D> t);

  engine::AssetRef<engine::Texture2D> m_Texture;
  float fillAmount = 0;
  bool fill = true;
  float thickness = 5;
  int32_t segments = 360;

  static void Describe(engine::TypeBuilder<DrawSquald>& t);

 protected:
  void OnStarted() override;
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  std::array<engine::UiVertex, 4> uiVertices{};
  std::array<engine::Vector2, 4> uvs{};
  std::array<engine::Vector2, 4> pos{};
};

namespace engine {
class TypeRegistry;
}
void RegisterCustomGraphicTypes(engine::TypeRegistry& registry);
