#pragma once
// Parsed form of a scenario: checked once when it is read, so running it cannot meet a bad name.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>

#include "gameserver/scenario.h"
#include "quicklz/quicklz.h"

namespace QVEngineProtocol {
class VarList;
}

namespace gameserver {

// One item of a custom message's argument list: to send, or to expect.
struct ArgPattern {
  int type = -1;          // VarListDataTypes; -1 in an expectation: any type
  bool anyValue = false;  // expectation: only the type (or nothing) is checked
  nlohmann::json value;   // number or string; "$now" and "$argN" are filled in when sent
};

enum class StepKind { Expect, Send, SendRaw, Batch, Split, Pause, Drop, Close };

struct Step {
  StepKind kind = StepKind::Pause;
  std::string where;  // "script 1 step 3", for failure lines

  // Expect: a client message of this opcode (and custom command), whose fields match.
  uint8_t opcode = 0;
  const google::protobuf::Message* prototype = nullptr;  // nullptr: an opcode without a message
  nlohmann::json fields;                                 // object pattern, or null
  std::optional<int32_t> command;
  std::optional<std::vector<ArgPattern>> args;
  std::chrono::milliseconds timeout{5000};

  // Send: the message with its fields set; custom arguments are added when it is sent.
  std::shared_ptr<const google::protobuf::Message> message;
  quicklz::Level level = quicklz::Level::Fast;

  // SendRaw.
  std::vector<uint8_t> bytes;

  // Batch: sends written as one write.
  std::vector<Step> parts;

  // Split: later writes go out in pieces of this size (0: whole), with a pause between pieces.
  size_t pieceSize = 0;
  std::chrono::milliseconds piecePause{0};

  // Pause.
  std::chrono::milliseconds pause{0};
};

enum class Then { Idle, Serve, Close };

struct Script {
  std::vector<Step> steps;
  Then then = Then::Idle;
};

struct Scenario::Data {
  std::vector<Script> scripts;  // connection k runs scripts[min(k, size - 1)]
};

// Checks a field pattern against a message type: every name exists and every shape fits.
bool CheckPattern(const google::protobuf::Descriptor* type, const nlohmann::json& pattern, const std::string& path,
                  std::string* error);
// True when every field the pattern names holds what it says. `why` gets the first difference.
bool MatchFields(const google::protobuf::Message& message, const nlohmann::json& pattern, const std::string& path,
                 std::string* why);
// The arguments of a custom envelope's value list, after item 0 (the command id).
bool MatchArgs(const QVEngineProtocol::VarList& list, const std::vector<ArgPattern>& args, std::string* why);
// Item 0's integer of a client or server custom envelope; nullopt for other messages or an
// envelope without items.
std::optional<int32_t> CommandOf(const google::protobuf::Message& message);
// A value list of the command id (a DWORD) and the arguments. "$now" is `nowMs`, "$argN" the
// N-th argument of `lastClientArgs` (the last client custom message a script matched).
bool BuildArgs(int32_t command, const std::vector<ArgPattern>& args, const QVEngineProtocol::VarList* lastClientArgs,
               int64_t nowMs, QVEngineProtocol::VarList* out, std::string* error);
const char* TypeName(int varListType);

// Reads one argument in the forms the format allows: 7, "text", 1.5, {"QWORD": 5}, {"type": "QWORD"}, "*".
bool ParseArg(const nlohmann::json& j, bool expectation, ArgPattern* out, std::string* error);

}  // namespace gameserver
