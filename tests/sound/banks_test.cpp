// Bank references, the end-of-frame unloads, paths and name ids.
#include "sound_fixture.h"

namespace sound_test {
namespace {

using Tolvane::Audio::AudioUtilities::ShortIDGenerator;

// Starts the manager before each test. Start-up has already loaded Init.bnk as bank id 1, which is
// why the first bank a test loads gets id 2.
class Banks : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    Start();
    // Drops the start-up calls, so the lists below hold only what the test caused.
    fake->Clear();
  }
  // Matches on the text "bank", so loads, unloads and clear_banks all pass the filter, in call
  // order.
  std::vector<std::string> BankCalls() {
    std::vector<std::string> out;
    for (const auto& c : fake->calls())
      if (c.find("bank") != std::string::npos) out.push_back(c);
    return out;
  }
};

TEST_F(Banks, TwoLoadsAndTwoUnloadsGiveOneEngineLoadAndOneUnloadAtTheFramesEnd) {
  AudioManager::LoadBank("A");
  AudioManager::LoadBank("A");
  EXPECT_EQ(AudioBankLoader::RefCount("A"), 2);
  // Takes the count from 2 to 1, so the frame that follows must not unload anything.
  AudioManager::UnloadBank("A");
  Step();
  EXPECT_EQ(BankCalls(), std::vector<std::string>{"load_bank A id 2"});
  AudioManager::UnloadBank("A");
  AudioManager::UnloadBank("A");  // more often than loaded: nothing
  EXPECT_EQ(BankCalls().size(), 1u) << "the unload waits for the end of the frame";
  Step();
  EXPECT_EQ(BankCalls(), (std::vector<std::string>{"load_bank A id 2", "unload_bank id 2"}));
  EXPECT_TRUE(console().Has("[Sound] bank A loaded"));
  EXPECT_TRUE(console().Has("[Sound] bank A unloaded"));
}

TEST_F(Banks, AReleaseAndReloadInOneFrameCancelsTheUnloadAndKeepsTheHandle) {
  AudioManager::LoadBank("A");
  AudioManager::UnloadBank("A");
  // The release only queues the unload. Loading again in the same frame takes it out of the queue,
  // so the engine sees neither an unload nor a second load and id 2 stays valid.
  EXPECT_EQ(AudioBankLoader::QueuedUnloads(), 1u);
  AudioManager::LoadBank("A");
  EXPECT_EQ(AudioBankLoader::QueuedUnloads(), 0u);
  EXPECT_EQ(AudioBankLoader::RefCount("A"), 1);
  Step();
  EXPECT_EQ(BankCalls(), std::vector<std::string>{"load_bank A id 2"});
  AudioManager::UnloadBank("A");
  Step();
  EXPECT_EQ(BankCalls().back(), "unload_bank id 2") << "the kept handle unloads the engine's bank id";
}

TEST_F(Banks, AFailedBankLogsItsWarningAndKeepsNoCount) {
  fake->SetResultFor("load_bank", "B", FileNotFound);
  AudioManager::LoadBank("B");
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "VelmoEngine: Bank B failed to load (66)"));
  EXPECT_EQ(AudioBankLoader::RefCount("B"), 0);
  // There is no count to give back after the failure, so no unload may reach the engine.
  AudioManager::UnloadBank("B");
  Step();
  EXPECT_EQ(BankCalls(), std::vector<std::string>{"load_bank B id 0 -> 66"});
  fake->SetResultFor("load_bank", "B", Success);
  AudioManager::LoadBank("B");
  EXPECT_EQ(AudioBankLoader::RefCount("B"), 1) << "a later load tries again";
}

TEST_F(Banks, ShutDownClearsTheBanksAndForgetsEveryHandle) {
  AudioManager::LoadBank("A");
  AudioManager::Deinitialize();
  EXPECT_EQ(AudioBankLoader::RefCount("A"), 0);
  // Copied once, so that begin(), end() and the search result all belong to the same list.
  const auto calls = fake->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "clear_banks"), calls.end());
}

TEST(BankPaths, FixSlashes) {
  struct Case {
    std::string in, out;
    bool trailing;
  };
  const std::vector<Case> cases = {
      {"  Audio\\GeneratedSoundBanks \t", "Audio/GeneratedSoundBanks/", true},
      {"", "", true},
      {"\\\\lead\\x/", "//lead/x/", true},  // leading backslashes are turned first
      {"a\\b", "a/b", false},
      {"   ", "", true},
  };
  for (const Case& c : cases) {
    // FixSlashes edits its argument in place, so the row's input is copied and stays readable for
    // the failure message.
    std::string p = c.in;
    AudioPathGetter::FixSlashes(p, '/', '\\', c.trailing);
    EXPECT_EQ(p, c.out) << "'" << c.in << "'";
  }
}

TEST(NameIds, FnvOneCaseInsensitiveAndFolded) {
  struct Case {
    const char* name;
    uint8_t bits;
    uint32_t id;
  };
  // The 24-bit id folds the top byte into the rest: 0x439C2F4B has top byte 0x43 and low part
  // 0x9C2F4B, and their XOR is 0x9C2F08. An empty name leaves the FNV start value untouched, and 0
  // bits gives the same id as 32.
  const std::vector<Case> cases = {
      {"abc", 32, 0x439C2F4Bu}, {"ABC", 32, 0x439C2F4Bu}, {"abc", 24, 0x9C2F08u},
      {"AbC", 24, 0x9C2F08u},   {"", 32, 2166136261u},    {"abc", 0, 0x439C2F4Bu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortIDGenerator::Compute(c.name, c.bits), c.id) << c.name << " " << int(c.bits);
}

}  // namespace
}  // namespace sound_test
