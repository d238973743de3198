#include "ui/page_player.h"

#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "platform_tween/tween.h"

void UIPagePlayer::Describe(engine::TypeBuilder<UIPagePlayer>& t) {
  t.Field("m_Type", &UIPagePlayer::m_Type)
      .Field("m_InClip", &UIPagePlayer::m_InClip)
      .Field("m_OutClip", &UIPagePlayer::m_OutClip)
      .Field("m_ExtraClips", &UIPagePlayer::m_ExtraClips);
}

void UIPagePlayer::OnCreated() {
  if (auto* a = GetComponent<engine::ClipAnimation>()) _animation = engine::Ref<engine::ClipAnimation>(a);
}

void UIPagePlayer::SetType(AnimationType type) {
  if (_isRunning || type == m_Type) return;
  m_Type = type;
}

void UIPagePlayer::Finish() {
  _isRunning = false;
  tweens_.clear();
  // Taken first: the action may start the next animation.
  auto action = std::move(_onPlayEnd);
  _onPlayEnd = nullptr;
  if (action) action();
}

void UIPagePlayer::EndRunning() {
  if (!_isRunning) return;
  if (auto* a = _animation.get()) a->Stop();
  if (!tweens_.empty()) {
    auto& runner = tween::TweenRunner::Of(engine::World::Current());
    for (int id : tweens_) runner.Cancel(id);
  }
  Finish();
}

void UIPagePlayer::Pop(bool open) {
  EndRunning();
  engine::SceneObject& o = owner();
  auto* group = o.GetComponent<engine::CanvasGroup>();
  if (!group) group = &o.AddComponent<engine::CanvasGroup>();
  auto& runner = tween::TweenRunner::Of(engine::World::Current());
  float s = open ? 0.1f : 1.0f;
  o.transform().SetLocalScale({s, s, s});
  group->alpha = open ? 0 : 1;
  engine::Ref<UIPagePlayer> self(this);
  auto& scale = runner.Scale(o, open ? engine::Vector3(1, 1, 1) : engine::Vector3(0, 0, 0), open ? 0.25f : 0.2f);
  if (open) scale.SetEase(tween::Ease::OutBack);
  scale.SetOnComplete([self] {
    if (auto* p = self.get()) p->Finish();
  });
  auto& alpha = runner.Alpha(o, open ? 1 : 0, open ? 0.25f : 0.2f);
  tweens_ = {scale.id(), alpha.id()};
  _isRunning = true;
}

UIPagePlayer& UIPagePlayer::PlayIn() {
  _curClip = {};
  if (m_Type == AnimationType::Custom) PlayClip(m_InClip);
  else Pop(true);
  return *this;
}

UIPagePlayer& UIPagePlayer::PlayOut() {
  _curClip = {};
  if (m_Type == AnimationType::Custom) PlayClip(m_OutClip);
  else Pop(false);
  return *this;
}

void UIPagePlayer::PlayClip(const engine::AssetRef<engine::AnimationClip>& clip) {
  engine::ClipAnimation* a = _animation.get();
  if (!a) {
    a = GetComponent<engine::ClipAnimation>();
    if (!a) a = &owner().AddComponent<engine::ClipAnimation>();
    _animation = engine::Ref<engine::ClipAnimation>(a);
  }
  EndRunning();
  if (!clip) return;
  _curClip = clip;
  a->SetEnabled(true);
  bool known = false;
  for (const auto& c : a->clips)
    if (c && c->name() == clip->name()) known = true;
  if (!known) a->clips.push_back(clip);
  a->Play(clip->name());
  _isRunning = true;
}

UIPagePlayer& UIPagePlayer::Play(const std::string& clipName) {
  if (!m_dictBuilt) {
    m_dictBuilt = true;
    for (const auto& c : m_ExtraClips)
      if (c && !m_dictClips.emplace(c->name(), c).second)
        engine::Console::Current().Write(engine::Channel::Warning,
                                         "[UIPagePlayer] " + owner().name() + " has two extra clips named " + c->name() +
                                             "; the first is played");
  }
  auto it = m_dictClips.find(clipName);
  if (it != m_dictClips.end()) {
    _curClip = {};
    PlayClip(it->second);
  }
  return *this;
}

UIPagePlayer& UIPagePlayer::Play(int index) {
  if (index >= 0 && static_cast<size_t>(index) < m_ExtraClips.size()) {
    _curClip = {};
    PlayClip(m_ExtraClips[static_cast<size_t>(index)]);
  }
  return *this;
}

void UIPagePlayer::OnPlayEnd(std::function<void()> action) {
  if (_isRunning) {
    _onPlayEnd = std::move(action);
    return;
  }
  _curClip = {};
  if (action) action();
}

void UIPagePlayer::OnStep() {
  if (m_Type != AnimationType::Custom || !_isRunning || !_curClip) return;
  engine::ClipAnimation* a = _animation.get();
  if (a && a->IsPlaying(_curClip->name())) return;
  _isRunning = false;
  if (a) a->SetEnabled(false);
  auto action = std::move(_onPlayEnd);
  _onPlayEnd = nullptr;
  _curClip = {};
  if (action) action();
}

bool Transition::Resume() {
  if (!isPause) return false;
  isPause = false;
  return true;
}

void Transition::OnMiddle() {
  if (isMiddle) return;
  isMiddle = true;
  if (onMidlle) onMidlle();
}

void Transition::OnComplate() {
  if (isComplete) return;
  isComplete = true;
  isPlaying = false;
  if (onComplate) onComplate();
}

void AnimationTransition::OnCreated() {
  m_Animation = owner().GetComponent<engine::ClipAnimation>();
  if (auto* a = m_Animation.get()) a->wrapMode = engine::ClipAnimation::Wrap::ClampForever;
}

void AnimationTransition::Play() {
  Transition::Play();
  auto* a = m_Animation.get();
  if (!a) return;
  m_AnimationName = a->defaultClipName();
  a->speed = 1;
  a->Play(m_AnimationName);
}

void AnimationTransition::Pause() {
  Transition::Pause();
  if (auto* a = m_Animation.get(); a && a->IsPlaying(m_AnimationName)) a->speed = 0;
}

bool AnimationTransition::Resume() {
  if (!Transition::Resume()) return false;
  if (auto* a = m_Animation.get(); a && a->IsPlaying(m_AnimationName)) a->speed = 1;
  return true;
}

void AnimationTransition::OnStep() {
  if (!isPlaying) return;
  auto* a = m_Animation.get();
  if (a && a->IsPlaying(m_AnimationName) && a->normalizedTime() >= 1) OnComplate();
}

void RegisterPagePlayerTypes(engine::TypeRegistry& registry) {
  registry.Add<UIPagePlayer>();
  registry.Add<Transition>();
  registry.Add<AnimationTransition>();
}
