// Decodes arbitrary bytes as a QuickLZ block; decodes them again as the items of a block with a
// valid header, where the fast loop and the checked one must agree; then checks that both levels
// round-trip them.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "quicklz/quicklz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  std::vector<uint8_t> out;
  (void)quicklz::Decompress(in, out, size_t{1} << 22);
  if (size >= 3) {
    // Byte 0 picks the level, bytes 1-2 the decompressed size (up to what the body allows).
    const size_t body = size - 3;
    const uint32_t wanted = static_cast<uint32_t>(data[1] | data[2] << 8) * 4u;
    const auto decompressed = static_cast<uint32_t>(std::min<uint64_t>(wanted, uint64_t{body} * 85));
    std::vector<uint8_t> block(9 + body);
    const uint32_t blockSize = static_cast<uint32_t>(block.size());
    block[0] = static_cast<uint8_t>(0x43 | ((data[0] & 1) != 0 ? 0x0c : 0x04));
    for (int i = 0; i < 4; ++i) {
      block[1 + i] = static_cast<uint8_t>(blockSize >> (8 * i));
      block[5 + i] = static_cast<uint8_t>(decompressed >> (8 * i));
    }
    std::copy(data + 3, data + size, block.begin() + 9);
    std::vector<uint8_t> fast(decompressed), checked(decompressed);
    size_t fastWritten = 0, checkedWritten = 0;
    const auto a = quicklz::Decompress(block, std::span<uint8_t>(fast), &fastWritten);
    const auto b = quicklz::DecompressChecked(block, std::span<uint8_t>(checked), &checkedWritten);
    if (a != b || fastWritten != checkedWritten) std::abort();
    if (a == quicklz::Status::Ok && fast != checked) std::abort();
  }
  for (quicklz::Level level : {quicklz::Level::Fast, quicklz::Level::Best}) {
    std::vector<uint8_t> block = quicklz::Compress(in, level);
    if (block.size() > quicklz::CompressBound(size)) std::abort();
    if (quicklz::Decompress(block, out, size) != quicklz::Status::Ok) std::abort();
    if (out.size() != size || !std::equal(out.begin(), out.end(), data)) std::abort();
  }
  return 0;
}
