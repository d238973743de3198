// battle-cli: runs one battle set-up headless and prints its outcome as one JSON object
// (result, frame count, raw battle time, statistics, state hash). With --threads it also runs
// copies on battle threads and checks that they agree with the inline run.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/effect_recorder.h"
#include "battle_headless/replay.h"
#include "battle_headless/resolved_tables.h"
#include "battle_headless/scenario_gen.h"
#include "battle_headless/setup.h"
#include "battle_sim/battle/ports.h"
#include "battle_headless/skill_source.h"
#include "battle_headless/tree_runtime.h"
#include "tables.h"

namespace {

using namespace battle_headless;

// Shared by run, replay and resolve: --help prints it to standard output, BadUsage prints it to
// standard error behind its message. gen has a text of its own below.
constexpr const char* kUsage =
    "usage: battle-cli run SETUP.json [--seed S] [--threads N] [--fps 30|60] [--trace FILE]\n"
    "                  [--effects none|record[=FILE]] [--debug]\n"
    "  runs the battle of SETUP.json and prints its outcome as one JSON object\n"
    "  --seed S     the battle's random seed (default: the set-up's battle.seed)\n"
    "  --threads N  also run N copies on battle threads; they must agree with the first run\n"
    "  --fps F      pace the threaded copies in real time, the main thread looping at F (30 or 60)\n"
    "  --trace FILE write one \"frame hash\" line per tick of the first run\n"
    "  --effects none|record[=FILE]  no presentation ports (default), or recording effect\n"
    "               factory and sound player; FILE gets one \"frame call\" line per call of the first run\n"
    "  --debug      print the battle's own log lines (\"battle-cli: debug: ...\") of the first run\n"
    "               to standard error\n"
    "       battle-cli run SETUP.json [--manual] [--cast HERO@F]... [--record FILE] [options above]\n"
    "  --manual     the player casts the heroes' rage skills by hand (heroes of a manual battle\n"
    "               type: Rpg, RpgSiege, RpgBoss); without it they cast by themselves\n"
    "  --cast H@F   press the rage button of the hero with config id H before frame F (repeatable;\n"
    "               manual battle types only; the cast fires when the hero's rage is full)\n"
    "  --record F   write a replay file: the set-up, the seed and the rage casts carried out\n"
    "       battle-cli replay REPLAY.json [--threads N] [--fps 30|60] [--trace FILE] [--debug]\n"
    "  replays a recorded battle: its casts at their frames; prints the same JSON with isPlayBack\n"
    "usage: battle-cli resolve SETUP.json|REPLAY.json [--out FILE]\n"
    "  writes the set-up (of a replay: the replay) with the rows of its tables folder embedded\n"
    "  (\"resolvedTables\"), for builds without the table engine; to standard output unless --out\n"
    "  is given\n"
    // gen: generated scenarios
    "usage: battle-cli gen --units N --mix melee|ranged|buffs|siege|air [--seed S] [--out FILE] ...\n"
    "  writes a battle set-up of N units (battle-cli gen --help for the details)\n"
    "exit codes: 0 ok, 1 battle error or copies disagree, 2 bad command line, set-up or replay file\n";

// Writes to standard error, which leaves standard output to the JSON result. A string_view need
// not end in a zero byte, so the length goes along as the precision. Each line is a single fprintf
// call because copies on several threads log through here too.
void Log(std::string_view line) { std::fprintf(stderr, "battle-cli: %.*s\n", static_cast<int>(line.size()), line.data()); }

// --debug: the battle's own log lines, on the thread of the first run only.
class StderrDebuger final : public Quarrin::IDebuger {
 public:
  // Same length-bounded print as the free Log, with a "debug:" mark so that the battle's lines can
  // be told from the tool's own.
  void Log(std::string_view message) override {
    std::fprintf(stderr, "battle-cli: debug: %.*s\n", static_cast<int>(message.size()), message.data());
  }
};

// The exit code of the error that ended a command: 2 for a bad set-up or replay file (its
// message names the file and field), 1 for anything else.
int ErrorExit(const std::exception_ptr& error) {
  // Rethrowing inside a try lets the handlers sort the error by its type. They are tried from the
  // top, so SetupFileError has to stand before the broader ones to get its exit code 2; the other
  // two fall through to the 1 at the end.
  try {
    std::rethrow_exception(error);
  } catch (const SetupFileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    Log(std::string("error: ") + e.what());
  } catch (...) {
    Log("error of an unknown kind");
  }
  return 1;
}

// Closes an output file of the run; false, logged, when writing it failed.
bool CloseOutput(std::ofstream& out, const std::string& what, const std::string& file) {
  // Written data may still sit in the stream's buffer, and a full disk can show up as late as this
  // flush. A stream also keeps an earlier failure, so one test after close covers the opening and
  // each write before it.
  out.close();
  if (out) return true;
  Log("writing the " + what + " " + file + " failed");
  return false;
}

// Returns the exit code 2 so that a caller can report and leave in one statement.
int BadUsage(const std::string& message) {
  std::fprintf(stderr, "battle-cli: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Reads a whole decimal number with an optional leading minus; a plus sign, blanks or trailing
// characters are refused. On failure `out` keeps its old value.
bool ParseInt(std::string_view text, int64_t min, int64_t max, int64_t& out) {
  // Twelve characters are enough for a 32-bit number with its sign ("-2147483648" has 11) and keep
  // v below 10^12, so the int64_t sum below cannot overflow. The limit counts leading zeros too: a
  // 5 padded to 13 characters is refused.
  if (text.empty() || text.size() > 12) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  // A lone "-" has no digits: i is 1 and so is the size.
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  // The sign is applied before the range test, so min and max are compared with the signed value.
  if (text[0] == '-') v = -v;
  if (v < min || v > max) return false;
  out = v;
  return true;
}

// The parsed command line of run and replay. In replay mode `setup` holds the path of the replay
// file. An empty `seed` leaves the choice to the set-up, `threads` 0 means no copies, and `fps` 0
// means copies without pacing.
struct Args {
  std::string setup;
  std::optional<int32_t> seed;
  int32_t threads = 0;
  int32_t fps = 0;
  std::string trace;
  // Effects: recording ports instead of none, and where the first run's calls go.
  bool recordEffects = false;
  std::string effectsFile;
  // Hand casts and replays.
  bool replay = false;
  bool manual = false;
  std::vector<HandCast> casts;
  std::string record;
  // The battle's own log lines to standard error.
  bool debug = false;
};

// 0 to go on, otherwise the exit code.
int ParseArgs(int argc, char** argv, Args& args) {
  std::vector<std::string_view> a(argv + 1, argv + argc);
  // Help is looked for in a pass of its own, so it wins wherever it stands, even behind an
  // argument that would be refused.
  for (auto v : a) {
    if (v == "--help" || v == "-h") {
      std::fputs(kUsage, stdout);
      return -1;
    }
  }
  if (a.empty()) return BadUsage("no command given");
  args.replay = a[0] == "replay";
  if (a[0] != "run" && !args.replay) return BadUsage("unknown command " + std::string(a[0]));
  for (size_t i = 1; i < a.size(); ++i) {
    const std::string_view opt = a[i];
    // The next word counts as the value whatever it looks like; a leading minus must be let
    // through for "--seed -5".
    const bool hasValue = i + 1 < a.size();
    int64_t n = 0;
    // Hand casts and replays.
    if (opt == "--manual") {
      args.manual = true;
      continue;
    }
    if (opt == "--debug") {
      args.debug = true;
      continue;
    }
    if (opt == "--cast" || opt == "--record") {
      if (!hasValue) return BadUsage("option " + std::string(opt) + " needs a value");
      // Stepping i here consumes the value, so the loop does not take it for a set-up file next.
      const std::string_view value = a[++i];
      if (opt == "--record") {
        if (args.replay) return BadUsage("--record applies to run; a replay records nothing new");
        args.record = value;
      } else if (auto cast = ParseHandCast(value)) {
        // Repeated casts add up in the order given, while for options such as --seed or --trace
        // the last one given wins.
        args.casts.push_back(*cast);
      } else {
        return BadUsage("--cast expects HERO@FRAME (a hero config id and a frame of 1 or more), got " +
                        std::string(value));
      }
      continue;
    }
    if (opt == "--seed" && args.replay) return BadUsage("--seed applies to run; a replay runs with its recorded seed");
    if (opt == "--effects") {
      if (!hasValue) return BadUsage("option --effects needs a value");
      const std::string_view value = a[++i];
      if (value == "none") {
        // A file name from an earlier record=FILE stays in effectsFile, but main looks at it only
        // when recordEffects is set.
        args.recordEffects = false;
      } else if (value == "record") {
        args.recordEffects = true;
      } else if (value.starts_with("record=") && value.size() > 7) {
        // "record=" is 7 characters long, so the size test above refuses an empty file name and
        // substr(7) is the name alone: "record=fx.txt" gives "fx.txt".
        args.recordEffects = true;
        args.effectsFile = value.substr(7);
      } else {
        return BadUsage("--effects expects none, record or record=FILE");
      }
    } else if (opt == "--seed" || opt == "--threads" || opt == "--fps" || opt == "--trace") {
      if (!hasValue) return BadUsage("option " + std::string(opt) + " needs a value");
      const std::string_view value = a[++i];
      if (opt == "--trace") {
        args.trace = value;
      } else if (opt == "--seed") {
        if (!ParseInt(value, INT32_MIN, INT32_MAX, n)) return BadUsage("--seed expects a 32-bit whole number");
        args.seed = static_cast<int32_t>(n);
      } else if (opt == "--threads") {
        if (!ParseInt(value, 0, 256, n)) return BadUsage("--threads expects a number from 0 to 256");
        args.threads = static_cast<int32_t>(n);
      } else {
        // The range by itself would let 45 through, so the two allowed values are tested as well.
        if (!ParseInt(value, 30, 60, n) || (n != 30 && n != 60)) return BadUsage("--fps expects 30 or 60");
        args.fps = static_cast<int32_t>(n);
      }
    } else if (opt.size() > 1 && opt[0] == '-') {
      return BadUsage("unknown option " + std::string(opt));
    } else if (args.setup.empty()) {
      args.setup = opt;
    } else {
      return BadUsage("more than one set-up file given");
    }
  }
  if (args.setup.empty()) return BadUsage(args.replay ? "no replay file given" : "no set-up file given");
  // Pacing applies to the threaded copies and not to the inline run, so --fps without --threads
  // asks for one copy: "--fps 30" ends up as threads 1, fps 30.
  if (args.fps && !args.threads) args.threads = 1;
  return 0;
}

// Runs the threaded copies; true when every one agrees with `expected`.
bool RunCopies(const Setup& setup, const TreeLibrary& trees, const SkillSource& skills, int32_t seed,
               const Args& args, const nlohmann::ordered_json& expected) {
  std::vector<std::unique_ptr<Battle>> battles;
  std::vector<std::unique_ptr<ThreadedDriver>> drivers;
  std::vector<std::unique_ptr<RecordingPorts>> ports;
  for (int32_t i = 0; i < args.threads; ++i) {
    battles.push_back(std::make_unique<Battle>(setup, trees, seed, skills));
    // The copies get the same kind of ports as the first run, so both run under like conditions;
    // what the copies record is not written anywhere. Holding the ports by unique_ptr keeps their
    // addresses fixed while the vector grows.
    if (args.recordEffects) ports.emplace_back(std::make_unique<RecordingPorts>())->Attach(battles.back()->manager());
    DriverOptions o = battles.back()->Options();
    // With --fps a logic interval of 32 ms is set; without it the interval is 0 and the copies are
    // not held to real time.
    o.logicIntervalMs = args.fps ? 32 : 0;
    o.manualCasting = args.manual;
    // The same casts as in the inline run, bound to this copy's own manager; without them a battle
    // with hand casts would take another course.
    o.beforeTick = HandCastRequests(battles.back()->manager(), args.casts, setup);
    // i is captured by value because the callback is used after this loop has ended. Copies are
    // numbered from 1 in the log.
    o.log = [i](std::string_view line) { Log("copy " + std::to_string(i + 1) + ": " + std::string(line)); };
    drivers.push_back(std::make_unique<ThreadedDriver>(battles.back()->manager(), o));
  }
  // Starting is a second pass, so no copy runs while the others are still being built.
  for (auto& d : drivers) d->Start();
  if (args.fps) {
    // The main thread's frame loop: it reads the battle only through the command queue.
    auto frames = std::make_shared<std::atomic<int32_t>>(0);
    int64_t mainFrames = 0;
    for (;;) {
      bool allOver = true;
      for (auto& d : drivers) allOver = allOver && d->IsOver();
      if (allOver) break;
      // The frame is stored by the command and read back below, so the logged number is the last
      // one delivered and can lag behind the battle; it is 0 until a first command has run.
      drivers.front()->Post([frames](Quarrin::BattleManager& m) { frames->store(m.frame); });
      // One progress line per `fps` passes, roughly a second: 30 passes of 33 ms, or 60 passes of
      // 16 ms, since 1000 / fps is a whole-number division.
      if (++mainFrames % args.fps == 0) Log("copy 1 at frame " + std::to_string(frames->load()));
      std::this_thread::sleep_for(std::chrono::milliseconds(1000 / args.fps));
    }
  }
  bool agree = true;
  // The loop does not stop at the first disagreement, so each copy is waited for and each one that
  // differs gets its line.
  for (size_t i = 0; i < drivers.size(); ++i) {
    const DriveResult r = drivers[i]->Wait();
    const auto got = OutcomeJson(r, seed);
    // The whole outcome is compared, not just the hash, so the message can show two equal hashes
    // when another field differs. `expected` must therefore hold exactly what OutcomeJson
    // produced, without extra fields.
    if (got != expected) {
      Log("copy " + std::to_string(i + 1) + " disagrees: hash " + got["hash"].get<std::string>() + ", expected " +
          expected["hash"].get<std::string>());
      agree = false;
    }
  }
  drivers.clear();  // threads joined before their battles go
  // The recording ports are still held at this point, so the battles that call them go first.
  battles.clear();
  return agree;
}

// ---- resolve: a set-up with its table rows embedded ----
int Resolve(const std::vector<std::string_view>& a) {
  std::string in, out;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--out") {
      if (i + 1 >= a.size()) return BadUsage("option --out needs a value");
      out = a[++i];
    } else if (a[i].size() > 1 && a[i][0] == '-') {
      return BadUsage("unknown option " + std::string(a[i]));
    } else if (in.empty()) {
      in = a[i];
    } else {
      return BadUsage("more than one set-up file given");
    }
  }
  if (in.empty()) return BadUsage("no set-up file given");
  try {
    // A replay file carries its set-up inside: that set-up is the one resolved.
    nlohmann::ordered_json doc;
    {
      std::ifstream file(in, std::ios::binary);
      // With exceptions turned off, a missing or malformed file gives a discarded value, which is
      // not an object. It then counts as a plain set-up, and ReadSetup below is left to report the
      // error.
      doc = nlohmann::ordered_json::parse(file, nullptr, false);
    }
    const bool isReplay = doc.is_object() && doc.contains("rageSkillCastInfos") && doc.contains("setup") &&
                          doc["setup"].is_object();
    const Setup setup = isReplay ? ReadReplay(in).setup : ReadSetup(in);
    // There is nothing to embed without a tables folder, so a set-up that was already resolved
    // ends here too.
    if (setup.tables.empty()) throw setup.Error("tables", "expected a tables folder to resolve");
    const SkillSource source = SkillSourceFor(setup, TableLoader());
    // A reference into doc: the edits below land in the document that is written out, and a replay
    // keeps its other fields, such as the recorded casts, as they were.
    nlohmann::ordered_json& target = isReplay ? doc["setup"] : doc;
    target.erase("tables");
    // The trees stay files: the path is made relative to where the output goes.
    std::filesystem::path trees = std::filesystem::absolute(setup.trees).lexically_normal();
    if (!out.empty()) {
      const auto dir = std::filesystem::absolute(out).parent_path();
      // With trees in /a/b/trees and the output in /a/out, the result is ../b/trees. An empty
      // result means that no relative path exists, for instance between two Windows drives, and
      // the absolute path stays. It also stays for standard output, which has no folder to be
      // relative to.
      if (auto rel = trees.lexically_relative(dir); !rel.empty()) trees = rel;
    }
    // Forward slashes on each platform, so the written file can be read on another one.
    target["trees"] = trees.generic_string();
    target["resolvedTables"] = ResolveTables(source, source.skillIds, source.valueTypeIds);
    Log("resolved " + in + ": " + std::to_string(target["resolvedTables"]["skills"].size()) + " skills, " +
        std::to_string(target["resolvedTables"]["valueTypes"].size()) + " value types");
    const std::string text = doc.dump(1) + "\n";
    if (out.empty()) {
      // Flushed before the state is tested, so a failed write to standard output gives exit code
      // 1.
      std::cout << text << std::flush;
      return std::cout ? 0 : 1;
    }
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o << text;
    o.close();
    if (!o) {
      Log("writing " + out + " failed");
      return 1;
    }
    Log("wrote " + out);
    return 0;
  } catch (...) {
    return ErrorExit(std::current_exception());
  }
}

// ---- gen: generated scenarios ----

constexpr const char* kGenUsage =
    "usage: battle-cli gen --units N --mix melee|ranged|buffs|siege|air [--seed S] [--time SECONDS]\n"
    "                      [--out FILE] [--samples DIR]\n"
    "  writes a battle set-up of N units (2 to 5000, both sides together) in squads of five; the same\n"
    "  options write the same file. A mix gen cannot write yet (siege) is written with the\n"
    "  closest kind that can, and a line on standard error says so.\n"
    "  --seed S      the battle's seed, which also places the units (default 1)\n"
    "  --time S      battle length in seconds (default 60)\n"
    "  --out FILE    write to FILE instead of standard output\n"
    "  --samples DIR the folder holding the sample trees and tables (default sample/battles); the set-up\n"
    "                names them relative to where it is written\n"
    "exit codes: 0 ok, 2 bad command line or a file that cannot be written\n";

// The gen counterpart of BadUsage; it also reports a missing sample folder and an output file that
// cannot be written, so these end with code 2 as well.
int GenUsage(const std::string& message) {
  std::fprintf(stderr, "battle-cli: %s\n%s", message.c_str(), kGenUsage);
  return 2;
}

// Skips the program name and the command word, so the caller must have made sure that argv[1]
// exists. Options are read first, then the folders are checked, and the output file is opened
// last: a refused command line leaves an existing file untouched.
int GenCommand(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<std::string_view> a(argv + 2, argv + argc);
  ScenarioOptions o;
  bool haveUnits = false;
  bool haveMix = false;
  std::string out;
  fs::path samples = "sample/battles";
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string_view opt = a[i];
    if (opt == "--help" || opt == "-h") {
      std::fputs(kGenUsage, stdout);
      return 0;
    }
    // Names are checked before values, so a mistyped last option is reported as unknown and not as
    // lacking a value.
    if (opt != "--units" && opt != "--mix" && opt != "--seed" && opt != "--time" && opt != "--out" &&
        opt != "--samples") {
      return GenUsage(opt.size() > 1 && opt[0] == '-' ? "unknown option " + std::string(opt)
                                                       : "unexpected argument " + std::string(opt));
    }
    if (i + 1 >= a.size()) return GenUsage("option " + std::string(opt) + " needs a value");
    const std::string_view value = a[++i];
    int64_t n = 0;
    if (opt == "--units") {
      if (!ParseInt(value, 2, kMaxScenarioUnits, n)) return GenUsage("--units expects a number from 2 to 5000");
      o.units = static_cast<int32_t>(n);
      haveUnits = true;
    } else if (opt == "--mix") {
      if (!ParseScenarioMix(value, o.mix)) return GenUsage("--mix expects melee, ranged, buffs, siege or air");
      haveMix = true;
    } else if (opt == "--seed") {
      if (!ParseInt(value, INT32_MIN, INT32_MAX, n)) return GenUsage("--seed expects a 32-bit whole number");
      o.seed = static_cast<int32_t>(n);
    } else if (opt == "--time") {
      if (!ParseInt(value, 1, 3600, n)) return GenUsage("--time expects a number of seconds from 1 to 3600");
      o.seconds = static_cast<int32_t>(n);
    } else if (opt == "--out") {
      out = value;
    } else {
      samples = fs::path(value);
    }
  }
  // Tested after the loop because the options may come in any order; units and mix have to be
  // given, while seed and time keep the values of ScenarioOptions when left out.
  if (!haveUnits) return GenUsage("--units is required");
  if (!haveMix) return GenUsage("--mix is required");
  std::error_code ec;
  // The overloads taking ec answer false for a folder that is missing or cannot be read, where the
  // others could throw.
  if (!fs::is_directory(samples / "trees", ec) || !fs::is_directory(samples / "tables", ec)) {
    return GenUsage("cannot find the sample trees and tables in " + samples.string() + " (use --samples DIR)");
  }
  // The set-up names its folders relative to its own place.
  const fs::path base = out.empty() ? fs::current_path() : fs::absolute(fs::path(out)).parent_path();
  const auto relativeTo = [&](const fs::path& folder) {
    // With the default samples and --out gen/x.json the trees become ../sample/battles/trees. If
    // no relative path can be made, the absolute one is used.
    const fs::path r = fs::relative(fs::absolute(folder), base, ec);
    return (ec || r.empty() ? fs::absolute(folder) : r).generic_string();
  };
  o.trees = relativeTo(samples / "trees");
  o.tables = relativeTo(samples / "tables");
  const Scenario scenario = GenerateScenario(o);
  // Notes go to standard error, so a set-up written to standard output stays plain JSON.
  for (const std::string& note : scenario.notes) Log(note);
  const std::string text = scenario.setup.dump(1) + "\n";
  const std::string what = std::to_string(o.units) + " units in " +
                           std::to_string(scenario.setup["squads"].size()) + " squads, seed " + std::to_string(o.seed);
  if (out.empty()) {
    std::fputs(text.c_str(), stdout);
    Log("gen: " + what);
    return 0;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) return GenUsage("cannot write " + out);
  Log("gen: " + what + ", written to " + out);
  return 0;
}

}  // namespace

// resolve and gen are split off first because ParseArgs knows just run and replay. For those two
// the order is: read the input, refuse what cannot work, open the output files, run the battle
// inline, run the copies, print the JSON.
int main(int argc, char** argv) {
  // resolve: its own command line.
  if (argc > 1 && std::string_view(argv[1]) == "resolve") {
    const std::vector<std::string_view> a(argv + 1, argv + argc);
    for (auto v : a)
      if (v == "--help" || v == "-h") return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
    return Resolve(a);
  }
  if (argc > 1 && std::string_view(argv[1]) == "gen") return GenCommand(argc, argv);  // gen: generated scenarios
  Args args;
  // The -1 of a printed help becomes success; other non-zero values are exit codes already.
  if (int code = ParseArgs(argc, argv, args)) return code < 0 ? 0 : code;

  try {
    // A replay brings its set-up and seed.
    std::optional<Replay> replay;
    if (args.replay) replay = ReadReplay(args.setup);
    const Setup setup = replay ? replay->setup : ReadSetup(args.setup);
    // A replay uses its recorded seed, since another one would not repeat the battle; ParseArgs
    // has already refused --seed for it.
    const int32_t seed = replay ? replay->seed : SeedFor(setup, args.seed);
    // Stands before the output files are opened, so a refused command does not empty an existing
    // trace or replay file.
    if (!args.casts.empty() && !IsManualBattleType(setup.battle.type)) {
      // Casts by hand are recorded only in manual battles: any other battle could not be replayed.
      return BadUsage("--cast needs a battle of a manual type (Rpg, RpgSiege, RpgBoss); " + args.setup + " is " +
                      std::string(Quarrin::EnumName(setup.battle.type)));
    }
    if (args.manual && !IsManualBattleType(setup.battle.type)) {
      Log("--manual changes nothing here: heroes of a " + std::string(Quarrin::EnumName(setup.battle.type)) +
          " battle cast by themselves");
    }
    if (replay) {
      Log("replay of " + std::to_string(setup.rageSkillCastInfos.size()) + " rage casts" +
          (args.casts.empty() ? std::string() : "; hand casts are ignored in a replay"));
    }
    Log("set-up " + args.setup + ": " + std::to_string(setup.heroes.size()) + " heroes, " +
        std::to_string(setup.squads.size()) + " squads, seed " + std::to_string(seed));
    // Siege: what stands on the defending side; a wall without sub-unit points is its own target.
    if (setup.siege) {
      size_t turretGroups = 0;
      for (const WallDef& w : setup.siege->walls) {
        turretGroups += w.turretGroups.size();
        if (w.wallHitPos.empty()) {
          Log("wall squad " + std::to_string(w.index) + " has no wallHitPos: attackers aim at the wall unit itself");
        }
      }
      Log("siege: " + std::to_string(setup.siege->walls.size()) + " walls, " + std::to_string(turretGroups) +
          " turret groups, " + std::to_string(setup.siege->stations.size()) + " station squads");
    }
    // Declared outside the block of the inline battle because the copies use the same library
    // later; it has to outlive them all.
    TreeLibrary trees(setup.trees, [](std::string_view line) { Log(line); });
    // Read once; the inline battle and every threaded copy share the rows.
    const SkillSource skills = SkillSourceFor(setup, TableLoader());

    std::ofstream trace;
    if (!args.trace.empty()) {
      // Opened before the battle starts, so an unwritable path ends the command at once and not
      // after a long run. Binary mode keeps line ends the same on each platform, which lets traces
      // be compared byte by byte.
      trace.open(args.trace, std::ios::binary | std::ios::trunc);
      if (!trace) return BadUsage("cannot write the trace file " + args.trace);
    }
    std::ofstream record;
    if (!args.record.empty()) {
      record.open(args.record, std::ios::binary | std::ios::trunc);
      if (!record) return BadUsage("cannot write the replay file " + args.record);
    }

    nlohmann::ordered_json outcome;
    bool failed = false;
    {
      RecordingPorts ports;  // outlives the battle that calls it
      StderrDebuger debuger;
      BattleHooks hooks;
      // debuger is declared before the battle, so the pointer stays valid for as long as the
      // battle exists. The hooks go to this battle alone; the copies are built without them.
      if (args.debug) hooks.debuger = &debuger;
      Battle battle(setup, trees, seed, skills, hooks);
      // Attached before the driver runs, so calls from the first tick on are recorded.
      if (args.recordEffects) ports.Attach(battle.manager());
      DriverOptions o = battle.Options();
      o.log = [](std::string_view line) { Log(line); };
      o.manualCasting = args.manual;
      o.beforeTick = HandCastRequests(battle.manager(), args.casts, setup);
      if (trace.is_open()) {
        // The stream is captured by reference, which holds because it lives outside this block and
        // is closed after the driver has gone.
        o.trace = [&trace](int32_t frame, uint64_t hash) { trace << frame << ' ' << StateHash::Text(hash) << '\n'; };
      }
      // Runs the battle to its end on this thread; its outcome is the reference for the copies.
      const DriveResult r = InlineDriver(battle.manager(), o).Run();
      outcome = OutcomeJson(r, seed);
      failed = r.failed;
      Log("battle over: " + outcome["result"].get<std::string>() + " after " + std::to_string(r.frameCount) +
          " frames, hash " + outcome["hash"].get<std::string>());
      if (args.recordEffects) {
        Log("effects recorded: " + std::to_string(ports.log.calls().size()) + " calls, " +
            std::to_string(ports.effects.views().size()) + " views");
        if (!args.effectsFile.empty()) {
          // Opening is not tested here: a stream that failed to open stays in a failed state
          // through Write, and CloseOutput reports it.
          std::ofstream out(args.effectsFile, std::ios::binary | std::ios::trunc);
          ports.log.Write(out);
          if (CloseOutput(out, "effects file", args.effectsFile)) {
            Log("effects written to " + args.effectsFile);
          } else {
            // A lost output file counts as a failure of the whole command: the copies are skipped
            // and the exit code is 1, though the JSON is still printed.
            failed = true;
          }
        }
      }
      if (record.is_open()) {
        const auto none = std::vector<Quarrin::Statistics::RageSkillCastInfo>{};
        // The result may come without statistics; the replay is then written with an empty list of
        // casts.
        record << ReplayText(args.setup, args.record, seed, r.statistics ? r.statistics->rageSkillCastInfos : none);
        if (CloseOutput(record, "replay file", args.record)) {
          Log("replay written to " + args.record);
        } else {
          failed = true;
        }
      }
    }
    if (trace.is_open() && !CloseOutput(trace, "trace file", args.trace)) failed = true;
    bool agree = true;
    // After a failure the copies are not run. agree then stays true and the JSON has neither
    // "threads" nor "copiesAgree".
    if (args.threads > 0 && !failed) {
      // Must come before the fields below are added to outcome: the copies are compared with it as
      // a whole, and an extra "threads" entry would make each of them disagree.
      agree = RunCopies(setup, trees, skills, seed, args, outcome);
      Log(std::to_string(args.threads) + (agree ? " threaded copies agree" : " threaded copies: some disagree"));
      outcome["threads"] = args.threads;
      outcome["copiesAgree"] = agree;
    }
    // Added after the comparison for the same reason.
    if (replay) outcome["isPlayBack"] = true;
    // The last step of the run, so an exception before it leaves standard output without a
    // half-finished result.
    std::cout << outcome.dump() << std::endl;
    // Reads as (failed || !agree) ? 1 : 0.
    return failed || !agree ? 1 : 0;
  } catch (...) {
    return ErrorExit(std::current_exception());
  }
}
