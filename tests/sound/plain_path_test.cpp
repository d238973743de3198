// The plain audio path: music with fades and switches, the sound pool, volumes, the battle
// player over it.
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/bundles.h"
#include "engine/prefs.h"
#include "fx/engine_audio.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"
#include "sound_fixture.h"
#include "tables/table_set.h"
#include "tables/td_interface.h"

namespace sound_test {
namespace {

// Plays music, pooled sounds and battle sounds through the real managers, from a package built
// afresh for each case. Setup writes a silent clip, wraps it in bundles, zips them with a manifest
// and starts the resource manager on the result. A play call then loads its clip through that
// package and the clip arrives some frames later, so the cases step the world until it is there
// before they read lengths, volumes or pool counts. The helper here returns the clip's raw file
// bytes, or an empty string when the file can't be opened, which setup asserts against.
std::string Wav(const std::filesystem::path& file, double seconds) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return {};
  // 0.5 s at 8000 Hz gives 4000 samples; with one channel a sample is also a frame, the unit the
  // write below counts in.
  std::vector<float> zeros(static_cast<size_t>(seconds * 8000), 0.0f);
  sf_writef_float(f, zeros.data(), static_cast<sf_count_t>(zeros.size()));
  // Closing completes the WAV header's lengths, so it has to come before the file is read back.
  sf_close(f);
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PlainPath : public SoundFixture {
 protected:
  Pellon::ScopedTableSet tables_;

  void SetUp() override {
    SoundFixture::SetUp();
    struct Spec {
      std::string bundle, asset;
      engine::AssetKind kind;
      std::string bytes;
    };
    const std::string half = Wav(dataDir() / "half.wav", 0.5);
    ASSERT_FALSE(half.empty());
    // The three clips share the same bytes, so each lasts 0.5 s. The mixer's group names must
    // include the group a played sound is checked for, "Master/Sound".
    std::vector<Spec> specs = {
        {"audio/music/city_bgm", "city_bgm", engine::AssetKind::AudioClip, half},
        {"audio/music/battle_bgm", "battle_bgm", engine::AssetKind::AudioClip, half},
        {"audio/sound/click", "click", engine::AssetKind::AudioClip, half},
        {"audio/audiomixer", "audiomixer", engine::AssetKind::AudioMixer,
         R"({"groups": ["Master", "Master/Music", "Master/Sound", "Master/Sound/Voice", "Master/Sound/Attack",
                        "Master/Sound/Enter", "Master/Sound/Move", "Master/Sound/Skill"]})"},
    };
    // The size is passed explicitly, so zero bytes inside a bundle don't cut the string short.
    auto text = [](const std::vector<std::byte>& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); };
    packer::ZipWriter w;
    std::string error;
    const auto path = dataDir() / "main.pkg";
    ASSERT_TRUE(w.Open(path, &error)) << error;
    std::vector<engine::ManifestEntry> manifest;
    for (const auto& s : specs) {
      ASSERT_TRUE(w.Add(s.bundle, text(engine::BundleWriter(s.bundle).Add(s.asset, s.kind, s.bytes).Finish()),
                        archivedrive::Method::Stored, &error))
          << error;
      // The manifest gathers one entry per bundle here and can only be written after the loop.
      manifest.push_back({s.bundle, "", {}});
    }
    ASSERT_TRUE(w.Add("main", text(engine::testing::ManifestBundle(manifest)), archivedrive::Method::Stored, &error));
    // The archive is complete only once closed, so the resource manager is pointed at it
    // afterwards.
    ASSERT_TRUE(w.Close(&error)) << error;
    Tolvane::ResourceManager::SetPackagePath(path.string());
    Tolvane::ResourceManager::Initialize();
    ASSERT_TRUE(Tolvane::ResourceManager::IsInitialized());
  }

  // Looked up on each call instead of being kept, so it is still right after Restart().
  EngineAudioManager& Manager() { return *EngineAudioManager::Instance(); }
  MusicSource* Music() { return Manager().musicSource(); }
  // Checks each link before following it: there may be no music at all, and the clip stays null
  // until its load has finished.
  bool Loaded(MusicSource* m) { return m && m->audioSouce() && m->audioSouce()->clip.get(); }
};

TEST_F(PlainPath, MusicOffThenOnPlaysTheRememberedPathAndTheClipLengthComesFromTheFile) {
  Manager().SetMusicEnable(false);
  // The fallback passed is 1, so reading 0 proves that the switch was written to the prefs.
  EXPECT_EQ(world().prefs().Int(EngineAudioManager::MUSIC_ENABLE_KEY, 1), 0);
  Manager().PlayMusic("city_bgm");
  EXPECT_EQ(Music(), nullptr) << "music is off: nothing plays";
  Manager().SetMusicEnable(true);
  ASSERT_NE(Music(), nullptr);
  EXPECT_EQ(Music()->musicPath(), "audio/music/city_bgm");
  // The lambda asks for Music() again on each step, and the dump shows the logged messages if the
  // clip never arrives.
  ASSERT_TRUE(StepUntil([&] { return Loaded(Music()); }, 30)) << console().Dump();
  // 4000 samples / 8000 Hz = 0.5 s.
  EXPECT_DOUBLE_EQ(Music()->audioSouce()->clip.get()->length(), 0.5);
  EXPECT_TRUE(Music()->audioSouce()->loop);
  EXPECT_TRUE(Music()->audioSouce()->isPlaying());
  MusicSource* same = Music();
  Manager().PlayMusic("city_bgm");
  EXPECT_EQ(Music(), same) << "the same path keeps the music";
}

TEST_F(PlainPath, AnotherPathFadesTheOldMusicOutWhileTheNewOneFadesIn) {
  Manager().PlayMusic("city_bgm");
  ASSERT_TRUE(StepUntil([&] { return Loaded(Music()); }, 30));
  Step(40);  // faded in
  MusicSource* old = Music();
  // The old music destroys its own object at the end of its fade, which leaves the raw pointer
  // dangling; this reference can still be asked whether the object lives.
  engine::Ref<engine::SceneObject> oldObject(&old->owner());
  EXPECT_FLOAT_EQ(old->audioSouce()->volume(), 1.0f);
  Manager().PlayMusic("battle_bgm");
  MusicSource* next = Music();
  ASSERT_NE(next, old);
  // The new fade is measured from the moment its clip is there, so the load must be over before
  // steps are counted.
  ASSERT_TRUE(StepUntil([&] { return Loaded(next); }, 30));
  Step(12);  // some 0.4 s into both fades
  // Guards the reads through the raw pointer on the next line.
  ASSERT_TRUE(oldObject.get());
  const float out = old->audioSouce()->volume(), in = next->audioSouce()->volume();
  EXPECT_GT(out, 0.0f);
  EXPECT_LT(out, 1.0f);
  EXPECT_GT(in, 0.0f);
  EXPECT_LT(in, 1.0f);
  // With the 12 steps above this makes 42, more than the 40 that were enough for the first
  // fade-in.
  Step(30);
  EXPECT_FALSE(oldObject.get()) << "the faded-out music destroys its object";
  EXPECT_FLOAT_EQ(next->audioSouce()->volume(), 1.0f);
}

TEST_F(PlainPath, APoolOfTwelveKeepsThirteenIdleSources) {
  AudioPool* pool = Manager().soundPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->maxCount, 12);
  std::vector<MusicSource*> taken;
  std::vector<engine::Ref<engine::SceneObject>> objects;
  // Two more than maxCount: 13 releases are kept, one past the limit, and the 14th is not.
  for (int i = 0; i < 14; ++i) {
    taken.push_back(pool->Get());
    objects.emplace_back(&taken.back()->owner());
  }
  for (MusicSource* m : taken) pool->Release(m);
  Step();
  EXPECT_EQ(pool->idleCount(), 13u);
  EXPECT_FALSE(objects.back().get()) << "the 14th release destroys its source";
  EXPECT_FALSE(objects.front()->active());
}

TEST_F(PlainPath, VolumesAreClampedAndKeptUnderTheirOwnKeysWithTheSharedKeyAsFallback) {
  Manager().SetMusicVolume(1.5f);
  EXPECT_FLOAT_EQ(Manager().musicVolume(), 1.0f);
  // NaN fails every comparison, so a clamp made of plain "less than" and "greater than" tests
  // would let it through; the expected result is 0.
  Manager().SetSoundVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(Manager().soundVolume(), 0.0f);
  EXPECT_FLOAT_EQ(world().prefs().Float(EngineAudioManager::MUSIC_VOLUME_KEY), 1.0f);
  // The fallback 9 can't be mistaken for the stored 0, so an unwritten key would fail here.
  EXPECT_FLOAT_EQ(world().prefs().Float(EngineAudioManager::SOUND_VOLUME_KEY, 9), 0.0f);
  // An older build's shared key is read when the own keys are missing.
  world().prefs().Erase(EngineAudioManager::MUSIC_VOLUME_KEY);
  world().prefs().Erase(EngineAudioManager::SOUND_VOLUME_KEY);
  world().prefs().Put(EngineAudioManager::SHARED_VOLUME_KEY, 0.25f);
  // After the restart the prefs are the only source left: 0.25 for both, not the 1.0 and 0.0 set
  // above.
  Restart();
  EXPECT_FLOAT_EQ(Manager().musicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(Manager().soundVolume(), 0.25f);
}

TEST_F(PlainPath, ASoundPlaysFromThePoolAndGoesBackWhenItEnds) {
  MusicSource* s = Manager().PlaySound("click");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->musicPath(), "audio/sound/click");
  EXPECT_EQ(s->audioSouce()->group, "Master/Sound");
  // The 0.5 s clip has to load and play out first. The source is not touched through the pointer
  // after this, since the pool owns it again.
  ASSERT_TRUE(StepUntil([&] { return Manager().soundPool()->idleCount() == 1; }, 60)) << "ended and pooled";
  Manager().SetSoundEnable(false);
  EXPECT_EQ(Manager().PlaySound("click"), nullptr);
  EXPECT_EQ(Manager().PlaySound(""), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "play sound with null path"));
}

TEST_F(PlainPath, TheBattlePlayerLooksSoundsUpPlaysNoneAndRefusesTypesOutsideItsGroups) {
  // Three heading rows (names, types, names) come before the data: audio 1 has type 2, audio 2 has
  // type 7.
  Pellon::TDAudioTable::ParseText(
      "Id\tEventID\tAudioType\nint\tstring\tint\nId\tEventID\tAudioType\n1\t11\t2\n2\t12\t7\n");
  BattleSoundManager& b = *BattleSoundManager::Instance();
  b.PlaySound(1);
  b.PlaySound(2);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "[BattleSoundManager] audio 2: type 7 is not 1 to 6; nothing plays"));
  b.PlayMutexSound(1);
  // The second call for the same id must not add a second entry to the playing list.
  b.PlayMutexSound(1);
  EXPECT_EQ(b.playingList(), std::vector<int32_t>{1});
  Quarrin::ISoundPlayer& port = b;
  EXPECT_NO_THROW(port.PlaySound("hit"));
  EXPECT_NO_THROW(port.StopSound("hit"));
  EXPECT_NO_THROW(port.PlayHeroSound("v.wem"));
  b.LoadLoopSource(1);
  // A loop source raises the pool's limit by one, from 12 to 13; ClearSounds() below has to bring
  // it back to 12.
  EXPECT_EQ(Manager().soundPool()->maxCount, 13);
  b.PlayLoop(1);
  b.StopLoop(1);
  // One stop too many: the request count must stay at 0 and not go to -1.
  b.StopLoop(1);
  EXPECT_EQ(b.loopSource(1)->loopRequest, 0);
  b.ClearSounds();
  EXPECT_EQ(Manager().soundPool()->maxCount, 12);
  EXPECT_TRUE(b.playingList().empty());
}

}  // namespace
}  // namespace sound_test
