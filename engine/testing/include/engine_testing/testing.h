#pragma once
// Helpers for tests of code built on the engine.
//
//   class HudTest : public engine::testing::WorldFixture {};
//   TEST_F(HudTest, Blinks) {
//     auto& obj = engine::SceneObject::Create("hud");
//     obj.AddComponent<Hud>();
//     Step(3);
//     EXPECT_TRUE(console().Has(engine::Channel::Warning, "[Hud]"));
//   }
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bundle_format.h"
#include "engine/console.h"
#include "engine/input.h"
#include "engine/world.h"

namespace engine::testing {

// Records console entries of the live world (thread-safe).
class ConsoleCapture {
 public:
  explicit ConsoleCapture(Console& console);
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  bool Has(Channel channel, std::string_view substring) const;
  bool Has(std::string_view substring) const;  // any channel
  int Count(Channel channel) const;
  std::vector<ConsoleEntry> entries() const;
  std::vector<std::string> Texts(Channel channel) const;
  void Clear();
  // Every entry as "channel: text" lines (for failure messages).
  std::string Dump() const;

 private:
  Console& console_;
  Console::SinkId sink_;
  mutable std::mutex mutex_;
  std::vector<ConsoleEntry> entries_;
};

// A subsystem logging "frame:Phase" for every phase, and what components record in it.
class PhaseRecorder final : public WorldSubsystem {
 public:
  // Phases are logged only when asked (components' records are always kept).
  bool logPhases = false;
  void OnPhase(Phase phase, World& world) override;
  // Appends "<frame>:<Phase> <text>" for the world's current frame and phase.
  void Record(std::string_view text);
  const std::vector<std::string>& log() const { return log_; }
  void Clear() { log_.clear(); }
  // The recorder of the live world (added on first use).
  static PhaseRecorder& Of(World& world);

 private:
  std::vector<std::string> log_;
};

// Steps until `pred` holds (checked before each step and after the last), at most maxFrames
// frames of dt, with a real-time guard; `realPause` sleeps between frames when a local peer
// on another thread must be given real time.
bool StepUntil(World& world, const std::function<bool()>& pred, int maxFrames, float dt = 1.0f / 30,
               std::chrono::milliseconds realPause = std::chrono::milliseconds(0),
               std::chrono::milliseconds realGuard = std::chrono::seconds(30));

// Scripted input by frame number: feeds the world's input before each frame's snapshot.
class InputScript {
 public:
  explicit InputScript(World& world);
  ~InputScript();
  InputScript(const InputScript&) = delete;
  InputScript& operator=(const InputScript&) = delete;

  // Actions apply at the snapshot of the given frame (absolute frame count) ...
  InputScript& At(uint64_t frame);
  // ... or of the frame `n` frames after the next one (After(0) = the next frame).
  InputScript& After(uint64_t n);

  InputScript& TouchDown(int finger, Vector2 position);
  InputScript& TouchMove(int finger, Vector2 position);
  InputScript& TouchHold(int finger);
  InputScript& TouchUp(int finger);
  InputScript& MouseMove(Vector2 position);
  InputScript& MouseDown(int button, Vector2 position);
  InputScript& MouseUp(int button);
  InputScript& Scroll(Vector2 delta);
  InputScript& KeyDown(KeyCode key);
  InputScript& KeyUp(KeyCode key);
  InputScript& Axis(std::string name, float value);

  bool finished() const;  // every action applied

 private:
  struct Action {
    uint64_t frame;
    std::function<void(Input&)> apply;
  };
  InputScript& Add(std::function<void(Input&)> fn);
  void Feed(Input& input, uint64_t frame);

  World& world_;
  uint64_t at_ = 1;
  std::vector<Action> actions_;
  size_t next_ = 0;
  std::map<int, Touch> touches_;
};

// Bundles for tests: the packer's writer under the design's name, and the bundle "main" holding
// the manifest "AssetBundleManifest" of `entries`.
using BundleBuilder = BundleWriter;
std::vector<std::byte> ManifestBundle(const std::vector<ManifestEntry>& entries);

// A fresh world per test with a ManualClock (following frames), prefs and paths in a
// per-test directory, console echo off unless GC_ECHO_CONSOLE=1, and a console capture.
class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Options for the next world made by SetUp or Restart (tests may adjust before Restart).
  virtual void Configure(World::Options& options) { (void)options; }

  World& world() { return *world_; }
  ManualClock& clock() { return *clock_; }
  ConsoleCapture& console() { return *capture_; }
  PhaseRecorder& recorder() { return PhaseRecorder::Of(*world_); }
  const std::filesystem::path& dataDir() const { return dir_; }

  // `frames` frames of dt each.
  void Step(int frames = 1, float dt = 1.0f / 30);
  // `realGuard` bounds waits on other threads; a run stepped only by frames may pass a longer
  // one, as a sanitizer build on a loaded machine can take minutes over a long battle.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames, float dt = 1.0f / 30,
                 std::chrono::milliseconds realGuard = std::chrono::seconds(30)) {
    return engine::testing::StepUntil(*world_, pred, maxFrames, dt, std::chrono::milliseconds(0), realGuard);
  }
  // Tears the world down and makes a new one over the same directories (a second run).
  void Restart();

 private:
  void MakeWorld();
  void DropWorld();

  std::filesystem::path dir_;
  std::shared_ptr<ManualClock> clock_;
  std::unique_ptr<World> world_;
  std::unique_ptr<ConsoleCapture> capture_;
};

}  // namespace engine::testing
