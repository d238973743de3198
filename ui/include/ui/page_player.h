#pragma once
// The open and close animation of a page: a built-in pop (scale from 0.1 with back-out and a
// fade in over 0.25 s; shrink and fade out over 0.2 s) or authored clips, with one end action
// per animation that runs exactly once: when the animation ends, or when the next play cuts it
// short. Also Transition, the base of start-to-completion transitions. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/resources.h"

class UIPagePlayer : public engine::Component {
  ENGINE_COMPONENT(UIPagePlayer, "UIPagePlayer", engine::Component)

 public:
  enum class AnimationType : int32_t { Enlarge = 0, Custom = 1 };

  engine::AssetRef<engine::AnimationClip> m_InClip;
  engine::AssetRef<engine::AnimationClip> m_OutClip;
  std::vector<engine::AssetRef<engine::AnimationClip>> m_ExtraClips;

  AnimationType Type() const { return m_Type; }
  // Ignored while an animation runs or when unchanged.
  void SetType(AnimationType type);
  bool isRunning() const { return _isRunning; }

  UIPagePlayer& PlayIn();
  UIPagePlayer& PlayOut();
  // An extra clip by name or position; nothing when there is none.
  UIPagePlayer& Play(const std::string& clipName);
  UIPagePlayer& Play(int index);
  // The end action of the running animation; on an idle player it runs at once.
  void OnPlayEnd(std::function<void()> action);

  static void Describe(engine::TypeBuilder<UIPagePlayer>& t);

  AnimationType m_Type = AnimationType::Enlarge;

 protected:
  void OnCreated() override;
  void OnStep() override;

 private:
  void EndRunning();
  void Pop(bool open);
  void PlayClip(const engine::AssetRef<engine::AnimationClip>& clip);
  void Finish();

  std::map<std::string, engine::AssetRef<engine::AnimationClip>> m_dictClips;
  bool m_dictBuilt = false;
  engine::Ref<engine::ClipAnimation> _animation;
  engine::AssetRef<engine::AnimationClip> _curClip;
  std::function<void()> _onPlayEnd;
  bool _isRunning = false;
  std::vector<int> tweens_;  // the running pop's tweens
};

class Transition : public engine::Component {
  ENGINE_COMPONENT(Transition, "Transition", engine::Component)

 public:
  std::function<void()> onMidlle;
  std::function<void()> onComplate;
  bool isPlaying = false, isPause = false, isMiddle = false, isComplete = false;

  virtual void Play() { isPlaying = true; }
  virtual void Pause() { isPause = true; }
  // True once per pause.
  virtual bool Resume();

  // One-shot steps for subclasses (public so scripts' subclasses and tests reach them).
  void OnMiddle();
  void OnComplate();
};

// A page transition that is the object's default clip, held on its last frame.
class AnimationTransition final : public Transition {
  ENGINE_COMPONENT(AnimationTransition, "AnimationTransition", Transition)

 public:
  AnimationTransition() = default;
  void Play() override;
  void Pause() override;
  bool Resume() override;
  const std::string& animationName() const { return m_AnimationName; }

 protected:
  void OnCreated() override;
  void OnStep() override;

 private:
  engine::Ref<engine::ClipAnimation> m_Animation;
  std::string m_AnimationName;
};

void RegisterPagePlayerTypes(engine::TypeRegistry& registry);
