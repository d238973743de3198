/*
 * Turns a set-up file, and optionally a script's choice of heroes and squads, into a ready battle.
 * Both constructors read the file, settle the seed and end in Build, which creates the behaviour
 * trees, the skill source and then the battle that uses them. The choosing constructor first has
 * Choose replace the file's heroes and squads with the records' selection. Input that fails a
 * check throws an error carrying the path of the field.
 */
#include "battle_view/setup_battle.h"

#include <algorithm>
#include <string>

#include "battle_view/skill_tables.h"
#include "engine/console.h"

namespace battle_view {

namespace {

// Script values are checked as the set-up reader checks the file's.
void CheckPlacement(const battle_headless::Setup& setup, const std::string& path, Quarrin::Camp camp, int32_t rowNum,
                    int32_t columnNum, const std::string& ai) {
  // An enum can hold any number a script casts into it, so the value is tested and not assumed to
  // be one of the two names.
  if (camp != Quarrin::Camp::Attacker && camp != Quarrin::Camp::Defender)
    throw setup.Error(path + ".camp", "expected 0 (Attacker) or 1 (Defender), got " + std::to_string(static_cast<int32_t>(camp)));
  constexpr int32_t kSide = battle_headless::SetupCaps::kFormationSide;
  // Both ends are allowed, so 0 and kSide themselves pass.
  if (rowNum < 0 || rowNum > kSide) throw setup.Error(path + ".rowNum", "expected 0 to " + std::to_string(kSide) + ", got " + std::to_string(rowNum));
  if (columnNum < 0 || columnNum > kSide)
    throw setup.Error(path + ".columnNum", "expected 0 to " + std::to_string(kSide) + ", got " + std::to_string(columnNum));
  if (ai.size() > battle_headless::SetupCaps::kTreeNameLength)
    throw setup.Error(path + ".ai", "expected a tree name of at most " + std::to_string(battle_headless::SetupCaps::kTreeNameLength) + " characters");
}

// The file's heroes and squads as the records choose and place them.
void Choose(battle_headless::Setup& setup, const Quarrin::BattleInfo& chosen) {
  std::vector<battle_headless::HeroDef> heroes;
  for (size_t i = 0; i < chosen.heros.size(); ++i) {
    const Quarrin::HeroData& h = chosen.heros[i];
    const std::string path = "heros[" + std::to_string(i) + "].id";
    auto it = std::find_if(setup.heroes.begin(), setup.heroes.end(),
                           [&](const battle_headless::HeroDef& d) { return d.id == h.id; });
    if (it == setup.heroes.end()) throw setup.Error(path, "expected the id of a hero of the file, got " + std::to_string(h.id));
    CheckPlacement(setup, "heros[" + std::to_string(i) + "]", h.camp, h.rowNum, h.columnNum, h.ai);
    battle_headless::HeroDef d = *it;
    // Picked before the placement is copied over and set again after it, so an empty name in the
    // record does not displace the file's tree.
    const std::string ai = h.ai.empty() ? d.ai : h.ai;
    // Only the placement part is assigned; everything else in the definition still comes from the
    // file.
    static_cast<Quarrin::HeroPlacement&>(d) = h;
    d.ai = ai;
    heroes.push_back(std::move(d));
  }
  std::vector<battle_headless::SquadDef> squads;
  for (size_t i = 0; i < chosen.armyGroups.size(); ++i) {
    const Quarrin::ArmyGroupData& g = chosen.armyGroups[i];
    const std::string path = "armyGroups[" + std::to_string(i) + "]";
    auto it = std::find_if(setup.squads.begin(), setup.squads.end(),
                           [&](const battle_headless::SquadDef& d) { return d.id == g.id; });
    if (it == setup.squads.end())
      throw setup.Error(path + ".id", "expected the id of a squad of the file, got " + std::to_string(g.id));
    CheckPlacement(setup, path, g.camp, g.rowNum, g.columnNum, g.ai);
    if (g.aiType != Quarrin::AIType::Figher && g.aiType != Quarrin::AIType::Shooter && g.aiType != Quarrin::AIType::AirForce)
      throw setup.Error(path + ".aiType", "expected 1 (Figher), 2 (Shooter) or 3 (AirForce), got " +
                                              std::to_string(static_cast<int32_t>(g.aiType)));
    battle_headless::SquadDef d = *it;
    // The records can shorten a squad but not extend it, as there would be no unit definition for
    // the extra ones.
    if (g.datas.size() > d.units.size())
      throw setup.Error(path + ".datas", "expected at most " + std::to_string(d.units.size()) + " army records, got " +
                                             std::to_string(g.datas.size()));
    // Only the number of records counts here: 3 records for a squad of 5 keep its first 3 units,
    // and no records keep all 5.
    if (!g.datas.empty()) d.units.resize(g.datas.size());
    d.camp = g.camp;
    d.index = g.index;
    d.aiType = g.aiType;
    if (!g.ai.empty()) d.ai = g.ai;
    d.groupRow = g.groupRow;
    d.groupColumn = g.groupColumn;
    d.rowNum = g.rowNum;
    d.columnNum = g.columnNum;
    squads.push_back(std::move(d));
  }
  setup.heroes = std::move(heroes);
  setup.squads = std::move(squads);
}

}  // namespace

SetupBattle::SetupBattle(const std::filesystem::path& file, std::optional<int32_t> seed, Quarrin::IDebuger* debuger,
                         battle_headless::UnitMaker makeUnit)
    : m_setup(battle_headless::ReadSetup(file)), m_seed(battle_headless::SeedFor(m_setup, seed)) {
  Build(debuger, std::move(makeUnit));
}

SetupBattle::SetupBattle(const std::filesystem::path& file, const Quarrin::BattleInfo& chosen, Quarrin::IDebuger* debuger,
                         battle_headless::UnitMaker makeUnit)
    : m_setup(battle_headless::ReadSetup(file)) {
  Choose(m_setup, chosen);
  // Done after Choose, so SeedFor sees the set-up as chosen. A randomSeed of 0 counts as no seed
  // given.
  m_seed = battle_headless::SeedFor(m_setup, chosen.randomSeed != 0 ? std::optional<int32_t>(chosen.randomSeed) : std::nullopt);
  Build(debuger, std::move(makeUnit));
}

void SetupBattle::Build(Quarrin::IDebuger* debuger, battle_headless::UnitMaker makeUnit) {
  // Trees and skills are made first because the battle is built from them. The library sits behind
  // a pointer, so its address stays the same for the battle. Lines from the trees go to the
  // console's plain channel.
  m_trees = std::make_unique<battle_headless::TreeLibrary>(
      m_setup.trees, [](std::string_view line) { engine::Console::Current().Write(engine::Channel::Plain, line); });
  m_skills = battle_headless::SkillSourceFor(m_setup, SkillTableLoader());
  battle_headless::BattleHooks hooks;
  hooks.debuger = debuger;
  hooks.makeUnit = std::move(makeUnit);
  m_battle = std::make_unique<battle_headless::Battle>(m_setup, *m_trees, m_seed, m_skills, hooks);
}

// Defined here, where Battle and TreeLibrary are complete types, as destroying the unique_ptr
// members requires.
SetupBattle::~SetupBattle() = default;

}  // namespace battle_view
