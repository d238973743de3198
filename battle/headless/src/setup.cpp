/*
 * Reads a battle set-up from JSON text into a Setup and refuses the first thing that does not fit,
 * naming the file and the path of the field. ParseSetup drives the reading section by section, and
 * a Reader wraps each JSON object to fetch typed fields and remember which keys were asked for.
 * Done then reports a key nobody asked for, so it must follow the last field read from that
 * object. The order of sections matters: unit types and the battle area are read before the units
 * checked against them. Unit count and index uniqueness are checked last, over the whole set-up.
 */
#include "battle_headless/setup.h"

#include "battle_headless/resolved_tables.h"
#include "platform_bt/file_manager.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace battle_headless {

using Quarrin::Fix;
using json = nlohmann::json;

namespace {

// Keeps error lines short: a dump of 41 characters is cut to its first 37 plus three dots, so the
// result never exceeds 40.
std::string Quote(const json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// An empty path means the document itself, so its fields are named "battle" rather than ".battle".
std::string Join(std::string_view path, std::string_view key) {
  return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

// Indexes count from 0: At("squads", 3) gives "squads[3]".
std::string At(std::string_view path, size_t i) { return std::string(path) + "[" + std::to_string(i) + "]"; }

// One JSON object being read: every key must be taken, or it is an unknown one.
class Reader {
 public:
  // Holds references, so the set-up and the JSON object must outlive the reader. The text in what
  // completes the message when the value is not an object.
  Reader(const Setup& setup, const json& object, std::string path, std::string_view what)
      : m_setup(setup), m_object(object), m_path(std::move(path)) {
    if (!object.is_object()) Fail(m_path, "expected " + std::string(what) + " (an object), got " + Quote(object));
  }

  // Takes a complete path, unlike a bare key; callers build it with PathOf. Being noreturn, it
  // lets the value readers below end without a return statement.
  [[noreturn]] void Fail(std::string_view path, std::string_view message) const {
    throw m_setup.Error(path.empty() ? "(top)" : path, message);
  }

  const std::string& path() const { return m_path; }
  const Setup& setup() const { return m_setup; }
  std::string PathOf(std::string_view key) const { return Join(m_path, key); }

  // The value, or null when optional and missing.
  const json* Take(std::string_view key, bool required) {
    // The key is recorded even when it is missing or its value is refused later. Reading a key
    // twice does no harm.
    m_taken.insert(std::string(key));
    auto it = m_object.find(std::string(key));
    if (it == m_object.end()) {
      if (required) Fail(PathOf(key), "expected a value, the field is missing");
      return nullptr;
    }
    return &*it;
  }

  // The fallback is returned as given, without the range check; min and max apply to a value in
  // the file.
  int32_t Int(std::string_view key, bool required, int32_t fallback = 0, int64_t min = INT32_MIN,
              int64_t max = INT32_MAX) {
    const json* v = Take(key, required);
    if (!v) return fallback;
    return IntValue(*v, PathOf(key), min, max);
  }

  int32_t IntValue(const json& v, const std::string& path, int64_t min = INT32_MIN, int64_t max = INT32_MAX) const {
    if (!v.is_number_integer()) Fail(path, "expected a whole number, got " + Quote(v));
    // Non-negative JSON numbers are stored as unsigned. One above INT64_MAX is pinned to
    // INT64_MAX, so the range check refuses it instead of seeing a wrapped negative number.
    const bool unsignedBig = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX);
    const int64_t n = unsignedBig ? INT64_MAX : v.get<int64_t>();
    if (n < min || n > max) {
      Fail(path, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                     Quote(v));
    }
    // The cast keeps the value because the range check has passed; a caller's min and max must
    // therefore stay within 32 bits.
    return static_cast<int32_t>(n);
  }

  Fix FixField(std::string_view key, bool required, Fix fallback = Fix::Zero) {
    const json* v = Take(key, required);
    if (!v) return fallback;
    return FixValue(*v, PathOf(key));
  }

  // A required number that may not be negative.
  Fix NonNegative(std::string_view key) {
    const Fix v = FixField(key, true);
    if (v < Fix::Zero) Fail(PathOf(key), "expected a number of 0 or more, got " + v.ToString());
    return v;
  }

  // Accepts "1.25" and 2 but not the JSON number 1.25, so a fraction never passes through floating
  // point. Text that does not parse falls through to the same error as a wrong kind.
  Fix FixValue(const json& v, const std::string& path) const {
    if (v.is_string()) {
      Fix out;
      if (Fix::TryParse(v.get<std::string>(), out)) return out;
    } else if (v.is_number_integer()) {
      return Fix::FromInt(IntValue(v, path));
    }
    Fail(path, "expected a fixed-point number as text (\"1.25\") or a whole number, got " + Quote(v));
  }

  std::string String(std::string_view key, bool required, std::string fallback = {}) {
    const json* v = Take(key, required);
    if (!v) return fallback;
    // An empty text in the file is an error, so an empty result can come from the fallback alone.
    // ParseSetup relies on this to tell that tables is absent.
    if (!v->is_string() || v->get<std::string>().empty()) Fail(PathOf(key), "expected a non-empty text, got " + Quote(*v));
    return v->get<std::string>();
  }

  std::string TreeName(std::string_view key) {
    std::string name = String(key, true);
    // Tested before the path check, and the message gives the length instead of quoting the long
    // name.
    if (name.size() > SetupCaps::kTreeNameLength) {
      Fail(PathOf(key), "expected a tree name of at most " + std::to_string(SetupCaps::kTreeNameLength) +
                            " characters, got " + std::to_string(name.size()));
    }
    if (!bt::IsSafeTreePath(name)) {
      Fail(PathOf(key), "expected a tree name inside the trees folder (like \"squad/idle\"), got " + Quote(name));
    }
    return name;
  }

  bool Bool(std::string_view key, bool fallback) {
    const json* v = Take(key, false);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(PathOf(key), "expected true or false, got " + Quote(*v));
    return v->get<bool>();
  }

  // Takes an enum by name or by number. A name or number that the enum does not have falls out of
  // the branches to the one error at the end.
  template <class E>
  E Enum(std::string_view key, bool required, E fallback, std::string_view enumName) {
    const json* v = Take(key, required);
    if (!v) return fallback;
    if (v->is_string()) {
      if (auto e = Quarrin::EnumFromName<E>(v->get<std::string>())) return *e;
    } else if (v->is_number_integer() && !v->is_number_unsigned()) {
      const int64_t n = v->get<int64_t>();
      if (Quarrin::IsEnumValue<E>(n)) return static_cast<E>(n);
    } else if (v->is_number_unsigned() && v->get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)) {
      const auto n = static_cast<int64_t>(v->get<uint64_t>());
      if (Quarrin::IsEnumValue<E>(n)) return static_cast<E>(n);
    }
    Fail(PathOf(key), "expected a " + std::string(enumName) + " by name or by number, got " + Quote(*v));
  }

  const json& Array(std::string_view key, bool required) {
    // Static, because a reference is returned: a missing optional array must refer to something
    // that outlives the call.
    static const json empty = json::array();
    const json* v = Take(key, required);
    if (!v) return empty;
    if (!v->is_array()) Fail(PathOf(key), "expected an array, got " + Quote(*v));
    return *v;
  }

  Quarrin::Vector2 Point(std::string_view key) {
    const json* v = Take(key, true);
    // v needs no null test, since Take throws when a required key is missing.
    if (!v->is_array() || v->size() != 2) Fail(PathOf(key), "expected an array of two fixed-point numbers, got " + Quote(*v));
    return {FixValue((*v)[0], At(PathOf(key), 0)), FixValue((*v)[1], At(PathOf(key), 1))};
  }

  // Every key was taken.
  void Done() const {
    // Works from the keys in the object, so it finds misspelled optional fields that would
    // otherwise quietly get their fallback.
    for (auto it = m_object.begin(); it != m_object.end(); ++it) {
      if (!m_taken.count(it.key())) Fail(PathOf(it.key()), "expected no such field (unknown key)");
    }
  }

 private:
  const Setup& m_setup;
  const json& m_object;
  std::string m_path;
  std::set<std::string> m_taken;
};

Quarrin::Camp ReadCamp(Reader& r) {
  return r.Enum<Quarrin::Camp>("camp", true, Quarrin::Camp::Attacker, "camp (Attacker, Defender)");
}

// The battle section is read before any unit: a unit stands inside its area (edges included).
void CheckInArea(const Reader& r, Quarrin::Vector2 pos) {
  const Quarrin::Rect& a = r.setup().battle.area;
  // With the area [0, 0, 40, 30] a unit at x = 40 is accepted and one at 40.5 is refused.
  if (pos.x < a.xMin() || pos.x > a.xMax() || pos.y < a.yMin() || pos.y > a.yMax()) {
    r.Fail(r.PathOf("pos"), "expected a position inside battle.area, got [" + pos.x.ToString() + ", " +
                                pos.y.ToString() + "]");
  }
}

UnitDef ReadUnit(const Setup& setup, const json& v, const std::string& path) {
  Reader r(setup, v, path, "a unit");
  UnitDef u;
  // Kept so that CheckUnits can name the place in the file after the JSON has been read.
  u.path = path;
  u.type = r.String("type", true);
  // Looks in setup.unitTypes, which must be complete by now; otherwise a valid type name would be
  // refused.
  if (!setup.FindUnitType(u.type)) r.Fail(r.PathOf("type"), "expected a name of unitTypes, got " + Quote(u.type));
  u.index = r.Int("index", true);
  u.pos = r.Point("pos");
  CheckInArea(r, u.pos);
  r.Done();
  return u;
}

// The name comes from the key in unitTypes, not from a field inside the object. Optional fields
// that are missing get the fallbacks given here.
UnitTypeDef ReadUnitType(const Setup& setup, const std::string& name, const json& v, const std::string& path) {
  Reader r(setup, v, path, "unit stats");
  UnitTypeDef t;
  t.name = name;
  t.ai = r.TreeName("ai");
  t.armyType = r.Enum<Quarrin::ArmyType>("armyType", true, Quarrin::ArmyType::Fighter, "army type");
  t.hp = r.Int("hp", true, 0, 0);
  // Read as a number from 0 to 7 and then cast, so names are not accepted here as they are for
  // armyType.
  t.unitType = static_cast<Quarrin::UnitType>(r.Int("unitType", true, 0, 0, 7));
  t.configID = r.Int("configID", false);
  t.proID = r.Int("proID", false);
  t.quality = r.Int("quality", false);
  t.star = r.Int("star", false);
  t.dodge = r.Int("dodge", false);
  t.critical = r.Int("critical", false);
  t.hit = r.Int("hit", false);
  t.tenacity = r.Int("tenacity", false);
  t.phyleType = r.Int("phyleType", false);
  t.heroType = r.Int("heroType", false);
  t.timePower = r.Int("timePower", false);
  t.level = r.FixField("level", false, Fix::One);
  t.attack = r.FixField("attack", false);
  t.defense = r.FixField("defense", false);
  t.attackSpeed = r.FixField("attackSpeed", false);
  t.attackRange = r.FixField("attackRange", false);
  // These three must be present and may not be negative, whereas the fixed-point fields around
  // them are optional and may have either sign.
  t.speed = r.NonNegative("speed");
  t.radius = r.NonNegative("radius");
  t.unitSpace = r.NonNegative("unitSpace");
  t.width = r.FixField("width", false);
  t.height = r.FixField("height", false);
  t.battleLevel = r.FixField("battleLevel", false, Fix::One);
  t.airHeight = r.FixField("airHeight", false, Fix::FromInt(10));
  t.airTime = r.FixField("airTime", false, Fix::FromInt(3));
  t.haveCorpse = r.Bool("haveCorpse", true);
  t.canKnockback = r.Bool("canKnockback", false);
  t.canKnockfly = r.Bool("canKnockfly", false);
  if (const json* skills = r.Take("skills", false)) {
    const std::string path = r.PathOf("skills");
    if (!skills->is_array()) r.Fail(path, "expected an array of skill ids, got " + Quote(*skills));
    // The size is tested before the ids are read, so an overlong list is refused without filling
    // t.skills.
    if (skills->size() > SetupCaps::kSkillsPerUnit) {
      r.Fail(path, "expected at most " + std::to_string(SetupCaps::kSkillsPerUnit) + " skill ids, got " +
                       std::to_string(skills->size()));
    }
    for (size_t i = 0; i < skills->size(); ++i)
      t.skills.push_back(r.IntValue((*skills)[i], path + "[" + std::to_string(i) + "]"));
  }
  r.Done();
  return t;
}

// Writes straight into setup.battle. CheckInArea needs the area stored here, so this runs before
// any unit is read.
void ReadBattle(Setup& setup, const json& v) {
  Reader r(setup, v, "battle", "the battle");
  BattleDef& b = setup.battle;
  b.type = r.Enum<Quarrin::BattleType>("type", true, Quarrin::BattleType::Rpg, "battle type");
  b.subType = r.Enum<Quarrin::SubBattleType>("subType", false, Quarrin::SubBattleType::Normal, "battle sub-type");
  b.time = r.FixField("time", true);
  // Zero is refused and the upper limit itself is allowed.
  if (b.time <= Fix::Zero || b.time > Fix::FromInt(SetupCaps::kBattleSeconds)) {
    r.Fail(r.PathOf("time"), "expected a positive number of seconds up to " + std::to_string(SetupCaps::kBattleSeconds) +
                                 ", got " + b.time.ToString());
  }
  const json& area = r.Array("area", true);
  if (area.size() != 4) r.Fail(r.PathOf("area"), "expected [x, y, width, height], got " + Quote(area));
  Fix a[4];
  for (size_t i = 0; i < 4; ++i) a[i] = r.FixValue(area[i], At(r.PathOf("area"), i));
  if (a[2] <= Fix::Zero || a[3] <= Fix::Zero) r.Fail(r.PathOf("area"), "expected a positive width and height");
  b.area = Quarrin::Rect(a[0], a[1], a[2], a[3]);
  b.cell = r.FixField("cell", false, Fix::One);
  // Must come before the cell count below, which divides by the cell size.
  if (b.cell <= Fix::Zero) r.Fail(r.PathOf("cell"), "expected a positive cell size");
  // The path finder's grid has at most so many cells a side; a larger one would not be made.
  const auto cells = [&](Fix side) { return (side.RawValue() + b.cell.RawValue() - 1) / b.cell.RawValue(); };
  // The count rounds up, so a part of a cell counts as a whole one: a side of 10 with cells of 3
  // gives 4. Both sides of the area are held to the limit.
  if (cells(b.area.width) > SetupCaps::kAreaCells || cells(b.area.height) > SetupCaps::kAreaCells) {
    r.Fail(r.PathOf("area"), "expected at most " + std::to_string(SetupCaps::kAreaCells) + " cells of " +
                                 b.cell.ToString() + " a side, got " + std::to_string(cells(b.area.width)) + " by " +
                                 std::to_string(cells(b.area.height)));
  }
  // Without a seed in the file, b.seed keeps the value BattleDef starts with.
  if (const json* seed = r.Take("seed", false)) b.seed = r.IntValue(*seed, r.PathOf("seed"));
  b.defParameter = r.FixField("defParameter", false);
  if (b.defParameter < Fix::Zero)
    r.Fail(r.PathOf("defParameter"), "expected a number of 0 or more, got " + b.defParameter.ToString());
  r.Done();
}

// ---- siege and development ----

PlunderDef ReadPlunder(Reader& owner) {
  // Returned as it is when the owner has no plunder section. The key is taken from the owner's
  // reader, so this must be called before the owner's Done.
  PlunderDef d;
  const json* v = owner.Take("plunder", false);
  if (!v) return d;
  Reader r(owner.setup(), *v, owner.PathOf("plunder"), "plunder rates");
  d.silverPlunder = r.FixField("silverPlunder", false);
  d.woodPlunder = r.FixField("woodPlunder", false);
  d.foodPlunder = r.FixField("foodPlunder", false);
  d.ironPlunder = r.FixField("ironPlunder", false);
  d.crystalPlunder = r.FixField("crystalPlunder", false);
  d.dragoncrystalPlunder = r.FixField("dragoncrystalPlunder", false);
  r.Done();
  return d;
}

// Fills the fields shared by walls, turret groups and stations. It reads through the caller's
// reader, and that caller remains responsible for Done.
void ReadSiegeGroup(Reader& r, SiegeGroupDef& d) {
  d.index = r.Int("index", true);
  d.id = r.Int("id", true);
  d.groupRow = r.Int("groupRow", false);
  d.groupColumn = r.Int("groupColumn", false);
}

// Reads the unit fields itself instead of calling ReadUnit, because they stand in the same object
// as the turret's own fields and ReadUnit's Done would refuse those.
TurretDef ReadTurret(const Setup& setup, const json& v, const std::string& path) {
  Reader r(setup, v, path, "a turret");
  TurretDef t;
  t.unit.path = path;
  t.unit.type = r.String("type", true);
  if (!setup.FindUnitType(t.unit.type)) r.Fail(r.PathOf("type"), "expected a name of unitTypes, got " + Quote(t.unit.type));
  t.unit.index = r.Int("index", true);
  t.unit.pos = r.Point("pos");
  CheckInArea(r, t.unit.pos);
  t.bulletNumOnceAtk = r.Int("bulletNumOnceAtk", true, 0, 0);
  t.canAtkTime = r.Int("canAtkTime", true, 0, 0);
  t.turretType = r.Int("turretType", false, 0, 0, 4);
  const json& bullets = r.Array("bullets", true);
  // One set per turret: the same bullet id may appear again in another turret. The array must be
  // present but may be empty.
  std::set<int32_t> ids;
  for (size_t i = 0; i < bullets.size(); ++i) {
    Reader b(setup, bullets[i], At(r.PathOf("bullets"), i), "a bullet");
    BulletDef d;
    d.path = b.path();
    d.id = b.Int("id", true);
    if (!ids.insert(d.id).second) b.Fail(b.PathOf("id"), "expected a bullet id not used before in this turret, got " + std::to_string(d.id) + " again");
    d.num = b.Int("num", true, 0, 0);
    d.priority = b.Int("priority", false);
    // A skill id is required and starts at 1, so 0 cannot be used to mean no skill.
    d.skill = b.Int("skill", true, 0, 1);
    b.Done();
    t.bullets.push_back(d);
  }
  r.Done();
  return t;
}

WallDef ReadWall(const Setup& setup, const json& v, const std::string& path) {
  Reader r(setup, v, path, "a wall");
  WallDef w;
  ReadSiegeGroup(r, w);
  w.destoryDefense = r.Int("destoryDefense", false);
  // The wall's unit is an object of its own, so ReadUnit can check it for unknown keys separately.
  w.unit = ReadUnit(setup, *r.Take("unit", true), r.PathOf("unit"));
  const json& points = r.Array("wallHitPos", false);
  for (size_t i = 0; i < points.size(); ++i) {
    const std::string p = At(r.PathOf("wallHitPos"), i);
    if (!points[i].is_array() || points[i].size() != 2) r.Fail(p, "expected an array of two fixed-point numbers, got " + Quote(points[i]));
    w.wallHitPos.emplace_back(r.FixValue(points[i][0], At(p, 0)), r.FixValue(points[i][1], At(p, 1)));
  }
  const json& groups = r.Array("turretGroups", false);
  for (size_t i = 0; i < groups.size(); ++i) {
    Reader g(setup, groups[i], At(r.PathOf("turretGroups"), i), "a turret group");
    TurretGroupDef d;
    ReadSiegeGroup(g, d);
    const json& units = g.Array("units", true);
    // A group that is listed must hold a turret, while the list of groups itself may be missing or
    // empty.
    if (units.empty()) g.Fail(g.PathOf("units"), "expected at least one turret");
    for (size_t k = 0; k < units.size(); ++k) d.turrets.push_back(ReadTurret(setup, units[k], At(g.PathOf("units"), k)));
    g.Done();
    w.turretGroups.push_back(std::move(d));
  }
  r.Done();
  return w;
}

void ReadSiege(Setup& setup, const json& v) {
  Reader r(setup, v, "siege", "the siege");
  // Filled as a local and moved into the set-up at the end, so setup.siege stays unset until the
  // whole section has been read.
  SiegeDef s;
  s.wallDamageFactor1 = r.FixField("wallDamageFactor1", false);
  s.wallDamageFactor2 = r.FixField("wallDamageFactor2", false);
  s.maxSliverPlunder = r.Int("maxSliverPlunder", false, 0, 0);
  s.maxWoodPlunder = r.Int("maxWoodPlunder", false, 0, 0);
  s.maxFoodPlunder = r.Int("maxFoodPlunder", false, 0, 0);
  s.maxIronMinePlunder = r.Int("maxIronMinePlunder", false, 0, 0);
  s.maxCrystalPlunder = r.Int("maxCrystalPlunder", false, 0, 0);
  s.maxDragonCrystalPlunder = r.Int("maxDragonCrystalPlunder", false, 0, 0);
  s.sliverPlunderFactor = r.FixField("sliverPlunderFactor", false);
  s.woodPlunderFactor = r.FixField("woodPlunderFactor", false);
  s.foodPlunderFactor = r.FixField("foodPlunderFactor", false);
  s.ironPlunderFactor = r.FixField("ironPlunderFactor", false);
  s.crystalPlunderFactor = r.FixField("crystalPlunderFactor", false);
  s.dragonCrystalPlunderFactor = r.FixField("dragonCrystalPlunderFactor", false);
  const json& walls = r.Array("walls", false);
  // Walls come before stations, because a station names its wall by index and is checked against
  // this list.
  for (size_t i = 0; i < walls.size(); ++i) s.walls.push_back(ReadWall(setup, walls[i], At("siege.walls", i)));
  const json& stations = r.Array("stations", false);
  for (size_t i = 0; i < stations.size(); ++i) {
    Reader g(setup, stations[i], At("siege.stations", i), "a wall station");
    StationDef d;
    ReadSiegeGroup(g, d);
    d.wall = g.Int("wall", true);
    // Compares the index written in the wall, not its position in the array: a first wall with
    // index 5 is named by 5, not by 0.
    const bool known = std::any_of(s.walls.begin(), s.walls.end(), [&](const WallDef& w) { return w.index == d.wall; });
    if (!known) g.Fail(g.PathOf("wall"), "expected the index of a wall of siege.walls, got " + std::to_string(d.wall));
    // Taken once to see whether it is there; TreeName then reads it as a required field. A missing
    // name leaves d.ai as StationDef starts it.
    if (g.Take("ai", false)) d.ai = g.TreeName("ai");
    const json& units = g.Array("units", true);
    if (units.empty()) g.Fail(g.PathOf("units"), "expected at least one soldier");
    for (size_t k = 0; k < units.size(); ++k) d.units.push_back(ReadUnit(setup, units[k], At(g.PathOf("units"), k)));
    g.Done();
    s.stations.push_back(std::move(d));
  }
  r.Done();
  setup.siege = std::move(s);
}

// Reads four optional lists, two of barracks and two of armies, one each for attackers and
// defenders. The two lambdas hold the rules of the two kinds.
void ReadDevelop(Setup& setup, const json& v) {
  Reader r(setup, v, "develop", "the development maps");
  DevelopDef& d = setup.develop;
  const auto barracks = [&](std::string_view key, std::optional<std::vector<DevelopDef::Barrack>>& out) {
    // A missing list leaves the optional unset, while an empty array in the file sets it to an
    // empty list. The two cases stay distinct for whoever reads the set-up.
    if (!r.Take(key, false)) return;
    const json& list = r.Array(key, true);
    out.emplace();
    std::set<int32_t> races;
    for (size_t i = 0; i < list.size(); ++i) {
      Reader e(setup, list[i], At(r.PathOf(key), i), "a barrack development");
      // Braces evaluate their entries from left to right, so the fields are read, and the first
      // fault reported, in this order.
      DevelopDef::Barrack b{e.Int("race", true), e.Int("configId", false), e.Int("phyle", false), e.Int("level", true)};
      if (!races.insert(b.race).second) e.Fail(e.PathOf("race"), "expected each race once, got " + std::to_string(b.race) + " again");
      e.Done();
      out->push_back(b);
    }
  };
  const auto armies = [&](std::string_view key, std::optional<std::vector<DevelopDef::Army>>& out) {
    if (!r.Take(key, false)) return;
    const json& list = r.Array(key, true);
    out.emplace();
    std::set<int32_t> ids;
    for (size_t i = 0; i < list.size(); ++i) {
      Reader e(setup, list[i], At(r.PathOf(key), i), "an army development");
      DevelopDef::Army a{e.Int("proID", true), e.Int("level", true), e.Int("star", false)};
      // A prototype may stand once per list, but the same one can be in both the attackers' and
      // the defenders' list.
      if (!ids.insert(a.proID).second) e.Fail(e.PathOf("proID"), "expected each prototype once, got " + std::to_string(a.proID) + " again");
      e.Done();
      out->push_back(a);
    }
  };
  barracks("atkBarrackDeplop", d.atkBarrackDeplop);
  barracks("defBarrackDeplop", d.defBarrackDeplop);
  armies("atkArmyDevelopDatas", d.atkArmyDevelopDatas);
  armies("defArmyDevelopDatas", d.defArmyDevelopDatas);
  r.Done();
}

// Every unit the file places: at most the cap, each with an index of its own (the battle sorts
// and looks units up by index).
void CheckUnits(const Setup& setup) {
  // Pointers into the set-up, valid because nothing is added to it during the check. The order,
  // heroes, squads, then walls with their turrets, then stations, decides which unit counts as the
  // first holder of an index.
  std::vector<const UnitDef*> all;
  for (const HeroDef& h : setup.heroes) all.push_back(&h.unit);
  for (const SquadDef& s : setup.squads) {
    for (const UnitDef& u : s.units) all.push_back(&u);
  }
  if (setup.siege) {
    for (const WallDef& w : setup.siege->walls) {
      all.push_back(&w.unit);
      for (const TurretGroupDef& g : w.turretGroups) {
        for (const TurretDef& t : g.turrets) all.push_back(&t.unit);
      }
    }
    for (const StationDef& st : setup.siege->stations) {
      for (const UnitDef& u : st.units) all.push_back(&u);
    }
  }
  if (all.size() > SetupCaps::kUnits) {
    // Counting from 0, this entry is the first one over the cap, so the error points at the unit
    // where the file becomes too large.
    throw setup.Error(all[SetupCaps::kUnits]->path, "expected at most " + std::to_string(SetupCaps::kUnits) +
                                                        " units in a set-up, got " + std::to_string(all.size()));
  }
  std::map<int32_t, const UnitDef*> seen;
  for (const UnitDef* u : all) {
    // emplace keeps the earlier entry, so the message can name both places. If heroes[0].unit and
    // squads[0].units[1] share an index, the squad's unit is blamed and the hero is given as the
    // first.
    auto [it, fresh] = seen.emplace(u->index, u);
    if (!fresh) {
      throw setup.Error(u->path + ".index", "expected a unit index not used before, got " + std::to_string(u->index) +
                                                " again (first at " + it->second->path + ")");
    }
  }
}

}  // namespace

// The pointer leads into the unitTypes vector and may dangle once another type is added. An
// unknown name gives null.
const UnitTypeDef* Setup::FindUnitType(std::string_view name) const {
  for (const UnitTypeDef& t : unitTypes) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

// Null means the id is free, which ParseSetup uses to refuse a repeated summon before storing it.
const SummonDef* Setup::FindSummon(int32_t id) const {
  for (const SummonDef& d : summons) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

// Makes the error but does not throw it, so callers write throw in front. The text has the form
// "file: path: message".
SetupFileError Setup::Error(std::string_view path, std::string_view message) const {
  return SetupFileError(fileName + ": " + std::string(path) + ": " + std::string(message));
}

Setup ParseSetup(std::string_view text, std::string_view fileName, const std::filesystem::path& baseDir,
                 bool checkTrees) {
  Setup setup;
  // Set before anything can fail, since Error puts this name at the front of the message.
  setup.fileName = fileName;
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {  // parse errors and out-of-range numbers
    throw setup.Error("(top)", std::string("expected a JSON document: ") + e.what());
  }
  Reader top(setup, doc, "", "a battle set-up");
  const json* format = top.Take("format", true);
  if (!format->is_number_integer() || format->get<int64_t>() != 1) top.Fail("format", "expected 1, got " + Quote(*format));

  // Unit types first: units name them.
  if (const json* types = top.Take("unitTypes", true)) {
    if (!types->is_object()) top.Fail("unitTypes", "expected an object of unit stats by name, got " + Quote(*types));
    // The JSON object keeps its keys sorted, so the types are stored by name and not in file
    // order: "archer" comes before "spearman" however they were written.
    for (auto it = types->begin(); it != types->end(); ++it) {
      setup.unitTypes.push_back(ReadUnitType(setup, it.key(), it.value(), "unitTypes." + it.key()));
    }
  }
  ReadBattle(setup, *top.Take("battle", true));

  const std::string trees = top.String("trees", true);
  // A relative folder is taken from baseDir; an absolute one replaces it.
  setup.trees = baseDir / trees;
  if (checkTrees) {
    std::error_code ec;
    // The overload with an error code reports an unreadable path as not a folder instead of
    // throwing a filesystem error of its own.
    if (!std::filesystem::is_directory(setup.trees, ec)) {
      top.Fail("trees", "expected a folder of tree files, got " + Quote(trees) + " (" + setup.trees.string() + ")");
    }
  }

  if (const std::string tables = top.String("tables", false); !tables.empty()) {
    setup.tables = baseDir / tables;
    std::error_code ec;
    // With checkTrees false neither folder has to exist, but the names are still read and stored.
    if (checkTrees && !std::filesystem::is_directory(setup.tables, ec))
      top.Fail("tables", "expected a folder of table files, got " + Quote(tables) + " (" + setup.tables.string() + ")");
  }
  // Resolved tables: the rows embedded by battle-cli resolve.
  if (const json* resolved = top.Take("resolvedTables", false)) {
    // The two are rival sources for the same rows, so a file that gives both is refused rather
    // than one silently winning.
    if (!setup.tables.empty()) top.Fail("resolvedTables", "expected either a tables folder or resolved tables, not both");
    setup.resolvedTables = std::make_shared<const SkillSource>(ReadResolvedTables(setup, *resolved, "resolvedTables"));
  }

  const json& heroes = top.Array("heroes", false);
  for (size_t i = 0; i < heroes.size(); ++i) {
    const std::string path = At("heroes", i);
    Reader r(setup, heroes[i], path, "a hero squad");
    HeroDef h;
    h.camp = ReadCamp(r);
    h.index = r.Int("index", true);
    h.id = r.Int("id", true);
    h.ai = r.TreeName("ai");
    h.row = r.Int("row", false);
    h.column = r.Int("column", false);
    // From 0 up to the formation cap; a missing value counts as 0.
    h.rowNum = r.Int("rowNum", false, 0, 0, SetupCaps::kFormationSide);
    h.columnNum = r.Int("columnNum", false, 0, 0, SetupCaps::kFormationSide);
    h.star = r.Int("star", false);
    h.unit = ReadUnit(setup, *r.Take("unit", true), r.PathOf("unit"));
    // Has to stand before Done, or a plunder section would be reported as an unknown key.
    h.plunder = ReadPlunder(r);
    r.Done();
    setup.heroes.push_back(std::move(h));
  }

  const json& squads = top.Array("squads", false);
  for (size_t i = 0; i < squads.size(); ++i) {
    const std::string path = At("squads", i);
    Reader r(setup, squads[i], path, "a squad");
    SquadDef s;
    s.camp = ReadCamp(r);
    s.index = r.Int("index", true);
    s.id = r.Int("id", true);
    s.aiType = r.Enum<Quarrin::AIType>("aiType", true, Quarrin::AIType::Figher, "AI type (Figher, Shooter, AirForce)");
    s.ai = r.TreeName("ai");
    s.groupRow = r.Int("groupRow", false);
    s.groupColumn = r.Int("groupColumn", false);
    s.rowNum = r.Int("rowNum", false, 0, 0, SetupCaps::kFormationSide);
    s.columnNum = r.Int("columnNum", false, 0, 0, SetupCaps::kFormationSide);
    const json& units = r.Array("units", true);
    // The array can be present and still empty, so a squad without units needs a test of its own.
    if (units.empty()) r.Fail(r.PathOf("units"), "expected at least one unit");
    for (size_t k = 0; k < units.size(); ++k) s.units.push_back(ReadUnit(setup, units[k], At(r.PathOf("units"), k)));
    s.plunder = ReadPlunder(r);
    r.Done();
    setup.squads.push_back(std::move(s));
  }
  const json& blocks = top.Array("blocks", false);
  for (size_t i = 0; i < blocks.size(); ++i) {
    Reader r(setup, blocks[i], At("blocks", i), "a cell block");
    BlockDef b;
    b.pos = r.Point("pos");
    b.radius = r.NonNegative("radius");
    r.Done();
    setup.blocks.push_back(b);
  }
  // Summons: prototypes by summon id.
  const json& summons = top.Array("summons", false);
  for (size_t i = 0; i < summons.size(); ++i) {
    Reader r(setup, summons[i], At("summons", i), "a summon prototype");
    SummonDef d;
    d.path = r.path();
    d.id = r.Int("id", true);
    // Tested before the prototype is added, since afterwards it would find itself.
    if (setup.FindSummon(d.id)) r.Fail(r.PathOf("id"), "expected a summon id not given before, got " + std::to_string(d.id));
    d.proID = r.Int("proID", false);
    d.type = r.String("type", true);
    if (!setup.FindUnitType(d.type)) r.Fail(r.PathOf("type"), "expected a name of unitTypes, got " + Quote(d.type));
    d.aiType = r.Enum<Quarrin::AIType>("aiType", true, Quarrin::AIType::Figher, "AI type (Figher, Shooter, AirForce)");
    d.ai = r.TreeName("ai");
    // Level starts at 1, both as the fallback and as the least allowed value, while star starts at
    // 0.
    d.level = r.Int("level", false, 1, 1);
    d.star = r.Int("star", false, 0, 0);
    r.Done();
    setup.summons.push_back(std::move(d));
  }
  if (const json* siege = top.Take("siege", false)) ReadSiege(setup, *siege);
  if (const json* develop = top.Take("develop", false)) ReadDevelop(setup, *develop);
  // Follows the last Take on the document. A new section has to be read above this line, or its
  // key is refused as unknown.
  top.Done();
  // Needs the heroes, squads and siege in place, because an index must be unique across all of
  // them. Summon prototypes place no unit and are not counted.
  CheckUnits(setup);
  return setup;
}

Setup ReadSetup(const std::filesystem::path& file) {
  // Opened as binary so that the parser gets the bytes as stored, without line-end conversion.
  std::ifstream in(file, std::ios::binary);
  // No Setup exists yet to make the error, so the same form is put together by hand.
  if (!in) throw SetupFileError(file.string() + ": (top): expected a readable file");
  std::ostringstream text;
  text << in.rdbuf();
  // The file's own folder is the base, so a relative trees or tables folder is found beside the
  // set-up whatever the working directory is. An empty file gives an empty text, which the JSON
  // parser refuses.
  return ParseSetup(text.str(), file.string(), file.parent_path());
}

}  // namespace battle_headless
