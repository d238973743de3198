/*
 * Publishes the battle to the scripts: they can build one from a set-up file or a filled record,
 * drive it, listen to its callbacks, read its units and statistics, and give its troops views and
 * sounds. Script calls land in small lambdas that check the object with NeedObject, convert the
 * values and forward to the native object, and errors detected here go back as
 * script::BindingError. Units cross as a payload around a bare Unit pointer, set-up records and
 * statistics as shared pointers. RegisterBattleBindings is the entry point that fills the table. A
 * driver must exist before a script reports BattleSample's Started, because that call attaches the
 * prepared hero casts to it.
 */
#include "battle_headless/replay.h"
#include "client_script/battle_bindings.h"

#include <any>
#include <stdexcept>

#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/logic_main.h"
#include "battle_sim/battle/records.h"
#include "battle_sim/battle/statistics.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/battle_sound_manager.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/setup_battle.h"
#include "battle_view/hud/damage_text.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/battle_animation_name.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/units/sample_models.h"
#include "city/gpu_animator.h"
#include "tables/td_army.h"
#include "client_script/bindings.h"
#include "client_script/script_services.h"
#include "core/current.h"
#include "core/world_owned.h"
#include "client_script/type_names.h"

// The seven classes marked here are passed as bare pointers in the bindings below, so a lambda
// that receives one borrows it and has to check it for null before use.
TOLVANE_SCRIPT_ENGINE_OBJECT(BattleUpdater)
TOLVANE_SCRIPT_ENGINE_OBJECT(VelmoBattleSoundManager)
TOLVANE_SCRIPT_ENGINE_OBJECT(GpuAnimator)
TOLVANE_SCRIPT_ENGINE_OBJECT(GpuAnimatorGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(GpuAnimatorManager)
TOLVANE_SCRIPT_ENGINE_OBJECT(HpBar)
TOLVANE_SCRIPT_ENGINE_OBJECT(GameUnitFactory)

namespace Tolvane::Script {

// Where a class is also opened with t.Class below, the two strings have to stay the same. The
// simulation types carry the prefix "Quarrin.", and so does SetupBattle although its C++ namespace
// is battle_view; the view classes have bare names. The enums at the end get a name here but no
// class of their own in these bindings, as they cross as plain values of fields and arguments.
TOLVANE_SCRIPT_TYPE_NAME(BattleUpdater, "BattleUpdater")
TOLVANE_SCRIPT_TYPE_NAME(VelmoBattleSoundManager, "VelmoBattleSoundManager")
TOLVANE_SCRIPT_TYPE_NAME(GpuAnimator, "GpuAnimator")
TOLVANE_SCRIPT_TYPE_NAME(GpuAnimatorGroup, "GpuAnimatorGroup")
TOLVANE_SCRIPT_TYPE_NAME(GpuAnimatorManager, "GpuAnimatorManager")
TOLVANE_SCRIPT_TYPE_NAME(HpBar, "HpBar")
TOLVANE_SCRIPT_TYPE_NAME(GameUnitFactory, "GameUnitFactory")
TOLVANE_SCRIPT_TYPE_NAME(TreeDebugger, "TreeDebugger")
TOLVANE_SCRIPT_TYPE_NAME(battle_view::SetupBattle, "Quarrin.SetupBattle")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::BattleManager, "Quarrin.BattleManager")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::Statistics, "Quarrin.Statistics")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::BattleInfo, "Quarrin.BattleInfo")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::ArmyData, "Quarrin.ArmyData")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::HeroData, "Quarrin.HeroData")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::ArmyGroupData, "Quarrin.ArmyGroupData")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::Camp, "Quarrin.Camp")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::BattleType, "Quarrin.BattleType")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::BattleResult, "Quarrin.BattleResult")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::SubBattleType, "Quarrin.SubBattleType")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::AIType, "Quarrin.AIType")

namespace {

using engine::Value;
using engine::ValueList;
using Quarrin::BattleManager;
using Quarrin::Statistics;
// A Ptr parameter shares ownership for the length of the call, so a record cannot vanish while a
// lambda works on it. A bare pointer parameter gives no such hold.
template <class T> using Ptr = std::shared_ptr<T>;


// Seed nil: the set-up's own.
std::optional<int32_t> OptionalSeed(const Value& seed) {
  // Both integer widths are accepted, and the wide one is tested first because it is the one that
  // needs a range check.
  if (seed.Is<int64_t>()) {
    // The test comes before the narrowing, so 2147483648 is refused instead of wrapping to
    // -2147483648 and quietly starting a different battle.
    if (seed.As<int64_t>() < INT32_MIN || seed.As<int64_t>() > INT32_MAX)
      throw script::BindingError("bad argument #2 (seed out of the 32-bit range)");
    return static_cast<int32_t>(seed.As<int64_t>());
  }
  // A 32-bit value fits by its type, so zero and negative seeds pass through as real seeds,
  // distinct from nil.
  if (seed.Is<int32_t>()) return seed.As<int32_t>();
  // What is left is either nil or a wrong type. A float or a string raises the error instead of
  // being taken for "no seed". The message says argument 2 because the seed follows the file path
  // in the constructors that call this.
  if (!seed.IsNone()) throw script::BindingError("bad argument #2 (a seed or nil expected)");
  return std::nullopt;
}

// The payload shares a small cell holding the pointer, not the unit itself, so a script that keeps
// the value does not keep the unit alive. The cell's type is Unit* even for a hero or a view;
// readers must ask for PayloadShared of Unit* and then cast down, as NeedView and BeginRageSkill
// do. A null unit becomes an empty value.
Value UnitValue(Quarrin::Unit* u) { return u ? Value::Payload(std::make_shared<Quarrin::Unit*>(u)) : Value(); }

// Builds a new list at the time of the call, so units that join or leave later do not show in it.
// A null entry becomes an empty value and keeps its place, so positions match the native list.
ValueList UnitValues(const Quarrin::UnitList& list) {
  ValueList out;
  out.reserve(list.size());
  for (const Quarrin::UnitPtr& u : list) out.push_back(UnitValue(u.get()));
  return out;
}

// Works like UnitValues but with an Actor* cell, so these values are no substitute where a
// Quarrin.Unit is expected. There is no null test here: a null entry would come out as a payload
// around a null pointer, not as an empty value.
ValueList ActorValues(const Quarrin::ActorList& list) {
  ValueList out;
  out.reserve(list.size());
  for (const Quarrin::ActorPtr& a : list) out.push_back(Value::Payload(std::make_shared<Quarrin::Actor*>(a.get())));
  return out;
}

// A script value kept in a statistics slot (the game's own record).
Value SlotValue(const std::any& slot) {
  // The pointer form of any_cast answers null for an empty slot or one holding some other type,
  // where the reference form would throw. Either case reads as an empty value in the script.
  if (const auto* v = std::any_cast<Value>(&slot)) return *v;
  return {};
}

// A sound id from a script number; anything else is a script error.
uint32_t SoundId(const Value& v) {
  // The id is gathered in 64 bits so that both ends of the unsigned 32-bit range can be tested
  // before it is narrowed.
  int64_t id = 0;
  if (v.Is<int64_t>()) {
    id = v.As<int64_t>();
  } else if (v.Is<int32_t>()) {
    id = v.As<int32_t>();
  } else {
    throw script::BindingError("bad argument #2 (a sound name or id expected)");
  }
  // Without this test -1 would turn into 4294967295 and 4294967296 into 0, each a valid-looking id
  // for another sound. 0 and 4294967295 themselves are accepted.
  if (id < 0 || id > UINT32_MAX) throw script::BindingError("bad argument #2 (sound id out of range)");
  return static_cast<uint32_t>(id);
}

// A record's field as the getter `name` and the setter `set_name`; the field may belong to a
// base of the record.
template <class R, class B, class V>
void Field(ClassBinding& c, const std::string& name, V B::*field, const char* what) {
  // R is the record the script holds and B the class that declares the member. They differ for
  // HeroData, whose bound members are declared in HeroPlacement; the assertion makes the cast to
  // B& below a plain upcast checked at compile time.
  static_assert(std::is_base_of_v<B, R>);
  // The getter returns the member by value, so a script that changes what it got must hand it back
  // through the setter. The lambda stores only the pointer `what`, which therefore has to outlive
  // the table; the callers pass string literals, which do.
  c.Function(name, [field, what](Ptr<R> r) -> V { return static_cast<B&>(NeedObject(r, what)).*field; });
  // For the name "camp" this registers "set_camp". The value arrives as the script's own copy and
  // is moved into the record.
  c.Function("set_" + name, [field, what](Ptr<R> r, V v) { static_cast<B&>(NeedObject(r, what)).*field = std::move(v); });
}

// The battle's debug port for set-up records: one per client, in its script services.
TreeDebugger& ClientTreeDebugger() { return Tolvane::CurrentOrWorld<Tolvane::Script::ScriptServices>().treeDebugger; }

// The sound-player port of an engine object: the driver or the sound player.
Quarrin::ISoundPlayer* SoundPortOf(engine::EngineObject* o) {
  // Null passes through on purpose, so a script can take the sound player away from a manager by
  // setting nil.
  if (!o) return nullptr;
  // The interface is not reachable by a static cast from the engine base class, so the object's
  // real type is asked at run time. An object of another kind is an error, not a silent null,
  // which would look like a request to clear the player.
  if (auto* p = dynamic_cast<Quarrin::ISoundPlayer*>(o)) return p;
  throw script::BindingError("the object is no sound player");
}

// Covers the driver, the debugger token and the sound player. The driver's time scale, manual flag
// and last role are static, so scripts can read them with no driver made. set_manager just stores
// the pointer, null included, whereas HookUp insists on a manager because it connects the
// callbacks and the sound port.
void BindDriver(BindingTable& t) {
  t.Class("BattleUpdater")
      .Function("Create", [] { return &BattleUpdater::Create(); })
      .Function("Instance", [] { return BattleUpdater::Instance(); })
      .Function("lastTimeScale", [] { return BattleUpdater::lastTimeScale(); })
      .Function("set_lastTimeScale", [](int32_t v) { BattleUpdater::SetLastTimeScale(v); })
      .Function("isManualBattle", [] { return BattleUpdater::isManualBattle(); })
      .Function("set_isManualBattle", [](bool v) { BattleUpdater::SetIsManualBattle(v); })
      .Function("lastSetRole", [] { return BattleUpdater::lastSetRole(); })
      .Function("LOGIC_INTERVAL", [] { return BattleUpdater::LOGIC_INTERVAL; })
      .Function("set_manager", [](BattleUpdater* u, BattleManager* m) { NeedObject(u, "the driver").manager = m; })
      // Hands GameOver, TimeUpdate and the driver's sound port to the manager.
      .Function("HookUp", [](BattleUpdater* u, BattleManager* m) { NeedObject(u, "the driver").HookUp(NeedObject(m, "the manager")); })
      .Function("set_soundManager",
                [](BattleUpdater* u, VelmoBattleSoundManager* s) { NeedObject(u, "the driver").soundManager = s; })
      .Function("set_timeUpdateHandler",
                [](BattleUpdater* u, Action<int32_t> fn) {
                  // The handler is tested before it is wrapped. A std::function built around an
                  // empty callable object can itself count as set, and the driver would then try
                  // to call it; passing nullptr keeps "no handler" recognisable.
                  NeedObject(u, "the driver").timeUpdateHandler = fn ? std::function<void(int32_t)>(fn) : nullptr;
                })
      .Function("NewActionUnits",
                [](BattleUpdater* u) { NeedObject(u, "the driver").actionUnits = std::make_shared<BattleUpdater::UnitQueue>(BattleUpdater::kActionRing); })
      .Function("SetTickCap", [](BattleUpdater* u, int64_t ticks) { NeedObject(u, "the driver").SetTickCap(ticks); })
      .Function("UseManualPump",
                [](BattleUpdater* u, bool withFrames) { NeedObject(u, "the driver").UseManualPump(nullptr, withFrames); })
      .Function("Pump", [](BattleUpdater* u, int64_t ms) { NeedObject(u, "the driver").Pump(ms); })
      .Function("SetPlaySpeed", [](BattleUpdater* u, int32_t s) { NeedObject(u, "the driver").SetPlaySpeed(s); })
      .Function("Pause", [](BattleUpdater* u) { NeedObject(u, "the driver").Pause(); })
      .Function("Resume", [](BattleUpdater* u) { NeedObject(u, "the driver").Resume(); })
      .Function("SkipBattle", [](BattleUpdater* u) { NeedObject(u, "the driver").SkipBattle(); })
      .Function("SetAutoBattle", [](BattleUpdater* u, bool on) { NeedObject(u, "the driver").SetAutoBattle(on); })
      .Function("ExitBattle", [](BattleUpdater* u) { NeedObject(u, "the driver").ExitBattle(); })
      .Function("DelayCall",
                [](BattleUpdater* u, float seconds, Action<> fn) {
                  // A missing callback goes on as an empty function, for the same reason as in
                  // set_timeUpdateHandler.
                  NeedObject(u, "the driver").DelayCall(seconds, fn ? std::function<void()>(fn) : nullptr);
                })
      .Function("isOver", [](BattleUpdater* u) { return NeedObject(u, "the driver").isOver(); })
      .Function("failed", [](BattleUpdater* u) { return NeedObject(u, "the driver").failed(); })
      .Function("error", [](BattleUpdater* u) { return NeedObject(u, "the driver").error(); })
      .Function("frameCount", [](BattleUpdater* u) { return NeedObject(u, "the driver").frameCount.load(); })
      .Function("logicInterval", [](BattleUpdater* u) { return NeedObject(u, "the driver").logicIntervalMs(); })
      .Function("result", [](BattleUpdater* u) { return NeedObject(u, "the driver").m_result; })
      .Function("statisics", [](BattleUpdater* u) { return NeedObject(u, "the driver").statisics; })
      // The chained state hash once the battle thread has ended (16 hex digits).
      .Function("hash", [](BattleUpdater* u) {
        BattleUpdater& d = NeedObject(u, "the driver");
        // The drive result is read only after the thread reports its end, since until then the
        // battle thread may still be producing it. Before that the answer is an empty string, so a
        // script can poll this and treat "" as not ready.
        return d.threadFinished() ? battle_headless::StateHash::Text(d.driveResult().hash) : std::string();
      });

  // In these bindings the object made here serves as a switch: wherever a script passes one,
  // non-null selects the client's own debugger from ClientTreeDebugger and nil selects none. The
  // script's instance itself is not handed to the simulation.
  t.Class("TreeDebugger").Function("New", [] { return std::make_shared<TreeDebugger>(); });

  t.Class("VelmoBattleSoundManager")
      .Function("Initialize", [] { VelmoBattleSoundManager::Initialize(); })
      .Function("Instance", [] { return VelmoBattleSoundManager::Instance(); })
      .Function("Initialized", [] { return VelmoBattleSoundManager::Initialized(); })
      .Function("AddEvents",
                [](VelmoBattleSoundManager* p, std::string key, int64_t id) {
                  // The id comes in as 64 bits because the upper half of the unsigned 32-bit range
                  // does not fit a signed 32-bit number. The check precedes the cast below, which
                  // would otherwise wrap a negative id.
                  if (id < 0 || id > UINT32_MAX) throw script::BindingError("sound id out of range");
                  try {
                    NeedObject(p, "the sound player").AddEvents(key, static_cast<uint32_t>(id));
                  } catch (const std::logic_error& e) {
                    // A std::logic_error from the registration is turned into a script error
                    // carrying the same text, so it surfaces in the script that made the call.
                    // Other exception types pass through unchanged.
                    throw script::BindingError(e.what());
                  }
                })
      .Function("GetSoundID", [](VelmoBattleSoundManager* p, std::string name) {
        // Widened to 64 bits so that an id above 2147483647 reaches the script as a positive
        // number and can be given back to PlaySound unchanged.
        return static_cast<int64_t>(NeedObject(p, "the sound player").GetSoundID(name));
      })
      // A name or an id.
      .Function("PlaySound",
                [](VelmoBattleSoundManager* p, Value v) {
                  // The player is checked before the argument is looked at, so a missing player is
                  // the error reported even when the sound is wrong too.
                  auto& s = NeedObject(p, "the sound player");
                  // Text is taken as a name, even when it consists of digits: "12" looks up the
                  // name 12, while the number 12 goes through SoundId as an id. SoundId also
                  // rejects whatever is neither text nor integer.
                  if (v.Is<std::string>()) {
                    s.PlaySound(std::string_view(v.As<std::string>()));
                  } else {
                    s.PlaySound(SoundId(v));
                  }
                })
      .Function("StopSound",
                [](VelmoBattleSoundManager* p, Value v) {
                  auto& s = NeedObject(p, "the sound player");
                  // Same rule as in PlaySound, so a sound can be stopped with the same value that
                  // started it.
                  if (v.Is<std::string>()) {
                    s.StopSound(std::string_view(v.As<std::string>()));
                  } else {
                    s.StopSound(SoundId(v));
                  }
                })
      .Overloads(
          "PlayHeroSound", [](VelmoBattleSoundManager* p, std::string name) { NeedObject(p, "the sound player").PlayHeroSound(name); },
          [](VelmoBattleSoundManager* p, int64_t id, std::string name) {
            NeedObject(p, "the sound player").PlayHeroSound(static_cast<uint32_t>(id), name);
          })
      .Function("PlayMusic",
                [](VelmoBattleSoundManager* p, int64_t id) { NeedObject(p, "the sound player").PlayMusic(static_cast<uint32_t>(id)); })
      .Function("ClearSounds", [](VelmoBattleSoundManager* p) { NeedObject(p, "the sound player").ClearSounds(); })
      .Function("StopAllSound", [](VelmoBattleSoundManager* p) { NeedObject(p, "the sound player").StopAllSound(); })
      .Function("LoadSound", [](VelmoBattleSoundManager* p) { NeedObject(p, "the sound player").LoadSound(); })
      .Function("set_heroSkillVoiceID",
                [](VelmoBattleSoundManager* p, int64_t v) { NeedObject(p, "the sound player").heroSkillVoiceID = static_cast<uint32_t>(v); })
      .Function("set_heroWinVoiceID",
                [](VelmoBattleSoundManager* p, int64_t v) { NeedObject(p, "the sound player").heroWinVoiceID = static_cast<uint32_t>(v); })
      .Function("set_heroDieVoiceID",
                [](VelmoBattleSoundManager* p, int64_t v) { NeedObject(p, "the sound player").heroDieVoiceID = static_cast<uint32_t>(v); })
      .Function("set_heroKillVoiceID",
                [](VelmoBattleSoundManager* p, int64_t v) { NeedObject(p, "the sound player").heroKillVoiceID = static_cast<uint32_t>(v); })
      .Function("set_heroShowVoiceID",
                [](VelmoBattleSoundManager* p, int64_t v) { NeedObject(p, "the sound player").heroShowVoiceID = static_cast<uint32_t>(v); })
      .Function("set_heroDeployVoiceID",
                [](VelmoBattleSoundManager* p, int64_t v) { NeedObject(p, "the sound player").heroDeployVoiceID = static_cast<uint32_t>(v); })
      .Function("set_externalCookie",
                [](VelmoBattleSoundManager* p, int64_t v) { NeedObject(p, "the sound player").externalCookie = static_cast<uint32_t>(v); })
      .Function("set_heroVoiceCodec",
                [](VelmoBattleSoundManager* p, int64_t v) { NeedObject(p, "the sound player").heroVoiceCodec = static_cast<uint32_t>(v); });
}

// Three forms of New differ in how the seed is given, and FromInfo builds from a record instead.
// The value returned by "manager" is a bare pointer obtained from the battle, so a script should
// keep the battle itself for as long as it uses the manager.
void BindSetupBattle(BindingTable& t) {
  t.Class("Quarrin.SetupBattle")
      // A battle from a set-up file; a bad file is a script error naming the file and field.
      .Overloads(
          "New",
          [](std::string file) {
            try {
              // nullopt leaves the choice of seed to the set-up.
              return std::make_shared<battle_view::SetupBattle>(file, std::nullopt);
            } catch (const battle_headless::SetupFileError& e) {
              // Only the set-up file error is translated here; its text goes to the script as it
              // stands. Any other exception keeps its own type.
              throw script::BindingError(e.what());
            }
          },
          [](std::string file, int32_t seed) {
            try {
              // A number given here is passed on as an explicit seed, and that includes 0. This
              // differs from FromInfo, where 0 in the record means that no seed was chosen.
              return std::make_shared<battle_view::SetupBattle>(file, seed);
            } catch (const battle_headless::SetupFileError& e) {
              throw script::BindingError(e.what());
            }
          },
          // Seed nil: the set-up's own; the debugger goes to the simulation's trees.
          [](std::string file, Value seed, Ptr<TreeDebugger> debugger) {
            // The seed is converted outside the try block and before the file is opened, so a bad
            // seed is reported first, whatever state the file is in.
            const std::optional<int32_t> s = OptionalSeed(seed);
            try {
              // The script's debugger object is tested for presence only; the pointer handed on is
              // the client's port. That port lives in the script services, so it does not depend
              // on how long the script keeps its token.
              return std::make_shared<battle_view::SetupBattle>(file, s, debugger ? &ClientTreeDebugger() : nullptr);
            } catch (const battle_headless::SetupFileError& e) {
              throw script::BindingError(e.what());
            }
          })
      // A battle of the file's unit types with the heroes and squads the filled record chooses
      // and places (its seed, when not 0).
      .Function("FromInfo",
                [](std::string file, Ptr<Quarrin::BattleInfo> info) {
                  // This is a reference into the record the script still owns. The shared pointer
                  // in `info` holds it for the length of the call, which covers the construction
                  // below.
                  const Quarrin::BattleInfo& chosen = NeedObject(info, "the record");
                  try {
                    return std::make_shared<battle_view::SetupBattle>(file, chosen);
                  } catch (const battle_headless::SetupFileError& e) {
                    throw script::BindingError(e.what());
                  }
                })
      // The program's sample set-ups folder; empty when it has none.
      .Function("SampleFolder",
                [] {
                  // The folder is an optional service of the running program, so its absence is an
                  // ordinary answer and gives an empty string instead of an error.
                  auto* samples = Tolvane::Current<battle_view::BattleSampleFolder>::Get();
                  return samples ? samples->folder.generic_string() : std::string();
                })
      .Function("manager", [](Ptr<battle_view::SetupBattle> b) { return &NeedObject(b, "the battle").manager(); })
      .Function("seed", [](Ptr<battle_view::SetupBattle> b) { return NeedObject(b, "the battle").seed(); })
      .Function("tickCap", [](Ptr<battle_view::SetupBattle> b) { return NeedObject(b, "the battle").tickCap(); })
      // Fights it back to back on this thread (the inline driver): battle-cli's outcome JSON.
      .Function("RunInline", [](Ptr<battle_view::SetupBattle> b) {
        // The call returns when the whole fight is over, so the script and its thread wait here.
        // Callbacks set on the manager beforehand run inside this call.
        battle_view::SetupBattle& battle = NeedObject(b, "the battle");
        battle_headless::DriverOptions o;
        // The set-up's own cap limits the run, so a battle that never reaches a decision still
        // ends.
        o.maxTicks = battle.tickCap();
        // Driver messages go to the engine's current console, looked up anew for each line.
        o.log = [](std::string_view line) { engine::Console::Current().Write(engine::Channel::Plain, line); };
        const battle_headless::DriveResult r = battle_headless::InlineDriver(battle.manager(), o).Run();
        // The result is returned as JSON text, which the script has to parse. The seed is added
        // from the battle because it may have come from the file and not from the script.
        return battle_headless::OutcomeJson(r, battle.seed()).dump();
      });
}

// The battle the program asks the scripts to fight; every query answers "none" without one.
battle_view::BattleSampleRun& NeedRun() {
  // HasBattle asks the same service directly and answers false without a run. The other functions
  // of the class come through here and raise a script error instead, so a script should call
  // HasBattle first.
  auto* run = Tolvane::Current<battle_view::BattleSampleRun>::Get();
  if (!run) throw script::BindingError("this run has no sample battle");
  return *run;
}

// Information flows both ways through the run record: the scripts read the options from it and
// write the battle, the notices, the result flag and a refusal back into it for the program to
// see.
void BindBattleSample(BindingTable& t) {
  t.Class("Quarrin.BattleSample")
      .Function("HasBattle", [] { return Tolvane::Current<battle_view::BattleSampleRun>::Get() != nullptr; })
      .Function("setup", [] { return NeedRun().setup.generic_string(); })
      // nil: the set-up's own seed.
      .Function("seed", [] { return NeedRun().seed ? Value(static_cast<int64_t>(*NeedRun().seed)) : Value(); })
      .Function("speed", [] { return NeedRun().speed; })
      .Function("stepped", [] { return NeedRun().stepped; })
      // --effects-log: a file for the effect factory's port calls, or "".
      .Function("effectsLog", [] { return NeedRun().effectsLog.generic_string(); })
      // The battle built: the program steers its driver and reads its outcome.
      // --manual: the player casts the heroes' rage skills.
      .Function("manual", [] { return NeedRun().manual; })
      .Function("Started", [](Ptr<battle_view::SetupBattle> b) {
        battle_view::BattleSampleRun& run = NeedRun();
        // The run now shares the battle, so it lives on even if the script drops its own
        // reference. The parameter is empty after the move, which is why the lines below use
        // run.battle. Passing nil clears the battle and attaches no casts.
        run.battle = std::move(b);
        // The presses go in through the driver's before-tick hook, the path the rage button takes.
        if (run.casts.empty() || !run.battle) return;
        // The casts can only be attached to an existing driver. Without one this step is passed
        // over without an error, so the script has to create the driver first and call Started
        // afterwards.
        if (BattleUpdater* driver = BattleUpdater::Instance()) {
          try {
            // The request function is built first and installed second. If building it throws, the
            // driver keeps the hook it had, and the reason is left in run.refused for the program
            // instead of being raised in the script.
            driver->SetBeforeTick(battle_headless::HandCastRequests(run.battle->manager(), run.casts, run.battle->setup()));
          } catch (const battle_headless::SetupFileError& e) {
            run.refused = e.what();  // a hero id not on the field, or on it twice
          }
        }
      })
      .Function("Notice", [](std::string name) { NeedRun().notices.push_back(std::move(name)); })
      .Function("ResultShown", [] { NeedRun().resultShown = true; })
      // The battle could not be built (a bad set-up): the program stops with the reason.
      .Function("Refuse", [](std::string why) {
        battle_view::BattleSampleRun& run = NeedRun();
        // An empty reason is replaced by a general text, so a refusal always leaves something in
        // `refused` that can be told apart from "not refused".
        run.refused = why.empty() ? std::string("the battle could not be built") : std::move(why);
      });
}

// Exposes the running simulation and the records that go into and come out of it. Managers and
// units are borrowed here, whereas statistics and set-up records are shared with the script.
void BindScriptedLayer(BindingTable& t) {
  t.Class("Quarrin.BattleManager")
      .Function("statistics", [](BattleManager* m) { return NeedObject(m, "the manager").statistics; })
      .Function("set_statistics", [](BattleManager* m, Ptr<Statistics> s) { NeedObject(m, "the manager").statistics = s; })
      .Function("battleInfo", [](BattleManager* m) { return NeedObject(m, "the manager").battleInfo; })
      .Function("logicUnits", [](BattleManager* m) { return UnitValues(NeedObject(m, "the manager").logicUnits); })
      .Function("actors", [](BattleManager* m) { return ActorValues(NeedObject(m, "the manager").actors); })
      .Function("set_soundPlayer",
                [](BattleManager* m, engine::EngineObject* player) { NeedObject(m, "the manager").soundPlayer = SoundPortOf(player); })
      .Function("hasSoundPlayer", [](BattleManager* m) { return NeedObject(m, "the manager").soundPlayer != nullptr; })
      .Function("hasEffectObjectFactory", [](BattleManager* m) { return NeedObject(m, "the manager").effectObjectFactory != nullptr; })
      .Function("hasArmyFactory", [](BattleManager* m) { return NeedObject(m, "the manager").armyFactory != nullptr; })
      // The callbacks run where the battle's ticks run: on this thread with the inline driver
      // (a driver on its own thread hands its own over through HookUp instead).
      .Function("set_gameOver",
                [](BattleManager* m, Action<Value> fn) {
                  BattleManager& mgr = NeedObject(m, "the manager");
                  // Setting nil has to store a real null. The lambda below would make gameOver
                  // count as set even with nothing to call.
                  if (!fn) {
                    mgr.gameOver = nullptr;
                    return;
                  }
                  // Capturing the manager by reference works because the lambda is stored in that
                  // same manager and so does not outlive it.
                  mgr.gameOver = [&mgr, fn](Statistics& s) {
                    // When the record passed in is the manager's own, the script gets that very
                    // object, so a pvpData or battleReport it writes is visible to whoever reads
                    // the manager's statistics later. For any other record there is just a
                    // reference with no owner to share, so the script gets a copy it can keep
                    // after the callback returns.
                    fn(Value::Payload(mgr.statistics.get() == &s ? mgr.statistics : std::make_shared<Statistics>(s)));
                  };
                })
      .Function("set_timeUpdate",
                [](BattleManager* m, Action<int32_t> fn) {
                  NeedObject(m, "the manager").timeUpdate = fn ? std::function<void(int32_t)>(fn) : nullptr;
                })
      .Function("BeginBattle", [](BattleManager* m) { NeedObject(m, "the manager").BeginBattle(); })
      .Function("IsManualBattle", [](BattleManager* m) { return NeedObject(m, "the manager").IsManualBattle(); })
      .Function("battleType", [](BattleManager* m) { return NeedObject(m, "the manager").battleType; })
      .Function("frame", [](BattleManager* m) { return NeedObject(m, "the manager").frame; })
      // Queries: main thread, while no tick runs (before the start or after the end).
      .Function("FindMaximumGroup",
                [](BattleManager* m, Quarrin::Camp camp) { return UnitValue(NeedObject(m, "the manager").FindMaximumGroup(camp)); })
      .Function("FindHeroByTypePriority", [](BattleManager* m, ValueList list, Value from) {
        // The list is converted in full before the query runs, so one wrong entry stops the call
        // instead of being skipped. An empty list is passed on as it is.
        std::vector<int32_t> types;
        for (const Value& v : list) {
          // The range test sits inside the type test. A 64-bit number outside 32 bits therefore
          // falls through to the error branch, just like a string or a float.
          if (v.Is<int64_t>() && v.As<int64_t>() >= INT32_MIN && v.As<int64_t>() <= INT32_MAX) {
            types.push_back(static_cast<int32_t>(v.As<int64_t>()));
          } else if (v.Is<int32_t>()) {
            types.push_back(v.As<int32_t>());
          } else {
            throw script::BindingError("bad argument #2 (a list of hero types expected)");
          }
        }
        auto p = from.PayloadShared<Quarrin::Unit*>();
        // Two failures are caught: p is empty when the value carries no unit payload, and *p is
        // null when the payload holds no unit. Both must be ruled out before the double
        // dereference in the call below.
        if (!p || !*p) throw script::BindingError("bad argument #3 (Quarrin.Unit expected)");
        return UnitValue(NeedObject(m, "the manager").FindHeroByTypePriority(types, **p));
      });

  t.Class("Quarrin.HeroUnit").Function("BeginRageSkill", [](BattleManager* m, Value hero) {
    auto p = hero.PayloadShared<Quarrin::Unit*>();
    // dynamic_cast of a null pointer gives null, so the single test of h covers a missing payload,
    // a null unit and a unit that is not a hero.
    auto* h = p ? dynamic_cast<Quarrin::HeroUnit*>(*p) : nullptr;
    if (!h) throw script::BindingError("bad argument #2 (Quarrin.HeroUnit expected)");
    NeedObject(m, "the manager").BeginRageSkill(*h);
  });

  // These getters take the generic value and unpack the unit on each call, so they read its state
  // at that moment: hp asked twice during a battle may differ. The payload does not own the unit,
  // so a script must not use one after the battle that holds the unit is gone.
  t.Class("Quarrin.Unit")
      .Function("configID", [](Value u) {
        auto p = u.PayloadShared<Quarrin::Unit*>();
        if (!p || !*p) throw script::BindingError("bad argument #1 (Quarrin.Unit expected)");
        return (*p)->configID;
      })
      .Function("camp", [](Value u) {
        auto p = u.PayloadShared<Quarrin::Unit*>();
        if (!p || !*p) throw script::BindingError("bad argument #1 (Quarrin.Unit expected)");
        return (*p)->camp;
      })
      .Function("hp", [](Value u) {
        auto p = u.PayloadShared<Quarrin::Unit*>();
        if (!p || !*p) throw script::BindingError("bad argument #1 (Quarrin.Unit expected)");
        return (*p)->hp;
      })
      .Function("proID", [](Value u) {
        auto p = u.PayloadShared<Quarrin::Unit*>();
        if (!p || !*p) throw script::BindingError("bad argument #1 (Quarrin.Unit expected)");
        return (*p)->proID;
      })
      .Function("skillCount", [](Value u) {
        auto p = u.PayloadShared<Quarrin::Unit*>();
        if (!p || !*p) throw script::BindingError("bad argument #1 (Quarrin.Unit expected)");
        // Cast from the container's size type to a signed 64-bit integer, the integer form the
        // other counts of views and models use as well.
        return static_cast<int64_t>((*p)->ownedSkills.size());
      })
      // A fixed-point stat's raw value ("attackSpeed", "speed", "attackRange", "radius",
      // "unitSpace", "battleLevel", "attack", "defense").
      .Function("raw", [](Value u, std::string field) -> int64_t {
        auto p = u.PayloadShared<Quarrin::Unit*>();
        if (!p || !*p) throw script::BindingError("bad argument #1 (Quarrin.Unit expected)");
        const Quarrin::Unit& unit = **p;
        // The table is built on each call from the unit's present values, so a lookup cannot
        // return a stale stat. To offer another stat, add a pair here.
        const std::pair<const char*, Quarrin::Fix> fields[] = {
            {"attackSpeed", unit.attackSpeed}, {"speed", unit.speed},           {"attackRange", unit.attackRange},
            {"radius", unit.radius},           {"unitSpace", unit.unitSpace},   {"battleLevel", unit.battleLevel},
            {"attack", unit.attack},           {"defense", unit.defense}};
        // The name must match exactly, including case: "attackSpeed" is found, "AttackSpeed" is
        // not. The result is the unscaled integer inside the fixed-point number, which lets
        // scripts compare stats exactly without going through floats.
        for (const auto& [name, value] : fields)
          if (field == name) return value.RawValue();
        // An unknown name is an error and not 0, because 0 is a possible raw value of a real stat.
        throw script::BindingError("bad argument #2 (no fixed-point stat \"" + field + "\")");
      });

  // The two setters wrap the script value in the std::any slot, and SlotValue unwraps it again. A
  // slot that native code filled with another type reads as an empty value.
  t.Class("Quarrin.Statistics")
      .Function("New", [] { return std::make_shared<Statistics>(); })
      .Function("result", [](Ptr<Statistics> s) { return NeedObject(s, "the statistics").result; })
      .Function("frameCount", [](Ptr<Statistics> s) { return NeedObject(s, "the statistics").frameCount; })
      .Function("attackerDieNum", [](Ptr<Statistics> s) { return NeedObject(s, "the statistics").attackerDieNum; })
      .Function("defenderDieNum", [](Ptr<Statistics> s) { return NeedObject(s, "the statistics").defenderDieNum; })
      .Function("pvpData", [](Ptr<Statistics> s) { return SlotValue(NeedObject(s, "the statistics").pvpData); })
      .Function("set_pvpData", [](Ptr<Statistics> s, Value v) { NeedObject(s, "the statistics").pvpData = v; })
      .Function("battleReport", [](Ptr<Statistics> s) { return SlotValue(NeedObject(s, "the statistics").battleReport); })
      .Function("set_battleReport", [](Ptr<Statistics> s, Value v) { NeedObject(s, "the statistics").battleReport = v; });

  // Set-up records, filled by the scripts.
  using Quarrin::ArmyData;
  using Quarrin::ArmyGroupData;
  using Quarrin::BattleInfo;
  using Quarrin::HeroData;
  using Quarrin::HeroPlacement;
  {
    // Records are filled from the inside out: armies go into groups, and heroes and groups go into
    // the battle record. The Add functions push a dereferenced object and so store a copy. A hero
    // changed by the script after AddHero does not change the record, so set the fields first and
    // add last.
    auto c = t.Class("Quarrin.BattleInfo");
    c.Function("New", [] { return std::make_shared<BattleInfo>(); });
    // The lambdas made by Field keep this pointer. It points to a string literal and so stays
    // valid after this block ends.
    constexpr const char* r = "the record";
    Field<BattleInfo>(c, "randomSeed", &BattleInfo::randomSeed, r);
    Field<BattleInfo>(c, "battleType", &BattleInfo::battleType, r);
    Field<BattleInfo>(c, "subBattleType", &BattleInfo::subBattleType, r);
    Field<BattleInfo>(c, "isPlayBack", &BattleInfo::isPlayBack, r);
    Field<BattleInfo>(c, "DefParameter", &BattleInfo::DefParameter, r);
    Field<BattleInfo>(c, "battleID", &BattleInfo::battleID, r);
    Field<BattleInfo>(c, "dungeonID", &BattleInfo::dungeonID, r);
    Field<BattleInfo>(c, "atkRguid", &BattleInfo::atkRguid, r);
    Field<BattleInfo>(c, "defRguid", &BattleInfo::defRguid, r);
    Field<BattleInfo>(c, "bossMinDamage", &BattleInfo::bossMinDamage, r);
    Field<BattleInfo>(c, "maxSliverPlunder", &BattleInfo::maxSliverPlunder, r);
    Field<BattleInfo>(c, "maxWoodPlunder", &BattleInfo::maxWoodPlunder, r);
    Field<BattleInfo>(c, "maxFoodPlunder", &BattleInfo::maxFoodPlunder, r);
    Field<BattleInfo>(c, "maxIronMinePlunder", &BattleInfo::maxIronMinePlunder, r);
    Field<BattleInfo>(c, "maxCrystalPlunder", &BattleInfo::maxCrystalPlunder, r);
    Field<BattleInfo>(c, "maxDragonCrystalPlunder", &BattleInfo::maxDragonCrystalPlunder, r);
    // As with the constructors, the script's object only says yes or no. Passing nil clears the
    // port in the record.
    c.Function("set_debuger",
               [](Ptr<BattleInfo> b, Ptr<TreeDebugger> d) { NeedObject(b, "the record").debuger = d ? &ClientTreeDebugger() : nullptr; })
        .Function("heroCount", [](Ptr<BattleInfo> b) { return static_cast<int32_t>(NeedObject(b, "the record").heros.size()); })
        .Function("AddHero", [](Ptr<BattleInfo> b, Ptr<HeroData> h) { NeedObject(b, "the record").heros.push_back(NeedObject(h, "the hero")); })
        .Function("armyGroupCount",
                  [](Ptr<BattleInfo> b) { return static_cast<int32_t>(NeedObject(b, "the record").armyGroups.size()); })
        .Function("AddArmyGroup", [](Ptr<BattleInfo> b, Ptr<ArmyGroupData> g) {
          // The copy includes the armies the group holds at this moment; AddData on the script's
          // group afterwards does not reach the record.
          NeedObject(b, "the record").armyGroups.push_back(NeedObject(g, "the group"));
        });
  }
  {
    auto c = t.Class("Quarrin.HeroData");
    c.Function("New", [] { return std::make_shared<HeroData>(); });
    constexpr const char* h = "the hero";
    // The member pointers name HeroPlacement, the base that declares them, while the script sees
    // them as fields of HeroData. This is the case the separate base parameter of Field exists
    // for.
    Field<HeroData>(c, "camp", &HeroPlacement::camp, h);
    Field<HeroData>(c, "index", &HeroPlacement::index, h);
    Field<HeroData>(c, "id", &HeroPlacement::id, h);
    Field<HeroData>(c, "ai", &HeroPlacement::ai, h);
    Field<HeroData>(c, "row", &HeroPlacement::row, h);
    Field<HeroData>(c, "column", &HeroPlacement::column, h);
    Field<HeroData>(c, "rowNum", &HeroPlacement::rowNum, h);
    Field<HeroData>(c, "columnNum", &HeroPlacement::columnNum, h);
    Field<HeroData>(c, "star", &HeroPlacement::star, h);
  }
  {
    auto c = t.Class("Quarrin.ArmyGroupData");
    c.Function("New", [] { return std::make_shared<ArmyGroupData>(); });
    constexpr const char* g = "the group";
    Field<ArmyGroupData>(c, "camp", &ArmyGroupData::camp, g);
    Field<ArmyGroupData>(c, "groupRow", &ArmyGroupData::groupRow, g);
    Field<ArmyGroupData>(c, "groupColumn", &ArmyGroupData::groupColumn, g);
    Field<ArmyGroupData>(c, "rowNum", &ArmyGroupData::rowNum, g);
    Field<ArmyGroupData>(c, "columnNum", &ArmyGroupData::columnNum, g);
    Field<ArmyGroupData>(c, "aiType", &ArmyGroupData::aiType, g);
    Field<ArmyGroupData>(c, "ai", &ArmyGroupData::ai, g);
    Field<ArmyGroupData>(c, "id", &ArmyGroupData::id, g);
    Field<ArmyGroupData>(c, "index", &ArmyGroupData::index, g);
    c.Function("dataCount", [](Ptr<ArmyGroupData> p) { return static_cast<int32_t>(NeedObject(p, "the group").datas.size()); })
        .Function("AddData", [](Ptr<ArmyGroupData> p, Ptr<ArmyData> d) {
          // Both objects are checked, so a nil army raises an error naming "the army" and nothing
          // is added to the group.
          NeedObject(p, "the group").datas.push_back(NeedObject(d, "the army"));
        });
  }
  {
    auto c = t.Class("Quarrin.ArmyData");
    c.Function("New", [] { return std::make_shared<ArmyData>(); });
    constexpr const char* a = "the army";
    Field<ArmyData>(c, "camp", &ArmyData::camp, a);
    Field<ArmyData>(c, "row", &ArmyData::row, a);
    Field<ArmyData>(c, "column", &ArmyData::column, a);
    Field<ArmyData>(c, "rowNum", &ArmyData::rowNum, a);
    // The script name here is "colNum" and its setter "set_colNum", while heroes and groups use
    // "columnNum". The names follow the native members, so scripts cannot use one spelling for all
    // three records.
    Field<ArmyData>(c, "colNum", &ArmyData::colNum, a);
  }
}

// A set-up battle whose troops are the factory's views. A look file beside the set-up
// ("melee_5v5.looks.json") gives unit types army prototype rows to find their models by.
std::shared_ptr<battle_view::SetupBattle> WithViews(const std::string& path, std::optional<int32_t> seed,
                                                 GameUnitFactory* f, Quarrin::IDebuger* d) {
  // The factory is checked before any file is touched, so a nil factory is reported ahead of a
  // wrong path.
  GameUnitFactory& factory = NeedObject(f, "the factory");
  std::string looks = path;
  // The extension is cut only when something stands before it, so a path that is just ".json"
  // stays whole. "melee_5v5.json" has 14 characters, is cut to the 9 of "melee_5v5" and then
  // becomes "melee_5v5.looks.json". A path without the extension simply gets the suffix appended.
  // The comparison is case-sensitive.
  if (looks.size() > 5 && looks.compare(looks.size() - 5, 5, ".json") == 0) looks.resize(looks.size() - 5);
  std::string error;
  // The looks are read before the factory's maker goes into the battle, so the unit types' looks
  // are known by the time troops are made. A failed read ends the call with the factory's own
  // message and no battle is built.
  if (!factory.ReadLooks(looks + ".looks.json", error)) throw script::BindingError(error);
  try {
    // The original path is used here, not the shortened copy. The fourth argument is what makes
    // the troops of this battle come from the factory.
    return std::make_shared<battle_view::SetupBattle>(path, seed, d, factory.Maker());
  } catch (const battle_headless::SetupFileError& e) {
    throw script::BindingError(e.what());
  }
}

// A unit view handed to the scripts (as every unit crosses: the unit's payload).
ArmyUnit& NeedView(const Value& v) {
  // The payload is stored under the type Unit*, so it has to be asked for as that, even though a
  // view is wanted.
  auto p = v.PayloadShared<Quarrin::Unit*>();
  // A simulation unit that has no view fails this cast and gives the same error as a value that is
  // no unit at all.
  auto* view = p ? dynamic_cast<ArmyUnit*>(*p) : nullptr;
  if (!view) throw script::BindingError("bad argument #1 (ArmyUnit expected)");
  return *view;
}

// Covers animators, health bars, the unit factory and the views it makes. Functions on ArmyUnit
// take the generic unit value and go through NeedView, so a script can use one value both as a
// Quarrin.Unit and as a view.
void BindUnitViews(BindingTable& t) {
  t.Class("GpuAnimator")
      .Function("Init", [](GpuAnimator* a) { NeedObject(a, "the animator").Init(); })
      .Function("Play", [](GpuAnimator* a, std::string name, float scale) { NeedObject(a, "the animator").Play(name, scale); })
      // The named state's length in seconds, or nil without such a state.
      .Function("GetStateTime",
                [](GpuAnimator* a, std::string name) {
                  const GpuAnimatorState* s = NeedObject(a, "the animator").GetState(name);
                  // nil tells a missing state apart from a state whose length is 0.
                  return s ? Value(s->time) : Value();
                })
      .Function("Pause", [](GpuAnimator* a) { NeedObject(a, "the animator").Pause(); })
      .Function("Resume", [](GpuAnimator* a) { NeedObject(a, "the animator").Resume(); })
      .Function("Hide", [](GpuAnimator* a) { NeedObject(a, "the animator").Hide(); })
      .Function("Show", [](GpuAnimator* a) { NeedObject(a, "the animator").Show(); })
      .Function("SetGray", [](GpuAnimator* a) { NeedObject(a, "the animator").SetGray(); })
      .Function("UpdateTime", [](GpuAnimator* a, float time) { NeedObject(a, "the animator").UpdateTime(time); })
      .Function("curFrame", [](GpuAnimator* a) { return NeedObject(a, "the animator").curFrame(); })
      .Function("currentAnimation", [](GpuAnimator* a) { return NeedObject(a, "the animator").currentAnimation(); })
      .Function("render", [](GpuAnimator* a) { return static_cast<engine::Component*>(NeedObject(a, "the animator").render.get()); })
      .Function("IgnoreConfigLog", [] { return GpuAnimator::IgnoreConfigLog(); })
      .Function("set_IgnoreConfigLog", [](bool v) { GpuAnimator::SetIgnoreConfigLog(v); });
  t.Class("GpuAnimatorGroup")
      .Function("Init", [](GpuAnimatorGroup* g) { NeedObject(g, "the group").Init(); })
      .Function("Play", [](GpuAnimatorGroup* g, std::string name, float scale) { NeedObject(g, "the group").Play(name, scale); });
  t.Class("GpuAnimatorManager")
      .Function("Instance", [] { return &GpuAnimatorManager::Instance(); })
      .Function("count", [](GpuAnimatorManager* m) { return NeedObject(m, "the manager").count(); })
      .Function("Clear", [](GpuAnimatorManager* m) { NeedObject(m, "the manager").Clear(); });
  t.Class("HpBar")
      .Function("SetShow", [](HpBar* b, bool show) { NeedObject(b, "the bar").SetShow(show); })
      .Function("SetOffset", [](HpBar* b, float offset) { NeedObject(b, "the bar").SetOffset(offset); })
      .Function("SetHp", [](HpBar* b, int32_t hp) { NeedObject(b, "the bar").SetHp(hp); })
      .Function("SetMaxHp", [](HpBar* b, int32_t hp) { NeedObject(b, "the bar").SetMaxHp(hp); })
      .Function("ShowHpBar", [](HpBar* b) { NeedObject(b, "the bar").ShowHpBar(); })
      .Function("ShowPlayerHp", [](HpBar* b) { NeedObject(b, "the bar").ShowPlayerHp(); })
      .Function("ShowMonsterHp", [](HpBar* b) { NeedObject(b, "the bar").ShowMonsterHp(); })
      .Function("isShow", [](HpBar* b) { return NeedObject(b, "the bar").isShow(); })
      .Function("fill", [](HpBar* b) { return NeedObject(b, "the bar").shownFill(); });
  t.Class("GameUnitFactory")
      .Function("Create",
                [] { return &engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>(); })
      // The built-in soldier model for every unit type (until model bundles are served).
      .Function("UseSampleModels",
                [](GameUnitFactory* f) {
                  // Installs a function that is called per unit type, so this has to be set before
                  // the models are needed. The type's name goes into the model's name: a type
                  // called "archer" gets "soldier_archer".
                  NeedObject(f, "the factory").modelSource = [](const battle_headless::UnitTypeDef& type) {
                    return &battle_view::MakeSampleSoldier("soldier_" + type.name);
                  };
                })
      .Function("set_defIsEnemy", [](GameUnitFactory* f, bool v) { NeedObject(f, "the factory").defIsEnemy = v; })
      .Function("set_unitHpPrefab",
                [](GameUnitFactory* f, engine::SceneObject* o) { NeedObject(f, "the factory").unitHpPrefab = o; })
      .Function("set_deployCamera",
                [](GameUnitFactory* f, engine::Camera* c) { NeedObject(f, "the factory").deployCamera = c; })
      .Function("uiFollowObj", [](GameUnitFactory* f) { return &NeedObject(f, "the factory").uiFollowObj(); })
      // DamageText.isShowEffect of this factory's battle.
      .Function("set_isShowEffect",
                [](GameUnitFactory* f, bool on) { NeedObject(f, "the factory").damageTexts().isShowEffect = on; })
      .Function("Attach",
                [](GameUnitFactory* f, BattleUpdater* u) { NeedObject(f, "the factory").Attach(NeedObject(u, "the driver")); })
      .Function("viewCount", [](GameUnitFactory* f) { return static_cast<int64_t>(NeedObject(f, "the factory").views().size()); })
      .Function("view",
                [](GameUnitFactory* f, int64_t i) {
                  const auto& v = NeedObject(f, "the factory").views();
                  // Positions count from 0, unlike Lua-style lists. With 3 views, 0 to 2 give a
                  // view, while 3 and -1 give nil, so a script can also walk the list until nil.
                  return i >= 0 && static_cast<size_t>(i) < v.size() ? UnitValue(v[static_cast<size_t>(i)]) : Value();
                })
      .Function("loadsDone", [](GameUnitFactory* f) { return NeedObject(f, "the factory").loadsDone(); })
      // Every unit type's model a copy of the package's template; false when it does not load.
      .Function("UseModelTemplate",
                [](GameUnitFactory* f, std::string bundle, std::string asset) {
                  return NeedObject(f, "the factory").UseModelTemplate(bundle, asset);
                })
      // One kind's views ("hero", "flyer", "turret", "wall", "station") copy this template
      // instead; false when the kind is unknown or the template does not load.
      .Function("UseKindTemplate",
                [](GameUnitFactory* f, std::string kind, std::string bundle, std::string asset) {
                  return NeedObject(f, "the factory").UseKindTemplate(kind, bundle, asset);
                })
      // Units from the army tables, in the factory's own workspace over a tree folder.
      .Function("UseTrees", [](GameUnitFactory* f, std::string folder) { NeedObject(f, "the factory").UseTrees(folder); })
      // Models the deployment handed over that no view has taken yet.
      .Function("handedOverLeft",
                [](GameUnitFactory* f) { return static_cast<int64_t>(NeedObject(f, "the factory").handedOverLeft()); })
      .Function("CreateArmyUnit",
                [](GameUnitFactory* f, int32_t armyId) {
                  GameUnitFactory& factory = NeedObject(f, "the factory");
                  // HasData is asked before GetData, so an unknown id ends in the script error
                  // below and GetData is never called for a missing row.
                  auto army = Pellon::TDArmyTable::HasData(armyId) ? Pellon::TDArmyTable::GetData(armyId) : nullptr;
                  // The test of `army` comes first in the condition and stops it there when the
                  // row is missing, so prototype() is not called on null.
                  auto pro = army && Pellon::TDArmyProTable::HasData(army->prototype())
                                 ? Pellon::TDArmyProTable::GetData(army->prototype())
                                 : nullptr;
                  // One test covers both failures, since a missing army row also leaves `pro`
                  // null. The message gives the row id the script asked for, not the prototype's.
                  if (!pro) throw script::BindingError("TDArmy " + std::to_string(armyId) + ": no such row or prototype");
                  // The new unit goes through the factory's Keep before it is wrapped, because the
                  // script's value is a bare pointer and would not hold the unit by itself.
                  return UnitValue(factory.Keep(factory.CreateArmyUnit(*army, *pro)));
                })
      .Function("CreateArmyInstUnit",
                [](GameUnitFactory* f, int32_t instId) {
                  GameUnitFactory& factory = NeedObject(f, "the factory");
                  auto inst = Pellon::TDArmyInstTable::HasData(instId) ? Pellon::TDArmyInstTable::GetData(instId) : nullptr;
                  // Same chain as in CreateArmyUnit, except that the row itself fetches its
                  // prototype once the table has confirmed that it exists.
                  auto pro = inst && Pellon::TDArmyProTable::HasData(inst->prototype()) ? inst->GetTDArmyPro() : nullptr;
                  if (!pro) throw script::BindingError("TDArmyInst " + std::to_string(instId) + ": no such row or prototype");
                  return UnitValue(factory.Keep(factory.CreateArmyInstUnit(*inst, *pro)));
                })
      // The army row's six skills (or, with a star, the prototype's star row), with summon preloads.
      .Function("LoadArmyUnitSkill",
                [](GameUnitFactory* f, Value u, int32_t armyId, bool preload) {
                  auto p = u.PayloadShared<Quarrin::Unit*>();
                  // The unit is argument 2 here because the factory is argument 1. The shared
                  // message text differs from the Quarrin.Unit getters for that reason.
                  if (!p || !*p) throw script::BindingError("bad argument #2 (Quarrin.Unit expected)");
                  auto army = Pellon::TDArmyTable::HasData(armyId) ? Pellon::TDArmyTable::GetData(armyId) : nullptr;
                  // Only the army row is checked at this point; the prototype is not looked up
                  // here as it is in CreateArmyUnit.
                  if (!army) throw script::BindingError("TDArmy " + std::to_string(armyId) + ": no such row");
                  NeedObject(f, "the factory").LoadArmyUnitSkill(*p, *army, preload, false);
                })
      .Function("LoadUnitSkill",
                [](GameUnitFactory* f, Value u, ValueList list, bool preload) {
                  auto p = u.PayloadShared<Quarrin::Unit*>();
                  if (!p || !*p) throw script::BindingError("bad argument #2 (Quarrin.Unit expected)");
                  // All ids are checked and gathered before the factory is called, so a bad entry
                  // at the end of the list leaves the unit without any partly loaded skills.
                  std::vector<int32_t> skills;
                  for (const Value& v : list) {
                    // Takes the same two integer widths as the hero types above, and an id outside
                    // 32 bits ends in the error branch instead of being cut down to some other
                    // skill's id.
                    if (v.Is<int64_t>() && v.As<int64_t>() >= INT32_MIN && v.As<int64_t>() <= INT32_MAX)
                      skills.push_back(static_cast<int32_t>(v.As<int64_t>()));
                    else if (v.Is<int32_t>())
                      skills.push_back(v.As<int32_t>());
                    else
                      throw script::BindingError("bad argument #3 (a list of skill ids expected)");
                  }
                  NeedObject(f, "the factory").LoadUnitSkill(*p, skills, preload, false);
                });
  t.Class("ArmyUnit")
      .Function("obj", [](Value v) { return NeedView(v).obj(); })
      .Function("animator", [](Value v) { return NeedView(v).animator(); })
      .Function("hpBar", [](Value v) { return NeedView(v).hpBar(); })
      .Function("curAnimation", [](Value v) { return NeedView(v).curAnimation(); })
      .Function("isDie", [](Value v) { return NeedView(v).isDie(); })
      .Function("Play", [](Value v, std::string name) { NeedView(v).Play(name); })
      .Function("SetBrightness", [](Value v, float f) { NeedView(v).SetBrightness(f); })
      .Function("SetDieCallBack",
                [](Value v, Action<> fn) { NeedView(v).SetDieCallBack(fn ? std::function<void()>(fn) : nullptr); })
      .Function("ResetHpBar", [](Value v) { NeedView(v).ResetHpBar(); })
      .Function("Height", [](Value v) { return NeedView(v).Height(); });
  // The names are offered as functions that return a fresh string, so scripts can pass them to
  // Play without repeating the native spelling.
  t.Class("BattleAnimationName")
      .Function("IDLE", [] { return std::string(BattleAnimationName::IDLE); })
      .Function("RUN", [] { return std::string(BattleAnimationName::RUN); })
      .Function("ATTACK", [] { return std::string(BattleAnimationName::ATTACK); })
      .Function("DIE", [] { return std::string(BattleAnimationName::DIE); })
      .Function("WIN", [] { return std::string(BattleAnimationName::WIN); });
  // A set-up battle whose troops are the factory's views.
  t.Class("Quarrin.SetupBattle")
      .Overloads(
          "NewWithViews",
          [](std::string path, int32_t seed, GameUnitFactory* f) { return WithViews(path, seed, f, nullptr); },
          [](std::string path, Value seed, GameUnitFactory* f, Ptr<TreeDebugger> debugger) {
            // nil as the seed keeps the set-up's own, which the first form cannot express because
            // it takes a plain number. OptionalSeed's messages fit here too, as the seed is again
            // argument 2.
            return WithViews(path, OptionalSeed(seed), f, debugger ? &ClientTreeDebugger() : nullptr);
          });
}

}  // namespace

// The effect factory, looks and camera (battle_effect_bindings.cpp).
void RegisterBattleEffectBindings(const std::shared_ptr<AppDomain>& domain);
// The hero, siege and flyer views, their bars and the animation players (unit_view_bindings.cpp).
void RegisterUnitViewBindings(const std::shared_ptr<AppDomain>& domain);

// The deployment grids, groups and figures (deploy_bindings.cpp).
void RegisterDeployBindings(const std::shared_ptr<AppDomain>& domain);

// Call this once per script domain. The three neighbouring registrations receive the domain
// itself, while the Bind functions below share one table made from it.
void RegisterBattleBindings(const std::shared_ptr<AppDomain>& domain) {
  RegisterBattleEffectBindings(domain);
  RegisterUnitViewBindings(domain);
  RegisterDeployBindings(domain);
  // The table is a local helper around the domain and is gone when this function returns, so
  // nothing may keep a reference to it.
  BindingTable t(domain);
  BindDriver(t);
  // This adds NewWithViews to the class "Quarrin.SetupBattle", and BindSetupBattle opens the same
  // name again to add New and the rest. The two parts must keep using different function names.
  BindUnitViews(t);
  BindSetupBattle(t);
  BindBattleSample(t);
  BindScriptedLayer(t);
}

}  // namespace Tolvane::Script
