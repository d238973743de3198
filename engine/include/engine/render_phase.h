#pragma once
// The frame's render phase and the scene's render state, as data. At phase 10 every enabled
// camera on an active object renders in depth order (creation order among equal depths); a
// camera's render, there or through Camera::RenderNow, is:
//   before-cull notice; visibility (enabled renderers on active objects whose layer the camera's
//   culling mask holds and whose bounds meet its view); the will-draw hook
//   (Component::OnAboutToDraw) of the components on each visible renderer's object, once per
//   renderer; before-render notice; after-render notice.
// After the phase's cameras, a renderer seen by any camera render since the last phase reads
// visible; one whose visibility changed gets Component::OnVisibilityChanged on the components of
// its object. Lights, lightmaps, fog and blits are kept for the game and tests to read; nothing
// is drawn. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math/color.h"
#include "engine/render_texture.h"

namespace engine {

class Material;
class Renderer;
class Texture2D;
class World;

enum class LightType : uint8_t { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows : uint8_t { None = 0, Hard = 1, Soft = 2 };
enum class LightRenderMode : uint8_t { Auto = 0, ForcePixel = 1, ForceVertex = 2 };

// A light as data: a camera render is lit by the enabled lights on active objects whose culling
// mask shares a layer with the camera's (RenderState::LightsFor).
class Light final : public Component {
  ENGINE_COMPONENT(Light, "engine.Light", Component)

 public:
  Light() = default;
  LightType lightType = LightType::Directional;
  Color color = Color::white;
  float intensity = 1;
  float bounceIntensity = 1;
  float range = 10;
  int32_t cullingMask = -1;
  LightShadows shadows = LightShadows::None;
  LightRenderMode renderMode = LightRenderMode::Auto;

  static void Describe(TypeBuilder<Light>& t);
};

// The sky a camera that clears with a sky box draws.
class Skybox final : public Component {
  ENGINE_COMPONENT(Skybox, "engine.Skybox", Component)

 public:
  Skybox() = default;
  std::shared_ptr<Material> material;
};

// One lightmap of the scene's list: colour, direction and shadow-mask textures (any may be null).
struct LightmapData {
  std::shared_ptr<Texture2D> lightmapColor;
  std::shared_ptr<Texture2D> lightmapDir;
  std::shared_ptr<Texture2D> shadowMask;
  friend bool operator==(const LightmapData&, const LightmapData&) = default;
};
enum class LightmapsMode : uint8_t { NonDirectional = 0, CombinedDirectional = 1 };

enum class FogMode : uint8_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
struct FogSettings {
  bool enabled = false;
  Color color{0.5f, 0.5f, 0.5f, 1};
  FogMode mode = FogMode::ExponentialSquared;
  float startDistance = 0;   // linear fog
  float endDistance = 300;   // linear fog
  float density = 0.01f;     // exponential fogs
  friend bool operator==(const FogSettings&, const FogSettings&) = default;
};

// One copy from a texture to a render texture, as logged.
struct BlitRecord {
  std::string source;        // the source texture's name ("" for none)
  std::string destination;   // "" for the screen
  std::string material;      // "" for a plain copy
  int pass = -1;             // -1: every pass
  uint64_t frame = 0;
  friend bool operator==(const BlitRecord&, const BlitRecord&) = default;
};

class Graphics {
 public:
  Graphics() = delete;
  // Logs the copy; with a material and a pass the material's pass is what a device would run.
  static void Blit(const Asset* source, const RenderTexture* destination, const Material* material = nullptr,
                   int pass = -1);
};

// The world's render state: notices, counts, the texture pool, lightmaps, fog and the blit log.
class RenderState {
 public:
  // The current world's (made on first use).
  static RenderState& Current();
  static RenderState& Of(World& world);

  // Global camera notices, for every camera render (the phase's and RenderNow's).
  Event<Camera&> beforeCull;
  Event<Camera&> beforeRender;
  Event<Camera&> afterRender;

  struct Counts {
    uint64_t phases = 0;          // render phases run
    uint64_t cameraRenders = 0;   // camera renders, the phase's and RenderNow's
    uint64_t beforeCull = 0, beforeRender = 0, afterRender = 0;  // notices sent
    uint64_t willDraw = 0;        // will-draw calls, once per visible renderer and camera
    uint64_t becameVisible = 0, becameInvisible = 0;
  };
  const Counts& counts() const { return counts_; }

  struct TextureCounts {
    int temporaryOnLoan = 0;      // borrowed and not given back
    int temporaryFree = 0;        // in the pool, ready to lend
    uint64_t temporaryMade = 0;   // temporary textures made in all
    uint64_t temporaryLent = 0;   // loans in all
    int created = 0;              // textures made by Create still alive
  };
  TextureCounts textureCounts() const;
  // Frees the pool's free textures (the pool keeps them until then).
  void ReleaseUnusedTemporaries();

  // Triangle winding inverted (mirrored views set it around their render).
  bool invertCulling = false;

  // The scene's lightmaps; renderers point into the list by index (Renderer::lightmapIndex).
  std::vector<LightmapData> lightmaps;
  LightmapsMode lightmapsMode = LightmapsMode::CombinedDirectional;
  FogSettings fog;

  // The enabled lights on active objects lighting a render of `camera`, in creation order.
  std::vector<Light*> LightsFor(const Camera& camera) const;

  // Copies logged by Graphics::Blit, the latest kLogged at most; blitCount() counts them all.
  static constexpr size_t kLogged = 1024;
  const std::vector<BlitRecord>& blits() const { return blits_; }
  uint64_t blitCount() const { return blitCount_; }
  void ClearBlits() { blits_.clear(); }

  // Engine sources only.
  struct Impl;
  explicit RenderState(World& world);
  ~RenderState();
  RenderState(const RenderState&) = delete;
  RenderState& operator=(const RenderState&) = delete;
  Impl& internals() { return *impl_; }
  void RenderCamera(Camera& camera);
  void RunPhase();

 private:
  friend class Graphics;
  friend class RenderTexture;
  World& world_;
  Counts counts_;
  std::vector<BlitRecord> blits_;
  uint64_t blitCount_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
