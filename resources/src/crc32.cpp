#include "resources/crc32.h"

#include <bit>
#include <cstring>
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

// Product of two polynomials modulo the CRC polynomial, both in the reflected form of the
// register (bit 31 is the coefficient of x^0).
constexpr uint32_t MulModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1u) ? (b >> 1) ^ 0xEDB88320u : (b >> 1);
  }
  return product;
}

// x^(8 * bytes) mod P: multiplying a register by it is the same as feeding that many zero bytes.
constexpr uint32_t ZeroBytesOperator(uint64_t bytes) {
  uint32_t result = 0x80000000u;  // x^0
  uint32_t power = 0x00800000u;   // x^8
  while (bytes != 0) {
    if (bytes & 1u) result = MulModP(result, power);
    power = MulModP(power, power);
    bytes >>= 1;
  }
  return result;
}

// Long runs are cut into four lanes checksummed side by side (the word step is latency-bound;
// four independent registers keep the core busy) and joined: by linearity, the register after
// A|B|C|D equals shift(rA, 3L) ^ shift(rB, 2L) ^ shift(rC, L) ^ rD with B, C, D started at 0.
constexpr size_t kLane = 8192;
constexpr uint32_t kShift1 = ZeroBytesOperator(kLane);
constexpr uint32_t kShift2 = ZeroBytesOperator(2 * kLane);
constexpr uint32_t kShift3 = ZeroBytesOperator(3 * kLane);

inline uint32_t ReadLe32(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

}  // namespace

// Constant-initialised, so they are ready before any caller's static initialisation.
const Table CRC32::crcTable = kTable0;
const Table CRC32::crcTable1 = kTable1;
const Table CRC32::crcTable2 = kTable2;
const Table CRC32::crcTable3 = kTable3;

void CRC32::Update(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  if (bytes == nullptr) throw std::invalid_argument("CRC32::Update: null bytes");
  const Table& t0 = kTable0;
  const Table& t1 = kTable1;
  const Table& t2 = kTable2;
  const Table& t3 = kTable3;
  uint32_t r = mHash;
  const uint8_t* p = bytes;
  size_t n = count;

  while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 3u) != 0) {
    r = t0[(r ^ *p++) & 0xFFu] ^ (r >> 8);
    --n;
  }
  auto step = [&](uint32_t& x, const uint8_t* q) {
    x ^= ReadLe32(q);
    x = t3[x & 0xFFu] ^ t2[(x >> 8) & 0xFFu] ^ t1[(x >> 16) & 0xFFu] ^ t0[x >> 24];
  };
  auto word = [&](const uint8_t* q) { step(r, q); };
  while (n >= 4 * kLane) {
    uint32_t r0 = r;
    uint32_t r1 = 0;
    uint32_t r2 = 0;
    uint32_t r3 = 0;
    for (size_t i = 0; i < kLane; i += 4) {
      step(r0, p + i);
      step(r1, p + kLane + i);
      step(r2, p + 2 * kLane + i);
      step(r3, p + 3 * kLane + i);
    }
    r = MulModP(r0, kShift3) ^ MulModP(r1, kShift2) ^ MulModP(r2, kShift1) ^ r3;
    p += 4 * kLane;
    n -= 4 * kLane;
  }
  while (n >= 32) {
    word(p);
    word(p + 4);
    word(p + 8);
    word(p + 12);
    word(p + 16);
    word(p + 20);
    word(p + 24);
    word(p + 28);
    p += 32;
    n -= 32;
  }
  while (n >= 4) {
    word(p);
    p += 4;
    n -= 4;
  }
  while (n > 0) {
    r = t0[(r ^ *p++) & 0xFFu] ^ (r >> 8);
    --n;
  }
  mHash = r;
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
