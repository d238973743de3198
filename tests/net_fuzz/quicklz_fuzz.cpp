// Decodes arbitrary bytes as a QuickLZ block, then checks that both levels round-trip them.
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
  for (quicklz::Level level : {quicklz::Level::Fast, quicklz::Level::Best}) {
    std::vector<uint8_t> block = quicklz::Compress(in, level);
    if (block.size() > quicklz::CompressBound(size)) std::abort();
    if (quicklz::Decompress(block, out, size) != quicklz::Status::Ok) std::abort();
    if (out.size() != size || !std::equal(out.begin(), out.end(), data)) std::abort();
  }
  return 0;
}
