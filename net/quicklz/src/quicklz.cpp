#include "quicklz/quicklz.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace quicklz {
namespace {

constexpr uint32_t kHashValues = 4096;     // hash buckets of both levels
constexpr uint32_t kLevel3Pointers = 16;   // candidates kept per bucket by the level 3 encoder
constexpr uint32_t kLevel3MaxOffset = 131071;
constexpr size_t kShortHeaderLimit = 216;  // inputs below this size get the 3-byte header
constexpr size_t kMaxInput = 0xFFFFFFFFu - 400;
constexpr size_t kMaxMatch = 255;
// A match ends at least this many bytes before the end of the data...
constexpr size_t kUncompressedEnd = 4;
// ...and the decoder takes every item from this many bytes before the end as a literal.
constexpr int64_t kLiteralTail = 11;
constexpr uint32_t kUnset = 0xFFFFFFFFu;
// A level 1 reference of three bytes yields up to 255: no body byte stands for more than 85.
constexpr uint64_t kMaxExpansion = 85;

uint32_t Read16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Read24(const uint8_t* p) { return Read16(p) | uint32_t{p[2]} << 16; }
uint32_t Read32(const uint8_t* p) { return Read24(p) | uint32_t{p[3]} << 24; }

void WriteLE(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Hash3(const uint8_t* p) {
  uint32_t v = Read24(p);
  return ((v >> 12) ^ v) & (kHashValues - 1);
}

// Copies a reference of `len` bytes from `from` to `to` (from < to) inside dst[0, size).
inline void CopyMatch(uint8_t* dst, size_t from, size_t to, size_t len, size_t size) {
  const size_t offset = to - from;
  if (offset >= 16 && to + len + 16 <= size) {
    // Whole 16-byte chunks, possibly past the end of the reference: those bytes are written
    // again later, and every chunk reads only bytes already final.
    for (size_t i = 0; i < len; i += 16) std::memcpy(dst + to + i, dst + from + i, 16);
  } else if (offset >= 8 && to + len + 8 <= size) {
    for (size_t i = 0; i < len; i += 8) std::memcpy(dst + to + i, dst + from + i, 8);
  } else if (offset >= len) {
    std::memcpy(dst + to, dst + from, len);
  } else {
    for (size_t i = 0; i < len; ++i) dst[to + i] = dst[from + i];  // overlapping: repeats
  }
}

// Hash of the three bytes at `p`, read as one word (the caller guarantees a fourth byte).
inline uint32_t HashWord(const uint8_t* p) {
  uint32_t v;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 4);
    v &= 0xFFFFFF;
  } else {
    v = Read24(p);
  }
  return ((v >> 12) ^ v) & (kHashValues - 1);
}

struct Reference {
  Status status;
  uint32_t from;
  uint32_t len;
  size_t sp;  // past the token
};

// Reads the reference token at sp for output position pos. Checked: every byte it reads is
// inside the block and the reference fits the output.
template <int kLevel, bool kChecked>
inline Reference ReadReference(const uint8_t* src, size_t sp, size_t end, const uint32_t* table, uint32_t pos,
                               uint32_t size) {
  Reference r{Status::Ok, 0, 0, sp};
  if constexpr (kLevel == 1) {
    if (kChecked && end - sp < 2) return {Status::Truncated, 0, 0, sp};
    uint32_t f = Read16(src + sp);
    if ((f & 0xf) != 0) {
      r.len = (f & 0xf) + 2;
      r.sp = sp + 2;
    } else {
      if (kChecked && end - sp < 3) return {Status::Truncated, 0, 0, sp};
      r.len = src[sp + 2];
      r.sp = sp + 3;
      if (r.len < 3) return {Status::Corrupt, 0, 0, sp};
    }
    r.from = table[f >> 4];
    if (r.from >= pos) return {Status::Corrupt, 0, 0, sp};  // also an unset slot
  } else {
    (void)table;
    if (kChecked && end - sp < 1) return {Status::Truncated, 0, 0, sp};
    uint32_t b0 = src[sp];
    uint32_t offset = 0;
    if ((b0 & 3) == 0) {
      offset = b0 >> 2;
      r.len = 3;
      r.sp = sp + 1;
    } else if ((b0 & 2) == 0) {
      if (kChecked && end - sp < 2) return {Status::Truncated, 0, 0, sp};
      offset = Read16(src + sp) >> 2;
      r.len = 3;
      r.sp = sp + 2;
    } else if ((b0 & 1) == 0) {
      if (kChecked && end - sp < 2) return {Status::Truncated, 0, 0, sp};
      uint32_t f = Read16(src + sp);
      offset = f >> 6;
      r.len = ((f >> 2) & 15) + 3;
      r.sp = sp + 2;
    } else if ((b0 & 127) != 3) {
      if (kChecked && end - sp < 3) return {Status::Truncated, 0, 0, sp};
      uint32_t f = Read24(src + sp);
      offset = (f >> 7) & 0x1ffff;
      r.len = ((f >> 2) & 0x1f) + 2;
      r.sp = sp + 3;
    } else {
      if (kChecked && end - sp < 4) return {Status::Truncated, 0, 0, sp};
      uint32_t f = Read32(src + sp);
      offset = f >> 15;
      r.len = ((f >> 7) & 255) + 3;
      r.sp = sp + 4;
    }
    if (offset == 0 || offset > pos) return {Status::Corrupt, 0, 0, sp};
    r.from = pos - offset;
  }
  if (kChecked && r.len > size - pos) return {Status::Corrupt, 0, 0, sp};
  return r;
}

// Level 1 table after a reference of `len` bytes from `from` written at pos: the (at most two)
// positions before it still pending from a literal run, then its start, never its inside. The
// pending ones go to the spare slot when they are not pending, without a branch (the data makes
// it unpredictable). Wide: four bytes may be read at pos - 2, pos - 1 and from. Returns the next
// position to hash.
template <bool kWide>
inline uint32_t HashReference(uint32_t* table, const uint8_t* dst, uint32_t pos, uint32_t nextHashed, uint32_t from,
                              uint32_t len) {
  if (pos >= 2) {
    const uint32_t pending = pos - nextHashed;
    const uint32_t h2 = kWide ? HashWord(dst + pos - 2) : Hash3(dst + pos - 2);
    const uint32_t h1 = kWide ? HashWord(dst + pos - 1) : Hash3(dst + pos - 1);
    const uint32_t keep2 = 0u - static_cast<uint32_t>(pending >= 2);
    const uint32_t keep1 = 0u - static_cast<uint32_t>(pending >= 1);
    table[(h2 & keep2) | (kHashValues & ~keep2)] = pos - 2;
    table[(h1 & keep1) | (kHashValues & ~keep1)] = pos - 1;
  } else {
    for (; nextHashed < pos; ++nextHashed) table[Hash3(dst + nextHashed)] = nextHashed;
  }
  // The match starts with the bytes it copied.
  table[kWide ? HashWord(dst + from) : Hash3(dst + from)] = pos;
  return pos + len;
}

// Level 1 table after a literal run read from runSource and written at runStart, up to pos:
// every position up to three before pos. Those inside the run are hashed from the input (the
// same bytes, without reading back what was just written). Returns the next position to hash.
template <bool kChecked>
inline uint32_t HashLiterals(uint32_t* table, const uint8_t* dst, const uint8_t* src, size_t end, uint32_t nextHashed,
                             uint32_t pos, uint32_t runStart, size_t runSource) {
  for (; nextHashed < runStart && nextHashed + 2 < pos; ++nextHashed) table[Hash3(dst + nextHashed)] = nextHashed;
  for (; nextHashed + 2 < pos; ++nextHashed) {
    size_t p = runSource + (nextHashed - runStart);
    table[!kChecked || p + 4 <= end ? HashWord(src + p) : Hash3(src + p)] = nextHashed;
  }
  return nextHashed;
}

// Decodes the items of one compressed block: src[sp, end) into dst[0, size).
//
// Two loops share the state: a fast one while input and output are far from their ends (no
// bounds checks per item, fixed-size copies that may run past an item), then a careful one for
// the rest, which checks every byte and reports the errors. The state stays in locals whose
// address is never taken, so the byte stores cannot make the compiler reload it.
template <int kLevel>
Status DecodeItems(const uint8_t* src, size_t sp, const size_t end, uint8_t* dst, const uint32_t size) {
  // Level 1 names a match by the hash of its first three bytes; the decoder keeps the same table
  // the encoder did: every literal position and every match start, never a match's inside. One
  // spare slot at the end takes the stores that are not needed. Page-aligned: otherwise its
  // accesses falsely alias the output's stores at some stack offsets, costing a third.
  alignas(4096) [[maybe_unused]] std::array<uint32_t, kLevel == 1 ? kHashValues + 1 : 1> table;
  [[maybe_unused]] uint32_t nextHashed = 0;
  if constexpr (kLevel == 1) table.fill(kUnset);

  uint32_t pos = 0;
  uint32_t cword = 1;
  const int64_t tail = int64_t{size} - kLiteralTail;

  // Fast loop. Slack: a reference writes at most 258 bytes plus 16 of overshoot, a literal run
  // copies 32; a token or a run reads at most 32 bytes.
  constexpr uint32_t kOutputSlack = 288;
  constexpr size_t kInputSlack = 36;
  while (size - pos >= kOutputSlack && end - sp >= kInputSlack) {
    if (cword == 1) {
      cword = Read32(src + sp);
      sp += 4;
      continue;
    }
    if ((cword & 1) != 0) {
      Reference r = ReadReference<kLevel, false>(src, sp, end, table.data(), pos, size);
      if (r.status != Status::Ok) break;  // the careful loop reads it again and reports it
      cword >>= 1;
      sp = r.sp;
      const uint32_t offset = pos - r.from;
      if (offset >= 16) {
        std::memcpy(dst + pos, dst + r.from, 16);
        for (uint32_t i = 16; i < r.len; i += 16) std::memcpy(dst + pos + i, dst + r.from + i, 16);
      } else if (offset >= 8) {
        for (uint32_t i = 0; i < r.len; i += 8) std::memcpy(dst + pos + i, dst + r.from + i, 8);
      } else {
        for (uint32_t i = 0; i < r.len; ++i) dst[pos + i] = dst[r.from + i];
      }
      if constexpr (kLevel == 1) nextHashed = HashReference<false>(table.data(), dst, pos, nextHashed, r.from, r.len);
      pos += r.len;
    } else {
      // Far from the tail, so the whole run is taken.
      uint32_t n = cword == 0 ? 28 : static_cast<uint32_t>(std::countr_zero(cword));
      std::memcpy(dst + pos, src + sp, 16);
      std::memcpy(dst + pos + 16, src + sp + 16, 16);
      const uint32_t runStart = pos;
      const size_t runSource = sp;
      pos += n;
      sp += n;
      cword >>= n;
      if constexpr (kLevel == 1) {
        nextHashed = HashLiterals<false>(table.data(), dst, src, end, nextHashed, pos, runStart, runSource);
      }
    }
  }

  for (;;) {
    if (cword == 1) {
      if (end - sp < 4) return Status::Truncated;
      cword = Read32(src + sp);
      sp += 4;
    }
    if ((cword & 1) != 0) {
      Reference r = ReadReference<kLevel, true>(src, sp, end, table.data(), pos, size);
      if (r.status != Status::Ok) return r.status;
      cword >>= 1;
      sp = r.sp;
      CopyMatch(dst, r.from, pos, r.len, size);
      if constexpr (kLevel == 1) nextHashed = HashReference<false>(table.data(), dst, pos, nextHashed, r.from, r.len);
      pos += r.len;
    } else if (int64_t{pos} < tail) {
      // A run of literals up to the next reference or the end of the control word. The
      // published decoder takes them four at a time while a group starts before the tail, so
      // the run stops at the first group boundary at or past it.
      uint32_t run = cword == 0 ? 28 : static_cast<uint32_t>(std::countr_zero(cword));
      auto room = static_cast<uint32_t>((tail - int64_t{pos} + 3) / 4 * 4);
      uint32_t n = std::min(run, room);
      if (end - sp < n) return Status::Truncated;
      std::memcpy(dst + pos, src + sp, n);
      const uint32_t runStart = pos;
      const size_t runSource = sp;
      pos += n;
      sp += n;
      cword >>= n;
      if constexpr (kLevel == 1) {
        nextHashed = HashLiterals<true>(table.data(), dst, src, end, nextHashed, pos, runStart, runSource);
      }
    } else {
      // The last stretch: literals only, the control words between them are skipped unread.
      while (pos < size) {
        if (cword == 1) {
          if (end - sp < 4) return Status::Truncated;
          sp += 4;
          cword = 1u << 31;
        }
        if (sp >= end) return Status::Truncated;
        dst[pos++] = src[sp++];
        cword >>= 1;
      }
      return Status::Ok;
    }
  }
}

// Control words and items of a block being written.
class ItemWriter {
 public:
  ItemWriter(uint8_t* out, size_t headerSize) : out_(out), cwordPos_(headerSize), dp_(headerSize + 4) {}

  // Starts a new control word when the current one is full. False once the body has grown to
  // `limit`, where storing the input is no larger.
  bool Next(size_t limit) {
    if ((cword_ & 1) == 0) return true;
    if (dp_ >= limit) return false;
    WriteLE(out_ + cwordPos_, (cword_ >> 1) | (1u << 31), 4);
    cwordPos_ = dp_;
    dp_ += 4;
    cword_ = 1u << 31;
    return true;
  }
  void Literal(uint8_t b) {
    out_[dp_++] = b;
    cword_ >>= 1;
  }
  void Match(uint32_t token, int bytes) {
    WriteLE(out_ + dp_, token, bytes);
    dp_ += static_cast<size_t>(bytes);
    cword_ = (cword_ >> 1) | (1u << 31);
  }
  // Writes the last control word (its unused flags are literals) and returns the block size.
  size_t Finish() {
    while ((cword_ & 1) == 0) cword_ >>= 1;
    WriteLE(out_ + cwordPos_, (cword_ >> 1) | (1u << 31), 4);
    return dp_;
  }

 private:
  uint8_t* out_;
  size_t cwordPos_;
  size_t dp_;
  uint32_t cword_ = 1u << 31;
};

// Both encoders return the block size, or 0 when storing is no larger.
size_t EncodeLevel1(const uint8_t* s, size_t n, uint8_t* out, size_t headerSize) {
  ItemWriter w(out, headerSize);
  const size_t limit = headerSize + n;
  std::vector<uint32_t> table(kHashValues, kUnset);
  size_t sp = 0;
  if (n >= static_cast<size_t>(kLiteralTail)) {
    const size_t lastStart = n - static_cast<size_t>(kLiteralTail);
    while (sp <= lastStart) {
      if (!w.Next(limit)) return 0;
      uint32_t h = Hash3(s + sp);
      uint32_t o = table[h];
      table[h] = static_cast<uint32_t>(sp);
      if (o != kUnset && sp - o >= 3 && std::memcmp(s + o, s + sp, 3) == 0) {
        size_t most = std::min(kMaxMatch, n - kUncompressedEnd - sp);
        size_t len = 3;
        while (len < most && s[o + len] == s[sp + len]) ++len;
        if (len < 18) {
          w.Match(static_cast<uint32_t>(len - 2) | (h << 4), 2);
        } else {
          w.Match((h << 4) | static_cast<uint32_t>(len) << 16, 3);
        }
        sp += len;
      } else {
        w.Literal(s[sp++]);
      }
    }
  }
  while (sp < n) {
    if (!w.Next(limit)) return 0;
    w.Literal(s[sp++]);
  }
  return w.Finish();
}

size_t EncodeLevel3(const uint8_t* s, size_t n, uint8_t* out, size_t headerSize) {
  ItemWriter w(out, headerSize);
  const size_t limit = headerSize + n;
  struct Buckets {
    uint32_t pos[kHashValues][kLevel3Pointers];
    uint32_t count[kHashValues];
  };
  auto b = std::make_unique<Buckets>();
  std::fill(std::begin(b->count), std::end(b->count), 0u);
  auto insert = [&](size_t p, uint32_t h) {
    b->pos[h][b->count[h] % kLevel3Pointers] = static_cast<uint32_t>(p);
    ++b->count[h];
  };
  size_t sp = 0;
  if (n >= static_cast<size_t>(kLiteralTail)) {
    const size_t lastStart = n - static_cast<size_t>(kLiteralTail);
    while (sp <= lastStart) {
      if (!w.Next(limit)) return 0;
      uint32_t h = Hash3(s + sp);
      uint32_t candidates = std::min(b->count[h], kLevel3Pointers);
      size_t most = std::min(kMaxMatch, n - kUncompressedEnd - sp);
      size_t bestLen = 0;
      size_t bestOffset = 0;
      for (uint32_t k = 0; k < candidates; ++k) {
        size_t o = b->pos[h][k];
        size_t offset = sp - o;
        if (offset < 3 || offset >= kLevel3MaxOffset || std::memcmp(s + o, s + sp, 3) != 0) continue;
        size_t len = 3;
        while (len < most && s[o + len] == s[sp + len]) ++len;
        if (len > bestLen || (len == bestLen && offset < bestOffset)) {
          bestLen = len;
          bestOffset = offset;
        }
      }
      insert(sp, h);
      if (bestLen >= 3) {
        for (size_t u = 1; u < bestLen; ++u) insert(sp + u, Hash3(s + sp + u));
        auto off = static_cast<uint32_t>(bestOffset);
        auto len = static_cast<uint32_t>(bestLen);
        if (len == 3 && off <= 63) {
          w.Match(off << 2, 1);
        } else if (len == 3 && off <= 16383) {
          w.Match((off << 2) | 1, 2);
        } else if (len <= 18 && off <= 1023) {
          w.Match(((len - 3) << 2) | (off << 6) | 2, 2);
        } else if (len <= 33) {
          w.Match(((len - 2) << 2) | (off << 7) | 3, 3);
        } else {
          w.Match(((len - 3) << 7) | (off << 15) | 3, 4);
        }
        sp += bestLen;
      } else {
        w.Literal(s[sp++]);
      }
    }
  }
  while (sp < n) {
    if (!w.Next(limit)) return 0;
    w.Literal(s[sp++]);
  }
  return w.Finish();
}

}  // namespace

const char* StatusText(Status status) {
  switch (status) {
    case Status::Ok: return "ok";
    case Status::Truncated: return "block truncated";
    case Status::BadHeader: return "inconsistent header";
    case Status::UnsupportedLevel: return "unsupported compression level";
    case Status::Streaming: return "streaming buffer not supported";
    case Status::TooLarge: return "decompressed size above the limit";
    case Status::Corrupt: return "corrupt data";
  }
  return "unknown";
}

uint32_t HeaderSize(uint8_t flags) { return (flags & 2) != 0 ? 9 : 3; }

std::optional<Header> ReadHeader(std::span<const uint8_t> block) {
  if (block.empty()) return std::nullopt;
  Header h;
  uint8_t flags = block[0];
  h.headerSize = HeaderSize(flags);
  if (block.size() < h.headerSize) return std::nullopt;
  h.compressed = (flags & 1) != 0;
  h.level = (flags >> 2) & 3;
  h.streaming = (flags >> 4) & 3;
  if (h.headerSize == 9) {
    h.compressedSize = Read32(block.data() + 1);
    h.decompressedSize = Read32(block.data() + 5);
  } else {
    h.compressedSize = block[1];
    h.decompressedSize = block[2];
  }
  return h;
}

Status CheckHeader(const Header& h, size_t blockSize) {
  if (h.level != 1 && h.level != 3) return Status::UnsupportedLevel;
  if (h.streaming != 0) return Status::Streaming;
  if (h.compressedSize < h.headerSize) return Status::BadHeader;
  if (h.compressedSize > blockSize) return Status::Truncated;
  const uint64_t body = h.compressedSize - h.headerSize;
  if (h.compressed ? h.decompressedSize > body * kMaxExpansion : h.decompressedSize != body) return Status::BadHeader;
  return Status::Ok;
}

Status Decompress(std::span<const uint8_t> block, std::span<uint8_t> dst, size_t* written) {
  *written = 0;
  auto h = ReadHeader(block);
  if (!h) return Status::Truncated;
  if (Status s = CheckHeader(*h, block.size()); s != Status::Ok) return s;
  if (h->decompressedSize > dst.size()) return Status::TooLarge;
  Status status = Status::Ok;
  if (!h->compressed) {
    if (h->decompressedSize != 0) std::memcpy(dst.data(), block.data() + h->headerSize, h->decompressedSize);
  } else if (h->level == 1) {
    status = DecodeItems<1>(block.data(), h->headerSize, h->compressedSize, dst.data(), h->decompressedSize);
  } else {
    status = DecodeItems<3>(block.data(), h->headerSize, h->compressedSize, dst.data(), h->decompressedSize);
  }
  if (status == Status::Ok) *written = h->decompressedSize;
  return status;
}

Status Decompress(std::span<const uint8_t> block, std::vector<uint8_t>& out, size_t maxSize) {
  out.clear();
  auto h = ReadHeader(block);
  if (!h) return Status::Truncated;
  if (Status s = CheckHeader(*h, block.size()); s != Status::Ok) return s;
  if (h->decompressedSize > maxSize) return Status::TooLarge;
  out.resize(h->decompressedSize);
  size_t written = 0;
  Status status = Decompress(block, std::span<uint8_t>(out), &written);
  if (status != Status::Ok) out.clear();
  return status;
}

size_t CompressBound(size_t size) { return 9 + size + 4 * (size / 31 + 2); }

std::vector<uint8_t> Compress(std::span<const uint8_t> src, Level level) {
  const size_t n = src.size();
  if (n > kMaxInput) return {};
  const size_t headerSize = n < kShortHeaderLimit ? 3 : 9;
  std::vector<uint8_t> out(CompressBound(n));
  size_t total = 0;
  if (n > 0) {
    total = level == Level::Fast ? EncodeLevel1(src.data(), n, out.data(), headerSize)
                                 : EncodeLevel3(src.data(), n, out.data(), headerSize);
  }
  const bool compressed = total != 0 && total < headerSize + n;
  if (!compressed) {
    if (n != 0) std::memcpy(out.data() + headerSize, src.data(), n);
    total = headerSize + n;
  }
  out.resize(total);
  out[0] = static_cast<uint8_t>(0x40 | (static_cast<uint32_t>(level) << 2) | (headerSize == 9 ? 2 : 0) |
                                (compressed ? 1 : 0));
  if (headerSize == 9) {
    WriteLE(out.data() + 1, static_cast<uint32_t>(total), 4);
    WriteLE(out.data() + 5, static_cast<uint32_t>(n), 4);
  } else {
    out[1] = static_cast<uint8_t>(total);
    out[2] = static_cast<uint8_t>(n);
  }
  return out;
}

}  // namespace quicklz
