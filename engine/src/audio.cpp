/*
 * Loads audio clips and mixer group lists, and tracks which sources in a world are playing.
 * Playback is bookkeeping here: a source records a start time, and its position and end are worked
 * out from the world's unscaled clock and the clip's length. The world's Audio sits in a subsystem
 * that Audio::Of adds on first use; sources and listeners enter its lists when created and leave
 * them when destroyed. In the Animate phase the subsystem ends sources that have run out, and
 * plays, schedules, stops and ends are logged as entries.
 */
#include "engine/audio.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace engine {

namespace {

// The decoder reads the clip from memory through these.
struct Memory {
  std::span<const std::byte> bytes;
  sf_count_t at = 0;
};

sf_count_t MemLength(void* user) { return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size()); }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<Memory*>(user);
  const auto size = static_cast<sf_count_t>(m->bytes.size());
  // Any whence other than SEEK_CUR or SEEK_END counts from the start. Seeking to exactly the size
  // is allowed, and the next read then returns 0.
  sf_count_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? size : 0;
  // Offsets come from the file: keep the sum inside the buffer without overflowing.
  if (offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) return -1;
  sf_count_t to = base + offset;
  if (to < 0 || to > size) return -1;
  m->at = to;
  return to;
}

sf_count_t MemRead(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  const auto size = static_cast<sf_count_t>(m->bytes.size());
  if (count <= 0 || m->at >= size) return 0;
  sf_count_t n = std::min(count, size - m->at);
  std::copy_n(m->bytes.data() + m->at, n, static_cast<std::byte*>(out));
  m->at += n;
  return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<Memory*>(user)->at; }

// The false result lets a caller refuse in one expression; FromJson follows it with a comma and
// nullptr. A null error pointer drops the text.
bool Refuse(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Logs a loader's refusal on the live world's console.
void LogRefusal(const std::string& error) {
  if (World::TryCurrent()) Console::Current().Write(Channel::Error, error);
}

class AudioStage final : public WorldSubsystem {
 public:
  explicit AudioStage(World& w) : audio(w) {}
  Audio audio;

  void OnPhase(Phase phase, World&) override {
    if (phase != Phase::Animate) return;
    // The clock is read once, so every source in this pass is judged against the same time.
    const double now = audio.time();
    // The loop walks a copy of the list, so a change to audio.sources during the pass can't
    // invalidate the iteration.
    for (AudioSource* s : std::vector<AudioSource*>(audio.sources))
      if (s->alive()) s->CheckEnd(now);
  }
};

// Unlike Audio::Of, this never adds the subsystem. The OnDestroyed handlers use it so that
// teardown doesn't create an Audio just to remove an entry from it.
Audio* Find() {
  World* w = World::TryCurrent();
  if (!w) return nullptr;
  auto* s = w->GetSubsystem<AudioStage>();
  return s ? &s->audio : nullptr;
}

}  // namespace

// ---- clips ----

namespace {
// Clips are OGG or WAV. Anything else is refused before the decoder probes it: its MPEG reader
// writes its own complaints to standard error on malformed input.
bool OggOrWav(std::span<const std::byte> b) {
  auto at = [&](size_t i, const char* tag) {
    for (size_t k = 0; tag[k]; ++k)
      if (i + k >= b.size() || static_cast<char>(b[i + k]) != tag[k]) return false;
    return true;
  };
  if (at(0, "OggS")) return true;
  // A WAV-type file has its container tag at byte 0, four bytes of size, then "WAVE" at byte 8. A
  // buffer too short for a tag fails the bounds check in the lambda.
  return (at(0, "RIFF") || at(0, "RF64") || at(0, "BW64")) && at(8, "WAVE");
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::span<const std::byte> bytes, std::string* error) {
  if (!OggOrWav(bytes)) {
    Refuse(error, "[AudioClip] " + name + ": not an OGG or WAV file");
    return nullptr;
  }
  // The decoder keeps a pointer to mem, so mem must outlive f; both end within this function.
  Memory mem{bytes};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  // libsndfile expects a zeroed format field when opening for reading, and fills in the rest.
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
  if (!f) {
    Refuse(error, "[AudioClip] " + name + ": does not decode (" + sf_strerror(nullptr) + ")");
    return nullptr;
  }
  // Opening has already filled info, so the decoder can close before the checks. The clip takes
  // only these figures and keeps no reference to bytes.
  sf_close(f);
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
    Refuse(error, "[AudioClip] " + name + ": sample rate " + std::to_string(info.samplerate) + ", channels " +
                      std::to_string(info.channels) + ", frames " + std::to_string(info.frames));
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->SetName(std::move(name));
  clip->channels_ = info.channels;
  clip->sampleRate_ = info.samplerate;
  clip->frames_ = info.frames;
  // For example, 66150 frames at 44100 Hz give 1.5 seconds. Zero frames are accepted and give
  // length 0.
  clip->length_ = static_cast<double>(info.frames) / info.samplerate;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, double lengthSeconds) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->SetName(std::move(name));
  clip->length_ = std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0;
  clip->sampleRate_ = 44100;
  clip->channels_ = 1;
  // The cap keeps the product within int64_t: 1e9 seconds at 44100 is 4.41e13 frames. length_
  // itself isn't capped.
  clip->frames_ = static_cast<int64_t>(std::llround(std::min(clip->length_, 1e9) * clip->sampleRate_));
  return clip;
}

// ---- mixer ----

std::vector<const AudioMixerGroup*> AudioMixer::GroupsMatching(std::string_view path) const {
  std::vector<const AudioMixerGroup*> out;
  for (const AudioMixerGroup& g : groups_) {
    if (path.empty()) {
      out.push_back(&g);
      continue;
    }
    // `path` as whole parts of the group's path, ending anywhere from there on.
    std::string_view p = g.path;
    // Tries a match at the start of each part. "Music" matches "Master/Music/Drums" at index 7,
    // because index 12 is a slash; "Mus" doesn't, because index 10 is a letter.
    for (size_t at = 0; at <= p.size();) {
      if (p.compare(at, path.size(), path) == 0 && (at + path.size() == p.size() || p[at + path.size()] == '/')) {
        out.push_back(&g);
        break;
      }
      size_t slash = p.find('/', at);
      if (slash == std::string_view::npos) break;
      at = slash + 1;
    }
  }
  return out;
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(std::string name, std::string_view text, std::string* error) {
  using nlohmann::json;
  // Built before name is moved into the mixer below, since later refusals still need it.
  const std::string at = "[AudioMixer] " + name + ".mixer.json: ";
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check refuses.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array())
    return Refuse(error, at + "groups: expected a list"), nullptr;
  std::shared_ptr<AudioMixer> mixer(new AudioMixer());
  mixer->SetName(std::move(name));
  const json& groups = doc["groups"];
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::string where = at + "groups[" + std::to_string(i) + "]: ";
    // Ruling out an empty string here is what makes front() and back() valid below.
    if (!groups[i].is_string() || groups[i].get_ref<const std::string&>().empty())
      return Refuse(error, where + "expected a group path"), nullptr;
    const std::string& path = groups[i].get_ref<const std::string&>();
    if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
      return Refuse(error, where + "\"" + path + "\" is not a group path"), nullptr;
    for (const AudioMixerGroup& g : mixer->groups_)
      if (g.path == path) return Refuse(error, where + "\"" + path + "\" is listed twice"), nullptr;
    // A parent must come earlier in the list than its children: "Master" then "Master/Music"
    // loads, the reverse order is refused. Checking the direct parent is enough, as that one
    // passed the same test.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
      const std::string_view parent(path.data(), slash);
      bool found = false;
      for (const AudioMixerGroup& g : mixer->groups_) found = found || g.path == parent;
      if (!found) return Refuse(error, where + "\"" + path + "\" has no listed parent"), nullptr;
    }
    mixer->groups_.push_back({slash == std::string::npos ? path : path.substr(slash + 1), path});
  }
  return mixer;
}

void RegisterAudioLoaders(BuiltinResources& resources) {
  // One loader serves both extensions because FromBytes goes by the content, so OGG data under a
  // .wav name still loads.
  auto clip = [](std::string_view n, std::vector<std::byte> b) -> AssetPtr {
    std::string error;
    auto c = AudioClip::FromBytes(std::string(n), b, &error);
    if (!c) LogRefusal(error);
    return c;
  };
  resources.RegisterLoader(AssetKind::AudioClip, ".ogg", clip);
  resources.RegisterLoader(AssetKind::AudioClip, ".wav", clip);
  resources.RegisterLoader(AssetKind::AudioMixer, ".mixer.json", [](std::string_view n, std::vector<std::byte> b) -> AssetPtr {
    std::string error;
    auto m = AudioMixer::FromJson(std::string(n), std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), &error);
    if (!m) LogRefusal(error);
    return m;
  });
}

// ---- the world's audio ----

Audio& Audio::Of(World& world) {
  if (auto* s = world.GetSubsystem<AudioStage>()) return s->audio;
  return world.AddSubsystem<AudioStage>(world).audio;
}

Audio& Audio::Current() { return Of(World::Current()); }

double Audio::time() const { return world_.time().unscaledTime(); }

size_t Audio::playingCount() const {
  // A source that is playing without a clip isn't counted.
  return static_cast<size_t>(std::count_if(sources.begin(), sources.end(), [](const AudioSource* s) {
    return s->isPlaying() && s->clip;
  }));
}

// The entry is a snapshot of the source at the time of the call, so callers update start_ and
// playing_ first.
void Audio::Log(const AudioSource& s, std::string what) {
  Entry e;
  e.at = time();
  e.what = std::move(what);
  e.object = s.owner().name();
  if (const AudioClip* c = s.clip.get()) e.clip = c->name();
  e.start = s.startTime();
  e.volume = s.volume();
  e.mute = s.mute;
  e.group = s.group;
  log_.push_back(std::move(e));
}

// ---- listener ----

void AudioListener::OnCreated() { Audio::Current().listeners.push_back(this); }
void AudioListener::OnDestroyed() {
  if (Audio* a = Find()) std::erase(a->listeners, this);
}

AudioListener* AudioListener::Current() {
  Audio* a = Find();
  if (!a) return nullptr;
  // With several usable listeners, the one created earliest wins.
  for (AudioListener* l : a->listeners)
    if (l->activeAndEnabled()) return l;
  return nullptr;
}

// ---- sources ----

void AudioSource::SetVolume(float v) { volume_ = std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f); }

void AudioSource::OnCreated() {
  Audio& a = Audio::Current();
  a.sources.push_back(this);
  SetVolume(volume_);  // a value read from a template is kept within range too
  if (playOnAwake) Play();
}

void AudioSource::OnDestroyed() {
  if (Audio* a = Find()) std::erase(a->sources, this);
}

void AudioSource::OnDisabled() {
  if (playing_) Stop();
}

// Calling this on a playing source restarts it from now and logs another "play" without a "stop".
void AudioSource::Play() {
  Audio& a = Audio::Current();
  start_ = a.time();
  playing_ = true;
  a.Log(*this, "play");
}

void AudioSource::PlayAt(double audioTime) {
  Audio& a = Audio::Current();
  const double now = a.time();
  // A time that is past, infinite or NaN starts the source at once and is logged as "play".
  if (!std::isfinite(audioTime) || audioTime <= now) return Play();
  start_ = audioTime;
  // Set even though the start lies ahead: Stop can then cancel the wait, and time() reads 0 until
  // the start is reached.
  playing_ = true;
  a.Log(*this, "schedule");
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  Audio::Current().Log(*this, "stop");
}

double AudioSource::time() const {
  if (!playing_) return 0;
  const double now = Find() ? Find()->time() : start_;
  const double into = now - start_;
  if (into <= 0) return 0;
  const double len = clip ? clip->length() : 0;
  if (len <= 0) return 0;
  // Seven seconds into a 3-second clip, a looping source reads 1 and any other reads 3, until
  // CheckEnd stops it.
  return loop ? std::fmod(into, len) : std::min(into, len);
}

void AudioSource::CheckEnd(double now) {
  if (!playing_ || loop) return;
  // Without a clip the length is 0, so a source that doesn't loop ends at the first check at or
  // after its start. With start 2 and length 3, it ends at the first check from 5 on.
  const double len = clip ? clip->length() : 0;
  if (now < start_ + len) return;
  playing_ = false;
  Audio::Current().Log(*this, "end");
}

}  // namespace engine
