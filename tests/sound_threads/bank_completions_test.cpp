// Asynchronous bank loads completed by the engine on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "engine_testing/testing.h"
#include "fx/audio.h"

namespace {

using namespace Tolvane::Audio;

// Loads banks asynchronously while a second thread plays the engine and reports them finished. A
// completion from that thread is only queued; the callback and the bookkeeping run in the main
// thread's next step. One case checks that hand-over and a failed load, the other sets completions
// against loads and unloads and then replays the fake's call log to compare engine banks with
// reference counts.
class BankCompletions : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    SoundLayer::Get().downloadedPackages = [] { return std::vector<std::string>{}; };
    AudioManager::Initialize(fake);
  }
  std::shared_ptr<FakeSoundEngine> fake = std::make_shared<FakeSoundEngine>();
};

TEST_F(BankCompletions, ACompletionFromAnotherThreadRunsItsCallbackOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  int32_t result = 0;
  AudioBankLoader::LoadBankAsync("Music", [&](uint32_t, int32_t r, uint32_t) {
    ranOn = std::this_thread::get_id();
    result = r;
  });
  fake->SetResultFor("load_bank", "Broken", Fail);
  int brokenCalls = 0;
  AudioBankLoader::LoadBankAsync("Broken", [&](uint32_t, int32_t, uint32_t) { ++brokenCalls; });
  std::thread engineThread([&] { fake->CompleteBankLoads(); });
  // Joining first means that the completions have been delivered and that the reads below don't
  // race with the other thread.
  engineThread.join();
  EXPECT_EQ(result, 0) << "nothing runs before the main thread takes the completions";
  Step();
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_EQ(result, Success);
  EXPECT_EQ(brokenCalls, 1);
  EXPECT_EQ(AudioBankLoader::RefCount("Music"), 1);
  EXPECT_EQ(AudioBankLoader::RefCount("Broken"), 0) << "a failed asynchronous load is forgotten";
  EXPECT_TRUE(console().Has("VelmoEngine: Bank Broken failed to load (2)"));
}

TEST_F(BankCompletions, CountsStayRightWhileCompletionsRaceLoadsAndUnloads) {
  std::atomic<bool> stop{false};
  std::thread engineThread([&] {
    while (!stop.load()) {
      fake->CompleteBankLoads();
      std::this_thread::yield();
    }
  });
  const std::vector<std::string> names = {"a", "b", "c", "d"};
  for (int frame = 0; frame < 200; ++frame) {
    for (const auto& n : names) AudioBankLoader::LoadBankAsync(n, nullptr);
    for (const auto& n : names) AudioBankLoader::LoadBank(n);
    // Even names are unloaded in even frames and odd names in odd frames, so each frame mixes
    // growing and shrinking counts.
    for (size_t i = 0; i < names.size(); ++i)
      if ((frame + static_cast<int>(i)) % 2 == 0) {
        AudioBankLoader::UnloadBank(names[i]);
        AudioBankLoader::UnloadBank(names[i]);
      }
    Step();
  }
  stop = true;
  engineThread.join();
  // Takes the loads requested after the thread's last pass; the step then runs their completions.
  fake->CompleteBankLoads();
  Step();
  // Two references a frame, two given back every other frame: even names went to 0 in the
  // first frame (their load still in flight) and were loaded again in the next.
  std::map<std::string, std::string> nameOfId;
  std::map<std::string, int> live;
  for (const auto& c : fake->calls()) {
    char name[16] = {}, id[16] = {};
    if (std::sscanf(c.c_str(), "bank_loaded %15s id %15s", name, id) == 2) {
      // Unload lines carry only an id, so the name is noted when the bank loads. The width 15
      // leaves room for the terminator in 16 characters.
      nameOfId[id] = name;
      ++live[name];
    } else if (std::sscanf(c.c_str(), "unload_bank id %15s", id) == 1) {
      --live[nameOfId[id]];
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const int32_t refs = AudioBankLoader::RefCount(names[i]);
    // 200 frames add 2 references each, 400 in all; 100 of them give 2 back, which leaves 200.
    EXPECT_EQ(refs, 200);
    EXPECT_EQ(live[names[i]], refs > 0 ? 1 : 0) << "one engine bank while referenced, none after";
  }
}

}  // namespace
