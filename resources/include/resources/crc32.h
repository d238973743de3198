#pragma once
// Incremental CRC-32 (ISO-HDLC / IEEE 802.3 / zlib: reflected polynomial 0xEDB88320, initial
// value and final XOR all ones) that verifies downloaded patches and package segments.
// The byte and slicing-by-4 tables describe the checksum; updates run through zlib's crc32_z,
// which computes the same value faster at every chunk size.
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>
#include <vector>

namespace Tolvane {

class CRC32 {
 public:
  CRC32() = default;

  void Reset() { mHash = 0xFFFFFFFFu; }

  // Folds the first `count` bytes of `bytes` into the running checksum. A null pointer with a
  // non-zero count is a programming error (std::invalid_argument).
  void Update(const uint8_t* bytes, size_t count);
  void Update(std::span<const uint8_t> bytes) { Update(bytes.data(), bytes.size()); }

  // The checksum of everything fed since construction or the last Reset. Leaves the running
  // state alone, so it may be asked again and further updates continue the same checksum.
  uint32_t Final() const { return ~mHash; }

  static uint32_t GetCRC32(std::span<const uint8_t> bytes);
  // Throws std::invalid_argument for a null array with a non-zero count.
  static uint32_t GetCRC32(const uint8_t* bytes, size_t count);
  // Reads from the stream's current position to its end in blocks of 4096 bytes.
  static uint32_t GetCRC32(std::istream& stream);

 private:
  using Table = std::array<uint32_t, 256>;
  static const Table crcTable;
  static const Table crcTable1;
  static const Table crcTable2;
  static const Table crcTable3;

  uint32_t mHash = 0xFFFFFFFFu;
};

}  // namespace Tolvane
