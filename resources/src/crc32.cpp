#include "resources/crc32.h"

#include <zlib.h>

#include <stdexcept>

namespace Tolvane {
namespace {

using Table = std::array<uint32_t, 256>;

constexpr Table MakeByteTable() {
  Table t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    t[n] = c;
  }
  return t;
}

// Entry n of the next table: entry n of `prev` advanced by one more zero byte.
constexpr Table MakeNextTable(const Table& base, const Table& prev) {
  Table t{};
  for (uint32_t n = 0; n < 256; ++n) t[n] = (prev[n] >> 8) ^ base[prev[n] & 0xFFu];
  return t;
}

constexpr Table kTable0 = MakeByteTable();
constexpr Table kTable1 = MakeNextTable(kTable0, kTable0);
constexpr Table kTable2 = MakeNextTable(kTable0, kTable1);
constexpr Table kTable3 = MakeNextTable(kTable0, kTable2);

}  // namespace

// Constant-initialised, so they are ready before any caller's static initialisation.
const Table CRC32::crcTable = kTable0;
const Table CRC32::crcTable1 = kTable1;
const Table CRC32::crcTable2 = kTable2;
const Table CRC32::crcTable3 = kTable3;

void CRC32::Update(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  if (bytes == nullptr) throw std::invalid_argument("CRC32::Update: null bytes");
  // zlib's crc32_z gives the same checksum and is the fastest at every run length (it picks the
  // widest braid the machine has); it takes and gives the finished form, so the register is
  // complemented on the way in and out.
  mHash = ~static_cast<uint32_t>(crc32_z(~mHash & 0xFFFFFFFFul, bytes, count));
}

uint32_t CRC32::GetCRC32(std::span<const uint8_t> bytes) {
  CRC32 crc;
  crc.Update(bytes.data(), bytes.size());
  return crc.Final();
}

uint32_t CRC32::GetCRC32(const uint8_t* bytes, size_t count) {
  if (bytes == nullptr && count != 0) throw std::invalid_argument("CRC32::GetCRC32: null bytes");
  CRC32 crc;
  crc.Update(bytes, count);
  return crc.Final();
}

uint32_t CRC32::GetCRC32(std::istream& stream) {
  CRC32 crc;
  std::array<char, 4096> block;
  while (stream) {
    stream.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = stream.gcount();
    if (got <= 0) break;
    crc.Update(reinterpret_cast<const uint8_t*>(block.data()), static_cast<size_t>(got));
  }
  return crc.Final();
}

}  // namespace Tolvane
