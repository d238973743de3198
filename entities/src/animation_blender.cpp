/*
 * Drives the input weights of a mixer so that one slot plays alone or two slots blend, and passes
 * play requests on to a group of animators. Play and CrossFade choose the current and last slot,
 * with -1 for none. While a fade runs, PrepareFrame moves the weight from the last slot to the
 * current one.
 */
#include "entities/animation_blender.h"

#include <algorithm>

void AnimationBlenderBehaviour::Stop(int32_t& slot) {
  if (slot == -1) return;
  if (mixerPlayable) mixerPlayable->SetInputWeight(slot, 0);
  slot = -1;
}

void AnimationBlenderBehaviour::Play(int32_t slot) {
  isCrossFading = false;
  Stop(lastSlot);
  Stop(currSlot);
  if (mixerPlayable) {
    mixerPlayable->SetInputTime(slot, 0);
    mixerPlayable->SetInputWeight(slot, 1);
  }
  currSlot = lastSlot = slot;
}

void AnimationBlenderBehaviour::CrossFade(int32_t slot, float time) {
  // Fading to the slot already playing clears it first. lastSlot then becomes -1, and PrepareFrame
  // doesn't write both w and 1 - w to one input.
  if (slot == currSlot) Stop(currSlot);
  isCrossFading = true;
  Stop(lastSlot);
  lastSlot = currSlot;
  currSlot = slot;
  if (mixerPlayable) mixerPlayable->SetInputTime(slot, 0);
  crossFadeTime = std::max(0.0f, time);
  crossFadeElapsed = 0;
}

void AnimationBlenderBehaviour::PrepareFrame(float frameTime) {
  if (!isCrossFading) return;
  if (currSlot == -1) {
    isCrossFading = false;
    return;
  }
  crossFadeElapsed += frameTime;
  if (crossFadeElapsed > crossFadeTime) isCrossFading = false;
  const float w = crossFadeTime > 0 ? std::clamp(crossFadeElapsed / crossFadeTime, 0.0f, 1.0f) : 1.0f;
  if (mixerPlayable) {
    mixerPlayable->SetInputWeight(currSlot, w);
    if (lastSlot != -1) mixerPlayable->SetInputWeight(lastSlot, 1 - w);
  }
}

void AnimatorAirWall::Play(std::string_view actionName) {
  for (auto& a : m_Animator)
    if (auto* animator = a.get()) animator->Play(actionName);
}

engine::Animator* AnimatorAirWall::GetFristAnimator() const {
  return m_Animator.empty() ? nullptr : m_Animator.front().get();
}
