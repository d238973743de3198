#pragma once
// Animation beyond an entity's single animator: the blender drives the input weights of one
// mixer of a playable graph (plays one slot, or cross-fades between two), and the group
// animator plays one state on several animators of a model at once. Main thread only.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/animation.h"
#include "engine/component.h"

class AnimationBlenderBehaviour final : public engine::PlayableBehaviour {
 public:
  std::shared_ptr<engine::AnimationMixerPlayable> mixerPlayable;
  bool isCrossFading = false;
  int32_t currSlot = -1;
  int32_t lastSlot = -1;
  float crossFadeTime = 0;
  float crossFadeElapsed = 0;

  // The slot at full weight at once, from its start.
  void Play(int32_t slot);
  // From the playing slot to `slot` over `time` seconds (negative counts as 0).
  void CrossFade(int32_t slot, float time);
  void StopCurSlot() { Stop(currSlot); }
  void PrepareFrame(float frameTime) override;

 private:
  void Stop(int32_t& slot);
};

class AnimatorAirWall final : public engine::Component {
  ENGINE_COMPONENT(AnimatorAirWall, "AnimatorAirWall", engine::Component)

 public:
  AnimatorAirWall() = default;
  std::vector<engine::Ref<engine::Animator>> m_Animator;

  // The state on every animator of the list, in order.
  void Play(std::string_view actionName);
  engine::Animator* GetFristAnimator() const;

  static void Describe(engine::TypeBuilder<AnimatorAirWall>& t) { t.Field("m_Animator", &AnimatorAirWall::m_Animator); }
};
