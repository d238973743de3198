/*
 * Implements two sound engines that play nothing and keep their calls as text lines, so a test can
 * compare what was asked for and in what order. RecordingSoundEngine notes the call and hands out
 * playing ids. FakeSoundEngine also simulates outcomes: a test scripts result codes by operation
 * and name, an operation looks up its code with Result, updates its own state, and passes line and
 * code to Log, which stores the line and forwards it to the sink. Asynchronous bank loads queue
 * until CompleteBankLoads delivers them. mutex_ is taken in short scopes, because Log takes it
 * again.
 */
#include "sound/sound_engine.h"

#include <cstdio>

namespace Tolvane::Audio {

namespace {
std::string Id(uint64_t id) { return std::to_string(id); }
// %g keeps six significant digits and drops trailing zeros, so 0.1f prints as "0.1" and 1234567 as
// "1.23457e+06". Expected lines in tests must use this form.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
// Only the position goes into the text; two transforms that differ elsewhere give the same line.
std::string Pose(const SoundTransform& t) {
  return "(" + Num(t.position.x) + "," + Num(t.position.y) + "," + Num(t.position.z) + ")";
}
}  // namespace

// ---- RecordingSoundEngine ----

void RecordingSoundEngine::Add(std::string line) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(line));
}
void RecordingSoundEngine::RegisterSceneObj(uint64_t objectId) { Add("register " + Id(objectId)); }
uint32_t RecordingSoundEngine::PostEvent(uint32_t eventId, uint64_t objectId) {
  Add("post " + std::to_string(eventId) + " on " + Id(objectId));
  // Add has released mutex_ by now, so it can be taken again for the id counter.
  std::lock_guard lock(mutex_);
  // Event 0 is still recorded but returns 0 and uses up no id. PostExternal draws on the same
  // counter, so a post followed by an external post gives 1, then 2.
  return eventId == 0 ? 0 : ++nextPlayingId_;
}
void RecordingSoundEngine::StopAll(uint64_t objectId) { Add("stopall " + Id(objectId)); }
void RecordingSoundEngine::StopEvent(uint32_t eventId, uint64_t objectId, int32_t transitionMs, int32_t curve) {
  Add("stop " + std::to_string(eventId) + " on " + Id(objectId) + " " + std::to_string(transitionMs) + " " +
      std::to_string(curve));
}
uint32_t RecordingSoundEngine::PostExternal(uint32_t eventId, uint64_t objectId, std::string_view file,
                                            uint32_t cookie, uint32_t codec) {
  Add("external " + std::to_string(eventId) + " on " + Id(objectId) + " " + std::string(file) + " " +
      std::to_string(cookie) + " " + std::to_string(codec));
  std::lock_guard lock(mutex_);
  return eventId == 0 ? 0 : ++nextPlayingId_;
}
std::vector<std::string> RecordingSoundEngine::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
void RecordingSoundEngine::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// ---- FakeSoundEngine ----

void FakeSoundEngine::SetSink(std::function<void(const std::string&)> sink) {
  // An empty function turns forwarding off. A Log call already under way may still use the sink it
  // copied before the change.
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}
void FakeSoundEngine::SetResult(std::string_view op, int32_t code) { SetResultFor(op, {}, code); }
// The key is "op" or "op name", and setting the same key again replaces its code. A name can be
// given Success to exempt it from a failure set for the whole operation.
void FakeSoundEngine::SetResultFor(std::string_view op, std::string_view name, int32_t code) {
  std::lock_guard lock(mutex_);
  std::string key = std::string(op) + (name.empty() ? "" : " " + std::string(name));
  for (auto& [k, v] : results_)
    if (k == key) {
      v = code;
      return;
    }
  results_.emplace_back(std::move(key), code);
}
// Takes no lock itself, so callers must hold mutex_. A named entry wins wherever it stands in the
// list, then the entry for the bare op, then Success. With "load_bank" set to 5 and "load_bank
// music" set to 7, music gets 7 and other banks get 5.
int32_t FakeSoundEngine::Result(std::string_view op, std::string_view name) const {
  const std::string named = std::string(op) + " " + std::string(name);
  int32_t found = Success;
  for (const auto& [k, v] : results_) {
    if (!name.empty() && k == named) return v;
    if (k == op) found = v;
  }
  return found;
}
// Returns the result unchanged, so an operation can log and return in one statement. Failures show
// in the text: "suspend" with code 2 is stored as "suspend -> 2".
int32_t FakeSoundEngine::Log(std::string line, int32_t result) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(mutex_);
    if (result != Success) line += " -> " + std::to_string(result);
    calls_.push_back(line);
    // The sink is copied under the lock and called after it is released, so it may call back into
    // this engine without blocking on mutex_.
    sink = sink_;
  }
  if (sink) sink(line);
  return result;
}
std::vector<std::string> FakeSoundEngine::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
// This is a plain text prefix, not an operation name: "stop" also matches "stopall 7", while "stop
// " with the space does not. An empty prefix returns all lines.
std::vector<std::string> FakeSoundEngine::calls(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& c : calls_)
    if (std::string_view(c).starts_with(prefix)) out.push_back(c);
  return out;
}
// Drops the recorded lines only. Scripted results, queued bank loads, id counters, the render
// count and the initialized flag carry on.
void FakeSoundEngine::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}
int FakeSoundEngine::renders() const {
  std::lock_guard lock(mutex_);
  return renders_;
}

// Declares r in the calling function, so it can be used once per scope. The lock ends with the
// inner block, before the caller goes on to Log.
#define FAKE_RESULT(op, name) \
  int32_t r;                  \
  {                           \
    std::lock_guard lock(mutex_); \
    r = Result(op, name);     \
  }

int32_t FakeSoundEngine::Init(const SoundEngineSettings& s) {
  FAKE_RESULT("init", {});
  {
    std::lock_guard lock(mutex_);
    // The flag follows the latest Init: a scripted failure clears it even after an earlier
    // success. It is set before Log, so a sink that asks IsInitialized sees the new state.
    initialized_ = r == Success;
  }
  return Log("init pools " + std::to_string(s.maxMemoryPools) + " default " + std::to_string(s.defaultPoolBytes) +
                 " lower " + std::to_string(s.lowerPoolBytes) + " streaming " + std::to_string(s.streamingPoolBytes) +
                 " prepare " + std::to_string(s.preparePoolBytes) + " game " + s.gameName,
             r);
}
bool FakeSoundEngine::IsInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}
void FakeSoundEngine::Term() {
  {
    std::lock_guard lock(mutex_);
    initialized_ = false;
  }
  Log("term", Success);
}
void FakeSoundEngine::SetLogForwarding(bool on) { Log(std::string("log_forwarding ") + (on ? "on" : "off"), Success); }
int32_t FakeSoundEngine::AddBasePath(std::string_view path, std::string_view bankFolder, bool append) {
  // Only the path selects a named result; bankFolder and append appear in the line but play no
  // part in the lookup.
  FAKE_RESULT("add_base_path", path);
  return Log("add_base_path " + std::string(path) + " " + std::string(bankFolder) + (append ? " append" : ""), r);
}
int32_t FakeSoundEngine::SetBasePath(std::string_view path) {
  FAKE_RESULT("set_base_path", path);
  return Log("set_base_path " + std::string(path), r);
}
int32_t FakeSoundEngine::SetCurrentLanguage(std::string_view language) {
  FAKE_RESULT("set_language", language);
  return Log("set_language " + std::string(language), r);
}
// Counts without adding a line, so calls() shows nothing of rendering and renders() is the way to
// check it.
void FakeSoundEngine::RenderAudio() {
  std::lock_guard lock(mutex_);
  ++renders_;
}
int32_t FakeSoundEngine::Suspend() {
  FAKE_RESULT("suspend", {});
  return Log("suspend", r);
}
int32_t FakeSoundEngine::WakeUp() {
  FAKE_RESULT("wake_up", {});
  return Log("wake_up", r);
}
int32_t FakeSoundEngine::LoadBank(std::string_view name, uint32_t& bankId) {
  FAKE_RESULT("load_bank", name);
  {
    std::lock_guard lock(mutex_);
    // BankAlreadyLoaded also yields a fresh id here, unlike in the asynchronous and decoding
    // loads, where only Success does. Other codes set bankId to 0.
    bankId = r == Success || r == BankAlreadyLoaded ? ++nextBankId_ : 0;
  }
  return Log("load_bank " + std::string(name) + " id " + std::to_string(bankId), r);
}
// The outcome is fixed when the load is queued: result and id are settled here, and a later
// SetResult does not alter them. The call itself returns Success even for a load scripted to fail;
// the failure reaches the caller through done.
int32_t FakeSoundEngine::LoadBankAsync(std::string_view name, BankLoadDone done) {
  int32_t r;
  uint32_t id;
  {
    std::lock_guard lock(mutex_);
    r = Result("load_bank", name);
    id = r == Success ? ++nextBankId_ : 0;
    pending_.push_back({std::string(name), id, r, std::move(done)});
  }
  Log("load_bank_async " + std::string(name), Success);
  return Success;
}
size_t FakeSoundEngine::CompleteBankLoads() {
  std::vector<Pending> ready;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the queue before any callback runs. A load started from inside a callback
    // therefore waits for the next CompleteBankLoads and is not counted in this return value.
    ready.swap(pending_);
  }
  for (auto& p : ready) {
    Log("bank_loaded " + p.name + " id " + std::to_string(p.bankId), p.result);
    // Called without the lock, so the callback may use the engine. Its "bank_loaded" line is
    // already recorded by then.
    if (p.done) p.done(p.bankId, p.result, 0);
  }
  return ready.size();
}
size_t FakeSoundEngine::pendingBankLoads() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}
int32_t FakeSoundEngine::LoadAndDecodeBank(std::string_view name, bool save, uint32_t& bankId) {
  // Shares the "load_bank" script with the other loads, though its line starts with
  // "load_decode_bank".
  FAKE_RESULT("load_bank", name);
  {
    std::lock_guard lock(mutex_);
    bankId = r == Success ? ++nextBankId_ : 0;
  }
  return Log("load_decode_bank " + std::string(name) + (save ? " save" : "") + " id " + std::to_string(bankId), r);
}
int32_t FakeSoundEngine::UnloadBank(uint32_t bankId) {
  FAKE_RESULT("unload_bank", {});
  return Log("unload_bank id " + std::to_string(bankId), r);
}
int32_t FakeSoundEngine::UnloadPreparedBank(uint32_t bankId) {
  // Uses the same "unload_bank" script as UnloadBank, so one setting affects both.
  FAKE_RESULT("unload_bank", {});
  return Log("unload_prepared_bank id " + std::to_string(bankId), r);
}
int32_t FakeSoundEngine::ClearBanks() {
  FAKE_RESULT("clear_banks", {});
  return Log("clear_banks", r);
}
int32_t FakeSoundEngine::PrepareEvents(bool load, const std::vector<uint32_t>& eventIds) {
  // Both directions look up "prepare_event"; a code set for "unprepare_event" has no effect.
  FAKE_RESULT("prepare_event", {});
  std::string line = load ? "prepare_event" : "unprepare_event";
  for (uint32_t e : eventIds) line += " " + std::to_string(e);
  return Log(line, r);
}
int32_t FakeSoundEngine::ClearPreparedEvents() {
  FAKE_RESULT("clear_prepared_events", {});
  return Log("clear_prepared_events", r);
}
// Has no result to return and ignores the "register" script, which only the named variant reads.
void FakeSoundEngine::RegisterSceneObj(uint64_t objectId) { Log("register " + Id(objectId), Success); }
int32_t FakeSoundEngine::RegisterSceneObjNamed(uint64_t objectId, std::string_view name) {
  FAKE_RESULT("register", {});
  return Log("register " + Id(objectId) + " " + std::string(name), r);
}
int32_t FakeSoundEngine::UnregisterSceneObj(uint64_t objectId) {
  FAKE_RESULT("unregister", {});
  return Log("unregister " + Id(objectId), r);
}
int32_t FakeSoundEngine::UnregisterAllSceneObj() {
  FAKE_RESULT("unregister_all", {});
  return Log("unregister_all", r);
}
int32_t FakeSoundEngine::SetObjectPosition(uint64_t objectId, const SoundTransform& t) {
  FAKE_RESULT("position", {});
  return Log("position " + Id(objectId) + " " + Pose(t), r);
}
int32_t FakeSoundEngine::SetMultiplePositions(uint64_t objectId, const std::vector<SoundTransform>& ts, int32_t type) {
  FAKE_RESULT("positions", {});
  // Gives, for example, "positions 5 type 1 (0,0,0) (1,2,3)". With no transforms the line ends
  // after the type.
  std::string line = "positions " + Id(objectId) + " type " + std::to_string(type);
  for (const auto& t : ts) line += " " + Pose(t);
  return Log(line, r);
}
int32_t FakeSoundEngine::AddDefaultListener(uint64_t id) {
  FAKE_RESULT("add_listener", {});
  return Log("add_listener " + Id(id), r);
}
int32_t FakeSoundEngine::RemoveDefaultListener(uint64_t id) {
  FAKE_RESULT("remove_listener", {});
  return Log("remove_listener " + Id(id), r);
}
int32_t FakeSoundEngine::SetObjectObstructionAndOcclusion(uint64_t objectId, uint64_t listener, float obstruction,
                                                          float occlusion) {
  FAKE_RESULT("obstruction", {});
  return Log("obstruction " + Id(objectId) + " " + Id(listener) + " " + Num(obstruction) + " " + Num(occlusion), r);
}
uint32_t FakeSoundEngine::PostEvent(uint32_t eventId, uint64_t objectId) {
  uint32_t playing;
  {
    std::lock_guard lock(mutex_);
    // A scripted failure shows only as playing id 0: the line below is logged as Success and
    // carries no code. Event id 0 gets no special treatment here.
    playing = Result("post") == Success ? ++nextPlayingId_ : 0;
  }
  Log("post " + std::to_string(eventId) + " on " + Id(objectId), Success);
  return playing;
}
uint32_t FakeSoundEngine::PostExternal(uint32_t eventId, uint64_t objectId, std::string_view file, uint32_t cookie,
                                       uint32_t codec) {
  uint32_t playing;
  {
    std::lock_guard lock(mutex_);
    playing = Result("external") == Success ? ++nextPlayingId_ : 0;
  }
  Log("external " + std::to_string(eventId) + " on " + Id(objectId) + " " + std::string(file) + " " +
          std::to_string(cookie) + " " + std::to_string(codec),
      Success);
  return playing;
}
void FakeSoundEngine::StopAll(uint64_t objectId) { Log("stopall " + Id(objectId), Success); }
void FakeSoundEngine::StopEvent(uint32_t eventId, uint64_t objectId, int32_t transitionMs, int32_t curve) {
  // Goes through the general action call, so a code scripted for "stop" appears in the line,
  // although this method returns nothing.
  ExecuteActionOnEvent(eventId, EventAction::Stop, objectId, transitionMs, curve);
}
int32_t FakeSoundEngine::ExecuteActionOnEvent(uint32_t eventId, EventAction action, uint64_t objectId,
                                              int32_t transitionMs, int32_t curve) {
  // Indexed by the numeric value of EventAction, so the order must match the enum. Values outside
  // 0 to 2 use "action" as both script key and line text.
  static constexpr const char* kNames[] = {"stop", "pause", "resume"};
  const auto a = static_cast<int32_t>(action);
  const char* name = a >= 0 && a < 3 ? kNames[a] : "action";
  FAKE_RESULT(name, {});
  return Log(std::string(name) + " " + std::to_string(eventId) + " on " + Id(objectId) + " " +
                 std::to_string(transitionMs) + " " + std::to_string(curve),
             r);
}
int32_t FakeSoundEngine::SetRTPCValue(uint32_t id, float value, uint64_t objectId) {
  FAKE_RESULT("set_rtpc", {});
  return Log("set_rtpc " + std::to_string(id) + " " + Num(value) + " on " + Id(objectId), r);
}
int32_t FakeSoundEngine::GetRTPCValue(uint32_t id, uint64_t objectId, uint32_t playingId, float& value, int32_t& kind) {
  FAKE_RESULT("get_rtpc", {});
  // Written whatever the result, so callers get 0.5 even with a failure code. kind is read for the
  // line but not changed, so it must be set before the call.
  value = 0.5f;
  return Log("get_rtpc " + std::to_string(id) + " on " + Id(objectId) + " playing " + std::to_string(playingId) +
                 " kind " + std::to_string(kind),
             r);
}
int32_t FakeSoundEngine::ResetRTPCValue(uint32_t id, uint64_t objectId) {
  FAKE_RESULT("reset_rtpc", {});
  return Log("reset_rtpc " + std::to_string(id) + " on " + Id(objectId), r);
}
int32_t FakeSoundEngine::SetSwitch(uint32_t group, uint32_t state, uint64_t objectId) {
  FAKE_RESULT("set_switch", {});
  return Log("set_switch " + std::to_string(group) + " " + std::to_string(state) + " on " + Id(objectId), r);
}
int32_t FakeSoundEngine::GetSwitch(uint32_t group, uint64_t objectId, uint32_t& state) {
  FAKE_RESULT("get_switch", {});
  // The state comes back as 0 regardless of earlier SetSwitch calls; the fake does not remember
  // switches, and GetState does likewise for states.
  state = 0;
  return Log("get_switch " + std::to_string(group) + " on " + Id(objectId), r);
}
int32_t FakeSoundEngine::SetState(uint32_t group, uint32_t state) {
  FAKE_RESULT("set_state", {});
  return Log("set_state " + std::to_string(group) + " " + std::to_string(state), r);
}
int32_t FakeSoundEngine::GetState(uint32_t group, uint32_t& state) {
  FAKE_RESULT("get_state", {});
  state = 0;
  return Log("get_state " + std::to_string(group), r);
}

#undef FAKE_RESULT

}  // namespace Tolvane::Audio
