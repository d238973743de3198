/*
 * Lets portrait code run without drawing: a texture request returns a plain size record, while the
 * camera target, image and texture return calls do nothing. The subscription discards its
 * callback, so no notice arrives through it. The light calls do act, switching the component or
 * setting its intensity.
 */
#pragma once
// The render facilities the portraits use, in one place: pooled textures, the cameras'
// render notices and lights. Headless they record what was asked of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/type_registry.h"
#include "engine/ui_graphics.h"

class AvatarLight final : public engine::Component {
  ENGINE_COMPONENT(AvatarLight, "engine.Light", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<AvatarLight>& t) { t.Field("intensity", &AvatarLight::intensity); }
  // -1 has every bit set, so the default mask covers all layers. Describe lists intensity alone,
  // not this.
  int32_t cullingMask = -1;
  float intensity = 1;
};

struct AvatarRenderTexture {
  int32_t width = 0, height = 0, depth = 0;
  std::string name;
};

enum class RenderNotice { BeforeCull, BeforeRender, AfterRender };

class RenderNoticeToken {
 public:
  void Reset() {}
};

inline RenderNoticeToken SubscribeRenderNotices(std::function<void(RenderNotice, engine::Camera&)>) { return {}; }
// Each call allocates a new record with an empty name, which lives until its last shared_ptr goes.
inline std::shared_ptr<AvatarRenderTexture> TakeTemporaryTexture(int32_t w, int32_t h, int32_t depth) {
  auto t = std::make_shared<AvatarRenderTexture>();
  t->width = w, t->height = h, t->depth = depth;
  return t;
}
inline void GiveTemporaryTexture(std::shared_ptr<AvatarRenderTexture>) {}
inline void SetCameraTarget(engine::Camera&, const std::shared_ptr<AvatarRenderTexture>&) {}
inline void ShowTexture(engine::RawImage&, const std::shared_ptr<AvatarRenderTexture>&) {}
inline void SetLightOn(AvatarLight& l, bool on) { l.SetEnabled(on); }
inline void ConfigureSharedLight(AvatarLight& l) { l.intensity = 1.3f; }
inline void RegisterAvatarRenderTypes(engine::TypeRegistry& r) { r.Add<AvatarLight>(); }
