#pragma once
// Audio as data: clips know their length (read from the file), sources play a clip from a
// start on the audio clock until its length unless they loop, a mixer names its groups, and
// every start, stop and end goes to a play log. Nothing is heard.
//
// The audio clock is the world's unscaled time: a paused game (time scale 0) keeps it running.
// Sources that reach the end of a clip stop at the Animate phase of the frame that passes it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"

namespace engine {

class World;

class AudioClip final : public Asset {
 public:
  AssetKind kind() const override { return AssetKind::AudioClip; }
  // Seconds; 0 for an empty clip.
  double length() const { return length_; }
  int32_t channels() const { return channels_; }
  int32_t sampleRate() const { return sampleRate_; }
  int64_t frames() const { return frames_; }

  // An OGG Vorbis or WAV file (whatever the decoder knows); null with `error` naming the file
  // and what is wrong when it does not decode.
  static std::shared_ptr<AudioClip> FromBytes(std::string name, std::span<const std::byte> bytes, std::string* error);
  // A clip made at run time (tests, generated sounds).
  static std::shared_ptr<AudioClip> Create(std::string name, double lengthSeconds);

 private:
  AudioClip() = default;
  double length_ = 0;
  int32_t channels_ = 0;
  int32_t sampleRate_ = 0;
  int64_t frames_ = 0;
};

struct AudioMixerGroup {
  std::string name;  // the last part of the path
  std::string path;  // "Master/Sound"
};

// A mixer's groups (".mixer.json": {"groups": ["Master", "Master/Music", ...]}), each path
// listed once and below a listed parent.
class AudioMixer final : public Asset {
 public:
  AssetKind kind() const override { return AssetKind::AudioMixer; }
  const std::vector<AudioMixerGroup>& groups() const { return groups_; }
  // The groups whose path holds `path` as whole parts ("Sound" finds "Master/Sound"), each
  // with the groups below it, in listed order; "" finds every group.
  std::vector<const AudioMixerGroup*> GroupsMatching(std::string_view path) const;

  static std::shared_ptr<AudioMixer> FromJson(std::string name, std::string_view text, std::string* error);

 private:
  AudioMixer() = default;
  std::vector<AudioMixerGroup> groups_;
};

// Where sound is heard from: the first enabled listener on an active object.
class AudioListener final : public Component {
  ENGINE_COMPONENT(AudioListener, "engine.AudioListener", Component)

 public:
  AudioListener() = default;
  static AudioListener* Current();

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
};

class AudioSource final : public Component {
  ENGINE_COMPONENT(AudioSource, "engine.AudioSource", Component)

 public:
  AudioSource() = default;

  AssetRef<AudioClip> clip;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  std::string group;  // a mixer group path; "" plays to the master
  int32_t priority = 128;  // 0 most important, 256 least (kept, not acted on)

  float volume() const { return volume_; }
  // Kept within 0 to 1; not a number is 0.
  void SetVolume(float v);

  // Starts the clip now, from its beginning (a playing source starts again).
  void Play();
  // Starts at a time of the audio clock; a time already past starts now.
  void PlayAt(double audioTime);
  void Stop();
  // Started or waiting for its start, and not yet at the end.
  bool isPlaying() const { return playing_; }
  // Seconds into the clip (0 before the start; within the length when looping).
  double time() const;
  double startTime() const { return start_; }

  static void Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("group", &AudioSource::group)
        .Field("priority", &AudioSource::priority)
        .Field("volume", &AudioSource::volume_)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
  }

  // The audio stage ends a clip that has run out.
  void CheckEnd(double now);

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
  void OnDisabled() override;

 private:
  float volume_ = 1;
  bool playing_ = false;
  double start_ = 0;
};

// The world's audio: the clock and the play log.
class Audio {
 public:
  struct Entry {
    double at = 0;          // audio clock when it was logged
    std::string what;       // "play", "schedule", "stop", "end"
    std::string object;     // the source's object
    std::string clip;       // the clip's name, "" without one
    double start = 0;       // when the clip starts (a schedule's future time)
    float volume = 0;
    bool mute = false;
    std::string group;
  };

  // The world's audio (made on first use).
  static Audio& Of(World& world);
  static Audio& Current();

  double time() const;
  const std::vector<Entry>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // Sources that have a clip and are playing (tests).
  size_t playingCount() const;

  // Engine sources only.
  explicit Audio(World& w) : world_(w) {}
  void Log(const AudioSource& s, std::string what);
  std::vector<AudioSource*> sources;
  std::vector<AudioListener*> listeners;

 private:
  World& world_;
  std::vector<Entry> log_;
};

void RegisterAudioLoaders(BuiltinResources& resources);

}  // namespace engine
