/*
 * Plays music and sound effects through MusicSource components, each of which loads a clip
 * asynchronously and plays it on the AudioSource of its own object. EngineAudioManager keeps one
 * current music source and cross-fades on a change, the old one fading out while the new one fades
 * in. Sounds come from an AudioPool, and by default an AudioEndHandler sends them back there when
 * the clip has played. The fades and the end handler are components on that object too, so they
 * share its AudioSource and advance once per step. BattleSoundManager works with audio table ids
 * and keeps the mixer group, mutex, channel and loop bookkeeping on top of the same pool.
 * InitManager must run first, because it creates the pool and looks up the mixer groups.
 */
#include "fx/engine_audio.h"

#include <algorithm>
#include <cmath>

#include "core/helper_collections.h"
#include "core/logger.h"
#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"
#include "tables/td_interface.h"

namespace Tolvane::Audio {

namespace {

void ConsoleWarning(const std::string& text) { engine::Console::Current().Write(engine::Channel::Warning, text); }
void ConsoleError(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }

// Comparisons with NaN are false, so the clamp alone would let NaN through; it is turned into
// silence first. For example, 1.7 becomes 1 and -0.2 becomes 0.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Reuses an AudioSource that is already there, so the music source, the fades and the end handler
// of one object share one source whichever of them is created first.
engine::AudioSource* SourceOn(engine::SceneObject& go) {
  if (auto* s = go.GetComponent<engine::AudioSource>()) return s;
  return &go.AddComponent<engine::AudioSource>();
}

float FrameTime() { return engine::World::Current().time().frameTime(); }

// The file-name part of a bundle path ("audio/music/city_bgm" gives "city_bgm").
std::string FileName(const std::string& path) {
  // Accepts both slash kinds. A path without a slash is returned whole, and one that ends in a
  // slash gives an empty name.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes ASCII letters only and does not depend on the locale, so the bytes of other UTF-8
// characters stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// ---- fades and end handler ----

void AudioFadeIn::OnCreated() { audioSource = SourceOn(owner()); }

// Raises the volume in a straight line from 0 to the target. With time 2 and volume 0.8, a
// passTime of 0.5 gives 0.5 / 2 * 0.8 = 0.2. The clock also runs while the music source reports
// that it is loading.
void AudioFadeIn::OnStep() {
  engine::AudioSource* s = audioSource.get();
  if (!s || !s->clip.get()) {
    // Only while the clip loads or is loaded.
    auto* music = owner().GetComponent<MusicSource>();
    if (!music || !music->loading()) return;
  }
  passTime += FrameTime();
  if (!s) return;
  // A zero or negative time ends the fade at once and keeps the division below from being reached.
  // The last step writes the target itself, so a long frame cannot overshoot it.
  if (time <= 0 || passTime >= time) {
    s->SetVolume(volume);
    SetEnabled(false);
    return;
  }
  s->SetVolume(passTime / time * volume);
}

void AudioFadeOut::OnCreated() { audioSource = SourceOn(owner()); }

// Starts again from the volume heard at this moment. A fade-out that interrupts a half-finished
// fade-in therefore goes down from that level instead of jumping to full volume first.
void AudioFadeOut::Replay() {
  passTime = 0;
  SetEnabled(true);
  if (auto* s = audioSource.get()) statedValume = s->volume();
}

// Scales the level recorded by Replay down to 0. From 0.6 with time 2, a passTime of 0.5 gives
// 0.75 * 0.6 = 0.45.
void AudioFadeOut::OnStep() {
  engine::AudioSource* s = audioSource.get();
  if (!s) return;
  if (!s->clip.get()) {
    auto* music = owner().GetComponent<MusicSource>();
    if (!music || !music->loading()) return;
  }
  passTime += FrameTime();
  if (time <= 0 || passTime >= time) {
    s->SetVolume(0);
    // Disabled before the callback runs, because the callback may destroy the owner, as the one
    // set in MusicSource::FadeOut does. Nothing here may touch the component after that call.
    SetEnabled(false);
    if (OnComplete) OnComplete(*this);
    return;
  }
  s->SetVolume((1 - passTime / time) * statedValume);
}

void AudioEndHandler::OnCreated() { audioSource = SourceOn(owner()); }

// Reports the end once the play position reaches the clip length. Without a clip it keeps waiting,
// so a sound that is still loading does not count as finished.
void AudioEndHandler::OnStep() {
  engine::AudioSource* s = audioSource.get();
  if (!s) return;
  engine::AudioClip* clip = s->clip.get();
  if (!clip || s->time() < clip->length()) return;
  // The callback may reuse the object (a pooled source), so this handler is done first.
  auto done = OnComplete;
  // The callback and the source are both held in locals, so a callback that replaces OnComplete or
  // data cannot disturb the call in progress.
  MusicSource* source = data.get();
  if (autoDestryThis)
    engine::Destroy(*this);
  else
    SetEnabled(false);
  if (done) done(*this, source);
}

// ---- MusicSource ----

void MusicSource::OnCreated() { audioSource_ = SourceOn(owner()); }

void MusicSource::OnDestroyed() {
  if (loader_) loader_->Unload();
  loader_.reset();
}

// While a fade-in runs it writes the volume at each step, so only its target is moved here; a
// direct write would be overwritten. Going from 0.8 to 0.4 halfway through the fade makes the next
// step write about 0.2.
void MusicSource::SetVolume(float v) {
  v = Clamp01(v);
  if (v == volume_) return;
  volume_ = v;
  if (AudioFadeIn* f = audioFadeIn_.get(); f && f->enabled())
    f->volume = v;
  else if (auto* s = audioSource_.get())
    s->SetVolume(v);
}

// Starts loading the clip; playback begins later in OnClipLoaded. The path already held is
// ignored, so repeated calls do not restart the clip. Reset clears that path, which lets a pooled
// source play the same sound again.
void MusicSource::Play(const std::string& path, bool fadeIn) {
  if (path.empty()) {
    ConsoleWarning("play music with null path");
    return;
  }
  if (path == musicPath_) return;
  musicPath_ = path;
  if (loader_) loader_->Unload();
  // The load can finish after this component is gone, so the callback holds a reference it can
  // test instead of a bare this.
  engine::Ref<MusicSource> self(this);
  loader_ = ResourceManager::LoadAssetAsync(path, FileName(path), engine::AssetKind::AudioClip,
                                            [self](engine::AssetPtr asset) {
                                              if (auto* m = self.get()) m->OnClipLoaded(asset);
                                            });
  if (fadeIn) FadeIn();
}

// An asset that is missing or not an audio clip leaves the clip empty after the cast. The volume
// is left alone while a fade-in is enabled, since writing it here would make the music jump to
// full level.
void MusicSource::OnClipLoaded(const engine::AssetPtr& asset) {
  engine::AudioSource* s = audioSource_.get();
  if (!s) return;
  s->clip = std::dynamic_pointer_cast<engine::AudioClip>(asset);
  s->PlayAt(delay);
  if (AudioFadeIn* f = audioFadeIn_.get(); !f || !f->enabled()) s->SetVolume(volume_);
}

// The first call loads the clip from the lower-case path, and later calls restart it only when it
// is not playing. A call made during the load ends in Play, which ignores the repeated path.
void MusicSource::PlayLoop(const std::string& path) {
  engine::AudioSource* s = audioSource_.get();
  if (!s) return;
  if (!s->clip.get()) {
    Play("audio/sound/" + Lower(path), false);
    return;
  }
  if (!s->isPlaying()) s->Play();
}

// Can run twice in a row, as happens when OnSoundPlayEnd stops a source and Release then resets
// it: loader_ is cleared, so the second call unloads nothing. The clip and the path are kept;
// Reset drops those.
void MusicSource::Stop() {
  if (auto* s = audioSource_.get()) s->Stop();
  if (loader_) loader_->Unload();
  loader_.reset();
}

// The fade component is made once and used again. It copies fadeInTime only when it is created, so
// a later change of fadeInTime does not reach it. The source is silenced at once, so nothing
// sounds at the old level before the first step.
void MusicSource::FadeIn() {
  if (!audioFadeIn_.get()) {
    auto& f = owner().AddComponent<AudioFadeIn>();
    f.time = fadeInTime;
    audioFadeIn_ = &f;
  }
  AudioFadeIn* f = audioFadeIn_.get();
  f->passTime = 0;
  f->SetEnabled(true);
  // The target is the volume the music is to reach.
  f->volume = volume_;
  if (auto* s = audioSource_.get()) s->SetVolume(0);
}

// Ends by destroying the whole owner object, so a caller should let go of the source, as
// EngineAudioManager::PlayMusic does. The fade-in is switched off first because both fades write
// the volume of the same source and would fight over it.
void MusicSource::FadeOut() {
  if (AudioFadeIn* f = audioFadeIn_.get()) f->SetEnabled(false);
  if (!audioFadeOut_.get()) {
    auto& f = owner().AddComponent<AudioFadeOut>();
    f.time = fadeOutTime;
    engine::Ref<MusicSource> self(this);
    f.OnComplete = [self](AudioFadeOut&) {
      if (auto* m = self.get()) {
        m->Stop();
        engine::Destroy(m->owner());
      }
    };
    audioFadeOut_ = &f;
  }
  // Needed for a new component as well, because Replay records the starting volume that the fade
  // scales down.
  audioFadeOut_.get()->Replay();
}

// Prepares the source for its next use from the pool. Volume, mixer group and priority are not
// restored here; EngineAudioManager::PlaySound sets them when it takes a source.
void MusicSource::Reset() {
  musicPath_.clear();
  if (auto* s = audioSource_.get()) s->clip = {};
  delay = 0;
  Stop();
}

// ---- AudioPool ----

MusicSource* AudioPool::Get() {
  // The stack holds references, so a source destroyed while it waited reads as null and is
  // skipped. The source released last is reused first.
  while (!stack_.empty()) {
    MusicSource* m = stack_.back().get();
    stack_.pop_back();
    if (!m) continue;
    m->owner().SetActive(true);
    return m;
  }
  // A missing CreateFunc, or one that returns null, falls back to a plain source. The result is
  // therefore not null, which PlaySound and LoadLoopSource rely on.
  MusicSource* made = CreateFunc ? CreateFunc() : nullptr;
  if (!made) {
    auto& go = engine::SceneObject::Create("Sound");
    made = &go.AddComponent<MusicSource>();
  }
  made->owner().transform().SetParent(&owner().transform(), false);
  return made;
}

void AudioPool::Release(MusicSource* source) {
  if (!source) return;
  source->Reset();
  // A negative maxCount would turn into a huge limit when cast to size_t, so it is raised to 0
  // first. The limit changes at run time: loop sources raise it and ClearSounds lowers it.
  if (stack_.size() > static_cast<size_t>(std::max(maxCount, 0))) {
    engine::Destroy(source->owner());
    return;
  }
  source->owner().SetActive(false);
  stack_.emplace_back(source);
}

void AudioPool::OnDestroyed() { stack_.clear(); }

// ---- EngineAudioManager ----

void EngineAudioManager::InitManager() {
  // Both switches are on when nothing is stored, and a stored value other than 1 reads as off.
  engine::Prefs& prefs = engine::World::Current().prefs();
  musicEnable_ = prefs.Int(MUSIC_ENABLE_KEY, 1) == 1;
  soundEnable_ = prefs.Int(SOUND_ENABLE_KEY, 1) == 1;
  // The shared volume is only the fallback. If it alone is stored, as 0.4, music and sound both
  // start at 0.4; a stored music volume of 0.9 then changes music only.
  const float shared = prefs.Float(SHARED_VOLUME_KEY, 1);
  musicVolume_ = Clamp01(prefs.Float(MUSIC_VOLUME_KEY, shared));
  soundVolume_ = Clamp01(prefs.Float(SOUND_VOLUME_KEY, shared));
  auto& pool = owner().AddComponent<AudioPool>();
  pool.maxCount = 12;
  engine::Ref<EngineAudioManager> self(this);
  pool.CreateFunc = [self]() -> MusicSource* { return self.get() ? self.get()->CreateSoundSource() : nullptr; };
  soundPool_ = &pool;
  soundMixGroup_ = GetMixGroup("Sound");
}

// Loads the mixer on first use and keeps it. A failed load is not remembered, so the next call
// tries again and logs again. Null means no mixer or no matching group; of several matches the
// first is taken.
const engine::AudioMixerGroup* EngineAudioManager::GetMixGroup(const std::string& name) {
  if (!audioMixer_) {
    audioMixer_ = ResourceManager::LoadAsset<engine::AudioMixer>("audio/audiomixer", "audiomixer",
                                                                   engine::AssetKind::AudioMixer);
    ResourceManager::UnloadSyncLoadedBundle("audio/audiomixer");
  }
  if (!audioMixer_) {
    ConsoleError("can not found audio/audiomixer");
    return nullptr;
  }
  auto found = audioMixer_->GroupsMatching(name);
  return found.empty() ? nullptr : found.front();
}

// A live source is only muted, so switching music on again needs no new load. With no live source,
// switching on starts the track that was last asked for.
void EngineAudioManager::SetMusicEnable(bool on) {
  musicEnable_ = on;
  engine::World::Current().prefs().Put(MUSIC_ENABLE_KEY, on ? 1 : 0);
  if (MusicSource* m = musicSource_.get()) {
    if (auto* s = m->audioSouce()) s->mute = !on;
  } else if (on && !musicPath_.empty()) {
    // PlayMusic takes its path by reference. The member is emptied first, so passing it directly
    // would hand over an empty path.
    const std::string path = musicPath_;
    musicPath_.clear();
    PlayMusic(path);
  }
}

void EngineAudioManager::SetSoundEnable(bool on) {
  soundEnable_ = on;
  engine::World::Current().prefs().Put(SOUND_ENABLE_KEY, on ? 1 : 0);
}

void EngineAudioManager::SetMusicVolume(float v) {
  musicVolume_ = Clamp01(v);
  engine::World::Current().prefs().Put(MUSIC_VOLUME_KEY, musicVolume_);
  if (MusicSource* m = musicSource_.get()) m->SetVolume(musicVolume_);
}

// Sounds already playing keep their volume; PlaySound applies the new one to those started later.
void EngineAudioManager::SetSoundVolume(float v) {
  soundVolume_ = Clamp01(v);
  engine::World::Current().prefs().Put(SOUND_VOLUME_KEY, soundVolume_);
}

// Takes a path below audio/music/, so "city_bgm" loads "audio/music/city_bgm". The old source
// destroys itself after its fade-out, so its reference is dropped here and both tracks overlap for
// a while.
void EngineAudioManager::PlayMusic(const std::string& path) {
  if (path.empty()) {
    ConsoleWarning("play music with null path");
    return;
  }
  MusicSource* live = musicSource_.get();
  if (live && path == musicPath_) return;
  if (live) {
    live->FadeOut();
    musicSource_ = {};
  }
  // Stored before the switch is tested, so a track requested while music is off can be started
  // later by SetMusicEnable.
  musicPath_ = path;
  if (!musicEnable_) return;
  auto& go = engine::SceneObject::Create("Music");
  go.transform().SetParent(&owner().transform(), false);
  auto& music = go.AddComponent<MusicSource>();
  if (auto* s = music.audioSouce()) s->loop = true;
  // The volume and the fade times must be set before Play, because FadeIn takes the volume as its
  // target and copies the fade time when it creates its component.
  music.SetVolume(musicVolume_);
  music.fadeInTime = musicFadeInTime;
  music.fadeOutTime = musicFadeOutTime;
  musicSource_ = &music;
  music.Play("audio/music/" + path, true);
}

MusicSource* EngineAudioManager::PlaySound(const std::string& path, double delay) {
  return PlaySound(path, soundMixGroup_, 128, nullptr, 0, delay);
}

MusicSource* EngineAudioManager::PlaySound(const std::string& path, const engine::AudioMixerGroup* group,
                                           int32_t priority, double delay) {
  return PlaySound(path, group, priority, nullptr, 0, delay);
}

// Returns null for an empty path, when sound is off or when there is no pool. A caller's onPlayEnd
// replaces the default handler that gives the source back, so it must release the source itself,
// as BattleSoundManager::OnMutexSoundPlayEnd does.
MusicSource* EngineAudioManager::PlaySound(const std::string& path, const engine::AudioMixerGroup* group,
                                           int32_t priority,
                                           std::function<void(AudioEndHandler&, MusicSource*)> onPlayEnd, int32_t id,
                                           double delay) {
  if (path.empty()) {
    ConsoleWarning("play sound with null path");
    return nullptr;
  }
  if (!soundEnable_ || !soundPool_.get()) return nullptr;
  MusicSource* source = soundPool_.get()->Get();
  source->SetVolume(soundVolume_);
  source->delay = delay;
  if (auto* s = source->audioSouce()) {
    // A null group writes an empty path, so a reused source does not keep the mixer group of its
    // previous sound.
    s->group = group ? group->path : std::string();
    s->priority = priority;
  }
  auto& end = source->owner().AddComponent<AudioEndHandler>();
  end.data = source;
  if (onPlayEnd) {
    end.OnComplete = std::move(onPlayEnd);
    end.id = id;
  } else {
    engine::Ref<EngineAudioManager> self(this);
    end.OnComplete = [self](AudioEndHandler& h, MusicSource* s) {
      if (auto* m = self.get()) m->OnSoundPlayEnd(h, s);
    };
  }
  source->Play("audio/sound/" + path, false);
  return source;
}

void EngineAudioManager::OnSoundPlayEnd(AudioEndHandler&, MusicSource* source) {
  if (!source) return;
  source->Stop();
  if (AudioPool* pool = soundPool_.get()) pool->Release(source);
}

// Called by the pool when it has no source waiting; AudioPool::Get sets the parent afterwards.
MusicSource* EngineAudioManager::CreateSoundSource() {
  auto& go = engine::SceneObject::Create("Sound");
  auto& m = go.AddComponent<MusicSource>();
  m.SetVolume(soundVolume_);
  return &m;
}

// ---- BattleSoundManager ----

void BattleSoundManager::InitManager() {
  m_AudioManager = EngineAudioManager::Instance();
  // Cleared first so that a second InitManager does not append the names again. Their order is a
  // contract with the audio table: audioType counts from 1, so type 3 is "Attack". A missing group
  // is stored as null to keep the later positions right.
  m_Groups.clear();
  EngineAudioManager* m = m_AudioManager.get();
  for (const char* name : {"Sound", "Voice", "Attack", "Enter", "Move", "Skill"})
    m_Groups.push_back(m ? m->GetMixGroup(name) : nullptr);
}

// False means there is no table row or no usable type. True can still leave group null, when the
// mixer lacks that group.
bool BattleSoundManager::GroupOf(int32_t id, const engine::AudioMixerGroup*& group) {
  auto row = Pellon::TDAudioTable::GetData(id);
  if (!row) return false;
  const int32_t type = row->audioType();
  // Type 0 would become index -1 and wrap to a huge size_t. Before InitManager has run the list is
  // empty, so this test rejects whatever type the row holds.
  if (type < 1 || type > static_cast<int32_t>(m_Groups.size())) {
    Logger::LogWarning("[BattleSoundManager] audio " + std::to_string(id) + ": type " + std::to_string(type) +
                       " is not 1 to 6; nothing plays");
    return false;
  }
  group = m_Groups[static_cast<size_t>(type - 1)];
  return true;
}

void BattleSoundManager::PlayMusic(int32_t id) {
  if (id != 0) (void)Pellon::TDAudioTable::GetData(id);
}

void BattleSoundManager::PlaySound(int32_t id) {
  const engine::AudioMixerGroup* group = nullptr;
  if (id != 0) (void)GroupOf(id, group);
}

void BattleSoundManager::PlayMutexSound(int32_t id) {
  if (id == 0 || std::find(m_PlayingList.begin(), m_PlayingList.end(), id) != m_PlayingList.end()) return;
  const engine::AudioMixerGroup* group = nullptr;
  if (!Pellon::TDAudioTable::GetData(id)) return;
  m_PlayingList.push_back(id);
  (void)GroupOf(id, group);
}

void BattleSoundManager::OnMutexSoundPlayEnd(AudioEndHandler& handler, MusicSource* source) {
  // Erased before the source is tested, so the id becomes free again even when its source is
  // already gone.
  std::erase(m_PlayingList, handler.id);
  if (!source) return;
  source->Stop();
  if (EngineAudioManager* m = m_AudioManager.get())
    if (AudioPool* pool = m->soundPool()) pool->Release(source);
}

// Only collects ids for the channel; CommitMutexPlaylist handles them later. An id that is already
// waiting is not added twice.
void BattleSoundManager::AddMutexPlaylist(int32_t id, ChannelType channel) {
  if (id == 0) return;
  auto& list = m_TempChannels[static_cast<int32_t>(channel)];
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// A limit of 0 or less means no limit. With ids 5, 7, 9 and a limit of 2, the plain form keeps 5
// and 7; with random set the list is reordered before it is cut, so other pairs can remain.
void BattleSoundManager::CommitMutexPlaylist(ChannelType channel, int32_t limitNum, bool random) {
  auto& list = m_TempChannels[static_cast<int32_t>(channel)];
  if (limitNum > 0 && static_cast<size_t>(limitNum) < list.size()) {
    if (random) Helper::RandomSortList(list);
    list.resize(static_cast<size_t>(limitNum));
  }
  // Works on a copy and empties the channel first, so the channel can collect new ids while these
  // are handled.
  const std::vector<int32_t> ids = list;
  list.clear();
  for (int32_t id : ids) PlayMutexSound(id);
}

void BattleSoundManager::LoadLoopSource(int32_t id) {
  if (loopMusic.count(id)) return;
  const engine::AudioMixerGroup* group = nullptr;
  if (!GroupOf(id, group)) return;
  EngineAudioManager* m = m_AudioManager.get();
  AudioPool* pool = m ? m->soundPool() : nullptr;
  if (!pool) return;
  MusicSource* source = pool->Get();
  if (auto* s = source->audioSouce()) {
    s->loop = true;
    s->group = group ? group->path : std::string();
  }
  loopMusic[id] = source;
  // A loop source stays out of the pool for long, so the limit grows to leave room for its return.
  // ClearSounds takes back one for each entry: three loops move a limit of 12 to 15, then back to
  // 12.
  ++pool->maxCount;
}

// Null stands for an id that was not loaded as well as for a source that has been destroyed, so
// callers need a single test.
MusicSource* BattleSoundManager::loopSource(int32_t id) const {
  auto it = loopMusic.find(id);
  return it == loopMusic.end() ? nullptr : it->second.get();
}

void BattleSoundManager::PlayLoop(int32_t id) {
  if (MusicSource* s = loopSource(id)) {
    ++s->loopRequest;
    (void)Pellon::TDAudioTable::GetData(id);
  }
}

// Requests are counted, so after two PlayLoop calls the first StopLoop leaves the source alone and
// the second stops it.
void BattleSoundManager::StopLoop(int32_t id) {
  MusicSource* s = loopSource(id);
  if (!s) return;
  if (--s->loopRequest <= 0) {
    // Without this floor, a surplus StopLoop would leave -1 and cancel out the next PlayLoop.
    s->loopRequest = 0;
    if (auto* a = s->audioSouce()) a->Stop();
  }
}

void BattleSoundManager::ClearSounds() {
  EngineAudioManager* m = m_AudioManager.get();
  AudioPool* pool = m ? m->soundPool() : nullptr;
  for (auto& [id, ref] : loopMusic) {
    MusicSource* s = ref.get();
    if (pool) --pool->maxCount;
    if (!s) continue;
    s->Stop();
    if (pool) pool->Release(s);
    if (auto* a = s->audioSouce()) a->loop = false;
  }
  loopMusic.clear();
  m_PlayingList.clear();
  m_TempChannels.clear();
}

void BattleSoundManager::PlaySound(std::string_view eventID) {
  (void)eventID;
  QV_DEBUG("[BattleSoundManager] PlaySound(\"" + std::string(eventID) + "\") is not built on this path");
}
void BattleSoundManager::StopSound(std::string_view eventID) {
  (void)eventID;
  QV_DEBUG("[BattleSoundManager] StopSound(\"" + std::string(eventID) + "\") is not built on this path");
}
void BattleSoundManager::PlayHeroSound(std::string_view fileName) {
  (void)fileName;
  QV_DEBUG("[BattleSoundManager] PlayHeroSound(\"" + std::string(fileName) + "\") is not built on this path");
}

}  // namespace Tolvane::Audio
