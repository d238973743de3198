/*
 * Gives typed access to lists of engine::Value. The reader fetches elements by index and the
 * writer adds to its list; both have a position that Seek moves, but the reads and writes here
 * don't consult it. The wrapper instead reads in sequence through its own cursor and shares
 * ownership of its list. Typed reads go through Exact, which throws when the element doesn't hold
 * the requested type, with a few exceptions for int32 and none values.
 */
#include "net/quick_list.h"

#include "net/boxed_value.h"

namespace {

// Works out a new position without limiting it to the list: at position 3 of 10, offset -2 gives
// -2 from Begin, 1 from Current and 8 from End.
int32_t SeekTarget(int32_t position, int32_t count, int32_t offset, SeekOrigin origin, bool* moved) {
  int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin: base = 0; break;
    case SeekOrigin::Current: base = position; break;
    case SeekOrigin::End: base = count; break;
    // An unknown origin reports that nothing moved, and the caller keeps its position.
    default: *moved = false; return position;
  }
  *moved = true;
  // Added in 64 bits, then clamped to the int32 range, so extreme offsets can't wrap around.
  int64_t p = base + offset;
  p = std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(p);
}

// Returns a reference into `v` itself, so it is good only as long as that element is. The error
// names the kind actually held.
template <class T>
const T& Exact(const engine::Value& v) {
  if (const T* p = UnboxExact<T>(v)) return *p;
  throw engine::BadValueCast(std::string("QuickList element holds ") + engine::Value::KindName(v.kind()) +
                             ", not the requested type");
}

}  // namespace

void QuickListReader::Seek(int32_t offset, SeekOrigin origin) {
  bool moved = false;
  int32_t p = SeekTarget(m_position, Length(), offset, origin, &moved);
  if (moved) m_position = p;
}

// Shared by all the reader's Read methods, so a missing list gives the same out_of_range error in
// each.
const engine::Value& QuickListReader::At(int32_t index) const {
  if (m_underlyList == nullptr) throw std::out_of_range("QuickListReader has no list");
  return (*m_underlyList)[index];
}

int8_t QuickListReader::ReadInt8(int32_t index) const { return Exact<int8_t>(At(index)); }
int16_t QuickListReader::ReadInt16(int32_t index) const { return Exact<int16_t>(At(index)); }
int32_t QuickListReader::ReadInt32(int32_t index) const { return Exact<int32_t>(At(index)); }
int64_t QuickListReader::ReadInt64(int32_t index) const { return Exact<int64_t>(At(index)); }
uint16_t QuickListReader::ReadUInt16(int32_t index) const { return Exact<uint16_t>(At(index)); }
uint32_t QuickListReader::ReadUInt32(int32_t index) const { return Exact<uint32_t>(At(index)); }
uint64_t QuickListReader::ReadUInt64(int32_t index) const { return Exact<uint64_t>(At(index)); }
float QuickListReader::ReadFloat(int32_t index) const { return Exact<float>(At(index)); }
double QuickListReader::ReadDouble(int32_t index) const { return Exact<double>(At(index)); }

uint8_t QuickListReader::ReadUInt8(int32_t index) const {
  const engine::Value& v = At(index);
  // An int32 element is accepted too and cut to its low byte: 300 reads as 44 and -1 as 255.
  if (const int32_t* i = v.TryGet<int32_t>()) return static_cast<uint8_t>(*i);
  return Exact<uint8_t>(v);
}

bool QuickListReader::ReadBool(int32_t index) const {
  const engine::Value& v = At(index);
  // An int32 element counts as a flag: 0 is false, any other value true.
  if (const int32_t* i = v.TryGet<int32_t>()) return *i != 0;
  return Exact<bool>(v);
}

std::string QuickListReader::ReadString(int32_t index) const {
  const engine::Value& v = At(index);
  // A none element reads as an empty string instead of throwing, so the caller can't tell the two
  // apart.
  if (v.IsNone()) return {};
  return Exact<std::string>(v);
}

engine::Value QuickListReader::ReadObject(int32_t index) const { return At(index); }

void QuickListWriter::Seek(int32_t offset, SeekOrigin origin) {
  bool moved = false;
  int32_t p = SeekTarget(m_position, Length(), offset, origin, &moved);
  if (moved) m_position = p;
}

// The one place where the writer checks for a missing list; every Write method goes through it.
BoxedList& QuickListWriter::List() const {
  if (m_underlyList == nullptr) throw std::out_of_range("QuickListWriter has no list");
  return *m_underlyList;
}

void QuickListWriter::WriteInt8(int8_t v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteInt16(int16_t v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteInt32(int32_t v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteInt64(int64_t v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteUInt8(uint8_t v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteUInt16(uint16_t v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteUInt32(uint32_t v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteUInt64(uint64_t v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteFloat(float v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteDouble(double v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteBool(bool v) { List().Add(BoxValue(v)); }
void QuickListWriter::WriteString(std::string v) { List().Add(engine::Value(std::move(v))); }
void QuickListWriter::WriteObject(engine::Value v) { List().Add(std::move(v)); }

std::shared_ptr<QuickListWapper> QuickListWapper::Create(std::shared_ptr<BoxedList> list) {
  return std::make_shared<QuickListWapper>(std::move(list));
}

// A null list is replaced by a new empty one, so the other methods can use m_list without a check.
QuickListWapper::QuickListWapper(std::shared_ptr<BoxedList> list)
    : m_list(list ? std::move(list) : std::make_shared<BoxedList>()) {}

// The cursor moves before the caller checks the type, so a read that throws for a wrong type has
// still used up its element. With two elements, the third call throws and leaves the cursor at 2.
const engine::Value& QuickListWapper::Next() {
  if (m_index >= m_list->Count()) throw std::out_of_range("list.Count");
  return (*m_list)[m_index++];
}

int32_t QuickListWapper::ReadInt() { return Exact<int32_t>(Next()); }
int64_t QuickListWapper::ReadInt64() { return Exact<int64_t>(Next()); }
float QuickListWapper::ReadFloat() { return Exact<float>(Next()); }
std::string QuickListWapper::ReadString() {
  const engine::Value& v = Next();
  // As in QuickListReader, none reads as an empty string; the element is consumed all the same.
  if (v.IsNone()) return {};
  return Exact<std::string>(v);
}
// Writing leaves m_index alone, so reads carry on from the element where they stopped.
void QuickListWapper::WriteInt(int32_t v) { m_list->Add(engine::Value(v)); }
void QuickListWapper::WriteInt64(int64_t v) { m_list->Add(engine::Value(v)); }
void QuickListWapper::WriteFloat(float v) { m_list->Add(engine::Value(v)); }
void QuickListWapper::WriteString(std::string v) { m_list->Add(engine::Value(std::move(v))); }
