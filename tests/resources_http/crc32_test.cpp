#include "resources/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tolvane {
namespace {

uint32_t Zlib(const uint8_t* p, size_t n) {
  uLong c = crc32(0L, Z_NULL, 0);
  while (n > 0) {  // zlib takes 32-bit lengths
    const uInt step = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    c = crc32(c, p, step);
    p += step;
    n -= step;
  }
  return static_cast<uint32_t>(c);
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

TEST(CRC32Test, CheckValuesOfTheStandard) {
  const std::string check = "123456789";
  EXPECT_EQ(CRC32::GetCRC32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  EXPECT_EQ(CRC32::GetCRC32(std::span<const uint8_t>()), 0u);
  CRC32 fresh;
  EXPECT_EQ(fresh.Final(), 0u);
}

// Random data fed in random piece sizes from every misaligned start equals zlib, and Final can be
// asked in between without disturbing the running checksum.
TEST(CRC32Test, PiecesOfAnySizeAndAlignmentMatchZlib) {
  std::mt19937 gen(20240607);
  for (size_t total : {0u, 1u, 3u, 4u, 31u, 32u, 33u, 4097u, 100003u, 1u << 20}) {
    std::vector<uint8_t> storage = RandomBytes(total + 3, static_cast<uint32_t>(total));
    for (size_t misalign = 0; misalign < 4; ++misalign) {
      const uint8_t* data = storage.data() + misalign;
      const uint32_t want = Zlib(data, total);
      EXPECT_EQ(CRC32::GetCRC32(data, total), want) << total << " bytes at +" << misalign;

      CRC32 crc;
      size_t pos = 0;
      while (pos < total) {
        // Mostly tiny pieces (1 to 3 bytes cross the word steps), sometimes large ones, and now
        // and then one long enough for the four-lane path.
        const uint32_t pick = gen() % 16;
        const size_t limit = pick == 0 ? 140000 : (pick < 4 ? 5000 : 3);
        const size_t n = std::min<size_t>(total - pos, 1 + gen() % limit);
        crc.Update(data + pos, n);
        pos += n;
        if (gen() % 7 == 0) {
          EXPECT_EQ(crc.Final(), crc.Final());
          EXPECT_EQ(crc.Final(), Zlib(data, pos));
        }
      }
      EXPECT_EQ(crc.Final(), want) << total << " bytes at +" << misalign;
      crc.Reset();
      EXPECT_EQ(crc.Final(), 0u);
    }
  }
}

TEST(CRC32Test, StreamIsReadFromItsPositionToItsEnd) {
  const std::vector<uint8_t> bytes = RandomBytes(4097, 7);
  std::string text(bytes.begin(), bytes.end());
  std::istringstream whole(text);
  EXPECT_EQ(CRC32::GetCRC32(whole), CRC32::GetCRC32(bytes));

  std::istringstream tail(text);
  tail.seekg(100);
  EXPECT_EQ(CRC32::GetCRC32(tail), Zlib(bytes.data() + 100, bytes.size() - 100));
}

TEST(CRC32Test, NullBytesAreAProgrammingError) {
  CRC32 crc;
  EXPECT_THROW(crc.Update(nullptr, 1), std::invalid_argument);
  EXPECT_THROW(CRC32::GetCRC32(nullptr, 5), std::invalid_argument);
  EXPECT_NO_THROW(crc.Update(nullptr, 0));
}

}  // namespace
}  // namespace Tolvane
