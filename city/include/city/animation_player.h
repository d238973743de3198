#pragma once
// Small players for objects without an animation controller of their own: AnimationPlayer plays
// one clip through the object's clip-list animation, reports the end and removes itself;
// AnimationPlay replays the default clip on every re-enabling; AnimatorDefault plays a named
// state when enabled (once, after a delay, when it has one); AnimationEventer turns a clip event
// into a script callback. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class SceneObject;
}

class AnimationPlayer final : public engine::Component {
  ENGINE_COMPONENT(AnimationPlayer, "AnimationPlayer", engine::Component)

 public:
  AnimationPlayer() = default;

  // A new player on `target` playing `clip` (no bundle held); null without a target or clip.
  static AnimationPlayer* PlayOn(engine::SceneObject* target, std::shared_ptr<engine::AnimationClip> clip);
  // The clip named by the path's last part (no directories, no extension) from that bundle.
  static AnimationPlayer* PlayOn(engine::SceneObject* target, std::string_view abName);
  // Loads the clip (both names lower-cased) and plays it on a new player, which holds the
  // bundle until it goes; null, and nothing added, when a name is empty or no clip loads.
  static AnimationPlayer* PlayOn(engine::SceneObject* target, std::string_view abName, std::string_view assetName);
  // Removes the target's player, when it has one.
  static void Remove(engine::SceneObject* target);

  std::shared_ptr<engine::AnimationClip> clip;
  bool dontRemove = false;
  std::function<void(AnimationPlayer&)> onPlayEnd;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;

  bool isRunning() const { return m_IsRunning; }
  const std::string& abName() const { return m_AbName; }
  engine::ClipAnimation* animation() const { return m_Animation.get(); }

  void Play();
  // The running clip at its end; the next frame sees it ended.
  void GotoEnd();
  // The player and its animation component go at the end of the frame.
  void Remove();

 protected:
  void OnStep() override;
  void OnDestroyed() override;

 private:
  engine::Ref<engine::ClipAnimation> m_Animation;
  std::string m_AbName;
  bool m_IsRunning = false;
  bool m_Removing = false;
};

// Plays the object's default clip each time the object is enabled again.
class AnimationPlay final : public engine::Component {
  ENGINE_COMPONENT(AnimationPlay, "AnimationPlay", engine::Component)

 public:
  AnimationPlay() = default;
  bool started() const { return m_Started; }

 protected:
  void OnStarted() override;
  void OnEnabled() override;

 private:
  engine::Ref<engine::ClipAnimation> m_Animation;
  bool m_Started = false;
};

// Plays `actionName` on the object's animator when enabled; with a delay, once, that long
// (scaled time) after creation.
class AnimatorDefault final : public engine::Component {
  ENGINE_COMPONENT(AnimatorDefault, "AnimatorDefault", engine::Component)

 public:
  AnimatorDefault() = default;
  std::string actionName;
  float delayTime = 0;

  static void Describe(engine::TypeBuilder<AnimatorDefault>& t) {
    t.Field("actionName", &AnimatorDefault::actionName).Field("delayTime", &AnimatorDefault::delayTime);
  }
  int plays() const { return m_Plays; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnStep() override;

 private:
  void DoPlay();
  engine::Ref<engine::Animator> m_Animator;
  float m_DelayLeft = -1;  // below 0: no delayed play pending
  int m_Plays = 0;
};

// Clip events name OnEvent; it calls the scripts' callback.
class AnimationEventer final : public engine::Component {
  ENGINE_COMPONENT(AnimationEventer, "AnimationEventer", engine::Component)

 public:
  AnimationEventer() = default;
  std::function<void()> onEvent;
  void OnEvent() {
    if (onEvent) onEvent();
  }
  static void Describe(engine::TypeBuilder<AnimationEventer>& t) { t.Method("OnEvent", &AnimationEventer::OnEvent); }
};
