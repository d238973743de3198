#pragma once
// The plain audio path: clips from bundles played on the engine's own audio sources, with fades,
// a pool of sound sources, switches and volumes kept in the player preferences.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle_sim/battle/ports.h"
#include "core/singleton.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/type_registry.h"

namespace Tolvane {
class LoadAssetOperation;
}

namespace Tolvane::Audio {

class MusicSource;

class AudioFadeIn final : public engine::Component {
  ENGINE_COMPONENT(AudioFadeIn, "Tolvane.Audio.AudioFadeIn", engine::Component)

 public:
  engine::Ref<engine::AudioSource> audioSource;
  float volume = 1;  // the target
  float time = 1;
  float passTime = 0;
  void OnCreated() override;
  void OnStep() override;
};

class AudioFadeOut final : public engine::Component {
  ENGINE_COMPONENT(AudioFadeOut, "Tolvane.Audio.AudioFadeOut", engine::Component)

 public:
  std::function<void(AudioFadeOut&)> OnComplete;
  engine::Ref<engine::AudioSource> audioSource;
  float time = 1;
  float passTime = 0;
  float statedValume = 1;
  void Replay();
  void OnCreated() override;
  void OnStep() override;
};

class AudioEndHandler final : public engine::Component {
  ENGINE_COMPONENT(AudioEndHandler, "Tolvane.Audio.AudioEndHandler", engine::Component)

 public:
  int32_t id = 0;
  engine::Ref<engine::AudioSource> audioSource;
  std::function<void(AudioEndHandler&, MusicSource*)> OnComplete;
  engine::Ref<MusicSource> data;
  bool autoDestryThis = true;
  void OnCreated() override;
  void OnStep() override;
};

class MusicSource final : public engine::Component {
  ENGINE_COMPONENT(MusicSource, "Tolvane.Audio.MusicSource", engine::Component)

 public:
  float fadeInTime = 1;
  float fadeOutTime = 1;
  double delay = 0;  // audio-clock time of the start; 0 plays at once
  int32_t loopRequest = 0;

  engine::AudioSource* audioSouce() const { return audioSource_.get(); }
  const std::string& musicPath() const { return musicPath_; }
  float volume() const { return volume_; }
  // Kept within 0 to 1 (not a number is 0).
  void SetVolume(float v);

  // Loads the clip named by the path's last part from the bundle `path`, then plays it.
  void Play(const std::string& path, bool fadeIn);
  void PlayLoop(const std::string& path);
  void Stop();
  void FadeIn();
  // Fades out, then stops and destroys its object.
  void FadeOut();
  void Reset();
  bool loading() const { return static_cast<bool>(loader_); }

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void OnClipLoaded(const engine::AssetPtr& asset);
  engine::Ref<engine::AudioSource> audioSource_;
  std::string musicPath_;
  std::shared_ptr<LoadAssetOperation> loader_;
  float volume_ = 1;
  engine::Ref<AudioFadeIn> audioFadeIn_;
  engine::Ref<AudioFadeOut> audioFadeOut_;
};

class AudioPool final : public engine::Component {
  ENGINE_COMPONENT(AudioPool, "Tolvane.Audio.AudioPool", engine::Component)

 public:
  int32_t maxCount = 3;
  std::function<MusicSource*()> CreateFunc;
  MusicSource* Get();
  void Release(MusicSource* source);
  size_t idleCount() const { return stack_.size(); }
  void OnDestroyed() override;

 private:
  std::vector<engine::Ref<MusicSource>> stack_;
};

class EngineAudioManager final : public ManagerTemplate<EngineAudioManager> {
  ENGINE_COMPONENT(EngineAudioManager, "Tolvane.Audio.EngineAudioManager", ManagerTemplate<EngineAudioManager>)

 public:
  static constexpr const char* MUSIC_ENABLE_KEY = "_audio_music_enable";
  static constexpr const char* SOUND_ENABLE_KEY = "_audio_sound_enable";
  // Each volume has its own key; the shared key of older builds is read when they are missing.
  static constexpr const char* MUSIC_VOLUME_KEY = "_audio_music_volume";
  static constexpr const char* SOUND_VOLUME_KEY = "_audio_sound_volume";
  static constexpr const char* SHARED_VOLUME_KEY = "_audio_volume_enable";

  float musicFadeInTime = 1;
  float musicFadeOutTime = 1;

  bool musicEnable() const { return musicEnable_; }
  bool soundEnable() const { return soundEnable_; }
  float musicVolume() const { return musicVolume_; }
  float soundVolume() const { return soundVolume_; }
  void SetMusicEnable(bool on);
  void SetSoundEnable(bool on);
  void SetMusicVolume(float v);
  void SetSoundVolume(float v);

  // The first mixer group matching `name` ("audio/audiomixer"), or none.
  const engine::AudioMixerGroup* GetMixGroup(const std::string& name);
  void PlayMusic(const std::string& path);
  MusicSource* PlaySound(const std::string& path, double delay = 0);
  MusicSource* PlaySound(const std::string& path, const engine::AudioMixerGroup* group, int32_t priority,
                         double delay = 0);
  MusicSource* PlaySound(const std::string& path, const engine::AudioMixerGroup* group, int32_t priority,
                         std::function<void(AudioEndHandler&, MusicSource*)> onPlayEnd, int32_t id, double delay = 0);
  void OnSoundPlayEnd(AudioEndHandler& handler, MusicSource* source);
  MusicSource* CreateSoundSource();

  AudioPool* soundPool() const { return soundPool_.get(); }
  MusicSource* musicSource() const { return musicSource_.get(); }
  const engine::AudioMixerGroup* soundMixGroup() const { return soundMixGroup_; }

 protected:
  void InitManager() override;

 private:
  bool musicEnable_ = true, soundEnable_ = true;
  float musicVolume_ = 1, soundVolume_ = 1;
  engine::Ref<AudioPool> soundPool_;
  std::shared_ptr<engine::AudioMixer> audioMixer_;
  const engine::AudioMixerGroup* soundMixGroup_ = nullptr;
  std::string musicPath_;
  engine::Ref<MusicSource> musicSource_;
};

// A battle sound player over the plain path. It looks sounds up and plays none; nothing installs it.
class BattleSoundManager final : public ManagerTemplate<BattleSoundManager>, public Quarrin::ISoundPlayer {
  ENGINE_COMPONENT(BattleSoundManager, "Tolvane.Audio.BattleSoundManager", ManagerTemplate<BattleSoundManager>)

 public:
  enum class ChannelType : int32_t { Sound = 0, Voice = 1, Attack = 2, Enter = 3, Move = 4, Skill = 5 };

  void PlayMusic(int32_t id);
  void PlaySound(int32_t id);
  void PlayMutexSound(int32_t id);
  void OnMutexSoundPlayEnd(AudioEndHandler& handler, MusicSource* source);
  void AddMutexPlaylist(int32_t id, ChannelType channel);
  void CommitMutexPlaylist(ChannelType channel, int32_t limitNum, bool random);
  void LoadLoopSource(int32_t id);
  void PlayLoop(int32_t id);
  void StopLoop(int32_t id);
  void ClearSounds();

  // The battle's port: never throws; each call leaves a debug line.
  void PlaySound(std::string_view eventID) override;
  void StopSound(std::string_view eventID) override;
  void PlayHeroSound(std::string_view fileName) override;

  const std::vector<int32_t>& playingList() const { return m_PlayingList; }
  MusicSource* loopSource(int32_t id) const;

 protected:
  void InitManager() override;

 private:
  // The row's mixer group; an audio type outside 1 to 6 logs and gives none.
  bool GroupOf(int32_t id, const engine::AudioMixerGroup*& group);
  engine::Ref<EngineAudioManager> m_AudioManager;
  std::vector<const engine::AudioMixerGroup*> m_Groups;
  std::map<int32_t, std::vector<int32_t>> m_TempChannels;
  std::vector<int32_t> m_PlayingList;
  std::map<int32_t, engine::Ref<MusicSource>> loopMusic;
};

}  // namespace Tolvane::Audio
