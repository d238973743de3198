#pragma once
// QuickLZ 1.5 blocks, levels 1 and 3, without a streaming buffer: each block decodes alone.
//
// Block layout: a flag byte (bit 0 compressed, bit 1 long header, bits 2-3 level, bits 4-5
// streaming buffer, bit 6 always set), then the compressed size (header included) and the
// decompressed size, one byte each in the 3-byte header or four little-endian bytes each in the
// 9-byte header. A compressed body is a sequence of 32-bit little-endian control words, each
// followed by up to 31 items: a clear flag bit (least significant first) is one literal byte, a
// set bit a back-reference whose encoding depends on the level.
//
// The decoder treats its input as hostile: every read and write is bounds-checked, sizes are
// checked against the caller's limit before anything is written, and it never reads outside
// the block. The encoder writes blocks that the published decoder accepts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quicklz {

enum class Level : uint8_t { Fast = 1, Best = 3 };

struct Header {
  bool compressed = false;  // false: the data follows the header as it is
  uint8_t level = 0;        // 1, 2 or 3 as the flag byte says
  uint8_t streaming = 0;    // streaming-buffer setting, 0 for independent blocks
  uint32_t headerSize = 0;  // 3 or 9
  uint32_t compressedSize = 0;    // whole block, header included
  uint32_t decompressedSize = 0;
};

enum class Status : uint8_t {
  Ok,
  Truncated,         // the block ends before its data does
  BadHeader,         // sizes that cannot describe a block
  UnsupportedLevel,  // level 2 or 0
  Streaming,         // made with a streaming buffer: needs history this decoder does not keep
  TooLarge,          // decompressed size above the caller's limit or the destination
  Corrupt,           // a reference outside the data written so far, or an overlong match
};

const char* StatusText(Status status);

// Header sizes: 3 when the flag byte says short, else 9. Needs at least one byte.
uint32_t HeaderSize(uint8_t flags);

// Reads the header at the start of `block`; nullopt when fewer bytes than the header needs.
std::optional<Header> ReadHeader(std::span<const uint8_t> block);

// The checks a header must pass before anything is allocated for it: a supported level, no
// streaming buffer, sizes that fit the header and `blockSize`, and a decompressed size a body of
// that length can produce (no reference encodes more than 85 bytes per byte).
Status CheckHeader(const Header& header, size_t blockSize);

// Decompresses the block at the start of `block` (its header's compressed size must not
// exceed block.size(); trailing bytes are ignored) into `dst`, which must hold at least the
// header's decompressed size. On success `*written` is that size.
Status Decompress(std::span<const uint8_t> block, std::span<uint8_t> dst, size_t* written);

// As above through the checked item loop alone, without the fast one: the same results, slower.
// The baseline the fast path is tested and measured against.
Status DecompressChecked(std::span<const uint8_t> block, std::span<uint8_t> dst, size_t* written);

// As above into a vector that grows to the decompressed size, refusing blocks that announce
// more than `maxSize` bytes before allocating anything.
Status Decompress(std::span<const uint8_t> block, std::vector<uint8_t>& out, size_t maxSize);

// Largest block Compress can produce for `size` input bytes.
size_t CompressBound(size_t size);

// One block holding `src`. Inputs that do not shrink are stored. Sizes from 4 GiB - 400 up
// are refused (empty result).
std::vector<uint8_t> Compress(std::span<const uint8_t> src, Level level);

}  // namespace quicklz
