// The battle sound player over a recording sound engine.
#include "driver_fixture.h"

namespace driver_test {
namespace {

class SoundPlayer : public DriverFixture {};

TEST_F(SoundPlayer, OneObjectUnderThePersistentRootAndEventsByNameOrId) {
  VelmoBattleSoundManager::Initialize();
  EXPECT_EQ(VelmoBattleSoundManager::Instance(), player);
  const uint64_t voice = Tolvane::Audio::AudioManager::GetGlobalAudioSource(2)->ID();
  const uint64_t music = Tolvane::Audio::AudioManager::GetGlobalAudioSource(3)->ID();
  const uint64_t hero = player->heroVoiceSource.ID();
  EXPECT_NE(hero, voice);
  sound->Clear();
  player->AddEvents("hit", 123);
  EXPECT_EQ(player->GetSoundID("hit"), 123u);
  player->PlaySound("hit");
  player->PlaySound("nothing");
  player->PlaySound(0u);
  player->PlayHeroSound("one-argument form plays nothing");
  player->PlayHeroSound(900, "v.wem");
  player->ClearSounds();  // the voice goes on
  player->StopAllSound();
  player->PlayMusic(0);
  player->PlayMusic(44);
  EXPECT_EQ(sound->calls(), (std::vector<std::string>{
                                "post 123 on " + std::to_string(voice),
                                "external 900 on " + std::to_string(hero) + " v.wem 0 0",
                                "stopall " + std::to_string(voice),
                                "stopall " + std::to_string(voice),
                                "stopall " + std::to_string(hero),
                                "stopall " + std::to_string(music),
                                "post 44 on " + std::to_string(music),
                            }));
}

TEST_F(SoundPlayer, ADuplicateNameThrowsAndKeepsTheFirstAndARunningBattleRefusesNames) {
  player->AddEvents("hit", 1);
  EXPECT_THROW(player->AddEvents("hit", 2), std::logic_error);
  EXPECT_EQ(player->GetSoundID("hit"), 1u);
  player->BattleStarted();
  EXPECT_THROW(player->AddEvents("late", 3), std::logic_error);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "AddEvents(\"late\") refused: a battle is running"));
  EXPECT_EQ(player->GetSoundID("late"), 0u);
  player->BattleEnded();
  player->AddEvents("late", 3);
  EXPECT_EQ(player->GetSoundID("late"), 3u);
}

}  // namespace
}  // namespace driver_test
