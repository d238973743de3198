#pragma once
// Click sounds on UI controls and hero music on character models, both on the UI-voice source.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/event_handlers.h"
#include "engine/event_system.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/type_registry.h"
#include "platform_tween/tween.h"

namespace engine {
class Button;
}

namespace Tolvane::Audio {

class AudioSourceObject;

// The class-wide part of the click sounds, one per world (kept in the sound layer).
struct ClickSoundDefaults {
  std::function<uint32_t(const std::string&)> GetSoundEvent;
  uint32_t SoundEvent = 0;
};

class ClickSound final : public engine::Component,
                         public engine::IPointerClickHandler,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IPointerExitHandler {
  ENGINE_COMPONENT(ClickSound, "Tolvane.Audio.ClickSound", engine::Component)

 public:
  std::string soundEvent;  // empty: the default event
  bool playOnClick = true;
  float m_clickScale = 0.95f;
  tween::Ease m_easeType = tween::Ease::Linear;
  bool m_scaleAnimation = true;
  bool m_isPassEvent = false;
  engine::Vector3 m_defaultScale{1, 1, 1};
  bool m_interactable = true;
  engine::Ref<engine::Button> btn;
  int32_t m_FrameCount = 0;
  bool m_HasPointUp = false;

  // Forgets the cached UI-voice source; the battle sound player calls it when it initialises.
  static void Clear();
  static void SetGetSoundEvent(std::function<uint32_t(const std::string&)> fn);
  static void SetSoundEvent(uint32_t id);
  static uint32_t SoundEvent();

  bool Interactable() const;
  void SetInteractable(bool value) { m_interactable = value; }
  void PlaySound();
  void Press() {
    if (playOnClick) PlaySound();
  }

  void OnStarted() override;
  void OnPointerClick(engine::PointerEventData& data) override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;

 private:
  static AudioSourceObject* audioSource();
  void ScaleTo(engine::Vector3 to, float seconds, tween::Ease ease, bool cancel);
  // The hit under the pointer after this control's own object (or the first hit when this
  // control is not among them).
  engine::SceneObject* NextUnderPointer(const engine::PointerEventData& data) const;
};

// Plays hero music number n (from 1) of the constant table; for animation events.
class EntityPlayMusic final : public engine::Component {
  ENGINE_COMPONENT(EntityPlayMusic, "Tolvane.Audio.EntityPlayMusic", engine::Component)

 public:
  void OnStarted() override;
  void PlayMusic(int32_t type);

 private:
  AudioSourceObject* m_AudioSouce = nullptr;
};

}  // namespace Tolvane::Audio
