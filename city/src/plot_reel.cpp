/*
 * Plays a cutscene through a sequence::Director and reports its progress to callbacks. Play
 * subscribes to the director and starts it; the director's played and stopped events then come
 * back as onStart and onComplate, while OnLateStep watches for the near-end notice. ReplaceAll and
 * RestoreAsset work on the same m_AnimationClipMap. PlotSimpleControl places the cutscene's
 * cameras and switches them on and off.
 */
#include "city/plot_reel.h"

#include <cmath>

#include "core/world_owned.h"
#include "engine/animation.h"
#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Tolvane {

namespace {
using ClipByName = std::map<std::string, std::shared_ptr<engine::AnimationClip>>;
}

ClipByName& PlotReel::s_Map() { return CurrentOrWorld<ClipByName>(); }

// May be called repeatedly: a director already subscribed to is left alone. If reel now names
// another director, the old subscriptions are removed first so that its events no longer arrive
// here.
void PlotReel::Attach() {
  if (!reel) reel = owner().GetComponentBelow<sequence::Director>(true);
  sequence::Director* d = reel.get();
  if (!d || subscribed_.get() == d) return;
  if (sequence::Director* old = subscribed_.get()) {
    old->Unsubscribe(playedId_);
    old->Unsubscribe(stoppedId_);
  }
  playedId_ = d->SubscribePlayed([this](sequence::Director&) { OnPlay(); });
  stoppedId_ = d->SubscribeStopped([this](sequence::Director&) { OnStop(); });
  d->playOnAwake = false;
  subscribed_ = d;
}

// The subscribed handlers capture this, so they must be gone before the object is.
void PlotReel::OnDestroyed() {
  if (sequence::Director* d = subscribed_.get()) {
    d->Unsubscribe(playedId_);
    d->Unsubscribe(stoppedId_);
  }
  subscribed_ = nullptr;
}

// Arms one near-end notice, value seconds before the end; zero asks for it at the end itself and a
// negative value disarms it.
void PlotReel::SetTimeOfEnd(double value) {
  m_TimeOfEnd = value;
  m_WaitWillComplate = value >= 0;  // NaN is not: it disarms
}

double PlotReel::duration() const {
  const sequence::Director* d = reel.get();
  return d ? d->duration() : 0;
}

void PlotReel::Play() {
  // Subscribing comes before starting, so that the played event reaches OnPlay.
  Attach();
  sequence::Director* d = reel.get();
  if (!d) {
    engine::Console::Current().Write(engine::Channel::Warning, "[PlotReel] " + owner().name() + ": no director to play", this);
    return;
  }
  d->Play();
  d->Evaluate();
  ReplaceUtil::RestoreAsset(&m_AnimationClipMap);
}

void PlotReel::CheckNearEnd() {
  if (!m_WaitWillComplate) return;
  sequence::Director* d = reel.get();
  if (!d) return;
  // With a duration of 10 and m_TimeOfEnd 2, the notice is due at the first check where the time
  // is 8 or more.
  if (d->time() + m_TimeOfEnd >= d->duration()) {
    // Disarmed before the callback, so the notice comes once per arming and the callback may arm
    // it again through SetTimeOfEnd.
    m_WaitWillComplate = false;
    if (willComplate) willComplate(this);
  }
}

void PlotReel::OnLateStep() {
  // Only a playing director counts down to its end.
  if (sequence::Director* d = reel.get(); d && d->state() == sequence::Director::State::Playing) CheckNearEnd();
}

void PlotReel::OnPlay() {
  if (onStart) onStart(this);
}

void PlotReel::OnStop() {
  // The end reached this frame: the near-end notice, when due, comes before the end.
  if (sequence::Director* d = reel.get(); d && m_WaitWillComplate && d->time() + m_TimeOfEnd >= d->duration())
    CheckNearEnd();
  if (onComplate) onComplate(this);
}

// Returns just the replace tracks that have something bound in the director. The pointers still
// belong to the asset.
std::vector<ReplaceTrack*> PlotReel::GetReplaceTracks() const {
  std::vector<ReplaceTrack*> out;
  const sequence::Director* d = reel.get();
  if (!d || !d->asset) return out;
  for (const auto& t : d->asset->tracks)
    if (auto* r = dynamic_cast<ReplaceTrack*>(t.get()); r && d->GetGenericBinding(r)) out.push_back(r);
  return out;
}

engine::EngineObject* PlotReel::GetGenericBinding(const sequence::TrackAsset* key) const {
  const sequence::Director* d = reel.get();
  return d ? d->GetGenericBinding(key) : nullptr;
}

void PlotReel::SetRoleReplace(engine::SceneObject* go, const ReplaceTrack* replaceTrack, float scale) {
  sequence::Director* d = reel.get();
  if (!d) return;
  ReplaceUtil::ReplaceAll(*d, go, replaceTrack, &m_AnimationClipMap, scale);
}

void PlotReel::ShowDialog(int32_t dialogId, bool isTyper) {
  if (showDialog) showDialog(dialogId, isTyper);
}

void PlotReel::HideDialog() {
  if (hideDialog) hideDialog();
}

void PlotSimpleControl::InitCamera() {
  transform().SetPosition({0, 0, 0});
  transform().SetRotation(engine::Quaternion::identity);
  for (auto& c : virtualCameras)
    if (sequence::VirtualCamera* v = c.get()) v->owner().SetActive(false);
  if (engine::Camera* cam = plotCamera.get()) cam->owner().SetActive(false);
}

void PlotSimpleControl::UpdateTransform(engine::Transform* t) {
  if (!t) return;
  transform().SetRotation(t->rotation());
  transform().SetPosition(t->position());
}

void PlotSimpleControl::EnableCamera(bool isEnabled) {
  if (engine::Camera* cam = plotCamera.get()) cam->owner().SetActive(isEnabled);
}

// Switches one virtual camera on and the others off. An index outside the list, such as -1,
// switches all of them off.
void PlotSimpleControl::SetCameraActive(int32_t index) {
  for (size_t i = 0; i < virtualCameras.size(); ++i)
    if (sequence::VirtualCamera* v = virtualCameras[i].get())
      v->owner().SetActive(index >= 0 && static_cast<size_t>(index) == i);
}

// An index out of range or an empty camera slot is ignored; a null target clears lookAt.
void PlotSimpleControl::SetCameraTarget(int32_t index, engine::Transform* target) {
  if (index < 0 || static_cast<size_t>(index) >= virtualCameras.size()) return;
  if (sequence::VirtualCamera* v = virtualCameras[static_cast<size_t>(index)].get()) v->lookAt = target;
}

}  // namespace Tolvane
