/*
 * Reads a scenario from JSON and turns it into a world description and one or more scripts of
 * steps. Load passes a file's text to Parse, which checks the top-level keys, fills the world, and
 * sends each script through ParseScript and ParseStep to the parser for its kind of step. Message
 * names, fields and arguments are checked here too, so a bad scenario fails before it runs. Each
 * parser returns false at the first problem and leaves one text in error that begins with the
 * place, such as "script 1 step 2". The scripts are held through a shared pointer to const data,
 * and a scenario that gives none shares a single default.
 */
#include "gameserver/scenario.h"

#include <google/protobuf/util/json_util.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <utility>

#include "S2C.pb.h"
#include "gameserver/catalogue.h"
#include "gameserver/frame.h"
#include "scenario_data.h"

namespace gameserver {
namespace {

namespace pb = google::protobuf;
using json = nlohmann::json;

// Keys every object may carry for the reader's sake.
bool IsNote(const std::string& key) { return key == "comment" || key == "name"; }

// Makes a misspelt key an error instead of a setting that is silently ignored. The caller must
// already know that j is an object, since the loop asks each entry for its key.
bool OnlyKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where, std::string* error) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (IsNote(it.key())) continue;
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) {
      *error = where + ": unknown key \"" + it.key() + "\"";
      return false;
    }
  }
  return true;
}

// An optional duration: a missing key leaves the value already in out. The contains test has to
// come first, because indexing a const object with a missing key is undefined.
bool GetMs(const json& j, const char* key, std::chrono::milliseconds* out, const std::string& where, std::string* error) {
  if (!j.contains(key)) return true;
  const json& v = j[key];
  // An unsigned value beyond int64 turns negative in the conversion and is caught by the test for
  // less than 0.
  if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 3'600'000) {
    *error = where + ": " + key + " takes a whole number of milliseconds from 0 to 3600000";
    return false;
  }
  *out = std::chrono::milliseconds(v.get<int64_t>());
  return true;
}

// Applies ParseArg to each entry and keeps their order, which is the order of positions on the
// wire. The flag decides whether wildcards or placeholders are allowed.
bool ParseArgs(const json& j, bool expectation, std::vector<ArgPattern>* out, const std::string& where, std::string* error) {
  if (!j.is_array()) {
    *error = where + ": args takes a list";
    return false;
  }
  for (const json& a : j) {
    ArgPattern pattern;
    std::string why;
    if (!ParseArg(a, expectation, &pattern, &why)) {
      *error = where + ": " + why;
      return false;
    }
    out->push_back(std::move(pattern));
  }
  return true;
}

// Handles the command and args keys shared by expect and send steps. Without either key the step
// is left untouched; args without a command are refused.
bool ParseCommand(const json& j, Step* step, bool expectation, bool isCustom, const std::string& where, std::string* error) {
  if (!j.contains("command") && !j.contains("args")) return true;
  if (!isCustom) {
    *error = where + ": command and args belong to custom messages";
    return false;
  }
  if (!j.contains("command") || !j["command"].is_number_integer()) {
    *error = where + ": args need a whole-number command";
    return false;
  }
  step->command = j["command"].get<int32_t>();
  // An expectation without args leaves the optional unset, which differs from "args": [], where
  // MatchArgs demands a message with no arguments. A step that sends gets an empty list, so the
  // command goes out alone.
  if (j.contains("args")) {
    step->args.emplace();
    if (!ParseArgs(j["args"], expectation, &*step->args, where, error)) return false;
  } else if (!expectation) {
    step->args.emplace();
  }
  return true;
}

// Resolves the awaited message to an opcode, then checks the optional field pattern, command and
// arguments against the message that belongs to it.
bool ParseExpect(const json& j, Step* step, const std::string& where, std::string* error) {
  if (!OnlyKeys(j, {"expect", "fields", "command", "args", "timeout_ms"}, where, error)) return false;
  step->kind = StepKind::Expect;
  const json& what = j["expect"];
  if (what.is_string()) {
    const auto opcode = ClientOpcode(what.get<std::string>());
    if (!opcode) {
      *error = where + ": \"" + what.get<std::string>() + "\" is not a client message";
      return false;
    }
    // A name and a number both end as an opcode. The range test above the numeric branch makes its
    // cast to uint8_t lossless.
    step->opcode = *opcode;
  } else if (what.is_number_integer() && what.get<int64_t>() >= 0 && what.get<int64_t>() <= 255) {
    step->opcode = static_cast<uint8_t>(what.get<int>());
  } else {
    *error = where + ": expect takes a client message type or an opcode from 0 to 255";
    return false;
  }
  // May be null for an opcode without a message. Such an opcode can still be expected, but neither
  // fields nor a command may be given with it.
  step->prototype = ClientPrototype(step->opcode);
  if (j.contains("fields")) {
    if (!step->prototype) {
      *error = where + ": opcode " + std::to_string(step->opcode) + " carries no message to check fields of";
      return false;
    }
    // The pattern stays JSON and is checked now, because MatchFields assumes a checked pattern.
    // The empty path makes reported paths begin with the field's own name.
    step->fields = j["fields"];
    if (!CheckPattern(step->prototype->GetDescriptor(), step->fields, "", error)) {
      *error = where + ": " + *error;
      return false;
    }
  }
  // Decided by the prototype and not by the text of the step, so a custom message named by its
  // opcode number also accepts command and args.
  const bool isCustom = step->prototype && step->prototype->GetDescriptor()->name() == "ClientCustomMsg";
  if (!ParseCommand(j, step, true, isCustom, where, error)) return false;
  return GetMs(j, "timeout_ms", &step->timeout, where, error);
}

// Builds the message to send once, from its prototype and the JSON fields, and settles the opcode.
// Command and args stay in the step and are not written into the message, since $now and $argN
// need the time and the last client message, which BuildArgs receives.
bool ParseSend(const json& j, Step* step, const std::string& where, std::string* error) {
  if (!OnlyKeys(j, {"send", "fields", "command", "args", "compress", "opcode", "level"}, where, error)) return false;
  step->kind = StepKind::Send;
  if (!j["send"].is_string()) {
    *error = where + ": send takes a message type";
    return false;
  }
  const std::string type = j["send"].get<std::string>();
  const pb::Message* prototype = PrototypeByName(type);
  if (!prototype) {
    *error = where + ": \"" + type + "\" is not a message of the protocol";
    return false;
  }
  if (j.contains("compress") && !j["compress"].is_boolean()) {
    *error = where + ": compress takes true or false";
    return false;
  }
  // The type was tested just above, as value() throws when the key holds something that is not a
  // boolean.
  const bool compress = j.value("compress", false);
  // An explicit opcode takes the place of the lookup by name, so a message that is not a server
  // message can be sent too. If compress is also given, it has to agree with the opcode; if not,
  // the opcode alone decides.
  if (j.contains("opcode")) {
    if (!j["opcode"].is_number_integer() || j["opcode"].get<int64_t>() < 0 || j["opcode"].get<int64_t>() > 255) {
      *error = where + ": opcode takes a number from 0 to 255";
      return false;
    }
    step->opcode = static_cast<uint8_t>(j["opcode"].get<int>());
    if (j.contains("compress") && compress != IsCompressedOpcode(step->opcode)) {
      *error = where + ": opcode " + std::to_string(step->opcode) + (compress ? " is not" : " is") + " a compressed opcode";
      return false;
    }
  } else {
    // Without an opcode, the name and compress select it together, so the same message type may
    // lead to different opcodes. A type with no match needs an explicit one.
    const auto opcode = ServerOpcode(type, compress);
    if (!opcode) {
      *error = where + ": " + type + (compress ? " has no compressed opcode" : " is not a server message") +
               "; give an opcode";
      return false;
    }
    step->opcode = *opcode;
  }
  if (j.contains("level")) {
    if (!j["level"].is_number_integer() || (j["level"].get<int>() != 1 && j["level"].get<int>() != 3)) {
      *error = where + ": level takes 1 or 3";
      return false;
    }
    step->level = j["level"].get<int>() == 3 ? quicklz::Level::Best : quicklz::Level::Fast;
  }
  // The prototype only serves as a factory; New gives a fresh message that this step owns.
  std::unique_ptr<pb::Message> message(prototype->New());
  if (j.contains("fields")) {
    if (!j["fields"].is_object()) {
      *error = where + ": fields takes an object";
      return false;
    }
    // Here protobuf's own JSON parser does the checking, unlike expect steps, which use
    // CheckPattern. Its default options refuse unknown fields.
    const auto status = pb::util::JsonStringToMessage(j["fields"].dump(), message.get());
    if (!status.ok()) {
      *error = where + ": fields do not fit " + type + ": " + std::string(status.message());
      return false;
    }
  }
  const bool isCustom = type == "ServerCustomMsg" || type == "ClientCustomMsg";
  if (!ParseCommand(j, step, false, isCustom, where, error)) return false;
  // Both forms describe the same argument list, so giving both would leave it unclear which one
  // counts.
  if (step->command && j.contains("fields") && j["fields"].contains("CustomArgs")) {
    *error = where + ": give either fields.CustomArgs or command and args";
    return false;
  }
  step->message = std::move(message);
  return true;
}

// Takes the bytes as they are given, from a hex string or a list of numbers, and adds no opcode or
// header to them here.
bool ParseSendRaw(const json& j, Step* step, const std::string& where, std::string* error) {
  if (!OnlyKeys(j, {"send_raw"}, where, error)) return false;
  step->kind = StepKind::SendRaw;
  const json& v = j["send_raw"];
  if (v.is_string()) {
    auto bytes = ParseHex(v.get<std::string>());
    if (!bytes) {
      *error = where + ": send_raw takes hexadecimal bytes (\"01 00 00 00 05\")";
      return false;
    }
    step->bytes = std::move(*bytes);
  } else if (v.is_array()) {
    for (const json& b : v) {
      // Each number is tested before the cast, so 256 is an error and does not become 0.
      if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255) {
        *error = where + ": send_raw takes bytes from 0 to 255";
        return false;
      }
      step->bytes.push_back(static_cast<uint8_t>(b.get<int>()));
    }
  } else {
    *error = where + ": send_raw takes a hex string or a list of bytes";
    return false;
  }
  return true;
}

// Declared ahead because ParseBatch and ParseStep call each other.
bool ParseStep(const json& j, Step* step, const std::string& where, std::string* error);

// Parses each part as a full step and only then looks at its kind. Faults inside a part are
// therefore reported first, with a place such as "script 1 step 2 part 3".
bool ParseBatch(const json& j, Step* step, const std::string& where, std::string* error) {
  if (!OnlyKeys(j, {"batch"}, where, error)) return false;
  step->kind = StepKind::Batch;
  if (!j["batch"].is_array()) {
    *error = where + ": batch takes a list of send and send_raw steps";
    return false;
  }
  for (size_t i = 0; i < j["batch"].size(); ++i) {
    Step part;
    const std::string at = where + " part " + std::to_string(i + 1);
    if (!ParseStep(j["batch"][i], &part, at, error)) return false;
    // This also refuses a batch inside a batch, so parts are never nested deeper than one level.
    if (part.kind != StepKind::Send && part.kind != StepKind::SendRaw) {
      *error = at + ": a batch holds only send and send_raw steps";
      return false;
    }
    step->parts.push_back(std::move(part));
  }
  return true;
}

// Picks the parser by the first action key found, in the order below. A step with two actions,
// such as expect and send, still fails, because the chosen parser's OnlyKeys does not list the
// other key.
bool ParseStep(const json& j, Step* step, const std::string& where, std::string* error) {
  step->where = where;
  if (!j.is_object()) {
    *error = where + ": a step is an object";
    return false;
  }
  if (j.contains("expect")) return ParseExpect(j, step, where, error);
  if (j.contains("send")) return ParseSend(j, step, where, error);
  if (j.contains("send_raw")) return ParseSendRaw(j, step, where, error);
  if (j.contains("batch")) return ParseBatch(j, step, where, error);
  if (j.contains("split")) {
    if (!OnlyKeys(j, {"split", "piece_pause_ms"}, where, error)) return false;
    step->kind = StepKind::Split;
    // Piece sizes go up to 1048576 bytes; 0 is valid and means that writes are not cut.
    if (!j["split"].is_number_integer() || j["split"].get<int64_t>() < 0 || j["split"].get<int64_t>() > (1 << 20)) {
      *error = where + ": split takes a piece size in bytes (0: whole writes)";
      return false;
    }
    step->pieceSize = j["split"].get<size_t>();
    return GetMs(j, "piece_pause_ms", &step->piecePause, where, error);
  }
  if (j.contains("pause_ms")) {
    if (!OnlyKeys(j, {"pause_ms"}, where, error)) return false;
    step->kind = StepKind::Pause;
    return GetMs(j, "pause_ms", &step->pause, where, error);
  }
  for (const char* key : {"drop", "close"}) {
    if (!j.contains(key)) continue;
    if (!OnlyKeys(j, {key}, where, error)) return false;
    // Only true is accepted, so {"drop": false} is an error and not a step that does nothing.
    if (!(j[key].is_boolean() && j[key].get<bool>())) {
      *error = where + ": " + key + " takes true";
      return false;
    }
    // The string_view makes this a comparison of text; comparing the char pointers directly would
    // compare addresses.
    step->kind = std::string_view(key) == "drop" ? StepKind::Drop : StepKind::Close;
    return true;
  }
  *error = where + ": a step needs one of expect, send, send_raw, batch, split, pause_ms, drop, close";
  return false;
}

// Accepts a plain list of steps or an object with steps and then. The list form, like an object
// without then, keeps the ending that a new Script starts with.
bool ParseScript(const json& j, Script* script, const std::string& where, std::string* error) {
  const json* steps = &j;
  if (j.is_object()) {
    if (!OnlyKeys(j, {"steps", "then"}, where, error)) return false;
    if (j.contains("then")) {
      const std::string then = j["then"].is_string() ? j["then"].get<std::string>() : "";
      if (then == "idle") script->then = Then::Idle;
      else if (then == "serve") script->then = Then::Serve;
      else if (then == "close") script->then = Then::Close;
      else {
        *error = where + ": then takes \"idle\", \"serve\" or \"close\"";
        return false;
      }
    }
    // Static, because steps keeps pointing to it after this block ends. It lets a script consist
    // of then alone, with no steps.
    static const json kEmpty = json::array();
    steps = j.contains("steps") ? &j["steps"] : &kEmpty;
  }
  // Covers both forms: a script that is neither an object nor a list arrives here as well.
  if (!steps->is_array()) {
    *error = where + ": steps take a list";
    return false;
  }
  for (size_t i = 0; i < steps->size(); ++i) {
    Step step;
    if (!ParseStep((*steps)[i], &step, where + " step " + std::to_string(i + 1), error)) return false;
    script->steps.push_back(std::move(step));
  }
  return true;
}

// Reads an optional value whose C++ type sets what JSON may hold; a missing key leaves the default
// in out. Whole numbers pass for floating-point targets, but 3.0 is refused for an integer target.
template <class T>
bool Read(const json& j, const char* key, T* out, const std::string& where, std::string* error) {
  if (!j.contains(key)) return true;
  const json& v = j[key];
  bool ok = false;
  // The tests run at compile time and bool has to come before the integers, as std::in_range does
  // not accept bool. Unsigned JSON numbers are compared as uint64, since a value above the int64
  // maximum would otherwise turn negative. For a uint8_t target, 300 and -1 both fail.
  if constexpr (std::is_same_v<T, bool>) ok = v.is_boolean();
  else if constexpr (std::is_same_v<T, std::string>) ok = v.is_string();
  else if constexpr (std::is_floating_point_v<T>) ok = v.is_number();
  else if (v.is_number_unsigned()) ok = std::in_range<T>(v.get<uint64_t>());
  else ok = v.is_number_integer() && std::in_range<T>(v.get<int64_t>());
  if (!ok) {
    *error = where + ": " + key + " has the wrong type or range";
    return false;
  }
  *out = v.get<T>();
  return true;
}

// The world's optional list `key` of seeds, each an object that `readOne` fills; a given list
// replaces the default one.
template <class Seed, class ReadOne>
bool ReadSeeds(const json& j, const char* key, const char* noun, std::vector<Seed>* seeds, std::string* error,
               ReadOne readOne) {
  if (!j.contains(key)) return true;
  const json& list = j[key];
  if (!list.is_array()) {
    *error = std::string("world: ") + key + " take a list";
    return false;
  }
  // Cleared as soon as a list is given, so an empty list means no seeds at all and not the default
  // ones.
  seeds->clear();
  for (size_t i = 0; i < list.size(); ++i) {
    const json& item = list[i];
    const std::string at = std::string("world ") + noun + " " + std::to_string(i + 1);
    Seed seed;
    if (!item.is_object() || !readOne(item, seed, at, error)) {
      // readOne writes its own message when it fails, while an item that is not an object leaves
      // error empty. That distinction needs error to be empty on entry, which Parse ensures.
      if (error->empty()) *error = at + ": expected an object";
      return false;
    }
    seeds->push_back(std::move(seed));
  }
  return true;
}

// Overwrites only the settings that are given; the others keep the defaults of World. Key names
// are checked first, then types and ranges, then the two lists of seeds.
bool ParseWorld(const json& j, World* world, std::string* error) {
  const std::string where = "world";
  if (!j.is_object()) {
    *error = "world: expected an object";
    return false;
  }
  if (!OnlyKeys(j, {"scene_cfg_id", "server_time_zone", "player_config_id", "stage_id", "max_roles", "roles", "objects",
                    "time_check_after_ready", "compress_from"},
                where, error))
    return false;
  if (!Read(j, "scene_cfg_id", &world->sceneCfgId, where, error) ||
      !Read(j, "server_time_zone", &world->serverTimeZone, where, error) ||
      !Read(j, "player_config_id", &world->playerConfigId, where, error) ||
      !Read(j, "stage_id", &world->stageId, where, error) ||
      !Read(j, "max_roles", &world->maxRoles, where, error) ||
      !Read(j, "time_check_after_ready", &world->timeCheckAfterReady, where, error) ||
      !Read(j, "compress_from", &world->compressFrom, where, error))
    return false;
  // Read only guarantees that the number fits the member's type; the allowed range of 0 to 64 is
  // enforced here.
  if (world->maxRoles < 0 || world->maxRoles > 64) {
    *error = "world: max_roles takes 0 to 64";
    return false;
  }
  return ReadSeeds(j, "roles", "role", &world->roles, error,
                   [](const json& r, RoleSeed& seed, const std::string& at, std::string* error) {
                     // For roles and objects, name is a real value that is read, while elsewhere
                     // OnlyKeys lets it pass as a note for the reader.
                     return OnlyKeys(r, {"index", "name", "config_id"}, at, error) &&
                            Read(r, "index", &seed.index, at, error) && Read(r, "name", &seed.name, at, error) &&
                            Read(r, "config_id", &seed.configId, at, error);
                   }) &&
         ReadSeeds(j, "objects", "object", &world->objects, error,
                   [](const json& o, ObjectSeed& seed, const std::string& at, std::string* error) {
                     return OnlyKeys(o, {"id", "config_id", "name", "x", "y", "z", "o", "model"}, at, error) &&
                            Read(o, "id", &seed.id, at, error) && Read(o, "config_id", &seed.configId, at, error) &&
                            Read(o, "name", &seed.name, at, error) && Read(o, "x", &seed.x, at, error) &&
                            Read(o, "y", &seed.y, at, error) && Read(o, "z", &seed.z, at, error) &&
                            Read(o, "o", &seed.o, at, error) && Read(o, "model", &seed.model, at, error);
                   });
}

// Creates one script without steps that goes straight to Then::Serve. The static is built once and
// every caller gets the same pointer, which IsDefault depends on; the data is const, so sharing it
// needs no copies.
std::shared_ptr<const Scenario::Data> DefaultData() {
  static const std::shared_ptr<const Scenario::Data> data = [] {
    auto d = std::make_shared<Scenario::Data>();
    d->scripts.push_back(Script{{}, Then::Serve});
    return d;
  }();
  return data;
}

}  // namespace

Scenario::Scenario() : data_(DefaultData()) {}

// Compares pointers, not contents. A scenario that gives only a world still counts as default,
// while one that spells out the same script as the default does not.
bool Scenario::IsDefault() const { return data_ == DefaultData(); }

// At least 1 for a default or parsed scenario, as Parse refuses an empty list of connections.
size_t Scenario::ScriptCount() const { return data_->scripts.size(); }

// Returns a complete scenario or nullopt with the reason in error, which may be null if the caller
// does not want it. JSON comments are allowed in the text.
std::optional<Scenario> Scenario::Parse(std::string_view text, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  // Clears what an earlier call may have left, since ReadSeeds takes a non-empty text as a message
  // that was already written.
  error->clear();
  const json j = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (j.is_discarded()) {
    *error = "not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    *error = "a scenario is a JSON object";
    return std::nullopt;
  }
  if (!OnlyKeys(j, {"world", "steps", "then", "connections"}, "scenario", error)) return std::nullopt;
  Scenario scenario;
  if (j.contains("world") && !ParseWorld(j["world"], &scenario.world_, error)) return std::nullopt;
  // True for the short form, in which steps and then stand at the top level and describe one
  // script. With neither this form nor connections, the default data from the constructor stays in
  // place.
  const bool single = j.contains("steps") || j.contains("then");
  if (single && j.contains("connections")) {
    *error = "scenario: give either steps (one script for every connection) or connections";
    return std::nullopt;
  }
  if (single || j.contains("connections")) {
    auto data = std::make_shared<Data>();
    if (single) {
      // Copies just the two script keys into an object of their own, because ParseScript would
      // refuse world and the other top-level keys as unknown.
      json script = json::object();
      if (j.contains("steps")) script["steps"] = j["steps"];
      if (j.contains("then")) script["then"] = j["then"];
      data->scripts.emplace_back();
      if (!ParseScript(script, &data->scripts.back(), "script 1", error)) return std::nullopt;
    } else {
      const json& list = j["connections"];
      if (!list.is_array() || list.empty()) {
        *error = "scenario: connections take a non-empty list of scripts";
        return std::nullopt;
      }
      for (size_t i = 0; i < list.size(); ++i) {
        // The script is added first and filled in place. The pointer from back() stays valid, as
        // the vector does not grow until ParseScript has returned.
        data->scripts.emplace_back();
        if (!ParseScript(list[i], &data->scripts.back(), "script " + std::to_string(i + 1), error)) return std::nullopt;
      }
    }
    // Replaces the default only after every script has parsed; from here on the data is shared as
    // const.
    scenario.data_ = std::move(data);
  }
  return scenario;
}

// Reads the whole file and leaves the rest to Parse. Messages from Parse get the path in front, so
// they read like "file: script 1 step 2: ...".
std::optional<Scenario> Scenario::Load(const std::filesystem::path& path, std::string* error) {
  std::string scratch;
  // Needed here as well as in Parse, because error is read again below to put the path in front.
  if (!error) error = &scratch;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto scenario = Parse(text.str(), error);
  if (!scenario) *error = path.string() + ": " + *error;
  return scenario;
}

}  // namespace gameserver
