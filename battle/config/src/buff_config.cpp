/*
 * Turns one semicolon-separated buff text into a filled BuffConfig, joined with the rows its ids
 * name. Reading runs in three steps: the plain number fields, then the value pairs of field 15,
 * then the texts and settings of the Buff row. Rows come from a BuffRows set when the caller
 * passes one, otherwise from the process-wide tables. A row missing from the source in use ends
 * the reading with a BuffConfigError.
 */
#include "battle_config/buff_config.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_army.h"
#include "tables/td_buff.h"
#include "tables/td_skill.h"

namespace Pellon {

namespace {

// -1 stands for an unlimited radius.
Quarrin::Fix ReadRange(const std::string& field) {
  // Only -1 is special and becomes 999; a missing field reads 0 and stays a radius of 0.
  int32_t v = Helper::String2Int(field);
  return Quarrin::Fix::FromInt(v == -1 ? BuffConfig::kUnlimitedRange : v);
}

// As the table's own look-up answers, its log line included.
template <typename Row>
std::shared_ptr<const Row> Find(const std::map<int32_t, std::shared_ptr<const Row>>& rows, int32_t id,
                                const char* rowClass) {
  auto it = rows.find(id);
  if (it != rows.end()) return it->second;
  engine::Console::Current().Write(engine::Channel::Error, engine::Format("Can't find key {0} in {1}", id, rowClass));
  return nullptr;
}

}  // namespace

std::shared_ptr<const BuffRows> BuffRows::Take() {
  auto rows = std::make_shared<BuffRows>();
  // emplace keeps the first row where two share an id. The shared pointers keep these rows alive
  // whatever the tables hold later.
  for (const auto& row : TDBuffTable::dataList()) rows->buffs.emplace(row->id(), row);
  for (const auto& row : TDSkillValueTypeTable::dataList()) rows->valueTypes.emplace(row->id(), row);
  for (const auto& row : TDArmyInstTable::dataList()) rows->monsterArmies.insert(row->id());
  for (const auto& row : TDArmyProTable::dataList()) rows->playerArmies.insert(row->id());
  return rows;
}

void BuffConfig::ReadDatas(std::string_view data, const BuffRows* rows) {
  std::vector<std::string> f = Helper::StringSplit(data, ';');
  // Missing trailing fields read 0, as non-numeric ones do; the skill names the cell.
  m_MissingFields = std::max(0, kFieldCount - static_cast<int32_t>(f.size()));
  // A text split into 15 fields counts 2 missing and gains empty f[15] and f[16], so it has no
  // value pairs and its time becomes kMaxTime. Without the padding the indexes below would run
  // past the end.
  if (m_MissingFields > 0) f.resize(kFieldCount);
  auto num = [&f](size_t i) { return Helper::String2Int(f[i]); };
  probability = num(0);
  id = num(1);
  m_PreBuff = num(2);
  attachType = num(3);
  attachTargetType = num(4);
  attachRange = ReadRange(f[5]);
  phyle = num(6);
  armyType = num(7);
  armyQuality = num(8);
  affectRange = ReadRange(f[9]);
  triggerType = num(10);
  interval = num(11);
  valueSource = num(12);
  limitType = num(13);
  limitNum = num(14);
  time = num(16);
  if (time == 0 || time > kMaxTime) time = kMaxTime;

  if (!f[15].empty()) {
    const std::vector<std::string> e = Helper::StringSplit(f[15], ',');
    std::vector<DescArg> args;
    // An odd last element has no partner and is skipped: 3 elements make one pair.
    for (size_t i = 0; i + 1 < e.size(); i += 2) {
      int32_t type = 0, value = 0;
      if (!Helper::TryParseInt32(e[i], type) || !Helper::TryParseInt32(e[i + 1], value))
        throw BuffConfigError(engine::Format("buff {0}: values \"{1}\": pair {2} is not two integers", id, f[15],
                                             static_cast<int32_t>(i / 2 + 1)));
      if (!valueTypes.Add(static_cast<Quarrin::SkillValueType>(type), value))
        throw BuffConfigError(engine::Format("buff {0}: values \"{1}\": type {2} given twice", id, f[15], type));
      auto valueType = rows ? Find(rows->valueTypes, type, "TDSkillValueType") : TDSkillValueTypeTable::GetData(type);
      if (!valueType)
        throw BuffConfigError(engine::Format("buff {0}: value type {1} is not in SkillValueType", id, type));
      // A value of a type 1 row stays a number; others are divided by 100 with the remainder cut
      // off, so 1550 reads "15%".
      if (valueType->type() == 1) args.emplace_back(value);
      else args.emplace_back(engine::Format("{0}%", value / 100));
    }
    // Stored after the loop, so a pair that throws leaves the new arguments unstored while
    // valueTypes keeps what was added so far.
    m_DescArgs = std::move(args);
  }

  auto row = rows ? Find(rows->buffs, id, "TDBuff") : TDBuffTable::GetData(id);
  if (!row) throw BuffConfigError(engine::Format("buff {0} is not in Buff", id));
  name = row->name();
  superposition = row->superposition();
  mutexGroup = row->mutexGroup();
  priority = row->priority();
  status = row->status();
  effect = row->effect();
  behavior = row->behavior();
  triggerDesc = row->triggerDesc();
  floatImage = row->floatImage();
  triggerFloatImage = row->triggerFloatImage();
}

}  // namespace Pellon
