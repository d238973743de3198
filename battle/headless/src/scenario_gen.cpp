/*
 * Builds a made-up battle set-up of a chosen size and mix, as JSON or as a parsed Setup.
 * GenerateScenario splits the units into two sides, cuts each side into squads, and lays the
 * squads out in ranks facing each other. A seeded jitter shifts the positions a little, so equal
 * options give an equal layout. ScenarioSetup fills in the sample folders and passes the JSON
 * through ParseSetup, so generated battles meet the same checks as written files.
 */
#include "battle_headless/scenario_gen.h"

#include <algorithm>

#include "battle_sim/math/fix.h"

namespace battle_headless {

namespace {

using ojson = nlohmann::ordered_json;
using Quarrin::Fix;

// The largest squad; the last squad of a side takes what is left over.
constexpr int32_t kSquadSize = 5;
constexpr int32_t kUnitGap = 1;        // between the units of a squad, in x
// A full squad spans 4 in x, from its first unit to its fifth, which leaves 3 to the next squad in
// the rank.
constexpr int32_t kSquadGapX = 7;      // squad to squad, in x
constexpr int32_t kSquadGapY = 3;      // rank to rank, in y
constexpr int32_t kFrontGap = 12;      // between the two sides' front ranks
constexpr int32_t kMargin = 4;
constexpr int64_t kJitterRaw = 1024;   // up to a quarter unit

// splitmix64: the same sequence on every platform, unlike the standard distributions.
class Jitter {
 public:
  // Goes through uint32_t so that a negative seed is not sign-extended: -1 becomes 4294967295.
  explicit Jitter(int32_t seed) : m_state(static_cast<uint64_t>(static_cast<uint32_t>(seed)) * 0x9E3779B97F4A7C15ull) {}
  Fix Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The remainder keeps the result from 0 to 1023 raw, so jitter moves a unit towards larger
    // coordinates and never back. With seed 0 the first draw is 431 raw.
    return Fix::FromRaw(static_cast<int64_t>(z % static_cast<uint64_t>(kJitterRaw)));
  }

 private:
  uint64_t m_state;
};

// One side's kind: the unit type it uses and its squads' AI.
struct Kind {
  const char* unitType;
  const char* aiType;
  const char* squadTree;
};

constexpr Kind kMelee{"spearman", "Figher", "squad/fighter"};
constexpr Kind kRanged{"archer", "Shooter", "squad/shooter"};
constexpr Kind kAir{"gryphon", "AirForce", "squad/air"};
// Buffs on hits (the sample rows 1011 and 1012): burns on one side, shields on the other.
constexpr Kind kBurner{"burner", "Figher", "squad/fighter"};
constexpr Kind kWarden{"warden", "Figher", "squad/fighter"};

// All five types are written whatever the mix, so a squad can name any of them. Fractions are
// given as text because the set-up reader refuses JSON fractions.
ojson UnitTypes() {
  ojson t = ojson::object();
  t["spearman"] = {{"ai", "unit/melee"}, {"armyType", "Fighter"}, {"hp", 100}, {"unitType", 0}, {"attack", "8"},
                   {"attackSpeed", "1"}, {"attackRange", "1"}, {"speed", "3"}, {"radius", "0.4"},
                   {"unitSpace", "1"}, {"width", "0.8"}, {"height", "0.8"}, {"skills", {1001}}};
  t["archer"] = {{"ai", "unit/ranged"}, {"armyType", "Shooter"}, {"hp", 80}, {"unitType", 0}, {"attack", "6"},
                 {"attackSpeed", "1"}, {"attackRange", "5"}, {"speed", "2.5"}, {"radius", "0.4"},
                 {"unitSpace", "1"}, {"width", "0.8"}, {"height", "0.8"}, {"skills", {1002}}};
  t["gryphon"] = {{"ai", "unit/air"}, {"armyType", "AirForce"}, {"hp", 120}, {"unitType", 1}, {"attack", "9"},
                  {"attackSpeed", "1"}, {"attackRange", "1"}, {"speed", "4"}, {"radius", "0.5"},
                  {"unitSpace", "1.2"}, {"width", "1"}, {"height", "1"}, {"airHeight", "6"}, {"airTime", "1.5"},
                  {"skills", {1001}}};
  // A copy of the spearman that differs in its skills alone, so a change to the spearman's stats
  // carries over to both copies.
  t["burner"] = t["spearman"];
  t["burner"]["skills"] = {1011};
  t["warden"] = t["spearman"];
  t["warden"]["skills"] = {1012};
  return t;
}

std::string Text(Fix v) { return v.ToString(); }

}  // namespace

// The match is exact and case-sensitive. On an unknown name mix keeps its old value, and the
// result is false.
bool ParseScenarioMix(std::string_view text, ScenarioMix& mix) {
  static constexpr std::pair<std::string_view, ScenarioMix> names[] = {{"melee", ScenarioMix::Melee},
                                                                      {"ranged", ScenarioMix::Ranged},
                                                                      {"buffs", ScenarioMix::Buffs},
                                                                      {"siege", ScenarioMix::Siege},
                                                                      {"air", ScenarioMix::Air}};
  for (const auto& [name, value] : names) {
    if (name == text) {
      mix = value;
      return true;
    }
  }
  return false;
}

Scenario GenerateScenario(const ScenarioOptions& o) {
  // Two is the least that gives each side a unit.
  if (o.units < 2 || o.units > kMaxScenarioUnits) {
    throw std::invalid_argument("the unit count must be from 2 to " + std::to_string(kMaxScenarioUnits));
  }
  if (o.seconds < 1 || o.seconds > 3600) throw std::invalid_argument("the battle length must be from 1 to 3600 s");
  Scenario out;
  Kind attacker = kMelee;
  Kind defender = kMelee;
  switch (o.mix) {
    case ScenarioMix::Melee: break;
    case ScenarioMix::Ranged: attacker = defender = kRanged; break;
    case ScenarioMix::Air:
      // Ground troops other than shooters cannot reach flyers: the defenders shoot.
      attacker = kAir;
      defender = kRanged;
      break;
    case ScenarioMix::Buffs:
      attacker = kBurner;
      defender = kWarden;
      break;
    case ScenarioMix::Siege:
      // The note goes out with the scenario, so the caller can tell the user what was written
      // instead. The attackers stay melee from the default above.
      out.notes.push_back(
          "siege: gen writes no walls, stations or turrets yet; writing melee attackers against ranged defenders");
      defender = kRanged;
      break;
  }

  // An odd count gives the attackers the extra unit: 5 becomes 3 and 2.
  const int32_t perSide[2] = {(o.units + 1) / 2, o.units / 2};
  // Rounded up, and taken from the attackers because their side is never the smaller one. Both
  // sides then fit the same ranks and area.
  const int32_t mostSquads = (perSide[0] + kSquadSize - 1) / kSquadSize;
  // Squads side by side in ranks of about the square root of the squad count.
  int32_t perRank = 1;
  while (perRank * perRank < mostSquads) ++perRank;
  const int32_t ranks = (mostSquads + perRank - 1) / perRank;
  // With 100 units a side has 50, which makes 10 squads, 4 to a rank in 3 ranks. The width is
  // max(40, 8 + 28) = 40 and the height max(30, 8 + 12 + 18) = 38.
  const int32_t width = std::max(40, kMargin * 2 + perRank * kSquadGapX);
  const int32_t height = std::max(30, kMargin * 2 + kFrontGap + 2 * ranks * kSquadGapY);

  Jitter jitter(o.seed);
  ojson squads = ojson::array();
  int32_t unitIndex = 0;
  int32_t squadIndex = 0;
  for (int side = 0; side < 2; ++side) {
    const Kind& kind = side == 0 ? attacker : defender;
    const int32_t squadCount = (perSide[side] + kSquadSize - 1) / kSquadSize;
    int32_t left = perSide[side];
    for (int32_t s = 0; s < squadCount; ++s) {
      const int32_t rank = s / perRank;
      const int32_t file = s % perRank;
      const int32_t size = std::min(kSquadSize, left);
      left -= size;
      ++squadIndex;
      // Front ranks face each other across the middle.
      const int32_t frontY = side == 0 ? height / 2 - kFrontGap / 2 : height / 2 + kFrontGap / 2;
      // Later ranks stand further from the middle. At height 38 the fronts are at 13 and 25, and
      // the third ranks at 7 and 31, all inside the area even with jitter.
      const int32_t y = side == 0 ? frontY - rank * kSquadGapY : frontY + rank * kSquadGapY;
      const int32_t x0 = kMargin + file * kSquadGapX;
      ojson units = ojson::array();
      for (int32_t k = 0; k < size; ++k) {
        // Two draws per unit, x before y. A change in the number or order of draws moves the units
        // that follow for the same seed.
        const Fix px = Fix::FromInt(x0 + k * kUnitGap) + jitter.Next();
        const Fix py = Fix::FromInt(y) + jitter.Next();
        // The index runs on across squads and sides, because ParseSetup refuses a unit index used
        // twice.
        units.push_back({{"type", kind.unitType}, {"index", ++unitIndex}, {"pos", {Text(px), Text(py)}}});
      }
      squads.push_back({{"camp", side == 0 ? "Attacker" : "Defender"},
                        {"index", squadIndex},
                        {"id", 1000 + squadIndex},
                        {"aiType", kind.aiType},
                        {"ai", kind.squadTree},
                        {"groupRow", rank},
                        {"groupColumn", file},
                        {"rowNum", 1},
                        {"columnNum", size},
                        {"units", std::move(units)}});
    }
  }

  ojson& setup = out.setup;
  setup["format"] = 1;
  setup["battle"] = {{"type", "Monster"},
                     {"subType", "Normal"},
                     {"time", std::to_string(o.seconds)},
                     {"area", {"0", "0", std::to_string(width), std::to_string(height)}},
                     {"cell", "1"},
                     {"seed", o.seed}};
  setup["trees"] = o.trees;
  setup["tables"] = o.tables;
  setup["unitTypes"] = UnitTypes();
  setup["squads"] = std::move(squads);
  return out;
}

// Takes the options by value, so the two folder names set here do not reach the caller's copy.
Setup ScenarioSetup(ScenarioOptions options, const std::filesystem::path& samples) {
  // Made absolute so that the folders in the JSON hold whatever the working directory is; joining
  // an absolute path to a base folder leaves it as it is.
  const std::filesystem::path base = std::filesystem::absolute(samples);
  options.trees = (base / "trees").generic_string();
  options.tables = (base / "tables").generic_string();
  const Scenario scenario = GenerateScenario(options);
  // The file name is a label for error messages; nothing is written to disk.
  return ParseSetup(scenario.setup.dump(), "generated.json", base);
}

}  // namespace battle_headless
