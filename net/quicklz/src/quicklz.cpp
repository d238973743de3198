#include "quicklz/quicklz.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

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

// Little-endian loads of any alignment.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}
inline uint32_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
  return v;
}
inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}
inline void Copy16(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 16); }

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

// A reference closer than 16 bytes (1 <= offset < 16) of `len` bytes at `to`, in 8-byte chunks
// that may run up to 7 bytes past its end. Below 8 the first eight bytes go one at a time; from
// there on the bytes repeat with a period that is a multiple of the offset and at least 8, so
// every chunk again reads only final bytes.
inline void CopyNear(uint8_t* to, uint32_t offset, uint32_t len) {
  const uint8_t* from = to - offset;
  if (offset >= 8) {
    for (uint32_t i = 0; i < len; i += 8) std::memcpy(to + i, from + i, 8);
    return;
  }
  static constexpr uint8_t kPeriod[8] = {0, 8, 8, 9, 8, 10, 12, 14};
  for (uint32_t i = 0; i < 8; ++i) to[i] = from[i];
  const uint32_t period = kPeriod[offset];
  for (uint32_t i = 8; i < len; i += 8) std::memcpy(to + i, to + i - period, 8);
}

// Where the item decoder stands: the next block byte, the next output byte, the flags left in
// the control word above its stop bit (1 when used up) and, for level 1, the first output
// position not yet in the hash table.
struct Cursor {
  size_t sp;
  uint32_t pos;
  uint32_t cword;
  uint32_t nextHashed;
};

struct Reference {
  Status status;
  uint32_t from;
  uint32_t len;
  size_t sp;  // past the token
};

// Reads the reference token at sp for output position pos: every byte it reads is inside the
// block and the reference fits the output.
template <int kLevel>
inline Reference ReadReference(const uint8_t* src, size_t sp, size_t end, const uint32_t* table, uint32_t pos,
                               uint32_t size) {
  Reference r{Status::Ok, 0, 0, sp};
  if constexpr (kLevel == 1) {
    if (end - sp < 2) return {Status::Truncated, 0, 0, sp};
    uint32_t f = Read16(src + sp);
    if ((f & 0xf) != 0) {
      r.len = (f & 0xf) + 2;
      r.sp = sp + 2;
    } else {
      if (end - sp < 3) return {Status::Truncated, 0, 0, sp};
      r.len = src[sp + 2];
      r.sp = sp + 3;
      if (r.len < 3) return {Status::Corrupt, 0, 0, sp};
    }
    r.from = table[f >> 4];
    if (r.from >= pos) return {Status::Corrupt, 0, 0, sp};  // also an unset slot
  } else {
    (void)table;
    if (end - sp < 1) return {Status::Truncated, 0, 0, sp};
    uint32_t b0 = src[sp];
    uint32_t offset = 0;
    if ((b0 & 3) == 0) {
      offset = b0 >> 2;
      r.len = 3;
      r.sp = sp + 1;
    } else if ((b0 & 2) == 0) {
      if (end - sp < 2) return {Status::Truncated, 0, 0, sp};
      offset = Read16(src + sp) >> 2;
      r.len = 3;
      r.sp = sp + 2;
    } else if ((b0 & 1) == 0) {
      if (end - sp < 2) return {Status::Truncated, 0, 0, sp};
      uint32_t f = Read16(src + sp);
      offset = f >> 6;
      r.len = ((f >> 2) & 15) + 3;
      r.sp = sp + 2;
    } else if ((b0 & 127) != 3) {
      if (end - sp < 3) return {Status::Truncated, 0, 0, sp};
      uint32_t f = Read24(src + sp);
      offset = (f >> 7) & 0x1ffff;
      r.len = ((f >> 2) & 0x1f) + 2;
      r.sp = sp + 3;
    } else {
      if (end - sp < 4) return {Status::Truncated, 0, 0, sp};
      uint32_t f = Read32(src + sp);
      offset = f >> 15;
      r.len = ((f >> 7) & 255) + 3;
      r.sp = sp + 4;
    }
    if (offset == 0 || offset > pos) return {Status::Corrupt, 0, 0, sp};
    r.from = pos - offset;
  }
  if (r.len > size - pos) return {Status::Corrupt, 0, 0, sp};
  return r;
}

// Level 1 keeps the table the encoder did: a reference names its source by the hash of its
// first three bytes, and the slot holds the last position with that hash among every literal
// and every reference start (never a reference's inside). A literal's position goes in once the
// two bytes after it are known; a reference's start and the (at most two) literals before it
// still pending go in after it is copied. So at a lookup every position in the table is at least
// three behind: a reference never overlaps its first three bytes. One spare slot past the last
// takes the stores that are not needed.
constexpr uint32_t kSpareSlot = kHashValues;
using HashTable = std::array<uint32_t, kHashValues + 1>;

// The checked loop: every read and write is bounds-checked and every error reported. It decodes
// a whole block, or the rest of one after the fast loop.
template <int kLevel>
[[gnu::noinline]] Status CheckedItems(const uint8_t* src, const size_t end, uint8_t* dst, const uint32_t size,
                                      uint32_t* table, Cursor c) {
  size_t sp = c.sp;
  uint32_t pos = c.pos;
  uint32_t cword = c.cword;
  [[maybe_unused]] uint32_t nextHashed = c.nextHashed;
  const int64_t tail = int64_t{size} - kLiteralTail;
  for (;;) {
    if (cword == 1) {
      if (end - sp < 4) return Status::Truncated;
      cword = Read32(src + sp);
      sp += 4;
    }
    if ((cword & 1) != 0) {
      Reference r = ReadReference<kLevel>(src, sp, end, table, pos, size);
      if (r.status != Status::Ok) return r.status;
      cword >>= 1;
      sp = r.sp;
      CopyMatch(dst, r.from, pos, r.len, size);
      if constexpr (kLevel == 1) {
        for (; nextHashed <= pos; ++nextHashed) table[Hash3(dst + nextHashed)] = nextHashed;
        nextHashed = pos + r.len;
      }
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
      pos += n;
      sp += n;
      cword >>= n;
      if constexpr (kLevel == 1) {
        for (; nextHashed + 2 < pos; ++nextHashed) table[Hash3(dst + nextHashed)] = nextHashed;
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

// Level 1, fast loop: puts positions [p, stop) in the table, their bytes read from `bytes`
// onwards (at least stop - p + 7 readable). The hash is the low 12 bits of v ^ (v >> 12) at
// each byte offset, so one load gives six.
[[gnu::noinline]] void HashRun(uint32_t* table, const uint8_t* bytes, size_t p, const size_t stop) {
  while (p < stop) {
    const uint64_t v = Load64(bytes);
    const uint64_t x = v ^ (v >> 12);
    const size_t k = std::min<size_t>(stop - p, 6);
    for (size_t i = 0; i < k; ++i) table[(x >> (8 * i)) & 0xfff] = static_cast<uint32_t>(p + i);
    p += k;
    bytes += k;
  }
}

// Level 1, fast loop: a run of n literals read from `run` and written at pos, while literals
// from before its control word are still pending (from nextHashed on, their bytes in last2).
// Puts every literal up to three before the end of the run in the table; returns the two bytes
// before the run's end as far as they are literals.
//
// Positions [0, HashedStop(pos, n)) can be hashed once a run of n literals at pos is written:
// the two before the run's end wait for the bytes after it. Near the start (an empty run at
// position 1) that is none, not a stop below zero.
inline size_t HashedStop(size_t pos, size_t n) { return std::max<size_t>(pos + n, 2) - 2; }

[[gnu::noinline]] uint32_t HashAfterPending(uint32_t* table, const uint8_t* run, size_t pos, size_t n,
                                            size_t nextHashed, uint32_t last2) {
  const uint64_t window = last2 | Load64(run) << 16;  // output bytes from pos - 2
  const uint64_t x = window ^ (window >> 12);
  const size_t stop = HashedStop(pos, n);
  size_t p = nextHashed;
  for (; p < pos && p < stop; ++p) table[(x >> (8 * (p + 2 - pos))) & 0xfff] = static_cast<uint32_t>(p);
  // Positions of the run itself, if any are due (then p == pos: no pointer before the run).
  if (p < stop) HashRun(table, run, p, stop);
  return n >= 2 ? Read16(run + n - 2) : static_cast<uint32_t>(window >> (8 * n)) & 0xffff;
}

// Fast loop, rare path: copies a reference of `len` bytes from `distance` (1 to 15) back, in
// 8-byte chunks that may run up to 7 bytes past its end.
[[gnu::noinline]] void CopyNearOut(uint8_t* to, uint32_t distance, uint32_t len) { CopyNear(to, distance, len); }

// Fast loop, rare path: the rest of a reference longer than 16 bytes, at least 16 back, in
// 16-byte chunks that may run up to 15 bytes past its end.
[[gnu::noinline]] void CopyFarRest(uint8_t* to, const uint8_t* from, size_t len) {
  for (size_t i = 16; i < len; i += 16) Copy16(to + i, from + i);
}

// Fast loop, rare path: a run of literals went to the end of its control word (or the word is
// all literals). Takes the runs that follow until a reference is next, hashing (level 1) the
// literals still pending from before each control word with the next run's bytes.
struct RunOn {
  const uint8_t* ip;
  uint8_t* op;
  uint32_t cword;
  uint32_t last2;      // level 1: the two bytes before op, where pending
  size_t pending;      // level 1: literals before op not yet in the table
  bool stopped;        // at a limit or an empty control word: the checked loop goes on
};
template <int kLevel>
[[gnu::noinline]] RunOn TakeRunOn(uint32_t* table, uint8_t* dst, const uint8_t* ip, uint8_t* op, uint32_t cword,
                                  uint32_t last2, size_t pending, const uint8_t* ipLimit, const uint8_t* opLimit) {
  size_t nextHashed = static_cast<size_t>(op - dst) - pending;
  do {
    if (op > opLimit || ip > ipLimit) return {ip, op, cword, last2, static_cast<size_t>(op - dst) - nextHashed, true};
    if (cword == 1) {
      const uint32_t next = Load32(ip);
      if (next == 1) return {ip, op, cword, last2, static_cast<size_t>(op - dst) - nextHashed, true};
      cword = next;
      ip += 4;
    }
    const size_t n = static_cast<unsigned>(std::countr_zero(cword | 0x80000000u));
    Copy16(op, ip);
    Copy16(op + 16, ip + 16);
    if constexpr (kLevel == 1) {
      const auto pos = static_cast<size_t>(op - dst);
      last2 = HashAfterPending(table, ip, pos, n, nextHashed, last2);
      nextHashed = std::max(nextHashed, HashedStop(pos, n));
    }
    ip += n;
    op += n;
    cword >>= n;
  } while (cword <= 1);
  return {ip, op, cword, last2, static_cast<size_t>(op - dst) - nextHashed, false};
}

// The fast loop, while input and output are far enough from their ends that no item can reach
// them: no bounds checks per item, fixed-size moves that may run past an item (later items
// overwrite those bytes). Each round takes the literals up to the next reference (maybe none),
// then the reference. It stops before anything it does not take as valid, so the checked loop
// picks up at the same item and reports it. Few values live from round to round and the rare
// cases are calls, so that the common one keeps everything in registers.
template <int kLevel>
[[gnu::always_inline]] inline Cursor FastItems(const uint8_t* const src, const size_t end, uint8_t* const dst,
                                               const uint32_t size, uint32_t* const table, const Cursor c) {
  // A round advances the output by at most 31 literals and a reference of 258 bytes, and the
  // input by a control word, the literals and a token of 4. Beyond that it may write 15 bytes
  // (16-byte moves), and read up to 40 bytes from where it started.
  constexpr size_t kRoundOutput = 31 + 258;
  constexpr size_t kRoundInput = 4 + 31 + 4;
  constexpr size_t kOutputSlack = 320;
  constexpr size_t kInputSlack = 40;
  if (size < kOutputSlack || end < kInputSlack || (kLevel == 1 && c.nextHashed != c.pos)) return c;
  const uint8_t* const ipLimit = src + (end - kInputSlack);
  uint8_t* const opLimit = dst + (size - kOutputSlack);

  const uint8_t* ip = src + c.sp;
  uint8_t* op = dst + c.pos;
  uint32_t cword = c.cword;
  // Level 1: where the loop stops, how many literals before op are not yet in the table (at
  // the top of a round all are).
  [[maybe_unused]] size_t pendingAtStop = 0;
  // Level 1: by the number of pending literals, what sends the hashes of the two positions
  // before a reference to the spare slot when they are not pending.
  struct Route {
    uint32_t mask2, spare2, mask1, spare1;
  };
  [[maybe_unused]] Route routes[3] = {{0, kSpareSlot, 0, kSpareSlot}, {0, kSpareSlot, 0xfff, 0}, {0xfff, 0, 0xfff, 0}};

  while (op <= opLimit && ip <= ipLimit) {
    // Rounds that certainly fit before the limits, checked once for all of them.
    size_t rounds = std::min(static_cast<size_t>(opLimit - op) / kRoundOutput,
                             static_cast<size_t>(ipLimit - ip) / kRoundInput) + 1;
    do {
      if (cword == 1) {
        const uint32_t next = Load32(ip);
        if (next == 1) goto stop;  // an empty control word: the checked loop takes the odd case
        cword = next;
        ip += 4;
      }
      // Literals: as many as the flags have clear bits below the first set one (the stop bit
      // counts; a control word of 0 has none and is all literals).
      const size_t n = static_cast<unsigned>(std::countr_zero(cword | 0x80000000u));
      Copy16(op, ip);
      if (n > 2) [[unlikely]] {
        Copy16(op + 16, ip + 16);
        // Every literal up to three before the run's end goes in the table now.
        if constexpr (kLevel == 1) {
          HashRun(table, ip, static_cast<size_t>(op - dst), static_cast<size_t>(op - dst) + n - 2);
        }
      }
      ip += n;
      op += n;
      cword >>= n;
      // Level 1: the literals before op still to go in the table (after the lookup), and
      // their bytes.
      [[maybe_unused]] size_t pending = std::min<size_t>(n, 2);
      [[maybe_unused]] uint32_t last2 = kLevel == 1 ? Load16(ip - 2) : 0;
      if (cword <= 1) [[unlikely]] {
        // This round may take more than its share: the limits are checked before each further
        // run and again after the round.
        const RunOn r = TakeRunOn<kLevel>(table, dst, ip, op, cword, last2, pending, ipLimit, opLimit);
        ip = r.ip;
        op = r.op;
        cword = r.cword;
        last2 = r.last2;
        pending = r.pending;
        if (r.stopped) {
          pendingAtStop = pending;
          goto stop;
        }
        rounds = 1;
      }

      // The reference.
      const uint32_t t = Load32(ip);
      if constexpr (kLevel == 1) {
        const auto pos = static_cast<size_t>(op - dst);
        const size_t hash = (t >> 4) & 0xfff;
        const size_t at = table[hash];
        size_t len = (t & 0xf) + 2;
        const uint8_t* next = ip + 2;
        if ((t & 0xf) == 0) [[unlikely]] {
          len = (t >> 16) & 0xff;
          next = ip + 3;
          if (len < 3) {
            pendingAtStop = pending;
            goto stop;
          }
        }
        // The pending literals, then the start, in order; what is not pending goes to the
        // spare slot, without a branch (the data makes it unpredictable). The start's bytes
        // are those at `from` (at least three back, so the copy leaves them), which hash to
        // the slot it came from.
        const auto hashPendingAndStart = [&](const uint8_t* from) {
          const uint32_t w = last2 | Read16(from) << 16;  // output bytes from pos - 2
          const uint32_t x = w ^ (w >> 12);
          const Route& route = routes[pending];
          table[(x & route.mask2) | route.spare2] = static_cast<uint32_t>(pos - 2);
          table[((x >> 8) & route.mask1) | route.spare1] = static_cast<uint32_t>(pos - 1);
          table[hash] = static_cast<uint32_t>(pos);
        };
        // As almost always 16 or more back: whole 16-byte moves. Else behind op at least (an
        // unset slot is not; the table holds only positions three or more back).
        const auto distance = static_cast<ptrdiff_t>(pos - at);
        if (distance >= 16) [[likely]] {
          const uint8_t* from = dst + at;
          hashPendingAndStart(from);
          Copy16(op, from);
          if (len > 16) [[unlikely]] CopyFarRest(op, from, len);
        } else if (distance > 0) {
          hashPendingAndStart(dst + at);
          CopyNearOut(op, static_cast<uint32_t>(distance), static_cast<uint32_t>(len));
        } else {
          pendingAtStop = pending;
          goto stop;
        }
        ip = next;
        cword >>= 1;
        op += len;
      } else {
        // Token forms told apart by the two low bits, one table row each, no branch; the
        // fifth (a long reference far back) is rare and taken apart. The token's size, which
        // the next round waits for, comes straight from the bits: 1, 2, 2 or 3.
        struct Form {
          uint32_t offsetShift, offsetMask, lenShift, lenMask;
        };
        static constexpr Form kForms[5] = {
            {2, 0x3f, 0, 0}, {2, 0x3fff, 0, 0}, {6, 0x3ff, 2, 15}, {7, 0x1ffff, 2, 31}, {15, 0x1ffff, 7, 255},
        };
        static constexpr uint8_t kLenAdd[5] = {3, 3, 3, 2, 3};
        size_t form = t & 3;
        size_t tokenSize = 1 + (t & 1) + ((t >> 1) & 1);
        if ((t & 127) == 3) [[unlikely]] {
          form = 4;
          tokenSize = 4;
        }
        const Form& f = kForms[form];
        const size_t offset = (t >> f.offsetShift) & f.offsetMask;
        const size_t len = ((t >> f.lenShift) & f.lenMask) + kLenAdd[form];
        if (offset - 1 >= static_cast<size_t>(op - dst)) goto stop;  // 0 or before the start
        const uint8_t* from = op - offset;
        ip += tokenSize;
        cword >>= 1;
        if (offset >= 16) [[likely]] {
          Copy16(op, from);
          if (len > 16) [[unlikely]] CopyFarRest(op, from, len);
        } else {
          CopyNearOut(op, static_cast<uint32_t>(offset), static_cast<uint32_t>(len));
        }
        op += len;
      }
    } while (--rounds != 0);
  }
stop:
  const auto pos = static_cast<uint32_t>(op - dst);
  return {static_cast<size_t>(ip - src), pos, cword, pos - static_cast<uint32_t>(pendingAtStop)};
}

// Decodes the items of one compressed block: src[sp, end) into dst[0, size).
template <int kLevel>
Status DecodeItems(const uint8_t* src, size_t sp, const size_t end, uint8_t* dst, const uint32_t size, bool fast) {
  [[maybe_unused]] std::conditional_t<kLevel == 1, HashTable, std::array<uint32_t, 1>> table;
  if constexpr (kLevel == 1) table.fill(kUnset);
  Cursor c{sp, 0, 1, 0};
  if (fast) c = FastItems<kLevel>(src, end, dst, size, table.data(), c);
  return CheckedItems<kLevel>(src, end, dst, size, table.data(), c);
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
  // Writes s[sp..n) as literals and finishes the block: its size, or 0 once it grows to `limit`.
  size_t FinishWithLiterals(const uint8_t* s, size_t sp, size_t n, size_t limit) {
    while (sp < n) {
      if (!Next(limit)) return 0;
      Literal(s[sp++]);
    }
    return Finish();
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
//
// Level 1 looks matches up in the table exactly as the decoder will have it at that point: the
// literals of the last two positions are not in it yet. So a candidate is at least three back,
// and a run of one byte (or of a short pattern) finds itself three or more back and compresses.
size_t EncodeLevel1(const uint8_t* s, size_t n, uint8_t* out, size_t headerSize) {
  ItemWriter w(out, headerSize);
  const size_t limit = headerSize + n;
  std::vector<uint32_t> table(kHashValues, kUnset);
  size_t sp = 0;
  size_t nextHashed = 0;  // positions below are in the table, as in the decoder's
  if (n >= static_cast<size_t>(kLiteralTail)) {
    const size_t lastStart = n - static_cast<size_t>(kLiteralTail);
    while (sp <= lastStart) {
      if (!w.Next(limit)) return 0;
      for (; nextHashed + 3 <= sp; ++nextHashed) table[Hash3(s + nextHashed)] = static_cast<uint32_t>(nextHashed);
      uint32_t h = Hash3(s + sp);
      uint32_t o = table[h];
      if (o != kUnset && std::memcmp(s + o, s + sp, 3) == 0) {
        size_t most = std::min(kMaxMatch, n - kUncompressedEnd - sp);
        size_t len = 3;
        while (len < most && s[o + len] == s[sp + len]) ++len;
        if (len < 18) {
          w.Match(static_cast<uint32_t>(len - 2) | (h << 4), 2);
        } else {
          w.Match((h << 4) | static_cast<uint32_t>(len) << 16, 3);
        }
        // The decoder adds the pending literals and the match's start, never its inside.
        for (; nextHashed <= sp; ++nextHashed) table[Hash3(s + nextHashed)] = static_cast<uint32_t>(nextHashed);
        sp += len;
        nextHashed = sp;
      } else {
        w.Literal(s[sp++]);
      }
    }
  }
  return w.FinishWithLiterals(s, sp, n, limit);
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
  return w.FinishWithLiterals(s, sp, n, limit);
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

namespace {

Status DecompressInto(std::span<const uint8_t> block, std::span<uint8_t> dst, size_t* written, bool fast) {
  *written = 0;
  auto h = ReadHeader(block);
  if (!h) return Status::Truncated;
  if (Status s = CheckHeader(*h, block.size()); s != Status::Ok) return s;
  if (h->decompressedSize > dst.size()) return Status::TooLarge;
  Status status = Status::Ok;
  if (!h->compressed) {
    if (h->decompressedSize != 0) std::memcpy(dst.data(), block.data() + h->headerSize, h->decompressedSize);
  } else if (h->level == 1) {
    status = DecodeItems<1>(block.data(), h->headerSize, h->compressedSize, dst.data(), h->decompressedSize, fast);
  } else {
    status = DecodeItems<3>(block.data(), h->headerSize, h->compressedSize, dst.data(), h->decompressedSize, fast);
  }
  if (status == Status::Ok) *written = h->decompressedSize;
  return status;
}

}  // namespace

Status Decompress(std::span<const uint8_t> block, std::span<uint8_t> dst, size_t* written) {
  return DecompressInto(block, dst, written, true);
}

Status DecompressChecked(std::span<const uint8_t> block, std::span<uint8_t> dst, size_t* written) {
  return DecompressInto(block, dst, written, false);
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
