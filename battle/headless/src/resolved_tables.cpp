/*
 * Turns skill and value-type rows into JSON and builds lookup tables back from that JSON, so a
 * battle can run from embedded rows. ResolveTables asks a SkillSource for each id, lets its
 * initBuff fill the buff slots, and writes the result. ReadResolvedTables checks such a document
 * and returns a SkillSource whose rows are held in memory. There a looked-up skill starts with
 * empty buff slots, and initBuff must run on it before its buffs are used. The rows are shared and
 * stay unchanged, while the buffs are cloned for each config. Writer and reader agree by key name,
 * so a field has to be changed in both.
 */
#include "battle_headless/resolved_tables.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "battle_headless/setup.h"
#include "battle_sim/battle/config_ports.h"

namespace battle_headless {

using Quarrin::BuffConfigPtr;
using Quarrin::Fix;
using Quarrin::IBuffConfig;
using Quarrin::ISkillConfig;
using Quarrin::ValueTypeMap;
using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

namespace {

// The ten numbered buff accessors and the two lists in ResolveTables are spelled out for five
// slots, so a change here has to be carried through them as well.
constexpr size_t kSlots = 5;
// Series chains only point backwards over five slots; anything deeper is not a written file.
constexpr int32_t kMaxSeriesDepth = 8;

// ---- writing -------------------------------------------------------------------------------

ojson ValuesJson(const ValueTypeMap& values) {
  // Writes pairs in the map's own iteration order, such as [[3, 50], [7, 10]]. Reader::Values
  // expects exactly this shape.
  ojson a = ojson::array();
  for (const auto& [type, value] : values) a.push_back({static_cast<int32_t>(type), value});
  return a;
}

// Recurses through the series, so a buff is written with its whole chain nested inside it. An
// empty slot becomes a JSON null, which keeps the later slots at their positions.
ojson BuffJson(const BuffConfigPtr& b) {
  if (!b) return nullptr;
  ojson o;
  o["id"] = b->id;
  o["behavior"] = b->behavior;
  o["name"] = b->name;
  o["status"] = b->status;
  o["effect"] = b->effect;
  o["valueTypes"] = ValuesJson(b->valueTypes);
  o["probability"] = b->probability;
  o["triggerType"] = b->triggerType;
  o["interval"] = b->interval;
  o["attachType"] = b->attachType;
  o["attachTargetType"] = b->attachTargetType;
  // The raw integer of the fixed-point number is written, so reading it back with Fix::FromRaw
  // gives the same value with no rounding through decimal text.
  o["attachRangeRaw"] = b->attachRange.RawValue();
  o["phyle"] = b->phyle;
  o["armyType"] = b->armyType;
  o["armyQuality"] = b->armyQuality;
  o["affectRangeRaw"] = b->affectRange.RawValue();
  o["valueSource"] = b->valueSource;
  o["limitType"] = b->limitType;
  o["limitNum"] = b->limitNum;
  // The key is written just when a series is set. An empty series is therefore written as [] and
  // stays distinct from no series at all.
  if (const auto& series = b->seriesBuffs) {
    ojson s = ojson::array();
    for (const auto& next : *series) s.push_back(BuffJson(next));
    o["series"] = std::move(s);
  }
  o["time"] = b->time;
  o["superposition"] = b->superposition;
  o["mutexGroup"] = b->mutexGroup;
  o["priority"] = b->priority;
  o["triggerDesc"] = b->triggerDesc;
  o["floatImage"] = b->floatImage;
  o["triggerFloatImage"] = b->triggerFloatImage;
  return o;
}

// ---- the in-memory ports -------------------------------------------------------------------

// The table engine's own error line; skills are looked up while battles are built, when no
// battle's log is current, so it goes straight to the error stream as the engine's would.
void MissingKey(int32_t key, const char* table) { std::fprintf(stderr, "Can't find key %d in %s\n", key, table); }

// A copy of its own, series included: the battle may change a skill's buffs.
std::shared_ptr<IBuffConfig> Clone(const IBuffConfig& buff) {
  // The copy constructor copies the pointers in the series, not the buffs behind them. Without the
  // loop below, a change to a chained buff would reach the shared row.
  auto c = std::make_shared<IBuffConfig>(buff);
  if (c->seriesBuffs) {
    // Each entry must be non-null here; ReadBuff keeps that rule by refusing a null inside a
    // series.
    for (auto& next : *c->seriesBuffs) next = Clone(*next);
  }
  return c;
}

// One skill row as written: shared by every config of it, read only.
struct SkillRow {
  int32_t id = 0, range = 0, targetType = 0, cd = 0, skillType = 0, findTarget = 0, rangeType = 0, damamgeFrom = 0;
  std::string name, behavior, subBehavior, findValue;
  ValueTypeMap values;
  // A null pointer is an empty slot. The buffs are const because the configs of one row read the
  // same objects, and InitBuff clones them before handing out anything changeable.
  std::array<std::shared_ptr<const IBuffConfig>, kSlots> buffs, hurtBuffs;
};

// A skill config as one lookup hands it out. Plain fields are answered from the shared row, and
// the ten buff slots belong to this object. The slots are null until InitBuff runs, so a config
// straight from the table shows no buffs.
class MemorySkill : public ISkillConfig {
 public:
  explicit MemorySkill(std::shared_ptr<const SkillRow> row) : m_row(std::move(row)) {}

  // The slots as the row's initBuff left them, each buff a copy of this config's own.
  void InitBuff() {
    for (size_t i = 0; i < kSlots; ++i) {
      // Running this again puts back fresh clones of the row's buffs and drops whatever the
      // setters had stored in the slots.
      m_buff[i] = m_row->buffs[i] ? Clone(*m_row->buffs[i]) : nullptr;
      m_hurt[i] = m_row->hurtBuffs[i] ? Clone(*m_row->hurtBuffs[i]) : nullptr;
    }
  }

  int32_t id() const override { return m_row->id; }
  const std::string& name() const override { return m_row->name; }
  const std::string& behavior() const override { return m_row->behavior; }
  const std::string& subBehavior() const override { return m_row->subBehavior; }
  int32_t range() const override { return m_row->range; }
  int32_t targetType() const override { return m_row->targetType; }
  int32_t cd() const override { return m_row->cd; }
  const ValueTypeMap& valueTypes() const override { return m_row->values; }
  const BuffConfigPtr& buffConfig1() const override { return m_buff[0]; }
  // The setters replace a slot of this config alone; the row and other configs of the same skill
  // keep theirs. The getters return a reference to the slot itself, so one held across a setter
  // call shows the new buff.
  void buffConfig1(BuffConfigPtr v) override { m_buff[0] = std::move(v); }
  const BuffConfigPtr& buffConfig2() const override { return m_buff[1]; }
  void buffConfig2(BuffConfigPtr v) override { m_buff[1] = std::move(v); }
  const BuffConfigPtr& buffConfig3() const override { return m_buff[2]; }
  void buffConfig3(BuffConfigPtr v) override { m_buff[2] = std::move(v); }
  const BuffConfigPtr& buffConfig4() const override { return m_buff[3]; }
  void buffConfig4(BuffConfigPtr v) override { m_buff[3] = std::move(v); }
  const BuffConfigPtr& buffConfig5() const override { return m_buff[4]; }
  void buffConfig5(BuffConfigPtr v) override { m_buff[4] = std::move(v); }
  const BuffConfigPtr& hurtBuffConfig1() const override { return m_hurt[0]; }
  void hurtBuffConfig1(BuffConfigPtr v) override { m_hurt[0] = std::move(v); }
  const BuffConfigPtr& hurtBuffConfig2() const override { return m_hurt[1]; }
  void hurtBuffConfig2(BuffConfigPtr v) override { m_hurt[1] = std::move(v); }
  const BuffConfigPtr& hurtBuffConfig3() const override { return m_hurt[2]; }
  void hurtBuffConfig3(BuffConfigPtr v) override { m_hurt[2] = std::move(v); }
  const BuffConfigPtr& hurtBuffConfig4() const override { return m_hurt[3]; }
  void hurtBuffConfig4(BuffConfigPtr v) override { m_hurt[3] = std::move(v); }
  const BuffConfigPtr& hurtBuffConfig5() const override { return m_hurt[4]; }
  void hurtBuffConfig5(BuffConfigPtr v) override { m_hurt[4] = std::move(v); }
  int32_t skillType() const override { return m_row->skillType; }
  int32_t findTarget() const override { return m_row->findTarget; }
  const std::string& findValue() const override { return m_row->findValue; }
  int32_t rangeType() const override { return m_row->rangeType; }
  int32_t damamgeFrom() const override { return m_row->damamgeFrom; }

 private:
  std::shared_ptr<const SkillRow> m_row;
  // Index i holds the buff that the accessors number i + 1.
  std::array<BuffConfigPtr, kSlots> m_buff, m_hurt;
};

class MemorySkillTable : public Quarrin::ISkillTable {
 public:
  // Makes a new config for each call, so two lookups of one id never share buff slots. An unknown
  // id prints an error line and gives null, which the caller has to check.
  Quarrin::SkillConfigPtr GetData(int32_t key) const override {
    auto it = m_rows.find(key);
    if (it == m_rows.end()) {
      MissingKey(key, "TDSkill");
      return nullptr;
    }
    return std::make_shared<MemorySkill>(it->second);
  }
  std::map<int32_t, std::shared_ptr<const SkillRow>> m_rows;
};

// Has no setters, so unlike a skill the same object can be given to each caller.
class MemoryValueType : public Quarrin::ISkillValueTypeConfig {
 public:
  MemoryValueType(int32_t id, std::string code, int32_t type) : m_id(id), m_code(std::move(code)), m_type(type) {}
  int32_t id() const override { return m_id; }
  const std::string& code() const override { return m_code; }
  int32_t type() const override { return m_type; }

 private:
  int32_t m_id;
  std::string m_code;
  int32_t m_type;
};

class MemoryValueTypeTable : public Quarrin::ISkillValueTypeTable {
 public:
  Quarrin::SkillValueTypeConfigPtr GetData(int32_t key) const override {
    auto it = m_byId.find(key);
    if (it == m_byId.end()) {
      MissingKey(key, "TDSkillValueType");
      return nullptr;
    }
    return it->second;
  }
  // An unknown code gives null without an error line, unlike a lookup by id.
  Quarrin::SkillValueTypeConfigPtr GetDataByCode(const std::string& code) const override {
    auto it = m_byCode.find(code);
    return it == m_byCode.end() ? nullptr : it->second;
  }
  std::map<int32_t, Quarrin::SkillValueTypeConfigPtr> m_byId;
  // Points at the same objects as m_byId, keyed by code.
  std::map<std::string, Quarrin::SkillValueTypeConfigPtr> m_byCode;
};

// ---- reading -------------------------------------------------------------------------------

class Reader {
 public:
  // Keeps references to the set-up and the JSON object, so both must outlive the reader.
  Reader(const Setup& setup, const json& object, std::string path) : m_setup(setup), m_o(object), m_path(std::move(path)) {
    if (!object.is_object()) Fail("", "expected an object");
  }

  // Builds the full place of the fault: path "resolvedTables.skills[2]" with key "cd" gives
  // "resolvedTables.skills[2].cd". An empty key blames the object itself.
  [[noreturn]] void Fail(const std::string& key, const std::string& message) const {
    throw m_setup.Error(key.empty() ? m_path : m_path + "." + key, message);
  }
  const json& Get(const std::string& key) const {
    auto it = m_o.find(key);
    if (it == m_o.end()) Fail(key, "expected a value, the field is missing");
    return *it;
  }
  const json* Find(const std::string& key) const {
    auto it = m_o.find(key);
    return it == m_o.end() ? nullptr : &*it;
  }
  int64_t Int64(const std::string& key) const {
    const json& v = Get(key);
    // The JSON library stores non-negative whole numbers as unsigned. One above INT64_MAX, such as
    // 9223372036854775808, would turn negative in the conversion below, so it is refused first.
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT64_MAX}))
      Fail(key, "expected a whole number");
    return v.get<int64_t>();
  }
  int32_t Int(const std::string& key) const {
    const int64_t n = Int64(key);
    // 3000000000 passes Int64 but is refused here instead of being cut down by the cast.
    if (n < INT32_MIN || n > INT32_MAX) Fail(key, "expected a 32-bit whole number");
    return static_cast<int32_t>(n);
  }
  std::string String(const std::string& key) const {
    const json& v = Get(key);
    if (!v.is_string()) Fail(key, "expected a text");
    return v.get<std::string>();
  }
  ValueTypeMap Values(const std::string& key) const {
    const json& a = Get(key);
    if (!a.is_array()) Fail(key, "expected an array of [type, value] pairs");
    ValueTypeMap m;
    for (size_t i = 0; i < a.size(); ++i) {
      const json& p = a[i];
      // The order of the tests matters: p[0] and p[1] are read once p is known to be an array of
      // two.
      const bool pair = p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer();
      if (!pair || !Fits(p[0]) || !Fits(p[1]))
        Fail(key + "[" + std::to_string(i) + "]", "expected [type, value], two 32-bit whole numbers");
      // Add reports a type that is already present, so [[1, 5], [1, 7]] fails at entry [1] rather
      // than dropping a value.
      if (!m.Add(static_cast<Quarrin::SkillValueType>(p[0].get<int32_t>()), p[1].get<int32_t>()))
        Fail(key + "[" + std::to_string(i) + "]", "expected each type once");
    }
    return m;
  }
  const std::string& path() const { return m_path; }

 private:
  // Expects a whole number; the caller has tested that. The unsigned case is compared as unsigned,
  // so a huge value cannot wrap into the allowed range.
  static bool Fits(const json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t{INT32_MAX};
    const int64_t n = v.get<int64_t>();
    return n >= INT32_MIN && n <= INT32_MAX;
  }
  const Setup& m_setup;
  const json& m_o;
  std::string m_path;
};

// Reads a buff and, by calling itself, its series. Null stands for an empty slot and gives a null
// pointer. The depth starts at 0 for a buff in a slot and grows by one per series level, so depth
// 8 is still read and depth 9 is refused.
std::shared_ptr<const IBuffConfig> ReadBuff(const Setup& setup, const json& v, const std::string& path, int32_t depth) {
  if (v.is_null()) return nullptr;
  if (depth > kMaxSeriesDepth) throw setup.Error(path, "expected series at most 8 deep");
  Reader r(setup, v, path);
  auto b = std::make_shared<IBuffConfig>();
  b->id = r.Int("id");
  b->behavior = r.String("behavior");
  b->name = r.String("name");
  b->status = r.Int("status");
  b->effect = r.Int("effect");
  b->valueTypes = r.Values("valueTypes");
  b->probability = r.Int("probability");
  b->triggerType = r.Int("triggerType");
  b->interval = r.Int("interval");
  b->attachType = r.Int("attachType");
  b->attachTargetType = r.Int("attachTargetType");
  b->attachRange = Fix::FromRaw(r.Int64("attachRangeRaw"));
  b->phyle = r.Int("phyle");
  b->armyType = r.Int("armyType");
  b->armyQuality = r.Int("armyQuality");
  b->affectRange = Fix::FromRaw(r.Int64("affectRangeRaw"));
  b->valueSource = r.Int("valueSource");
  b->limitType = r.Int("limitType");
  b->limitNum = r.Int("limitNum");
  if (const json* s = r.Find("series")) {
    if (!s->is_array()) r.Fail("series", "expected an array of buffs");
    // Set before the loop, so that an empty array yields a series with no entries rather than no
    // series.
    b->seriesBuffs.emplace();
    for (size_t i = 0; i < s->size(); ++i) {
      const std::string at = path + ".series[" + std::to_string(i) + "]";
      auto next = ReadBuff(setup, (*s)[i], at, depth + 1);
      if (!next) throw setup.Error(at, "expected a buff");
      // Removing const is valid because ReadBuff created the object as non-const; the series holds
      // pointers to changeable buffs.
      b->seriesBuffs->push_back(std::const_pointer_cast<IBuffConfig>(std::move(next)));
    }
  }
  b->time = r.Int("time");
  b->superposition = r.Int("superposition");
  b->mutexGroup = r.Int("mutexGroup");
  b->priority = r.Int("priority");
  b->triggerDesc = r.String("triggerDesc");
  b->floatImage = r.String("floatImage");
  b->triggerFloatImage = r.String("triggerFloatImage");
  return b;
}

// Insists on five entries, with null for an unused slot, so that an entry's position alone tells
// its slot.
void ReadSlots(const Setup& setup, const Reader& r, const std::string& key,
               std::array<std::shared_ptr<const IBuffConfig>, kSlots>& slots) {
  const json& a = r.Get(key);
  if (!a.is_array() || a.size() != kSlots) r.Fail(key, "expected an array of five buffs or nulls");
  for (size_t i = 0; i < kSlots; ++i) slots[i] = ReadBuff(setup, a[i], r.path() + "." + key + "[" + std::to_string(i) + "]", 0);
}

}  // namespace

// Writes the rows in the order of the given ids. An id without a row, or a source without the
// table, adds nothing, so the arrays can be shorter than the id lists.
ojson ResolveTables(const SkillSource& source, const std::vector<int32_t>& skillIds,
                    const std::vector<int32_t>& valueTypeIds) {
  ojson skills = ojson::array();
  for (int32_t id : skillIds) {
    Quarrin::SkillConfigPtr c = source.table ? source.table->GetData(id) : nullptr;
    if (!c) continue;
    // Must run before the buffs are written below, since this is what fills the slots. No unit
    // exists at this point, so null is passed for it.
    if (source.initBuff) source.initBuff(*c, nullptr);
    ojson o;
    o["id"] = c->id();
    o["name"] = c->name();
    o["behavior"] = c->behavior();
    o["subBehavior"] = c->subBehavior();
    o["range"] = c->range();
    o["targetType"] = c->targetType();
    o["cd"] = c->cd();
    o["skillType"] = c->skillType();
    o["findTarget"] = c->findTarget();
    o["findValue"] = c->findValue();
    o["rangeType"] = c->rangeType();
    o["damamgeFrom"] = c->damamgeFrom();
    o["valueTypes"] = ValuesJson(c->valueTypes());
    o["buffs"] = {BuffJson(c->buffConfig1()), BuffJson(c->buffConfig2()), BuffJson(c->buffConfig3()),
                  BuffJson(c->buffConfig4()), BuffJson(c->buffConfig5())};
    o["hurtBuffs"] = {BuffJson(c->hurtBuffConfig1()), BuffJson(c->hurtBuffConfig2()), BuffJson(c->hurtBuffConfig3()),
                      BuffJson(c->hurtBuffConfig4()), BuffJson(c->hurtBuffConfig5())};
    skills.push_back(std::move(o));
  }
  ojson types = ojson::array();
  for (int32_t id : valueTypeIds) {
    Quarrin::SkillValueTypeConfigPtr t = source.valueTypes ? source.valueTypes->GetData(id) : nullptr;
    if (t) types.push_back({{"id", t->id()}, {"code", t->code()}, {"type", t->type()}});
  }
  ojson out;
  out["skills"] = std::move(skills);
  out["valueTypes"] = std::move(types);
  return out;
}

// Stops at the first wrong field by throwing the set-up's error, with the path leading to that
// field. The ids are also collected in file order, so the returned source can be passed to
// ResolveTables again with its own id lists.
SkillSource ReadResolvedTables(const Setup& setup, const json& tables, const std::string& path) {
  Reader top(setup, tables, path);
  const json& skills = top.Get("skills");
  if (!skills.is_array()) top.Fail("skills", "expected an array of skill rows");
  auto table = std::make_shared<MemorySkillTable>();
  SkillSource source;
  for (size_t i = 0; i < skills.size(); ++i) {
    Reader r(setup, skills[i], path + ".skills[" + std::to_string(i) + "]");
    auto row = std::make_shared<SkillRow>();
    row->id = r.Int("id");
    row->name = r.String("name");
    row->behavior = r.String("behavior");
    row->subBehavior = r.String("subBehavior");
    row->range = r.Int("range");
    row->targetType = r.Int("targetType");
    row->cd = r.Int("cd");
    row->skillType = r.Int("skillType");
    row->findTarget = r.Int("findTarget");
    row->findValue = r.String("findValue");
    row->rangeType = r.Int("rangeType");
    row->damamgeFrom = r.Int("damamgeFrom");
    row->values = r.Values("valueTypes");
    ReadSlots(setup, r, "buffs", row->buffs);
    ReadSlots(setup, r, "hurtBuffs", row->hurtBuffs);
    // emplace does not overwrite, so a second row with the same id is reported at its own place
    // and the first one is left as it was.
    if (!table->m_rows.emplace(row->id, row).second) r.Fail("id", "expected each skill id once");
    source.skillIds.push_back(row->id);
  }
  const json& types = top.Get("valueTypes");
  if (!types.is_array()) top.Fail("valueTypes", "expected an array of value types");
  auto valueTable = std::make_shared<MemoryValueTypeTable>();
  for (size_t i = 0; i < types.size(); ++i) {
    Reader r(setup, types[i], path + ".valueTypes[" + std::to_string(i) + "]");
    auto t = std::make_shared<const MemoryValueType>(r.Int("id"), r.String("code"), r.Int("type"));
    if (!valueTable->m_byId.emplace(t->id(), t).second) r.Fail("id", "expected each value type once");
    // Ids are unique, but two value types may carry the same code. The first in the file then
    // answers GetDataByCode.
    valueTable->m_byCode.emplace(t->code(), t);
    source.valueTypeIds.push_back(t->id());
  }
  source.table = std::move(table);
  source.valueTypes = std::move(valueTable);
  source.initBuff = [](ISkillConfig& config, Quarrin::Unit*) {
    // A config of another class is left untouched. The unit argument is unused, as the slots were
    // already resolved when the rows were written.
    if (auto* m = dynamic_cast<MemorySkill*>(&config)) m->InitBuff();
  };
  return source;
}

}  // namespace battle_headless
