#pragma once
// The tutorial spotlight: a rectangular hole over one target element, four blocking strips
// around it laid out as a pinwheel, a report of clicks on the strips, the hole following the
// target, and a frame image or an effect inside the hole. Also the one-shot click hook the
// tutorial attaches to an element. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/event_handlers.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"

class GuideMask : public engine::Component {
  ENGINE_COMPONENT(GuideMask, "GuideMask", engine::Component)

 public:
  GuideMask() = default;
  engine::Ref<engine::RectTransform> center, up, down, left, right;
  engine::Ref<engine::SceneObject> go;
  std::string GuideId;
  float centerWidth = 0, centerHeight = 0, canvasWidth = 0, canvasHeight = 0;
  engine::Ref<engine::Image> upImage, leftImage, downImage, rightImage;
  engine::Ref<engine::SceneObject> Division;
  engine::Ref<engine::Transform> effectRoot;
  engine::Ref<engine::Image> effectRootImage;
  engine::Ref<engine::RectTransform> m_Point;
  float scaleFix = 1;
  engine::Vector3 goPosition;
  int32_t AddSize = 8;
  std::function<void()> OnClickError;
  float deltaTime = 0;
  engine::Vector3 localScale{1, 1, 1};
  engine::Ref<engine::SceneObject> iconObj;

  // One strip of the pinwheel: its anchored position and size; shown only when both sizes
  // are non-negative.
  struct Strip {
    engine::Vector2 position, size;
    bool shown = false;
  };
  // up, right, down, left for a hole at (cx, cy) with half sizes (a, b) on a canvas of half
  // sizes (W, H).
  static std::array<Strip, 4> Pinwheel(float cx, float cy, float a, float b, float W, float H);

  void SetGoData(engine::Transform* target);
  void OpenMask() { SetRaycast(true); }
  void CloseMask() { SetRaycast(false); }
  void SetEffect(const std::string& effectName, float scale);
  void SetEffect(int32_t, float) {}
  void SetFrame();
  void OnError() {
    if (OnClickError) OnClickError();
  }
  // The end-of-frame layout (also run by the late step).
  void Refrsh();

  static void Describe(engine::TypeBuilder<GuideMask>& t);

 protected:
  void OnCreated() override;
  void OnStep() override;
  void OnLateStep() override { Refrsh(); }

 private:
  void Fit(bool withMargin);
  void SetRaycast(bool on);
};

class GuideMouseClickScript : public engine::Component, public engine::IPointerClickHandler, public engine::IPointerDownHandler {
  ENGINE_COMPONENT(GuideMouseClickScript, "GuideMouseClickScript", engine::Component)

 public:
  GuideMouseClickScript() = default;
  std::function<void(int32_t)> callBack;
  std::function<void()> callBackDown;
  int32_t GuideId = 0;
  void OnPointerClick(engine::PointerEventData&) override;
  void OnPointerDown(engine::PointerEventData&) override;
};

namespace engine {
class TypeRegistry;
}
void RegisterGuideMaskTypes(engine::TypeRegistry& registry);
