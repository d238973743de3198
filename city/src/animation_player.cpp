/*
 * Plays one clip on a scene object through a ClipAnimation and clears itself away when the clip
 * ends. PlayOn adds the player, loads the clip when only a bundle is named, and calls Play; OnStep
 * then polls until the clip stops, runs onPlayEnd and removes the player unless dontRemove is set.
 * A bundle reference taken by PlayOn stays with the player until OnDestroyed. Two smaller
 * components replay an object's animation on a later enabling, and start an Animator action at
 * once or after a delay.
 */
#include "city/animation_player.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/console.h"
#include "engine/format.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "resources/resource_manager.h"

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
  // char may hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "animations/battle/Fresnel_Change.anim" -> "Fresnel_Change"
std::string_view LastPart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.find_last_of('.');
  // A dot in first place is no extension: ".anim" stays whole, while "a.b.anim" becomes "a.b".
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return path;
}

}  // namespace

AnimationPlayer* AnimationPlayer::PlayOn(engine::SceneObject* target, std::shared_ptr<engine::AnimationClip> c) {
  if (!target || !c) return nullptr;
  auto& p = target->AddComponent<AnimationPlayer>();
  p.clip = std::move(c);
  p.Play();
  return &p;
}

AnimationPlayer* AnimationPlayer::PlayOn(engine::SceneObject* target, std::string_view abName) {
  if (abName.empty()) return nullptr;
  return PlayOn(target, abName, LastPart(abName));
}

AnimationPlayer* AnimationPlayer::PlayOn(engine::SceneObject* target, std::string_view abName, std::string_view assetName) {
  if (!target || abName.empty() || assetName.empty()) return nullptr;
  const std::string bundle = Lower(abName);
  const std::string asset = Lower(assetName);
  // Counted before the load, so that a higher count afterwards shows this call added a reference;
  // one that was already held is left alone.
  const int32_t held = Tolvane::ResourceManager::SyncReferenceCount(bundle);
  auto c = std::dynamic_pointer_cast<engine::AnimationClip>(
      Tolvane::ResourceManager::LoadAsset(bundle, asset, engine::AssetKind::AnimationClip));
  if (!c) {
    // A bundle that loaded without the clip is given back at once: no player holds it.
    if (Tolvane::ResourceManager::SyncReferenceCount(bundle) > held) Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
    return nullptr;
  }
  auto& p = target->AddComponent<AnimationPlayer>();
  // From here the player owns the reference; a player made from a ready clip leaves this empty and
  // gives nothing back.
  p.m_AbName = bundle;
  p.clip = std::move(c);
  p.Play();
  return &p;
}

void AnimationPlayer::Remove(engine::SceneObject* target) {
  if (!target) return;
  if (auto* p = target->GetComponent<AnimationPlayer>()) p->Remove();
}

void AnimationPlayer::Play() {
  if (!clip) return;
  auto* a = m_Animation.get();
  if (!a) {
    a = owner().GetComponent<engine::ClipAnimation>();
    if (!a) a = &owner().AddComponent<engine::ClipAnimation>();
    m_Animation = a;
  }
  a->Stop();
  a->SetEnabled(true);
  if (!a->HasClip(clip->name())) a->clips.emplace_back(clip);
  a->Play(clip->name());
  m_IsRunning = true;
}

void AnimationPlayer::GotoEnd() {
  if (!m_IsRunning || !clip) return;
  // Only moves the time; the step that finds the clip stopped does the ending.
  if (auto* a = m_Animation.get())
    if (a->IsPlaying(clip->name())) a->SetNormalizedTime(1);
}

void AnimationPlayer::Remove() {
  if (m_Removing) return;
  // onPlayEnd may call Remove itself before OnStep does; the flag turns the second call into
  // nothing.
  m_Removing = true;
  m_IsRunning = false;
  if (auto* a = m_Animation.get()) engine::Destroy(*a);
  engine::Destroy(*this);
}

void AnimationPlayer::OnStep() {
  if (!m_IsRunning) return;
  auto* a = m_Animation.get();
  std::string failure;
  try {
    if (!a) throw std::runtime_error("the animation component is gone");
    if (!clip) throw std::runtime_error("the clip is gone");
    if (a->IsPlaying(clip->name())) return;
    // Cleared before onPlayEnd, so that a Play from the callback keeps running when dontRemove is
    // set.
    m_IsRunning = false;
    a->SetEnabled(false);
    if (onPlayEnd) onPlayEnd(*this);
    if (!dontRemove) Remove();
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  m_IsRunning = false;
  engine::Console::Current().Write(
      engine::Channel::Error,
      engine::Format("[AnimationPlayer][Update]:{0},{1},{2}", failure, a ? a->owner().name() : std::string("null"),
                     clip ? clip->name() : std::string("null")));
  Remove();
}

void AnimationPlayer::OnDestroyed() {
  if (!m_AbName.empty()) Tolvane::ResourceManager::UnloadSyncLoadedBundle(m_AbName);
  m_AbName.clear();
}

// ---- AnimationPlay ----

void AnimationPlay::OnStarted() {
  m_Started = true;
  m_Animation = owner().GetComponent<engine::ClipAnimation>();
}

void AnimationPlay::OnEnabled() {
  if (!m_Started) return;  // the first enabling comes before the first frame
  if (auto* a = m_Animation.get()) a->Play();
}

// ---- AnimatorDefault ----

void AnimatorDefault::OnCreated() {
  m_Animator = owner().GetComponent<engine::Animator>();
  if (delayTime > 0) m_DelayLeft = delayTime;
}

void AnimatorDefault::OnEnabled() {
  // Without a delay each enabling plays the action; with one, only the countdown set in OnCreated
  // does.
  if (delayTime <= 0) DoPlay();
}

void AnimatorDefault::OnStep() {
  if (m_DelayLeft < 0) return;
  m_DelayLeft -= engine::World::Current().time().frameTime();
  if (m_DelayLeft > 0) return;
  // Needed when the countdown lands exactly on 0: 0.5 - 0.5 leaves 0, which the first test would
  // take for still counting, and the action would start twice.
  m_DelayLeft = -1;
  DoPlay();
}

void AnimatorDefault::DoPlay() {
  auto* a = m_Animator.get();
  if (!a || actionName.empty()) return;
  a->Play(actionName);
  ++m_Plays;
}
