#pragma once
// Which message travels with which opcode, in both directions, as the protocol fixes it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

namespace gameserver {

// Client requests: opcodes 2 to 10. Nullptr for every other opcode (1 carries no message).
const google::protobuf::Message* ClientPrototype(uint8_t opcode);
std::optional<uint8_t> ClientOpcode(std::string_view typeName);

// Server messages: opcodes 101 to 141 and the compressed twins 201 to 206. Nullptr for opcodes
// that carry no message (105, 145 and the gaps).
const google::protobuf::Message* ServerPrototype(uint8_t opcode);
// The opcode a server message type goes with; `compressed` asks for its twin above 200, which
// only six types have.
std::optional<uint8_t> ServerOpcode(std::string_view typeName, bool compressed);

// Any message type of the protocol by its name ("LoginSuccessMsg"), nullptr when unknown.
const google::protobuf::Message* PrototypeByName(std::string_view typeName);

// Parses `body` as a new message of the prototype's type; nullptr when it does not parse.
std::unique_ptr<google::protobuf::Message> ParseAs(const google::protobuf::Message& prototype,
                                                   const uint8_t* body, size_t size);

// The message as one line of JSON with the schema's field names (64-bit integers as strings,
// as the JSON mapping writes them).
std::string TextForm(const google::protobuf::Message& message);
// The text form for log lines: session ids and tokens show only their length.
std::string LogForm(const google::protobuf::Message& message);

}  // namespace gameserver
