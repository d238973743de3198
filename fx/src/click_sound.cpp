/*
 * Gives a UI element a click sound and a press animation, and can pass pointer events on to the
 * object beneath it. Only the left button counts. Pressing scales the element, while releasing or
 * leaving returns it to the scale recorded in OnStarted. The sound source and the default event
 * are shared by all instances through the SoundLayer. EntityPlayMusic, separately, plays an entry
 * of a music table through a global source.
 */
#include "fx/click_sound.h"

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "fx/audio.h"
#include "tables/td_const_table.h"

namespace Tolvane::Audio {

namespace {
bool PrimaryButton(const engine::PointerEventData& data) { return data.button == engine::InputButton::Left; }
}  // namespace

void ClickSound::Clear() {
  if (SoundLayer* layer = SoundLayer::Find()) layer->clickSource = nullptr;
}
void ClickSound::SetGetSoundEvent(std::function<uint32_t(const std::string&)> fn) {
  SoundLayer::Get().clickDefaults.GetSoundEvent = std::move(fn);
}
void ClickSound::SetSoundEvent(uint32_t id) { SoundLayer::Get().clickDefaults.SoundEvent = id; }
uint32_t ClickSound::SoundEvent() {
  SoundLayer* layer = SoundLayer::Find();
  return layer ? layer->clickDefaults.SoundEvent : 0;
}

// Looked up on first use and kept until Clear. While the audio manager is not initialized the
// result is null and the next call tries again.
AudioSourceObject* ClickSound::audioSource() {
  SoundLayer* layer = SoundLayer::Find();
  if (!layer) return nullptr;
  if (!layer->clickSource && AudioManager::Initialized())
    layer->clickSource = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_VOICE);
  return layer->clickSource;
}

// The live button decides; the stored flag serves when there is no button or it has gone.
bool ClickSound::Interactable() const {
  if (engine::Button* b = btn.get()) return b->interactable;
  return m_interactable;
}

// An empty soundEvent plays the shared default id. A name goes through the registered resolver,
// and an id of 0 or a missing resolver plays nothing.
void ClickSound::PlaySound() {
  AudioSourceObject* source = audioSource();
  if (!source) return;
  SoundLayer& layer = SoundLayer::Get();
  if (soundEvent.empty()) {
    source->PostEvent(layer.clickDefaults.SoundEvent);
    return;
  }
  if (!layer.clickDefaults.GetSoundEvent) return;
  if (uint32_t id = layer.clickDefaults.GetSoundEvent(soundEvent); id != 0) source->PostEvent(id);
}

void ClickSound::OnStarted() {
  m_defaultScale = owner().transform().localScale();
  btn = owner().GetComponent<engine::Button>();
  if (engine::Button* b = btn.get()) m_interactable = b->interactable;
}

void ClickSound::ScaleTo(engine::Vector3 to, float seconds, tween::Ease ease, bool cancel) {
  auto& runner = tween::TweenRunner::Of(engine::World::Current());
  if (cancel) runner.Cancel(owner());
  runner.Scale(owner(), to, seconds).SetEase(ease);
}

// Finds the hit that follows this object. For hits A, this, B it returns B; if this object is last
// it returns null, and if it was not hit at all it returns the first hit.
engine::SceneObject* ClickSound::NextUnderPointer(const engine::PointerEventData& data) const {
  engine::EventSystem* system = engine::EventSystem::current();
  if (!system) return nullptr;
  std::vector<engine::RaycastResult> hits = system->PickAll(data.position);
  if (hits.empty()) return nullptr;
  for (size_t i = 0; i < hits.size(); ++i)
    if (hits[i].object.get() == &owner()) return i + 1 < hits.size() ? hits[i + 1].object.get() : nullptr;
  return hits.front().object.get();
}

void ClickSound::OnPointerDown(engine::PointerEventData& data) {
  if (!PrimaryButton(data)) return;
  m_HasPointUp = false;
  if (!Interactable()) return;
  if (m_scaleAnimation) ScaleTo(m_defaultScale * m_clickScale, 0.05f, tween::Ease::Linear, false);
  if (m_isPassEvent)
    engine::Dispatch(NextUnderPointer(data), data, &engine::IPointerDownHandler::OnPointerDown);
}

void ClickSound::OnPointerUp(engine::PointerEventData& data) {
  if (!PrimaryButton(data)) return;
  // Keeps 31 bits, so the stored count never turns negative.
  m_FrameCount = static_cast<int32_t>(engine::World::Current().frameCount() & 0x7FFFFFFF);
  m_HasPointUp = true;
  if (!Interactable()) return;
  // Cancels a press animation still running, so the two do not compete for the scale.
  if (m_scaleAnimation) ScaleTo(m_defaultScale, 0.05f, m_easeType, true);
  if (m_isPassEvent) engine::Dispatch(NextUnderPointer(data), data, &engine::IPointerUpHandler::OnPointerUp);
}

void ClickSound::OnPointerExit(engine::PointerEventData& data) {
  if (!PrimaryButton(data)) return;
  m_HasPointUp = false;
  if (Interactable() && m_scaleAnimation) ScaleTo(m_defaultScale, 0.05f, m_easeType, true);
}

void ClickSound::OnPointerClick(engine::PointerEventData& data) {
  if (!PrimaryButton(data)) return;
  if (playOnClick) PlaySound();
  // Without a recorded release, the click plays the whole press and release itself as one
  // ping-pong. The scale is reset first because the cancelled animation may have stopped halfway.
  if (!m_HasPointUp && Interactable()) {
    auto& runner = tween::TweenRunner::Of(engine::World::Current());
    runner.Cancel(owner());
    owner().transform().SetLocalScale(m_defaultScale);
    runner.Scale(owner(), m_defaultScale * m_clickScale, 0.1f).SetEase(tween::Ease::Linear).SetLoopPingPong(1);
    m_HasPointUp = false;
  }
  if (m_isPassEvent) engine::Dispatch(NextUnderPointer(data), data, &engine::IPointerClickHandler::OnPointerClick);
}

void EntityPlayMusic::OnStarted() { m_AudioSouce = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_VOICE); }

void EntityPlayMusic::PlayMusic(int32_t type) {
  const std::vector<int32_t>& music = Pellon::TDConstTable::heroMusicArray();
  if (music.empty() || !m_AudioSouce) return;
  // Types count from 1, so type 1 plays entry 0. The subtraction is done in 64 bits, where even
  // the smallest int32 cannot overflow.
  const int64_t n = static_cast<int64_t>(type) - 1;
  if (n < 0 || n >= static_cast<int64_t>(music.size())) return;
  m_AudioSouce->PostEvent(static_cast<uint32_t>(music[static_cast<size_t>(n)]));
}

}  // namespace Tolvane::Audio
