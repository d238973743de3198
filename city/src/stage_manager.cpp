/*
 * Loads a stage's objects from JSON and answers lookups on them. LoadLevel fetches the text and
 * LoadText has StageFileReader parse it under a depth limit, check its fields and fill one list
 * per object type; SetStageData adds model and name data from the tables. A refused field is
 * thrown as a Fault and ends up as one logged message. The GetBaseStage, GetBaseStageData and
 * GetActionData lookups depend on m_Loaded, which is true only after a complete read. InitManager
 * must run before LoadText, which writes through m_DefalutStage.
 */
#include "city/stage_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/const_define.h"
#include "core/game_event_manager.h"
#include "core/helper_format.h"
#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/resources.h"
#include "objects/net_object.h"
#include "platform_pathing/pathing.h"
#include "resources/resource_manager.h"
#include "tables/td_battle_scene.h"
#include "tables/td_lord.h"
#include "tables/td_rpg_stage.h"
#include "tables/td_stage_common.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"

using json = nlohmann::json;

namespace {

// Builds the document through a SAX pass so that nesting is bounded before anything deep is made.
class BoundedDomBuilder {
 public:
  explicit BoundedDomBuilder(json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(json::number_integer_t v) { return Put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
  bool number_float(json::number_float_t v, const std::string&) { return Put(v); }
  bool string(std::string& v) { return Put(std::move(v)); }
  bool binary(json::binary_t&) { return Fail("binary values are not JSON text"); }
  bool key(std::string& k) {
    // Creates the member and remembers its slot for the value that follows. A repeated key reaches
    // the same slot, so its last value wins.
    key_ = &(*stack_.back())[std::move(k)];
    return true;
  }
  bool start_object(size_t) { return Open(json::value_t::object); }
  bool start_array(size_t) { return Open(json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // The first error is kept, so a later report cannot hide the original cause.
    if (error.empty()) error = "byte " + std::to_string(position) + ": " + e.what();
    return false;
  }

  std::string error;

 private:
  bool Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }
  // Finds where the next value belongs: the root when nothing is open, a new element at the end of
  // an open array, or the slot that key() prepared in an open object.
  json* Slot() {
    if (stack_.empty()) return &root_;
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(nullptr);
      return &top.back();
    }
    return key_;
  }
  template <class V> bool Put(V&& v) {
    *Slot() = std::forward<V>(v);
    return true;
  }
  bool Open(json::value_t kind) {
    // Counts the containers already open: with a limit of 2, [[1]] is accepted and [[[1]]] fails
    // at the third bracket, before that array is made.
    if (static_cast<int>(stack_.size()) >= maxDepth_)
      return Fail("nesting deeper than " + std::to_string(maxDepth_) + " levels");
    json* slot = Slot();
    *slot = json(kind);
    stack_.push_back(slot);
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  json& root_;
  int maxDepth_;
  // The open containers, outermost first. An array gains no element while a child of it is open,
  // so its growth cannot move a container that is still pointed to here.
  std::vector<json*> stack_;
  json* key_ = nullptr;
};

// A refused field; `what` completes "expected ...".
struct Fault {
  // The path to the value, such as monster[2].pos[0]; Read puts the file name before it in the
  // message.
  std::string field;
  std::string what;
};

std::string FieldOf(const std::string& parent, const char* key) { return parent + "." + key; }

// Non-negative numbers arrive as unsigned and negative ones as signed, so each is compared in its
// own type and cannot wrap. 3000000000 is refused as not 32-bit, and 1.0 as not whole.
int32_t ReadInt(const json& v, const std::string& field) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<json::number_unsigned_t>();
      if (u <= static_cast<json::number_unsigned_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(u);
    } else {
      const auto i = v.get<json::number_integer_t>();
      if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(i);
    }
    throw Fault{field, "a 32-bit whole number"};
  }
  throw Fault{field, "a whole number"};
}

std::string ReadString(const json& v, const std::string& field) {
  if (!v.is_string()) throw Fault{field, "a string"};
  return v.get<std::string>();
}

// A scalar taken as its text: strings as they stand, whole numbers in decimal, other numbers in
// their shortest round-trip form, booleans as true/false.
std::string AsText(const json& v, const std::string& field) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number() || v.is_boolean()) return v.dump();
  throw Fault{field, "a text, number or boolean"};
}

// Goes through text so that both 1.5 and "1.5" are accepted. Infinity and NaN are refused, keeping
// them out of positions and times.
float ReadDecimal(const json& v, const std::string& field) {
  float out = 0;
  if (!Helper::TryParseFloat(AsText(v, field), out) || !std::isfinite(out)) throw Fault{field, "a finite decimal number"};
  return out;
}

// Refuses a missing key but returns a null that is present, leaving the caller to judge it. The
// reference points into obj.
const json& Need(const json& obj, const char* key, const std::string& field) {
  auto it = obj.find(key);
  if (it == obj.end()) throw Fault{field, "the key \"" + std::string(key) + "\""};
  return *it;
}

const json* Find(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Treats an explicit null like an absent key. Optional texts such as "animator" use it; "funcId"
// is read through Find, so a null there is refused.
const json* FindSet(const json& obj, const char* key) {
  const json* v = Find(obj, key);
  return v && !v->is_null() ? v : nullptr;
}

// Each object supplies one setting, looked for in the order act, time, detectRage: an object with
// both act and time has its time ignored. An object with none of them is passed over.
void ReadActGroup(StageActFuncData& data, const json& array, const std::string& field) {
  if (!array.is_array()) throw Fault{field, "an array of objects"};
  for (size_t i = 0; i < array.size(); ++i) {
    const json& o = array[i];
    const std::string at = field + "[" + std::to_string(i) + "]";
    if (!o.is_object()) throw Fault{at, "an object"};
    if (const json* act = Find(o, "act")) {
      const std::string text = AsText(*act, at + ".act");
      // "1,5,2;3,8,1" holds two acts: kind 1 with parameter "5" and time kind 2, then kind 3 with
      // "8" and 1. The middle part stays text.
      const std::vector<std::string> acts = Helper::String2ListString(text, ";");
      for (size_t k = 0; k < acts.size(); ++k) {
        const std::vector<std::string> pieces = Helper::String2ListString(acts[k], ",");
        if (pieces.size() != 3) continue;  // not an act
        int32_t funcType = 0, timeType = 0;
        const std::string actField = at + ".act[" + std::to_string(k) + "]";
        // A piece with the wrong number of parts is merely skipped, but a three-part piece with a
        // bad number refuses the whole file.
        if (!Helper::TryParseInt32(pieces[0], funcType)) throw Fault{actField, "a whole number as the act's kind"};
        if (!Helper::TryParseInt32(pieces[2], timeType)) throw Fault{actField, "a whole number as the act's time kind"};
        data.AddActDataHandler(funcType, pieces[1], timeType);
      }
    } else if (const json* time = Find(o, "time")) {
      data.time = ReadDecimal(*time, at + ".time");
    } else if (const json* rage = Find(o, "detectRage")) {
      data.detectRage = ReadDecimal(*rage, at + ".detectRage");
    }
  }
}

// Builds one object, throwing a Fault at the first bad field, which abandons the whole file. id,
// pos, select, orientation, rotation and scale are required; the other keys may be absent.
std::shared_ptr<BaseStage> ReadElement(const json& e, int32_t funcType, const std::string& at, bool setData) {
  if (!e.is_object()) throw Fault{at, "an object"};
  auto s = std::make_shared<BaseStage>();
  s->id = ReadInt(Need(e, "id", FieldOf(at, "id")), FieldOf(at, "id"));
  if (const json* v = Find(e, "funcId")) s->funcId = ReadInt(*v, FieldOf(at, "funcId"));
  if (const json* v = FindSet(e, "animator")) s->animator = AsText(*v, FieldOf(at, "animator"));
  if (const json* v = FindSet(e, "group")) s->group = AsText(*v, FieldOf(at, "group"));
  if (const json* v = FindSet(e, "area")) s->area = AsText(*v, FieldOf(at, "area"));
  const std::string posField = FieldOf(at, "pos");
  const json& pos = Need(e, "pos", posField);
  // Values after the third are ignored.
  if (!pos.is_array() || pos.size() < 3) throw Fault{posField, "3 numbers"};
  s->pos = engine::Vector3(ReadDecimal(pos[0], posField + "[0]"), ReadDecimal(pos[1], posField + "[1]"),
                           ReadDecimal(pos[2], posField + "[2]"));
  s->select = ReadInt(Need(e, "select", FieldOf(at, "select")), FieldOf(at, "select"));
  s->orientation = ReadInt(Need(e, "orientation", FieldOf(at, "orientation")), FieldOf(at, "orientation"));
  s->rotation = ReadString(Need(e, "rotation", FieldOf(at, "rotation")), FieldOf(at, "rotation"));
  s->scale = ReadString(Need(e, "scale", FieldOf(at, "scale")), FieldOf(at, "scale"));
  if (const json* actions = Find(e, "action")) {
    const std::string f = FieldOf(at, "action");
    if (!actions->is_array()) throw Fault{f, "an array of objects"};
    const auto n = static_cast<int32_t>(actions->size());
    for (int32_t i = 0; i < n; ++i) {
      const json& a = (*actions)[static_cast<size_t>(i)];
      const std::string af = f + "[" + std::to_string(i) + "]";
      if (!a.is_object()) throw Fault{af, "an object"};
      ActionData d;
      // Positions count from 1, so the second of three actions has index 2 and maxCount 3.
      // GetActionData searches by this index.
      d.index = i + 1;
      d.maxCount = n;
      // dialogueId takes precedence when an action has both keys.
      if (const json* dlg = Find(a, "dialogueId")) {
        d.type = 1;
        d.DataFormat(AsText(*dlg, af + ".dialogueId"));
      } else if (const json* anim = Find(a, "animationId")) {
        d.type = 2;
        d.DataFormat(AsText(*anim, af + ".animationId"));
      }
      // Added even when neither key was found, so the list stays in step with the numbering.
      s->actionDataList.push_back(d);
    }
  }
  if (const json* links = Find(e, "triggerLink")) {
    const std::string f = FieldOf(at, "triggerLink");
    if (!links->is_array()) throw Fault{f, "an array"};
    const auto n = static_cast<int32_t>(links->size());
    for (int32_t i = 0; i < n; ++i) {
      TriggerLinkData d;
      // Links are also numbered from 1 and told the total.
      d.AnalyticalData(AsText((*links)[static_cast<size_t>(i)], f + "[" + std::to_string(i) + "]"), i + 1, n);
      s->triggerLinkDataList.push_back(d);
    }
  }
  if (const json* die = Find(e, "die")) s->die = ReadString(*die, FieldOf(at, "die"));
  static constexpr std::pair<const char*, int32_t> kGroups[] = {{"selfFuncAct", 1}, {"preFuncAct", 2}, {"lastFuncAct", 3}};
  for (const auto& [key, kind] : kGroups) {
    const json* g = Find(e, key);
    // An absent key adds no group, so the list may hold fewer than three and funcActType tells
    // them apart.
    if (!g) continue;
    StageActFuncData data;
    data.funcActType = kind;
    ReadActGroup(data, *g, FieldOf(at, key));
    s->actFuncDataGroup.actFuncDataList.push_back(std::move(data));
  }
  // Without setData the tables are not consulted and just the type is recorded.
  if (setData) SetStageData(*s, funcType);
  else s->funcType = funcType;
  return s;
}

}  // namespace

// Pairs each type number with its key in the stage file. The order also decides the order of
// reading, of the logged counts and of the search by id alone. There is no 16, so List(16) returns
// null.
const std::vector<StageManager::TypeKey>& StageManager::TypeKeys() {
  static const std::vector<TypeKey> keys = {
      {1, "recruit"},       {2, "unlock"},   {3, "monster"},       {4, "godSpring"},      {5, "fortress"},
      {6, "transfer"},      {7, "godStone"}, {8, "resourcePoint"}, {9, "strongHold"},     {10, "airWall"},
      {11, "item"},         {12, "boss"},    {13, "points"},       {14, "summonBarrack"}, {15, "trigger"},
      {17, "trap"},
  };
  return keys;
}

// Fills lists in place, type by type. After a failure the earlier types may already hold new
// objects, so a caller must check ok before using them.
StageFileReader::Result StageFileReader::Read(std::string_view name, std::string_view text, Lists& lists,
                                              bool setData) {
  Result r;
  const std::string file(name);
  json root;
  BoundedDomBuilder builder(root, kMaxDepth);
  if (!json::sax_parse(text.begin(), text.end(), &builder) || !builder.error.empty()) {
    r.error = file + ": " + (builder.error.empty() ? std::string("not a JSON document") : builder.error);
    return r;
  }
  try {
    if (!root.is_object()) throw Fault{"(root)", "an object"};
    r.stageId = ReadInt(Need(root, "id", "id"), "id");
    r.sceneId = ReadInt(Need(root, "sceneId", "sceneId"), "sceneId");
    for (const auto& [type, key] : StageManager::TypeKeys()) {
      auto& list = lists[type];
      // Emptied before reading, so a reused map does not gather objects from two files.
      list.clear();
      // Each type's key must be present; null stands for no objects of that type.
      const json& array = Need(root, key, key);
      if (array.is_null()) continue;
      if (!array.is_array()) throw Fault{key, "an array or null"};
      for (size_t i = 0; i < array.size(); ++i)
        list.push_back(ReadElement(array[i], type, std::string(key) + "[" + std::to_string(i) + "]", setData));
    }
  } catch (const Fault& f) {
    r.error = file + ": " + f.field + ": expected " + f.what;
    return r;
  }
  r.ok = true;
  return r;
}

// Derives model, name and scaling data from the table that belongs to the type. The type is stored
// before the early return, so it is set even when funcId is 0.
void SetStageData(BaseStage& s, int32_t funcType) {
  using namespace Pellon;
  s.funcType = funcType;
  const int32_t id = s.funcId;
  if (id == 0) return;  // no row named: nothing to derive (and no missing-row line)
  switch (funcType) {
    case 1: s.modelName = TDRecruitTable::GetModel(id); break;
    case 2:
      s.modelName = TDUnlockTable::GetModel(id);
      s.npcName = TDUnlockTable::GetNpcName(id);
      s.npcNameType = 7;
      break;
    // Types 3 and 12 share the monster table.
    case 3:
    case 12:
      s.modelName = TDRpgMonsterTable::GetModel(id);
      s.npcName = TDRpgMonsterTable::GetNpcName(id);
      s.npcNameType = 1;
      break;
    case 4: s.modelName = TDGodSpringTable::GetModel(id); break;
    case 5:
      s.modelName = TDFortressTable::GetModel(id);
      s.npcName = TDFortressTable::GetNpcName(id);
      s.npcNameType = 6;
      break;
    case 6: s.modelName = TDTransferTable::GetModel(id); break;
    case 7: s.modelName = TDGodStoneTable::GetModel(id); break;
    case 8:
      s.modelName = TDResourceFieldTable::GetModel(id);
      s.npcName = TDResourceFieldTable::GetNpcName(id);
      s.npcNameType = 2;
      break;
    case 9:
      s.modelName = TDStrongHoldTable::GetModel(id);
      s.npcName = TDStrongHoldTable::GetNpcName(id);
      s.npcNameType = 3;
      break;
    case 10:
      s.modelName = TDAirWallNpcTable::GetModel(id);
      s.isNotEqualRatioScale = true;
      break;
    case 14: s.modelName = TDSummonBarrackTable::GetModel(id); break;
    case 15:
      s.modelName = TDTriggerTable::GetModel(id);
      // For triggers the table row decides about uneven scaling; type 10 always allows it.
      s.isNotEqualRatioScale = TDTriggerTable::GetNotEqualRatioScale(id);
      break;
    case 17: s.modelName = TDTrapTable::GetModel(id); break;
    // Types 11 and 13 arrive here and keep their default model and name.
    default: break;
  }
}

void StageManager::InitManager() {
  m_DefalutStage = std::make_unique<DefalutStage>();
  m_BaseStageDictionary.clear();
  // Indexing creates an empty list, so List returns a list rather than null for each known type
  // even before a stage is loaded.
  for (const auto& k : TypeKeys()) m_BaseStageDictionary[k.type];
}

// Empties the lists but keeps the map entries. An object whose shared pointer is still held
// elsewhere stays alive.
void StageManager::ClearLists() {
  for (const auto& k : TypeKeys()) m_BaseStageDictionary[k.type].clear();
}

std::string StageManager::GetModel(int32_t objectType, int32_t objectId) {
  return Pellon::StageModelLookup::GetModel(objectType, objectId);
}

// Stage 12 is read from asset dict_stage_12 in bundle stage/dict_stage_12. Zero and negative ids
// are ignored.
void StageManager::LoadLevel(int32_t stageID) {
  if (stageID <= 0) return;
  // Set before any check of the resources, so it records the request even when nothing can be
  // loaded.
  m_RequestedStageId = stageID;
  const std::string name = Helper::SafeFormat("dict_stage_{0}", stageID);
  const std::string bundle = "stage/" + name;
  std::string asset = name;
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF.
  std::transform(asset.begin(), asset.end(), asset.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!Tolvane::ResourceManager::IsInitialized()) return;
  auto text = Tolvane::ResourceManager::LoadAsset<engine::TextAsset>(bundle, asset, engine::AssetKind::Text);
  // Leaves the previously loaded stage in place, since the lists are cleared in LoadText.
  if (!text) return;
  LoadText(name, text->text());
  // Given back whether the file was sound or not.
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
}

// Drops the old stage before reading the new one. After a failed read m_Loaded stays false, so the
// lookups that check it ignore whatever was partly filled.
bool StageManager::LoadText(std::string_view name, std::string_view text) {
  ClearLists();
  m_Loaded = false;
  StageFileReader::Result r = StageFileReader::Read(name, text, m_BaseStageDictionary);
  if (!r.ok) {
    *m_DefalutStage = DefalutStage{};
    engine::Console::Current().Write(engine::Channel::Error, r.error);
    return false;
  }
  m_DefalutStage->stageId = r.stageId;
  m_DefalutStage->sceneId = r.sceneId;
  m_Loaded = true;
  std::string counts;
  for (const auto& k : TypeKeys()) {
    const auto n = static_cast<int32_t>(m_BaseStageDictionary[k.type].size());
    if (n == 0) continue;
    // Each entry brings its own leading space, as in " monster 3 trap 1", which is why the message
    // has none after its colon.
    counts += engine::Format(" {0} {1}", k.key, n);
  }
  engine::Console::Current().Write(
      engine::Channel::Plain, engine::Format("[StageManager] loaded stage {0} (scene {1}):{2}", r.stageId, r.sceneId,
                                             counts.empty() ? std::string(" no objects") : counts));
  // Raised last, so that handlers can already look up the new stage's objects.
  GameEventManager::RaiseEvent(GameEventTypes::EntityStageCreate);
  return true;
}

// Null means an unknown type, while a known type without objects gives an empty list. The pointer
// leads into the manager's own map, whose contents the next LoadText replaces.
const std::vector<std::shared_ptr<BaseStage>>* StageManager::List(int32_t rpgFuncType) const {
  auto it = m_BaseStageDictionary.find(rpgFuncType);
  return it == m_BaseStageDictionary.end() ? nullptr : &it->second;
}

BaseStagePtr StageManager::GetBaseStage(const NetObject* netObject) {
  if (!netObject) return nullptr;
  // Objects outside the stage have no "StageIndex": read with a default, not logged.
  return GetBaseStage(const_cast<NetObject*>(netObject)->GetProperty<std::string>("StageIndex", std::string()));
}

BaseStagePtr StageManager::GetBaseStage(std::string_view stageIndex) {
  if (stageIndex.empty()) return nullptr;
  const std::vector<int32_t> p = Helper::String2ListInt(stageIndex, "_");
  if (p.size() == 3) return GetBaseStage(p[0], p[1], p[2]);
  // With four parts the object's id comes last and the function id third: "12_13_7_2" asks for
  // stage 12, type 13, id 2, function 7. With three parts the third is the id.
  if (p.size() == 4) return GetBaseStage(p[0], p[1], p[3], p[2]);
  return nullptr;
}

// Finds an object of the loaded stage only; another stage's id counts as a miss. A miss is logged
// here, whereas GetBaseStageData stays silent.
BaseStagePtr StageManager::GetBaseStage(int32_t stageId, int32_t stageType, int32_t id) {
  if (m_Loaded && stageId == m_DefalutStage->stageId)
    if (const auto* list = List(stageType))
      for (const auto& s : *list)
        if (s->id == id) return s;
  engine::Console::Current().Write(engine::Channel::Warning,
                                   engine::Format("StageManager GetBaseStage not Data {0},{1},{2}", stageId, stageType, id));
  return nullptr;
}

// Searches the type 13 list whatever stageType says; stageType and functionId are merely recorded
// in the result.
BaseStagePtr StageManager::GetBaseStage(int32_t stageId, int32_t stageType, int32_t id, int32_t functionId) {
  if (m_Loaded && stageId == m_DefalutStage->stageId)
    if (const auto* points = List(13))
      for (const auto& s : *points)
        if (s->id == id) {
          // Written on the shared list element itself, so a later lookup of the same id replaces
          // it for everyone holding that object.
          s->stageIndexData = StageIndexData{stageId, stageType, id, functionId, 1};
          return s;
        }
  engine::Console::Current().Write(
      engine::Channel::Warning,
      engine::Format("StageManager GetBaseStage not Data!{0},{1},{2},{3}", stageId, stageType, id, functionId));
  return nullptr;
}

BaseStagePtr StageManager::GetBaseStageData(int32_t rpgFuncType, int32_t id) const {
  if (!m_Loaded) return nullptr;
  if (const auto* list = List(rpgFuncType))
    for (const auto& s : *list)
      if (s->id == id) return s;
  return nullptr;
}

// Ids may repeat between types, and the first match in TypeKeys order wins: an id used by both a
// recruit and a monster gives the recruit.
BaseStagePtr StageManager::GetBaseStageData(int32_t id) const {
  if (!m_Loaded) return nullptr;
  for (const auto& k : TypeKeys())
    if (auto s = GetBaseStageData(k.type, id)) return s;
  return nullptr;
}

// If an object with this id lacks the action, the search goes on to later objects with the same
// id. The pointer leads into the object's own list and must not outlive it.
const ActionData* StageManager::GetActionData(int32_t rpgFuncType, int32_t id, int32_t index) const {
  if (!m_Loaded) return nullptr;
  const auto* list = List(rpgFuncType);
  if (!list) return nullptr;
  for (const auto& s : *list) {
    if (s->id != id) continue;
    for (const auto& a : s->actionDataList)
      if (a.index == index) return &a;
  }
  return nullptr;
}

// True when column 0 of a row in the player's cleared-stage record equals stageId; without a
// player the answer is false.
bool StageManager::IsUnLock(int32_t stageId) {
  NetObject* player = NetObjectManager::MainPlayer();
  if (!player) return false;
  const int32_t rows = player->GetRecordRowNum(kClearancedStageRec);
  for (int32_t r = 0; r < rows; ++r)
    if (player->GetRecordValue<int32_t>(kClearancedStageRec, r, 0) == stageId) return true;
  return false;
}

// Gives an empty string when there is no player or no table row for the player's RoleKey.
std::string StageManager::GetSkeletonName() {
  NetObject* player = NetObjectManager::MainPlayer();
  if (!player) return {};
  auto role = Pellon::TDRoleTable::GetData(player->GetProperty<int32_t>("RoleKey", 0));
  return role ? std::string(role->skeleton()) : std::string();
}

// An object that is absent counts as cleared. One that exists without a State property reads as 0
// and so counts as not cleared.
bool StageManager::IsClearance(int32_t npcid) {
  NetObjectPtr o = NetObjectManager::GetStageNetObject(npcid);
  if (!o) return true;
  return o->GetProperty<int32_t>("State", 0) != 0;
}

// Without an active grid the result is empty, so callers can tell that from a grid of size zero.
std::optional<PathGridSize> StageManager::GetPathGridSize() {
  pathing::GridGraph* g = pathing::GridGraph::Active();
  if (!g) return std::nullopt;
  return PathGridSize{g->columns, g->rows, g->cellSize};
}
