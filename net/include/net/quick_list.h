#pragma once
// QuickList: the light growable array that carries custom-message arguments as boxed values
// and backs the record pools; QuickListReader/QuickListWriter: cursor records over a list of
// boxed values; QuickListWapper: the scripts' running reader and writer.
//
// Element access is checked against the count (slots past it hold nothing), and a read of an
// element of another kind is an engine::BadValueCast; neither changes the list.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/value.h"

template <class T>
class QuickList {
 public:
  QuickList() : QuickList(8) {}
  explicit QuickList(int32_t capacity) {
    if (capacity < 0) throw std::invalid_argument("QuickList capacity must not be negative");
    if (capacity > 0) Reallocate(capacity);
  }
  QuickList(const QuickList& o) { CopyFrom(o); }
  QuickList& operator=(const QuickList& o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }
  QuickList(QuickList&& o) noexcept
      : m_buffer(std::move(o.m_buffer)), m_capacity(std::exchange(o.m_capacity, 0)), m_size(std::exchange(o.m_size, 0)) {}
  QuickList& operator=(QuickList&& o) noexcept {
    m_buffer = std::move(o.m_buffer);
    m_capacity = std::exchange(o.m_capacity, 0);
    m_size = std::exchange(o.m_size, 0);
    return *this;
  }

  int32_t Count() const { return m_size; }
  int32_t Capacity() const { return m_capacity; }
  bool HasBuffer() const { return m_buffer != nullptr; }

  void Add(T item) {
    if (m_buffer == nullptr || m_size == m_capacity) AllocateMore();
    m_buffer[m_size++] = std::move(item);
  }

  // Doubles the capacity, never below 32 slots.
  void AllocateMore() {
    int64_t next = m_buffer == nullptr ? 32 : std::max<int64_t>(int64_t{m_capacity} * 2, 32);
    Reallocate(Clamp(next));
  }

  // Grows to the next power of two at or above `c` when the buffer is smaller than `c`.
  void EnsureCapacity(int32_t c) {
    if (m_buffer != nullptr && m_capacity >= c) return;
    int64_t p = 1;
    while (p < c) p <<= 1;
    Reallocate(Clamp(p));
  }

  // Count 0; the buffer stays for reuse.
  void Clear() {
    for (int32_t i = 0; i < m_size; ++i) m_buffer[i] = T{};
    m_size = 0;
  }

  // Count 0 and the buffer dropped.
  void Release() {
    m_buffer.reset();
    m_capacity = 0;
    m_size = 0;
  }

  // Removes the first element equal to `item`; false when there is none.
  bool Remove(const T& item) {
    for (int32_t i = 0; i < m_size; ++i) {
      if (m_buffer[i] == item) {
        RemoveAt(i);
        return true;
      }
    }
    return false;
  }

  // Indexes outside the elements do nothing.
  void RemoveAt(int32_t index) {
    if (index < 0 || index >= m_size) return;
    std::move(&m_buffer[index + 1], &m_buffer[m_size], &m_buffer[index]);
    --m_size;
    m_buffer[m_size] = T{};
  }

  // Shrinks the buffer to the count (dropping it when empty).
  void Trim() {
    if (m_size == 0) {
      Release();
    } else if (m_size < m_capacity) {
      Reallocate(m_size);
    }
  }

  // Trims, then returns the buffer itself (empty when the list is).
  std::span<T> ToArray() {
    Trim();
    return m_buffer == nullptr ? std::span<T>() : std::span<T>(m_buffer.get(), static_cast<size_t>(m_size));
  }

  T& operator[](int32_t i) { return m_buffer[Checked(i)]; }
  const T& operator[](int32_t i) const { return m_buffer[Checked(i)]; }

  T* begin() { return m_buffer.get(); }
  T* end() { return m_buffer.get() + m_size; }
  const T* begin() const { return m_buffer.get(); }
  const T* end() const { return m_buffer.get() + m_size; }

 private:
  static int32_t Clamp(int64_t c) {
    return static_cast<int32_t>(std::min<int64_t>(c, std::numeric_limits<int32_t>::max()));
  }
  size_t Checked(int32_t i) const {
    if (i < 0 || i >= m_size) throw std::out_of_range("QuickList index " + std::to_string(i) + " outside count " + std::to_string(m_size));
    return static_cast<size_t>(i);
  }
  void Reallocate(int32_t capacity) {
    if (capacity < m_size) throw std::length_error("QuickList is full");
    auto next = std::make_unique<T[]>(static_cast<size_t>(capacity));
    for (int32_t i = 0; i < m_size; ++i) next[i] = std::move(m_buffer[i]);
    m_buffer = std::move(next);
    m_capacity = capacity;
  }
  void CopyFrom(const QuickList& o) {
    m_buffer.reset();
    m_capacity = 0;
    m_size = 0;
    if (o.m_buffer == nullptr) return;
    Reallocate(o.m_capacity);
    for (int32_t i = 0; i < o.m_size; ++i) m_buffer[i] = o.m_buffer[i];
    m_size = o.m_size;
  }

  std::unique_ptr<T[]> m_buffer;
  int32_t m_capacity = 0;
  int32_t m_size = 0;
};

using BoxedList = QuickList<engine::Value>;

enum class SeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

// Typed reads of a list of boxed values. Each read takes exactly the kind it names, except that
// ReadUInt8 and ReadBool also take a boxed int32 (received custom messages carry every integer
// up to 32 bits as one). The list must outlive the reader.
class QuickListReader {
 public:
  QuickListReader() = default;
  explicit QuickListReader(const BoxedList* list) : m_underlyList(list) {}
  void SetData(const BoxedList* list, int32_t position) {
    m_underlyList = list;
    m_position = position;
  }
  int32_t Position() const { return m_position; }
  int32_t Length() const { return m_underlyList ? m_underlyList->Count() : 0; }
  void Seek(int32_t offset, SeekOrigin origin);

  int8_t ReadInt8(int32_t index) const;
  int16_t ReadInt16(int32_t index) const;
  int32_t ReadInt32(int32_t index) const;
  int64_t ReadInt64(int32_t index) const;
  uint8_t ReadUInt8(int32_t index) const;
  uint16_t ReadUInt16(int32_t index) const;
  uint32_t ReadUInt32(int32_t index) const;
  uint64_t ReadUInt64(int32_t index) const;
  float ReadFloat(int32_t index) const;
  double ReadDouble(int32_t index) const;
  bool ReadBool(int32_t index) const;
  std::string ReadString(int32_t index) const;  // none reads as ""
  engine::Value ReadObject(int32_t index) const;

  // At the position, which moves on by one before the read (so a failing read still moves it).
  int8_t ReadNextInt8() { return ReadInt8(Advance()); }
  int16_t ReadNextInt16() { return ReadInt16(Advance()); }
  int32_t ReadNextInt32() { return ReadInt32(Advance()); }
  int64_t ReadNextInt64() { return ReadInt64(Advance()); }
  uint8_t ReadNextUInt8() { return ReadUInt8(Advance()); }
  uint16_t ReadNextUInt16() { return ReadUInt16(Advance()); }
  uint32_t ReadNextUInt32() { return ReadUInt32(Advance()); }
  uint64_t ReadNextUInt64() { return ReadUInt64(Advance()); }
  float ReadNextFloat() { return ReadFloat(Advance()); }
  double ReadNextDouble() { return ReadDouble(Advance()); }
  bool ReadNextBool() { return ReadBool(Advance()); }
  std::string ReadNextString() { return ReadString(Advance()); }
  engine::Value ReadNextObject() { return ReadObject(Advance()); }

 private:
  const engine::Value& At(int32_t index) const;
  int32_t Advance() {
    int32_t p = m_position;
    if (m_position < std::numeric_limits<int32_t>::max()) ++m_position;
    return p;
  }

  const BoxedList* m_underlyList = nullptr;
  int32_t m_position = 0;
};

// Appends boxed values, each as its own kind, at the end of the list; the position is neither
// used nor moved by the writes. The list must outlive the writer.
class QuickListWriter {
 public:
  QuickListWriter() = default;
  explicit QuickListWriter(BoxedList* list) : m_underlyList(list) {}
  void SetData(BoxedList* list, int32_t position) {
    m_underlyList = list;
    m_position = position;
  }
  int32_t Position() const { return m_position; }
  int32_t Length() const { return m_underlyList ? m_underlyList->Count() : 0; }
  void Seek(int32_t offset, SeekOrigin origin);

  void WriteInt8(int8_t v);
  void WriteInt16(int16_t v);
  void WriteInt32(int32_t v);
  void WriteInt64(int64_t v);
  void WriteUInt8(uint8_t v);
  void WriteUInt16(uint16_t v);
  void WriteUInt32(uint32_t v);
  void WriteUInt64(uint64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteBool(bool v);
  void WriteString(std::string v);
  void WriteObject(engine::Value v);

  void WriteNextInt8(int8_t v) { WriteInt8(v); }
  void WriteNextInt16(int16_t v) { WriteInt16(v); }
  void WriteNextInt32(int32_t v) { WriteInt32(v); }
  void WriteNextInt64(int64_t v) { WriteInt64(v); }
  void WriteNextUInt8(uint8_t v) { WriteUInt8(v); }
  void WriteNextUInt16(uint16_t v) { WriteUInt16(v); }
  void WriteNextUInt32(uint32_t v) { WriteUInt32(v); }
  void WriteNextUInt64(uint64_t v) { WriteUInt64(v); }
  void WriteNextFloat(float v) { WriteFloat(v); }
  void WriteNextDouble(double v) { WriteDouble(v); }
  void WriteNextBool(bool v) { WriteBool(v); }
  void WriteNextString(std::string v) { WriteString(std::move(v)); }
  void WriteNextObject(engine::Value v) { WriteObject(std::move(v)); }

 private:
  BoxedList& List() const;

  BoxedList* m_underlyList = nullptr;
  int32_t m_position = 0;
};

// The scripts' cursor: reads by running index, appends at the end. A read past the count is a
// std::out_of_range naming "list.Count".
class QuickListWapper {
 public:
  // Over the given list, or over a new empty one.
  static std::shared_ptr<QuickListWapper> Create(std::shared_ptr<BoxedList> list = nullptr);
  explicit QuickListWapper(std::shared_ptr<BoxedList> list);

  int32_t ReadInt();
  int64_t ReadInt64();
  float ReadFloat();
  std::string ReadString();
  void WriteInt(int32_t v);
  void WriteInt64(int64_t v);
  void WriteFloat(float v);
  void WriteString(std::string v);

  const std::shared_ptr<BoxedList>& list() const { return m_list; }
  int32_t index() const { return m_index; }

 private:
  const engine::Value& Next();

  std::shared_ptr<BoxedList> m_list;
  int32_t m_index = 0;
};
