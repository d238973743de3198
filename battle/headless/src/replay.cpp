/*
 * Writes and reads replay files, and turns rage casts named by hand into requests at their frames.
 * A replay is one JSON object with a format number, the seed, the whole set-up and the list of
 * casts; ReplayText writes it and ParseReplay takes it back, refusing missing, unknown or
 * out-of-range fields in the replay's own objects. Folder paths are rewritten on the way out to
 * start from the replay's folder, which ReadReplay passes as the base on the way in. Bad input is
 * raised as a SetupFileError naming the file and the field.
 */
#include "battle_headless/replay.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "battle_sim/battle/logic_main.h"

namespace battle_headless {

using namespace Quarrin;
using ojson = nlohmann::ordered_json;

namespace {

std::string ReadText(const std::filesystem::path& file, const std::string& what) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SetupFileError(file.string() + ": (top): expected a readable " + what);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes digits alone: no sign, space or point, though leading zeros pass. Eleven digits at most
// keep v far from overflowing before the range test, and out is written on success alone.
bool ParseWhole(std::string_view text, int64_t min, int64_t max, int32_t& out) {
  if (text.empty() || text.size() > 11) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The heroes a cast may name (the replay's own lookup).
std::map<int32_t, HeroUnit*> HeroesById(const BattleManager& manager, const Setup& setup) {
  try {
    return LogicMain::HeroesByConfigID(manager);
  } catch (const SetupError& e) {
    throw SetupFileError(setup.fileName + ": " + e.what());
  }
}

// The keys of one replay object, checked as they are taken.
class Fields {
 public:
  // Keeps a reference to the object, so the parsed document must outlive this reader.
  Fields(std::string file, const ojson& object, std::string path)
      : m_file(std::move(file)), m_object(object), m_path(std::move(path)) {
    if (!object.is_object()) Fail(m_path, "expected an object");
  }

  [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
    throw SetupFileError(m_file + ": " + (path.empty() ? "(top)" : path) + ": " + message);
  }
  std::string PathOf(const std::string& key) const { return m_path.empty() ? key : m_path + "." + key; }

  // Remembers the key as known, which is what Done checks against: a field that is allowed must be
  // taken before Done, or it is reported as unknown.
  const ojson& Take(const std::string& key) {
    m_taken.push_back(key);
    auto it = m_object.find(key);
    if (it == m_object.end()) Fail(PathOf(key), "expected a value, the field is missing");
    return *it;
  }
  int32_t Int(const std::string& key, int64_t min, int64_t max) {
    const ojson& v = Take(key);
    // The parser keeps large positive numbers as unsigned, and 9223372036854775808 would turn
    // negative when read as int64_t, so it is refused first. 1.0 is a float and is refused too.
    const bool fits = v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX));
    if (!fits || v.get<int64_t>() < min || v.get<int64_t>() > max) {
      Fail(PathOf(key), "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    // The cast loses nothing as long as min and max lie within 32 bits.
    return static_cast<int32_t>(v.get<int64_t>());
  }
  bool Bool(const std::string& key) {
    const ojson& v = Take(key);
    if (!v.is_boolean()) Fail(PathOf(key), "expected true or false");
    return v.get<bool>();
  }
  void Done() const {
    for (auto it = m_object.begin(); it != m_object.end(); ++it) {
      bool taken = false;
      for (const auto& k : m_taken) taken = taken || k == it.key();
      if (!taken) Fail(PathOf(it.key()), "expected no such field (unknown key)");
    }
  }

 private:
  std::string m_file;
  const ojson& m_object;
  std::string m_path;
  std::vector<std::string> m_taken;
};

}  // namespace

// "1203@45" gives hero 1203 at frame 45. Frames start at 1, so "1203@0" is refused, and a second
// '@' falls into the frame part and fails there.
std::optional<HandCast> ParseHandCast(std::string_view text) {
  const size_t at = text.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  HandCast c;
  if (!ParseWhole(text.substr(0, at), 0, INT32_MAX, c.heroID) || !ParseWhole(text.substr(at + 1), 1, INT32_MAX, c.frame))
    return std::nullopt;
  return c;
}

bool IsManualBattleType(BattleType type) {
  return type == BattleType::Rpg || type == BattleType::RpgSiege || type == BattleType::RpgBoss;
}

std::function<void(BattleManager&, int32_t)> HandCastRequests(BattleManager& manager,
                                                               const std::vector<HandCast>& casts, const Setup& setup) {
  // An empty function, which a caller can test for and skip.
  if (casts.empty()) return {};
  // Looked up now and not at the cast's frame, so a wrong id fails before the returned function is
  // ever called.
  const std::map<int32_t, HeroUnit*> heroes = HeroesById(manager, setup);
  // Buttons of one frame are pressed in command-line order.
  std::map<int32_t, std::vector<HeroUnit*>> byFrame;
  for (const HandCast& c : casts) {
    auto it = heroes.find(c.heroID);
    if (it == heroes.end()) {
      throw SetupFileError(setup.fileName + ": --cast " + std::to_string(c.heroID) + "@" + std::to_string(c.frame) +
                           ": no hero with config id " + std::to_string(c.heroID) + " on the field");
    }
    byFrame[c.frame].push_back(it->second);
  }
  // Holds plain HeroUnit pointers, so it must not be called once the manager's heroes are gone.
  // Casts fire on an exact frame match: a frame number that is passed over loses its casts.
  return [byFrame = std::move(byFrame)](BattleManager& m, int32_t nextFrame) {
    auto it = byFrame.find(nextFrame);
    if (it == byFrame.end()) return;
    for (HeroUnit* hero : it->second) m.RequestRageSkill(*hero);
  };
}

std::string ReplayText(const std::filesystem::path& setupFile, const std::filesystem::path& replayFile, int32_t seed,
                       const std::vector<Statistics::RageSkillCastInfo>& casts) {
  ojson setup;
  try {
    setup = ojson::parse(ReadText(setupFile, "set-up file"));
  } catch (const ojson::exception& e) {
    throw SetupFileError(setupFile.string() + ": (top): expected a JSON document: " + e.what());
  }
  // The folders stay where they are, seen from the replay file.
  const std::filesystem::path from = setupFile.parent_path();
  // Made absolute first, since a bare "r.json" has an empty parent path.
  const std::filesystem::path to = std::filesystem::absolute(replayFile).parent_path();
  for (const char* key : {"trees", "tables"}) {
    auto it = setup.find(key);
    if (it == setup.end() || !it->is_string()) continue;
    // With the set-up at /a/b/s.json, "trees" as "../trees" means /a/trees; for a replay at
    // /a/out/x/r.json it is written as "../../trees".
    const std::filesystem::path folder = std::filesystem::absolute(from / it->get<std::string>());
    std::error_code ec;
    // Fails or comes out empty where no relative way exists, as between two Windows drives; the
    // absolute folder is written then.
    std::filesystem::path rel = std::filesystem::relative(folder, to, ec);
    *it = (ec || rel.empty() ? folder : rel).generic_string();
  }
  ojson out;
  out["format"] = 1;
  out["seed"] = seed;
  out["setup"] = std::move(setup);
  // Set even without casts, so the file holds [] and not a missing field, which ParseReplay would
  // refuse.
  out["rageSkillCastInfos"] = ojson::array();
  for (const auto& c : casts) {
    out["rageSkillCastInfos"].push_back(
        ojson{{"heroID", c.heroID}, {"index", c.index}, {"frame", c.frame}, {"isIgnoreHaveTargets", c.isIgnoreHaveTargets}});
  }
  return out.dump(1) + "\n";
}

Replay ParseReplay(std::string_view text, std::string_view fileName, const std::filesystem::path& baseDir,
                   bool checkTrees) {
  const std::string file(fileName);
  ojson doc;
  try {
    doc = ojson::parse(text.begin(), text.end());
  } catch (const ojson::exception& e) {
    throw SetupFileError(file + ": (top): expected a JSON document: " + e.what());
  }
  Fields top(file, doc, "");
  Replay replay;
  if (top.Int("format", 1, 1) != 1) top.Fail("format", "expected 1");
  replay.seed = top.Int("seed", INT32_MIN, INT32_MAX);
  const ojson& setup = top.Take("setup");
  if (!setup.is_object()) top.Fail("setup", "expected a battle set-up (an object)");
  const ojson& casts = top.Take("rageSkillCastInfos");
  if (!casts.is_array()) top.Fail("rageSkillCastInfos", "expected an array of rage casts");
  // Comes after all four keys have been taken; any other key at the top is an error.
  top.Done();
  std::vector<Statistics::RageSkillCastInfo> records;
  for (size_t i = 0; i < casts.size(); ++i) {
    // The index goes into the path, so an error reads like "rageSkillCastInfos[2].frame".
    Fields f(file, casts[i], "rageSkillCastInfos[" + std::to_string(i) + "]");
    Statistics::RageSkillCastInfo c;
    c.heroID = f.Int("heroID", INT32_MIN, INT32_MAX);
    c.index = f.Int("index", 1, INT32_MAX);
    c.frame = f.Int("frame", 1, INT32_MAX);
    c.isIgnoreHaveTargets = f.Bool("isIgnoreHaveTargets");
    f.Done();
    records.push_back(c);
  }
  // Turned back into text so that the embedded set-up passes through the same parser, with baseDir
  // as the base for its folders.
  replay.setup = ParseSetup(setup.dump(), file + ": setup", baseDir, checkTrees);
  replay.setup.fileName = file;  // errors of the battle built from it name the replay file
  replay.setup.isPlayBack = true;
  // The casts live beside the set-up in the file but are handed on inside it, together with the
  // playback flag.
  replay.setup.rageSkillCastInfos = std::move(records);
  return replay;
}

Replay ReadReplay(const std::filesystem::path& file) {
  return ParseReplay(ReadText(file, "replay file"), file.string(), file.parent_path());
}

}  // namespace battle_headless
