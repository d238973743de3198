/*
 * Lets a test drive a World frame by frame and look at what came of it. The fixture builds a world
 * over a directory of the test's own, and stepping it runs the frames. During a frame the input
 * feeder applies the scripted actions that are due, while the console sink and the phase recorder
 * append to logs the test reads afterwards. Capture and script each register a callback holding
 * their own address, so both take it back on destruction.
 */
#include "engine_testing/testing.h"

#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "engine/world.h"

namespace engine::testing {

// ---- ConsoleCapture ----

ConsoleCapture::ConsoleCapture(Console& console) : console_(console) {
  // Entries are copied in under the mutex because code on another thread may log while the test
  // reads.
  sink_ = console_.AddSink([this](const ConsoleEntry& e) {
    std::lock_guard lock(mutex_);
    entries_.push_back(e);
  });
}

ConsoleCapture::~ConsoleCapture() { console_.RemoveSink(sink_); }

// An empty substring matches any entry, so it asks whether the channel logged anything.
bool ConsoleCapture::Has(Channel channel, std::string_view substring) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e.channel == channel && e.text.find(substring) != std::string::npos) return true;
  return false;
}

bool ConsoleCapture::Has(std::string_view substring) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e.text.find(substring) != std::string::npos) return true;
  return false;
}

int ConsoleCapture::Count(Channel channel) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& e : entries_) n += e.channel == channel;
  return n;
}

// Returns a copy, so the caller can walk it while logging goes on.
std::vector<ConsoleEntry> ConsoleCapture::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> ConsoleCapture::Texts(Channel channel) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.channel == channel) out.push_back(e.text);
  return out;
}

void ConsoleCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::string ConsoleCapture::Dump() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& e : entries_) out += std::string(ChannelName(e.channel)) + ": " + e.text + "\n";
  return out;
}

// ---- PhaseRecorder ----

void PhaseRecorder::OnPhase(Phase phase, World& world) {
  if (logPhases) log_.push_back(std::to_string(world.frameCount()) + ":" + PhaseName(phase));
}

void PhaseRecorder::Record(std::string_view text) {
  World& w = World::Current();
  log_.push_back(std::to_string(w.frameCount()) + ":" + PhaseName(w.phase()) + " " + std::string(text));
}

// Phases that ran before the first call leave no trace, as there was no recorder yet to hear them.
PhaseRecorder& PhaseRecorder::Of(World& world) {
  if (auto* r = world.GetSubsystem<PhaseRecorder>()) return *r;
  return world.AddSubsystem<PhaseRecorder>();
}

// ---- StepUntil ----

bool StepUntil(World& world, const std::function<bool()>& pred, int maxFrames, float dt,
               std::chrono::milliseconds realPause, std::chrono::milliseconds realGuard) {
  auto start = std::chrono::steady_clock::now();
  if (pred()) return true;
  // With maxFrames 3 the predicate is asked up to four times; with 0, once and no frame runs.
  for (int i = 0; i < maxFrames; ++i) {
    world.Step(dt);
    if (pred()) return true;
    // Asked after the predicate, so a late success still counts. It cannot interrupt a step that
    // blocks. Pauses count too: at 10 ms each, the default 30 s allows at most about 3000 frames.
    if (std::chrono::steady_clock::now() - start > realGuard) return false;
    if (realPause.count() > 0) std::this_thread::sleep_for(realPause);
  }
  return false;
}

// ---- InputScript ----

InputScript::InputScript(World& world) : world_(world), at_(world.frameCount() + 1) {
  world_.input().SetFeeder([this](Input& in, uint64_t frame) { Feed(in, frame); });
}

InputScript::~InputScript() {
  // A script may outlive its world, as across Restart, so the address is compared before anything
  // is called through it.
  if (World::TryCurrent() == &world_) world_.input().SetFeeder(nullptr);
}

InputScript& InputScript::At(uint64_t frame) {
  at_ = frame;
  return *this;
}

InputScript& InputScript::After(uint64_t n) {
  // Counts from the world's frame at the time of the call, not from the previous At or After: at
  // frame 10, After(2) then After(3) give frames 13 and 14.
  at_ = world_.frameCount() + 1 + n;
  return *this;
}

InputScript& InputScript::Add(std::function<void(Input&)> fn) {
  // The search starts at next_, so an action for a frame already past goes ahead of the waiting
  // ones and applies at the next feed.
  Action a{at_, std::move(fn)};
  // Keep frame order; actions of one frame keep their order.
  auto it = std::upper_bound(actions_.begin() + static_cast<std::ptrdiff_t>(next_), actions_.end(), a.frame,
                             [](uint64_t f, const Action& x) { return f < x.frame; });
  actions_.insert(it, std::move(a));
  return *this;
}

// Applied actions stay in the list and next_ moves past them.
void InputScript::Feed(Input& input, uint64_t frame) {
  while (next_ < actions_.size() && actions_[next_].frame <= frame) actions_[next_++].apply(input);
}

bool InputScript::finished() const { return next_ >= actions_.size(); }

InputScript& InputScript::TouchDown(int finger, Vector2 position) {
  return Add([this, finger, position](Input& in) {
    Touch t;
    t.fingerId = finger;
    t.position = position;
    t.phase = TouchPhase::Began;
    // touches_ changes when the action is applied, not when it is scripted, so later moves see the
    // finger's position in frame order.
    touches_[finger] = t;
    in.FeedTouch(t);
  });
}

InputScript& InputScript::TouchMove(int finger, Vector2 position) {
  return Add([this, finger, position](Input& in) {
    Touch& t = touches_[finger];
    t.fingerId = finger;
    // Taken before the position is overwritten: from (100, 50) to (130, 50) the delta is (30, 0).
    t.deltaPosition = position - t.position;
    t.position = position;
    t.phase = TouchPhase::Moved;
    in.FeedTouch(t);
  });
}

InputScript& InputScript::TouchHold(int finger) {
  return Add([this, finger](Input& in) {
    Touch& t = touches_[finger];
    t.fingerId = finger;
    t.deltaPosition = {};
    t.phase = TouchPhase::Stationary;
    in.FeedTouch(t);
  });
}

InputScript& InputScript::TouchUp(int finger) {
  return Add([this, finger](Input& in) {
    // A copy, since the entry is erased before the touch is fed; it ends at the finger's last
    // position.
    Touch t = touches_[finger];
    t.fingerId = finger;
    t.deltaPosition = {};
    t.phase = TouchPhase::Ended;
    touches_.erase(finger);
    in.FeedTouch(t);
  });
}

InputScript& InputScript::MouseMove(Vector2 position) {
  return Add([position](Input& in) { in.FeedMouse(position); });
}

InputScript& InputScript::MouseDown(int button, Vector2 position) {
  return Add([button, position](Input& in) {
    // The position goes first, so the press happens there.
    in.FeedMouse(position);
    in.FeedMouseButton(button, true);
  });
}

InputScript& InputScript::MouseUp(int button) {
  return Add([button](Input& in) { in.FeedMouseButton(button, false); });
}

InputScript& InputScript::Scroll(Vector2 delta) {
  return Add([delta](Input& in) { in.FeedScroll(delta); });
}

InputScript& InputScript::KeyDown(KeyCode key) {
  return Add([key](Input& in) { in.FeedKey(key, true); });
}

InputScript& InputScript::KeyUp(KeyCode key) {
  return Add([key](Input& in) { in.FeedKey(key, false); });
}

InputScript& InputScript::Axis(std::string name, float value) {
  return Add([name = std::move(name), value](Input& in) { in.FeedAxis(name, value); });
}

// ---- WorldFixture ----

void WorldFixture::SetUp() {
  const char* tmp = std::getenv("GC_TEST_TMP");
  std::filesystem::path base = tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  // Parameterized tests have slashes in their names, which would make nested directories:
  // "Sizes/HudTest.Blinks/0" becomes "Sizes_HudTest.Blinks_0".
  for (char& c : name)
    if (c == '/') c = '_';
  static int counter = 0;
  // The process id keeps parallel runs apart, the counter keeps repeats within one process apart.
  dir_ = base / ("world-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" + name);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  std::filesystem::create_directories(dir_, ec);
  MakeWorld();
}

void WorldFixture::TearDown() {
  // The world goes first, as its paths lie inside the directory.
  DropWorld();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void WorldFixture::MakeWorld() {
  World::Options o;
  clock_ = std::make_shared<ManualClock>();
  o.clock = clock_;
  // A fixed zero offset keeps local times the same on any machine.
  o.timeZone = std::make_shared<FixedOffsetZone>(0);
  o.app.persistentDataPath = dir_ / "persistent";
  o.app.temporaryCachePath = dir_ / "cache";
  o.app.dataPath = dir_ / "data";
  const char* echo = std::getenv("GC_ECHO_CONSOLE");
  o.echoConsole = echo && std::string_view(echo) == "1";
  o.onConsole = [this](Console& c) { capture_ = std::make_unique<ConsoleCapture>(c); };
  // Runs last, so a test can override any default above. No world exists yet, and replacing
  // onConsole leaves capture_ empty, which console() dereferences.
  Configure(o);
  world_ = std::make_unique<World>(std::move(o));
}

void WorldFixture::DropWorld() {
  // The capture is the console's sink: it goes before the console does.
  capture_.reset();
  world_.reset();
}

void WorldFixture::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) world_->Step(dt);
}

// dir_ is left alone, so the second run finds the first one's files. References from world(),
// clock(), console() or recorder() must be fetched again.
void WorldFixture::Restart() {
  DropWorld();
  MakeWorld();
}

std::vector<std::byte> ManifestBundle(const std::vector<ManifestEntry>& entries) {
  return BundleBuilder("main").Add("AssetBundleManifest", AssetKind::Manifest, WriteManifest(entries)).Finish();
}

}  // namespace engine::testing
