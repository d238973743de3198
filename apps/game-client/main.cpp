// game-client: the client running headless, logging to stdout. It walks the start-up against
// the configuration server (and the CDN the configuration names) up to the game scene, with a
// headless player pressing the start-up screen's buttons; the game scene's root loads the script
// assembly and runs its entry, and the client stops there.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/logger.h"
#include "client_game/game_context.h"
#include "client_game/headless_client.h"
#include "client_game/root.h"
#include "client_script/app_domain.h"
#include "client_script/bindings.h"
#include "core/helper_parse.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform_inputfile/input_file.h"
#include "tables/table_set.h"
#include "battle_sample.h"
#include "battle_headless/replay.h"
#include "offline_startup.h"
#include "offline_kingdom.h"
#include "offline_terrain.h"
#include "offline_cutscene.h"
#include "offline_sample.h"
#include "offline_city.h"
#include "offline_effects.h"
#include "offline_deploy.h"
#include "sample_world.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/setup_battle.h"
#include "client_game/run_sample.h"
#include "core/current.h"
#include "engine/clock.h"

namespace {

#ifndef GC_SAMPLE_APP_PACKAGE
// A build can define these three macros itself; the fallbacks let the file compile when it does
// not.
#define GC_SAMPLE_APP_PACKAGE ""
#endif
#ifndef GC_SAMPLE_RESOURCES
#define GC_SAMPLE_RESOURCES ""
#endif
#ifndef GC_SAMPLE_BATTLES
#define GC_SAMPLE_BATTLES ""
#endif

// Everything the command line can set, with the defaults for what is left out. The loop in main
// fills it in one pass and checks each value by itself; the rules between options are checked
// after the loop. A deployment run then rewrites some of the fields to look like a battle run.
struct Args {
  // 0 means no bound, as for seconds. main reads a non-zero value of either one as a deadline: a
  // start-up still unfinished when the run ends is then an error.
  uint64_t frames = 0;
  double seconds = 0;
  // A relative default, so it depends on the directory the program is started from.
  std::filesystem::path dataDir = "build/client-data";
  std::filesystem::path appPackage = GC_SAMPLE_APP_PACKAGE;  // holds the built-in main.pkg
  std::filesystem::path resources = GC_SAMPLE_RESOURCES;     // settings and SDK configuration
  std::string configServer = "127.0.0.1:8870";
  std::string account;  // empty: the scripts' own
  // Copied into battle.stay for a battle run, where it has its own meaning; for a plain run it
  // keeps the client going after the start-up.
  bool stay = false;
  int fps = -1;  // -1: the settings' frame rate; 0: unpaced
  bool offline = false;
  // Its stepped flag serves more than battles: --clock writes it, and the offline samples and the
  // kingdom sample read it from here too.
  BattleSampleArgs battle;
  bool haveBattle = false;
  // Tells a typed --clock real from no --clock, since both leave battle.stepped false. The check
  // that refuses the option on a plain run needs the difference.
  bool clockGiven = false;
  std::string inputFile;  // timed keys and touches
  // Emptied again for a deployment, so that from then on a non-empty name means one of the other
  // samples.
  std::string sample;     // --offline --sample NAME
  // 0 means no deployment; stage numbers start at 1, so main tests this field as a flag.
  int32_t deployStage = 0;  // --sample deploy=STAGE
  std::string dumpSetup;    // --dump-setup OUT
};

// An account name the game server can take: 1 to 64 bytes, no control characters.
bool ValidAccount(std::string_view name) {
  // The limit counts bytes, not letters: 22 letters of three UTF-8 bytes each make 66 bytes and
  // are refused.
  if (name.empty() || name.size() > 64) return false;
  // The unsigned type matters: where plain char is signed, a UTF-8 byte such as 0xC3 would be
  // negative, fall below 0x20 and be refused as a control character.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// A whole number in [lo, hi].
bool ParseWhole(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
  // Parses into a local, so out keeps its old value when the text is no number or lies out of
  // range.
  int64_t v = 0;
  if (!Helper::TryParseInt64(text, v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Reads a finite or infinite number of 0 or more that takes up the whole text: "1e3" gives 1000,
// while "12x", "-1" and "nan" fail. Unlike ParseWhole it writes out even when it returns false, so
// callers must look at the result first.
bool ParseNumber(std::string_view text, double& out) {
  char* end = nullptr;
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  std::string s(text);
  out = std::strtod(s.c_str(), &end);
  // Empty text needs its own test: strtod then leaves end at the terminator, which looks like a
  // full match. A NaN fails because its comparison with 0 is false.
  return !s.empty() && end && *end == '\0' && out >= 0;
}

// Printed to standard error after a complaint and to standard output for --help. The option names,
// ranges and defaults here are plain text, so a change to the parsing in main has to be repeated
// here.
constexpr const char* kUsage =
    "usage: game-client [--data-dir DIR] [--config-server HOST:PORT] [--frames N] [--seconds S]\n"
    "                   [--app-package FILE] [--resources DIR] [--fps N] [--input FILE] [--stay]\n"
    "                   [--account NAME]\n"
    "       game-client --list-bindings\n"
    "       game-client --offline [--data-dir DIR] [--frames N] [--seconds S] [--stay]\n"
    "       game-client --offline --sample pages|chat|widgets|effects|kingdom|terrain|city|cutscene|portrait|lists\n"
    "                   [--input FILE] [--fps N] [--clock real|stepped]\n"
    "       game-client [--offline] --sample kingdom [--input FILE] [--clock real|stepped]\n"
    "       game-client [--offline] --sample deploy=STAGE [--seed S] [--input FILE] [--dump-setup OUT]\n"
    "                   [--fps 30|60] [--speed N] [--skip-at F] [--clock real|stepped] [--stay]\n"
    "       game-client [--offline] --battle SETUP.json [--seed S] [--fps 30|60] [--speed N]\n"
    "                   [--pause-at F --resume-at F] [--skip-at F | --exit-at F] [--clock real|stepped]\n"
    "                   [--manual] [--cast HERO@F]...\n"
    "  the client, headless: walks the start-up against the configuration server (and the CDN\n"
    "  it names) to the game scene, runs the scripts' entry and stops there (--stay: keeps\n"
    "  running); --frames/--seconds bound the run, 0 for no bound; --fps 0: frames back to\n"
    "  back, unpaced; --input FILE feeds timed keys and touches by frame (the README gives the\n"
    "  format); --account NAME: the account the scripts log in as (1 to 64 characters; default\n"
    "  the scripts' own, \"sample-player\"); --list-bindings prints every compiled operation the\n"
    "  scripts reach, one form a line\n"
    "  --offline: no peers: the start-up's local steps and the built-in package, then the game\n"
    "  scene and the scripts' entry (no login)\n"
    "  --offline --sample pages: opens, stacks and closes the sample pages from the built-in\n"
    "  package with no peers (the back key closes them; --input FILE drives it), logging each\n"
    "  page hook and each touch; exit 0 once every page has closed, 1 otherwise\n"
    "  --offline --sample chat: a chat page whose rich texts show icons and an underlined link;\n"
    "  a touch that ends on a rich text clicks it, typed letters and Return send a line through\n"
    "  the blocked-word filter, the back key closes the page; the scripts log what happens\n"
    "  --offline --sample widgets: a page whose menu buttons wear badges, a tutorial spotlight on\n"
    "  one of them that opens the option menu, and a native edit box the letter keys type into;\n"
    "  the back key closes the page; the scripts log what they see\n"
    "  --offline --sample effects: plays the sample effects (at a point, on a bone, a trail\n"
    "     template, past the cap) through the effect player and prints their state changes.\n"
    "  --sample kingdom: once the tables are in (offline) or after the login, the scripts switch to\n"
    "     the kingdom scene, whose map streams around a camera walking a fixed path; prints each\n"
    "     centre cell, each layer refresh, the queue's production per frame\n"
    "     and a summary; it also draws two march lines, gathering flags of the three kinds and a\n"
    "     relocation grid along the walk. With --input FILE the map's camera and a minimap page\n"
    "     (key M opens it, Escape closes it) follow the file's touches instead of the walk.\n"
    "  --offline --sample terrain: a grid terrain map whose window follows a player walked by the\n"
    "     keys A, D, W and S (--input FILE); prints each window move with the coloured and closed\n"
    "     cells in view, and the army base outlines it draws.\n"
    "  --offline --sample city: the main city's camera over its ground and buildings, moved by the\n"
    "     touches of --input FILE (drags, glides, pinches, the far view, taps that choose and\n"
    "     release a building); prints the camera pose at each gesture's end and each move's end,\n"
    "     the far view's entry and exit, the building chosen and every city notification.\n"
    "  --sample deploy=STAGE: the sample scripts deploy the stage from the tables (its battle-scene row, the\n"
    "     army, prototype and formation rows): the grids and groups, the touches of --input FILE\n"
    "     select and drag the player's groups (a siege stage's groups stand still before the wall,\n"
    "     its turrets and garrison); then the battle the deployment made is fought as\n"
    "     --battle fights a set-up (offline, or after the login), with the same output;\n"
    "     --dump-setup OUT writes that battle as a battle-cli set-up (default: in --data-dir)\n"
    "     a stage that does not open logs the missing row and exits 1; with --stay the client\n"
    "     first goes on in the scene, without a deployment, for the run's two minutes of frames\n"
    "  --offline --sample cutscene: plays the sample cutscene over two baked models and prints\n"
    "     the clip starts and ends, the states played, the look-at turns at each clip start, the\n"
    "     dialogue and fog switches, the sound events posted and the near-end and end notices.\n"
    "  --offline --sample portrait: a page with a role portrait and a group show; prints each\n"
    "     texture's size, each set's height, the actions played and the lights around each render.\n"
    "  --offline --sample lists: a page with a list of 10,000 items, a paged shop and a sectioned\n"
    "     list that the touches of --input FILE fling and tap; the scripts log the cells each list\n"
    "     shows and gives back and every tap; the back key closes the page.\n"
    "  --battle: once in the game scene (offline, or after the login without --offline) the\n"
    "  scripts switch to the battle scene and fight the battle of SETUP.json on the battle driver;\n"
    "  prints battle-cli's outcome JSON (result, frameCount, battleTime, seed, statistics, hash)\n"
    "  plus the \"BattleFacade\" notifications, the log going to standard error; F is a logic\n"
    "  frame: --pause-at pauses there and --resume-at resumes after the time the ticks up to F\n"
    "  would take; --skip-at skips to the end, --exit-at leaves the battle (no result); --speed N\n"
    "  (1 to 10) is the play speed; --clock stepped steps the world and the battle by 1/fps a frame\n"
    "  --effects-log FILE writes the effect factory's port calls (battle-cli's --effects record form)\n"
    "  --view-log FILE (- for standard output, before the JSON) writes per frame each unit view's\n"
    "  model position, animation and frame, bar fill (a wall's damage band), the numbers that began\n"
    "  to float, the live effects by type and the camera pose\n"
    "  --manual: the attacker heroes' rage skills are cast by hand; --cast HERO@F (repeatable)\n"
    "  presses the rage button of the hero with config id HERO just before logic frame F, as\n"
    "  battle-cli does (manual battle types only: Rpg, RpgSiege, RpgBoss)\n"
    "  with no sleeps (default real);\n"
    "  exit 0, 1 on a battle error, 2 on bad arguments or a bad set-up (file and field named)\n";

// Prints the reason and then the whole usage text, and returns the exit code for bad arguments so
// that callers can write return Usage(...). The reason is printed with an explicit length because
// a string_view need not end in a zero.
int Usage(std::string_view why) {
  std::fprintf(stderr, "game-client: %.*s\n%s", static_cast<int>(why.size()), why.data(), kUsage);
  return 2;
}

// Registers the whole script surface with a scratch domain and prints it.
int ListBindings() {
  // The scope makes this table set the current one. It is declared after the tables and so ends
  // before them, and it is in place before the world and the bindings are made.
  Pellon::TableSet tables;
  Tolvane::CurrentScope<Pellon::TableSet> tablesScope(tables);
  engine::World::Options options;
  options.echoConsole = false;
  engine::World world(options);
  auto domain = Tolvane::Script::AppDomain::Create();
  // The listing reads what is registered in the domain, so this has to come first.
  Root::RegisterBindings(domain);
  const std::string list = Tolvane::Script::ListBindings(*domain);
  std::fputs(list.c_str(), stdout);
  // The count goes to standard error, apart from the list, so that a redirected list holds one
  // form a line.
  std::fprintf(stderr, "[game-client] %zu bindings\n", domain->bindings().size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  // One pass from left to right. A branch that takes a value asks for a following argument in its
  // condition; when there is none, the option falls through to the branches near the end that name
  // the missing value. Each branch that consumes a value must move i past it, or the value would
  // be read as an option next.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Scratch for ParseNumber, which may overwrite it on failure too; it counts only inside a
    // branch whose condition held.
    double n = 0;
    // Counts past the 64-bit range (or infinite) are refused: converting them is undefined.
    if (a == "--frames" && i + 1 < argc && ParseNumber(argv[i + 1], n) && n < 18446744073709551616.0) {
      // Drops a fraction: 2.7 becomes 2 frames. The condition's upper limit is 2 to the 64th
      // power, the first value that no longer fits.
      args.frames = static_cast<uint64_t>(n);
      ++i;
    } else if (a == "--seconds" && i + 1 < argc && ParseNumber(argv[i + 1], n)) {
      args.seconds = n;
      ++i;
    } else if (a == "--data-dir" && i + 1 < argc) {
      args.dataDir = argv[++i];
    } else if (a == "--app-package" && i + 1 < argc) {
      args.appPackage = argv[++i];
    } else if (a == "--resources" && i + 1 < argc) {
      args.resources = argv[++i];
    } else if (a == "--input" && i + 1 < argc) {
      args.inputFile = argv[++i];
    } else if (a == "--config-server" && i + 1 < argc) {
      args.configServer = argv[++i];
    } else if (a == "--account" && i + 1 < argc) {
      args.account = argv[++i];
      if (!ValidAccount(args.account))
        return Usage("--account expects a name of 1 to 64 characters without control characters");
    } else if (a == "--fps" && i + 1 < argc && ParseNumber(argv[i + 1], n) && n <= 1000 && n == static_cast<int>(n)) {
      // Here n is a whole number from 0 to 1000: 29.97 fails the comparison with its own integer
      // part and ends at the --fps message below. The range test stands before the cast so that
      // the cast is defined. A negative number cannot be typed, which leaves -1 free to mean not
      // given.
      args.fps = static_cast<int>(n);
      ++i;
    } else if (a == "--offline") {
      args.offline = true;
    } else if (a == "--sample" && i + 1 < argc) {
      args.sample = argv[++i];
      // A prefix test, so a bare "deploy" or a malformed "deploy=" also goes to the stage parser
      // and gets the message about the stage number, not the list of sample names.
      if (args.sample.rfind("deploy", 0) == 0) {
        if (!ParseDeployStage(args.sample, args.deployStage))
          return Usage("--sample deploy=STAGE expects a stage number of 1 or more, got " + args.sample);
      } else if (args.sample != "effects" && args.sample != "kingdom" && args.sample != "terrain" &&
                 args.sample != "city" && args.sample != "cutscene" && !IsSampleName(args.sample)) {
        return Usage("--sample expects pages, chat, widgets, effects, kingdom, terrain, city, cutscene, portrait, lists or deploy=STAGE");
      }
    } else if (a == "--dump-setup" && i + 1 < argc) {
      args.dumpSetup = argv[++i];
    } else if (a == "--effects-log" && i + 1 < argc) {
      args.battle.effectsLog = argv[++i];
    } else if (a == "--view-log" && i + 1 < argc) {
      args.battle.viewLog = argv[++i];
    } else if (a == "--manual") {
      args.battle.manual = true;
    } else if (a == "--cast" && i + 1 < argc) {
      // i already points at the value after this, which is why the message can quote argv[i]. The
      // option may be repeated; the casts are kept in the order given.
      auto cast = battle_headless::ParseHandCast(argv[++i]);
      if (!cast) return Usage("--cast expects HERO@FRAME (a hero config id and a frame of 1 or more), got " +
                              std::string(argv[i]));
      args.battle.casts.push_back(*cast);
    } else if (a == "--battle" && i + 1 < argc) {
      args.battle.setup = argv[++i];
      args.haveBattle = true;
    } else if (a == "--clock" && i + 1 < argc) {
      const std::string_view v = argv[++i];
      if (v != "real" && v != "stepped") return Usage("--clock expects real or stepped");
      args.battle.stepped = v == "stepped";
      args.clockGiven = true;
    } else if ((a == "--seed" || a == "--speed" || a == "--pause-at" || a == "--resume-at" || a == "--skip-at" ||
                a == "--exit-at") &&
               i + 1 < argc) {
      // The six options share one branch because all take a whole number; only the range and the
      // destination differ. The value is parsed as 64 bits, so 3000000000 is seen as out of range
      // and not wrapped into an int32_t.
      int64_t v = 0;
      const std::string_view text = argv[++i];
      if (a == "--seed") {
        if (!ParseWhole(text, INT32_MIN, INT32_MAX, v)) return Usage("--seed expects a 32-bit whole number");
        args.battle.seed = static_cast<int32_t>(v);
      } else if (a == "--speed") {
        if (!ParseWhole(text, 1, 10, v)) return Usage("--speed expects a whole number from 1 to 10");
        args.battle.speed = static_cast<int32_t>(v);
      } else {
        if (!ParseWhole(text, 1, INT32_MAX, v)) return Usage(std::string(a) + " expects a logic frame of 1 or more");
        // Binds a reference to the one optional the option names, so the assignment below fills
        // that field. The last arm stands for --exit-at, the only name left at this point; another
        // frame option added to the branch needs an arm of its own.
        auto& slot = a == "--pause-at"    ? args.battle.pauseAt
                     : a == "--resume-at" ? args.battle.resumeAt
                     : a == "--skip-at"   ? args.battle.skipAt
                                          : args.battle.exitAt;
        slot = static_cast<int32_t>(v);
      }
    } else if (a == "--stay") {
      args.stay = true;
    } else if (a == "--list-bindings") {
      // Acts at once: arguments further right are not looked at, while a bad one further left has
      // already ended the program. --help works the same way.
      return ListBindings();
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--frames" || a == "--seconds") {
      // Reached when the value is absent and also when the first branches refused it, as with
      // "--frames abc" or "--seconds -1".
      return Usage(std::string(a) + " needs a number");
    } else if (a == "--fps") {
      return Usage("--fps needs a whole number from 0 to 1000");
    } else if (a == "--data-dir" || a == "--app-package" || a == "--resources" || a == "--config-server" ||
               a == "--account" ||
               a == "--battle" || a == "--clock" || a == "--seed" || a == "--speed" || a == "--pause-at" ||
               a == "--resume-at" || a == "--skip-at" || a == "--exit-at" || a == "--input" || a == "--sample" ||
               a == "--effects-log" || a == "--view-log" || a == "--cast" || a == "--dump-setup") {
      // These options come here only as the last argument, with nothing after them to take.
      return Usage(std::string(a) + " needs a value");
    } else {
      return Usage((a.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + std::string(a));
    }
  }

  // Checked after the loop, since the two options may come in either order.
  if (!args.dumpSetup.empty() && !args.deployStage) return Usage("--dump-setup needs --sample deploy=STAGE");
  // The scripts deploy the stage, write its set-up and fight it as --battle does.
  std::vector<inputfile::Entry> deployInput;
  // Turns a deployment into a battle run: the set-up path, haveBattle and the cleared fields below
  // make the rest of main treat it as --battle. The exclusion test must come before haveBattle is
  // set, or each deployment would be refused.
  if (args.deployStage) {
    if (args.haveBattle) return Usage("--sample and --battle exclude each other");
    if (!args.inputFile.empty()) {
      std::string why;
      if (!inputfile::Load(args.inputFile, &deployInput, &why)) {
        std::fprintf(stderr, "game-client: %s\n", why.c_str());
        return 2;
      }
    }
    // Stage 12 with the default data directory gives build/client-data/deploy-12.json, unless
    // --dump-setup names another file.
    args.battle.setup = (args.dumpSetup.empty() ? args.dataDir / ("deploy-" + std::to_string(args.deployStage) + ".json")
                                                : std::filesystem::path(args.dumpSetup))
                            .string();
    args.haveBattle = true;
    // The entries now live in deployInput and count from the moment the groups stand. Left set,
    // the path would have them loaded again and installed before the boot, counted from there.
    // Clearing the sample name keeps the sample branches below from taking the run.
    args.inputFile.clear();
    args.sample.clear();
  }
  // Returns before the package check, the data directory and the client's own world, none of which
  // this sample gets from here; it is handed just the input and the clock choice.
  if (args.sample == "terrain") {
    if (!args.offline) return Usage("--sample needs --offline");
    if (args.haveBattle) return Usage("--sample and --battle exclude each other");
    std::vector<inputfile::Entry> entries;
    if (!args.inputFile.empty()) {
      std::string why;
      if (!inputfile::Load(args.inputFile, &entries, &why)) {
        std::fprintf(stderr, "game-client: %s\n", why.c_str());
        return 2;
      }
    }
    return RunOfflineTerrain(std::move(entries), args.battle.stepped);
  }
  // The kingdom sample runs in the client itself, offline or after the login (below).
  const bool kingdom = args.sample == "kingdom";
  // Since a deployment has already cleared the sample name, haveBattle can only come from a typed
  // --battle here.
  if (kingdom && args.haveBattle) return Usage("--sample and --battle exclude each other");
  if (args.sample == "effects" || args.sample == "city" || args.sample == "cutscene") {
    if (!args.offline) return Usage("--sample needs --offline");
    if (args.haveBattle) return Usage("--sample and --battle exclude each other");
#ifdef GC_SAMPLE_APP_PACKAGE
    // Built from the compiled-in path, not from --app-package: the file named main.pkg in that
    // path's directory.
    const std::string package = (std::filesystem::path(GC_SAMPLE_APP_PACKAGE).parent_path() / "main.pkg").string();
    if (args.sample == "city") {
      std::vector<inputfile::Entry> entries;
      std::string why;
      if (!args.inputFile.empty() && !inputfile::Load(args.inputFile, &entries, &why)) {
        std::fprintf(stderr, "game-client: %s\n", why.c_str());
        return 2;
      }
      return RunOfflineCity(package.c_str(), args.battle.stepped, std::move(entries));
    }
    if (args.sample == "cutscene") return RunOfflineCutscene(package.c_str(), args.battle.stepped);
    return RunOfflineEffects(GC_SAMPLE_CONTENT, package.c_str(), args.battle.stepped);
#else
    return Usage("--sample needs the sample package, which this build leaves out");
#endif
  }
  // The samples still left are the ones IsSampleName accepted in the loop. They alone get the
  // frame rate, the frame bound and the two directories passed on.
  if (!args.sample.empty() && !kingdom) {
    if (!args.offline) return Usage("--sample needs --offline");
    if (args.haveBattle) return Usage("--sample and --battle exclude each other");
    OfflineSampleArgs sample;
    sample.name = args.sample;
    // An empty path stays empty. Joining without the test would give a bare "main.pkg", which
    // would be looked up in the working directory.
    sample.package = args.appPackage.empty() ? std::filesystem::path() : args.appPackage.parent_path() / "main.pkg";
    sample.resources = args.resources;
    sample.dataDir = args.dataDir;
    sample.stepped = args.battle.stepped;
    sample.fps = args.fps;
    sample.frames = args.frames;
    if (!args.inputFile.empty()) {
      std::string why;
      if (!inputfile::Load(args.inputFile, &sample.input, &why)) {
        std::fprintf(stderr, "game-client: %s\n", why.c_str());
        return 2;
      }
    }
    return RunOfflineSample(std::move(sample));
  }
  // The rules between battle options, for --battle and deployments alike. They run before any
  // directory or world is made, so a refusal leaves nothing behind.
  if (args.haveBattle) {
    BattleSampleArgs& b = args.battle;
    // Stricter than the option itself: 0 (unpaced) and 24 pass the loop but are refused here.
    // Without --fps the battle keeps its own default of 30.
    if (args.fps != -1 && args.fps != 30 && args.fps != 60) return Usage("--fps expects 30 or 60 with --battle");
    if (args.fps != -1) b.fps = args.fps;
    b.stay = args.stay;
    if (b.pauseAt.has_value() != b.resumeAt.has_value()) return Usage("--pause-at and --resume-at go together");
    // Reading resumeAt is valid because the line above let only both or neither through. Equal
    // frames are accepted: pausing at 100 and resuming at 100 passes, resuming at 99 does not.
    if (b.pauseAt && *b.resumeAt < *b.pauseAt) return Usage("--resume-at must not come before --pause-at");
    if (b.skipAt && b.exitAt) return Usage("--skip-at and --exit-at exclude each other");
    // A deployment's set-up is written once its groups stand (its casts are checked then).
    if (!args.deployStage && !CheckBattleSetup(b.setup, !b.casts.empty())) return 2;
  } else if (args.battle.manual || !args.battle.casts.empty()) {
    // A deployment has haveBattle set by now, so it may use both options and does not come here.
    return Usage("--manual and --cast need --battle");
  } else if ((args.clockGiven && !kingdom) || args.battle.seed || args.battle.speed != 1 || args.battle.pauseAt ||
             args.battle.resumeAt || args.battle.skipAt || args.battle.exitAt) {
    // The kingdom sample may set the clock, but none of the others. Speed has no given flag, so a
    // typed --speed 1 looks like the default and passes.
    return Usage("--seed, --speed, --clock and the --*-at options need --battle");
  } else if (!args.battle.effectsLog.empty()) {
    return Usage("--effects-log needs --battle");
  } else if (!args.battle.viewLog.empty()) {
    return Usage("--view-log needs --battle");
  }
  // Filled for plain, battle and kingdom runs; a deployment's path is empty by now. A bad file
  // ends the program with 2 before anything is created on disk.
  std::vector<inputfile::Entry> inputEntries;
  if (!args.inputFile.empty()) {
    std::string why;
    if (!inputfile::Load(args.inputFile, &inputEntries, &why)) {
      std::fprintf(stderr, "game-client: %s\n", why.c_str());
      return 2;
    }
  }

  // The built-in package holds the start-up's own content: without it nothing can start.
  std::error_code ec;
  // A directory at that path counts as missing too. The message uses printf because the console
  // and its sink do not exist yet. An empty path skips the test.
  if (!args.appPackage.empty() && !std::filesystem::is_regular_file(args.appPackage, ec)) {
    std::printf("error: [game-client] The app package %s is missing%s%s\n", args.appPackage.string().c_str(),
                ec ? ": " : "", ec ? ec.message().c_str() : "");
    return 1;
  }
  // An existing directory is no error. The reason for a failure is put into a string now and
  // logged only once the sink is in place; the run goes on after it.
  std::filesystem::create_directories(args.dataDir, ec);
  const std::string dataDirProblem =
      ec ? "cannot create the data directory " + args.dataDir.string() + ": " + ec.message() : std::string();
  engine::World::Options options;
  options.echoConsole = false;
  options.app.persistentDataPath = args.dataDir;
  options.app.temporaryCachePath = args.dataDir / "cache";
  options.app.dataPath = args.appPackage;
  options.resourcesPath = args.resources;
  // The clock has to be in the options before the context is built from them. Battles, deployments
  // and the kingdom sample take the manual one when stepped; a plain run keeps the default.
  if ((args.haveBattle || kingdom) && args.battle.stepped) options.clock = std::make_shared<engine::ManualClock>();
  // The client: its managers and its world, made in one order, gone in the reverse one.
  GameContext context(options);
  engine::World& world = context.world();
  // With --battle standard output carries the outcome only.
  FILE* logTo = args.haveBattle ? stderr : stdout;
  // Captures the stream by value and flushes after each entry, so a reader on a pipe sees each
  // line as it is logged.
  world.console().AddSink([logTo](const engine::ConsoleEntry& e) {
    const char* tag = e.channel == engine::Channel::Plain     ? ""
                      : e.channel == engine::Channel::Warning ? "warning: "
                                                              : "error: ";
    std::fprintf(logTo, "%s%s\n", tag, e.text.c_str());
    std::fflush(logTo);
  });

  // Has to follow AddSink, which is what carries the message to the terminal.
  if (!dataDirProblem.empty()) Tolvane::Logger::LogError("[game-client] " + dataDirProblem);
  // The kingdom sample's input counts its frames from the walk's first.
  if (!args.inputFile.empty() && !kingdom) inputfile::Install(world.input(), std::move(inputEntries));

  world.types().Add<OfflineStartup>();
  // The client gets a pointer to this object, so it is declared before the client and outlives it.
  // Its fields are copies of the parsed arguments.
  battle_view::BattleSampleRun battleRun;
  battleRun.setup = args.battle.setup;
  battleRun.seed = args.battle.seed;
  battleRun.speed = args.battle.speed;
  battleRun.stepped = args.battle.stepped;
  battleRun.effectsLog = args.battle.effectsLog;
  battleRun.manual = args.battle.manual;
  battleRun.casts = args.battle.casts;
  if (args.deployStage) {
    // Added to the later of the last input frame and the current frame.
    constexpr uint64_t kSettleFrames = 5;  // after the last input entry, for the drop to land
    battleRun.deployStage = args.deployStage;
    battleRun.deploySetup = args.battle.setup;
    battleRun.samples = GC_SAMPLE_BATTLES;
    // The file's frames count from the moment the scripts' groups stand.
    battleRun.playDeployInput = [&world, input = std::move(deployInput)]() mutable {
      // Shifts the file's frames to the present: at frame 1000 an entry for frame 30 becomes 1030.
      // If InstallInput returns 1030 as the last one, the result is 1035.
      const uint64_t now = world.frameCount();
      for (auto& e : input) e.frame += now;
      const uint64_t last = game_client::InstallInput(world, std::move(input));
      // The vector has been moved from; clearing it gives it a defined empty state, so a second
      // call would not replay the entries. This and the shift are why the lambda is mutable.
      input.clear();
      // The max covers a run with little or no input: the result is then still at least five
      // frames after now.
      return std::max(last, now) + kSettleFrames;
    };
  }
  // The run name set below tests the deployment before the battle because a deployment has
  // haveBattle set as well; the other way round it would start as a plain battle.
  HeadlessClientSetup setup;
  setup.configServer = args.configServer;
  // Replaced for offline runs alone; otherwise the set-up keeps its own start-up scene.
  if (args.offline) setup.startupScene = [] { engine::SceneObject::Create("OfflineStartup").AddComponent<OfflineStartup>(); };
  // What the scripts show once in the game scene, and whom they log in as.
  setup.run = RunSample{args.deployStage ? "deploy" : args.haveBattle ? "battle" : kingdom ? "kingdom" : "", args.offline,
                        args.account};
  // The sample battles the scripts' sample fights once in the game scene.
  setup.battles = GC_SAMPLE_BATTLES;
  // Null tells the client there is no battle. The pointer aims at the local above, which
  // RunBattleSample is also given.
  setup.battle = args.haveBattle ? &battleRun : nullptr;
  HeadlessClient client(context, std::move(setup));
  // Shared by reference: onDone sets it to 1 when the start-up stops short, and the battle and
  // kingdom runs ask for it through their small lambdas to learn of that failure.
  int exitCode = 0;
  auto& player = client.player();
  // Assigned before Boot so that an early end of the start-up is not missed.
  player.onDone = [&](bool reached, const std::string& where) {
    Tolvane::Logger::Log(reached ? "[game-client] Start-up done: the game scene " + where + " is loaded"
                                 : "[game-client] Start-up stopped at " + where);
    if (!reached) exitCode = 1;
    // A failed start-up quits in each mode. After a successful one only a plain run without --stay
    // quits; battle and kingdom runs go on, and the calls below decide when they end.
    if (!reached || (!args.stay && !args.haveBattle && !kingdom)) world.app().Quit(exitCode);
  };
  // Comes after the sink, the input, the component type and the callback, so that the first frame
  // finds all of them in place. The battle and kingdom runs return from here with their own exit
  // codes.
  world.Boot();
  if (kingdom)
    return RunKingdomSample(world, std::move(inputEntries), args.battle.stepped, !args.offline, [&] { return exitCode != 0; });
  if (args.haveBattle)
    return RunBattleSample(world, battleRun, args.battle, !args.offline, [&] { return exitCode != 0; });
  // Plain runs only. The rate is passed on as parsed, with -1 and 0 keeping their special
  // meanings.
  engine::RealtimeRunner runner(world);
  runner.fps = args.fps;
  uint64_t ran = runner.Run(args.frames, args.seconds);
  Tolvane::Logger::LogFormat("[game-client] stopped after {0} frames", {engine::Value(static_cast<int64_t>(ran))});
  // With a bound given, an unfinished start-up means the time ran out, which is reported as a
  // failure with the last download fault if there is one. Without a bound this is skipped and the
  // application's own exit code decides.
  if (!player.done() && (args.frames || args.seconds)) {
    const std::string& fault = player.lastDownloadFault();
    Tolvane::Logger::LogError("[game-client] The start-up did not reach the game scene in time" +
                              (fault.empty() ? std::string() : "; last download fault: " + fault));
    return 1;
  }
  // The code handed to Quit in onDone, when that is what ended the run.
  return world.app().exitCode();
}
