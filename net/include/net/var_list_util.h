#pragma once
// Conversions between protocol value items and boxed values, and the scripts' cursor over a
// value list.
//
// Sending (ReadObject, WriteArg): bool and uint8 -> BYTE, int16 and uint16 -> WORD, int32 and
// uint32 -> DWORD, int64 and uint64 -> QWORD (unsigned values keep their bit pattern), float,
// double, string as themselves; anything else (int8, char, arrays, payloads, none) is a
// NotSupportedError and nothing is appended. Enumerations go through BoxValue, which boxes
// their underlying integer.
//
// Receiving table values (ToObject): BYTE -> uint8 from the low 8 bits of intVal, WORD -> int16
// from the low 16 bits, DWORD -> int32, QWORD and OBJECT -> int64, FLOAT, DOUBLE, STRING as
// themselves; UNKNOWN, USER_DATA and undefined numbers are a NotSupportedError (TryToObject
// gives nullopt instead, for callers applying server data).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/value.h"
#include "net/boxed_value.h"
#include "net/net_errors.h"
#include "net/protocol.h"

class VarListUtil {
 public:
  VarListUtil() = delete;

  static engine::Value ToObject(const QVEngineProtocol::VarListItem& item);
  static engine::Value ToObject(const QVEngineProtocol::VarData& value, int32_t type);
  static std::optional<engine::Value> TryToObject(const QVEngineProtocol::VarListItem& item);
  static std::optional<engine::Value> TryToObject(const QVEngineProtocol::VarData& value, int32_t type);

  // Fills `item` (cleared first) from a boxed value by the sending rows.
  static void ReadObject(QVEngineProtocol::VarListItem& item, const engine::Value& value);

  // Appends one item for `value`; on a NotSupportedError the list is unchanged.
  static void WriteArg(QVEngineProtocol::VarList& list, const engine::Value& value);
  template <class T>
  static void WriteArg(QVEngineProtocol::VarList& list, T value) {
    WriteArg(list, BoxValue(value));
  }
};

// Reads items by running index, whatever their type, and appends DWORD, QWORD, FLOAT and
// STRING items. A read at or past the end is a std::out_of_range naming "varList.Args.Count".
class VarListWapper {
 public:
  // A cursor over a new empty list, at index 1 (past a custom message's command id).
  static std::shared_ptr<VarListWapper> CreateWapper();
  VarListWapper(std::shared_ptr<QVEngineProtocol::VarList> list, int32_t index);

  int32_t ReadInt();
  int64_t ReadInt64();
  float ReadFloat();
  std::string ReadString();
  void WriteInt(int32_t v);
  void WriteInt64(int64_t v);
  void WriteFloat(float v);
  void WriteString(std::string v);

  std::shared_ptr<QVEngineProtocol::VarList> varList;
  int32_t index = 0;

 private:
  const QVEngineProtocol::VarListItem& Next();
};
