/*
 * Translates between engine values and the protocol's type-tagged argument items, and offers a
 * wrapper that reads and appends such items in sequence. Decoding passes every payload field to
 * Convert, which picks one by type tag; encoding in ReadObject picks the tag from the value's
 * kind. Unsupported types give an empty optional from the TryToObject pair and an exception from
 * ToObject and ReadObject. The wrapper reads through a cursor, while its writes go to the end of
 * the list.
 */
#include "net/var_list_util.h"

#include <utility>

using QVEngineProtocol::VarListDataTypes;

namespace {

// Only the field matching the type is used; the others are ignored, whatever they hold.
std::optional<engine::Value> Convert(int32_t type, int32_t intVal, int64_t int64Val, float floatVal,
                                     double doubleVal, const std::string& stringVal) {
  switch (type) {
    // BYTE and WORD travel in the 32-bit field and are narrowed here, so an intval of 300 tagged
    // BYTE becomes 44.
    case QVEngineProtocol::BYTE: return BoxValue(static_cast<uint8_t>(intVal));
    case QVEngineProtocol::WORD: return BoxValue(static_cast<int16_t>(intVal));
    case QVEngineProtocol::DWORD: return engine::Value(intVal);
    case QVEngineProtocol::QWORD:
    // Both tags produce a plain int64 value, so an OBJECT that is decoded and encoded again goes
    // out as QWORD.
    case QVEngineProtocol::OBJECT: return engine::Value(int64Val);
    case QVEngineProtocol::FLOAT: return engine::Value(floatVal);
    case QVEngineProtocol::DOUBLE: return engine::Value(doubleVal);
    case QVEngineProtocol::STRING: return engine::Value(stringVal);
    default: return std::nullopt;
  }
}

// Being noreturn, it lets the ToObject overloads dereference their optional straight after the
// check.
[[noreturn]] void ThrowType(int32_t type) {
  throw NotSupportedError("[VarListUtil] Value type " + std::to_string(type) + " is not supported");
}

}  // namespace

std::optional<engine::Value> VarListUtil::TryToObject(const QVEngineProtocol::VarListItem& item) {
  return Convert(item.type(), item.intval(), item.int64val(), item.floatval(), item.doubleval(), item.stringval());
}

// The type comes from the caller here, not from the data, so a wrong one silently selects another
// field.
std::optional<engine::Value> VarListUtil::TryToObject(const QVEngineProtocol::VarData& value, int32_t type) {
  return Convert(type, value.intval(), value.int64val(), value.floatval(), value.doubleval(), value.stringval());
}

engine::Value VarListUtil::ToObject(const QVEngineProtocol::VarListItem& item) {
  auto v = TryToObject(item);
  if (!v) ThrowType(item.type());
  return std::move(*v);
}

engine::Value VarListUtil::ToObject(const QVEngineProtocol::VarData& value, int32_t type) {
  auto v = TryToObject(value, type);
  if (!v) ThrowType(type);
  return std::move(*v);
}

// Fills the item from the value, the reverse of ToObject.
void VarListUtil::ReadObject(QVEngineProtocol::VarListItem& item, const engine::Value& value) {
  // Clearing first keeps a reused item from carrying an old payload beside the new one. It also
  // means that an unsupported value leaves the item empty when the exception is thrown.
  item.Clear();
  auto set = [&item](VarListDataTypes type, int32_t v) {
    item.set_type(type);
    item.set_intval(v);
  };
  // There is no boolean tag, so true is sent as BYTE 1 and decodes as a uint8, not a bool.
  if (const bool* b = value.TryGet<bool>()) return set(QVEngineProtocol::BYTE, *b ? 1 : 0);
  if (const uint8_t* u8 = value.TryGet<uint8_t>()) return set(QVEngineProtocol::BYTE, *u8);
  if (const int16_t* i16 = value.TryGet<int16_t>()) return set(QVEngineProtocol::WORD, *i16);
  if (const uint16_t* u16 = value.TryGet<uint16_t>()) return set(QVEngineProtocol::WORD, *u16);
  if (const int32_t* i32 = value.TryGet<int32_t>()) return set(QVEngineProtocol::DWORD, *i32);
  // The bits are kept, not the number: 4294967295 is stored as -1, and a reader must cast back to
  // unsigned. The uint64 case below works the same way.
  if (const uint32_t* u32 = value.TryGet<uint32_t>()) return set(QVEngineProtocol::DWORD, static_cast<int32_t>(*u32));
  if (const int64_t* i64 = value.TryGet<int64_t>()) {
    item.set_type(QVEngineProtocol::QWORD);
    item.set_int64val(*i64);
    return;
  }
  if (const uint64_t* u64 = value.TryGet<uint64_t>()) {
    item.set_type(QVEngineProtocol::QWORD);
    item.set_int64val(static_cast<int64_t>(*u64));
    return;
  }
  if (const float* f = value.TryGet<float>()) {
    item.set_type(QVEngineProtocol::FLOAT);
    item.set_floatval(*f);
    return;
  }
  if (const double* d = value.TryGet<double>()) {
    item.set_type(QVEngineProtocol::DOUBLE);
    item.set_doubleval(*d);
    return;
  }
  if (const std::string* s = value.TryGet<std::string>()) {
    item.set_type(QVEngineProtocol::STRING);
    item.set_stringval(*s);
    return;
  }
  throw NotSupportedError(std::string("[VarListUtil] Argument of kind ") + engine::Value::KindName(value.kind()) +
                          " is not supported");
}

void VarListUtil::WriteArg(QVEngineProtocol::VarList& list, const engine::Value& value) {
  QVEngineProtocol::VarListItem item;
  // Filled before the list grows, so an unsupported value throws without leaving a blank argument
  // behind.
  ReadObject(item, value);
  *list.add_args() = std::move(item);
}

std::shared_ptr<VarListWapper> VarListWapper::CreateWapper() {
  // The cursor starts at 1, so reads skip argument 0; writes still fill the list from position 0.
  return std::make_shared<VarListWapper>(std::make_shared<QVEngineProtocol::VarList>(), 1);
}

// A list passed in is shared, so appends are visible to its other holders; null is replaced by a
// new empty list.
VarListWapper::VarListWapper(std::shared_ptr<QVEngineProtocol::VarList> list, int32_t startIndex)
    : varList(list ? std::move(list) : std::make_shared<QVEngineProtocol::VarList>()), index(startIndex) {}

const QVEngineProtocol::VarListItem& VarListWapper::Next() {
  // The size is checked on each call, so items appended later become readable. A failed read
  // throws without moving the cursor.
  if (index < 0 || index >= varList->args_size()) throw std::out_of_range("varList.Args.Count");
  return varList->args(index++);
}

// These readers do not check the item's tag: ReadInt on a STRING item returns the unset field's
// default and still advances. Callers must read in the order and types that were written.
int32_t VarListWapper::ReadInt() { return Next().intval(); }
int64_t VarListWapper::ReadInt64() { return Next().int64val(); }
float VarListWapper::ReadFloat() { return Next().floatval(); }
std::string VarListWapper::ReadString() { return Next().stringval(); }

// Appends at the end without touching the cursor; the tag set here is the one Convert needs to
// pick the same field.
void VarListWapper::WriteInt(int32_t v) {
  auto* item = varList->add_args();
  item->set_type(QVEngineProtocol::DWORD);
  item->set_intval(v);
}
void VarListWapper::WriteInt64(int64_t v) {
  auto* item = varList->add_args();
  item->set_type(QVEngineProtocol::QWORD);
  item->set_int64val(v);
}
void VarListWapper::WriteFloat(float v) {
  auto* item = varList->add_args();
  item->set_type(QVEngineProtocol::FLOAT);
  item->set_floatval(v);
}
void VarListWapper::WriteString(std::string v) {
  auto* item = varList->add_args();
  item->set_type(QVEngineProtocol::STRING);
  // v is the method's own copy, so its buffer can be moved into the message.
  item->set_stringval(std::move(v));
}
