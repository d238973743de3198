#include "quicklz/quicklz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net_test_util.h"

namespace {

using quicklz::Level;
using quicklz::Status;

// Assembles a compressed block from items whose bytes are given by hand: the control words
// (flag bit set for a reference, least significant first, 31 items each, bit 31 set) are the
// only thing computed here.
struct Item {
  bool match;
  std::vector<uint8_t> bytes;  // one literal byte, or the reference's encoded bytes
};

std::vector<uint8_t> BuildBlock(int level, const std::vector<Item>& items, uint32_t decompressedSize) {
  std::vector<uint8_t> body;
  for (size_t start = 0; start < items.size(); start += 31) {
    uint32_t cword = 1u << 31;
    size_t end = std::min(items.size(), start + 31);
    for (size_t i = start; i < end; ++i)
      if (items[i].match) cword |= 1u << (i - start);
    for (int b = 0; b < 4; ++b) body.push_back(static_cast<uint8_t>(cword >> (8 * b)));
    for (size_t i = start; i < end; ++i) body.insert(body.end(), items[i].bytes.begin(), items[i].bytes.end());
  }
  std::vector<uint8_t> block;
  bool longHeader = decompressedSize >= 216;
  block.push_back(static_cast<uint8_t>(0x40 | (level << 2) | (longHeader ? 2 : 0) | 1));
  uint32_t total = static_cast<uint32_t>(body.size() + (longHeader ? 9 : 3));
  if (longHeader) {
    for (int b = 0; b < 4; ++b) block.push_back(static_cast<uint8_t>(total >> (8 * b)));
    for (int b = 0; b < 4; ++b) block.push_back(static_cast<uint8_t>(decompressedSize >> (8 * b)));
  } else {
    block.push_back(static_cast<uint8_t>(total));
    block.push_back(static_cast<uint8_t>(decompressedSize));
  }
  block.insert(block.end(), body.begin(), body.end());
  return block;
}

std::vector<Item> Literals(const std::string& s) {
  std::vector<Item> out;
  for (char c : s) out.push_back({false, {static_cast<uint8_t>(c)}});
  return out;
}

void Append(std::vector<Item>& a, const std::vector<Item>& b) { a.insert(a.end(), b.begin(), b.end()); }

Status Decode(const std::vector<uint8_t>& block, std::vector<uint8_t>& out, size_t max = 1 << 26) {
  return quicklz::Decompress(block, out, max);
}

std::vector<uint8_t> ProtocolLike(size_t size, uint32_t seed) {
  // Field tags, small varints, repeated names and ids, as serialised object lists look.
  std::mt19937 rng(seed);
  const std::vector<std::string> names = {"Name", "Level", "Hp", "StageIndex", "ConfigId", "Show", "Amount"};
  std::vector<uint8_t> out;
  while (out.size() < size) {
    out.push_back(0x0A);
    const std::string& n = names[rng() % names.size()];
    out.push_back(static_cast<uint8_t>(n.size()));
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(0x10);
    out.push_back(static_cast<uint8_t>(rng() % 128));
    out.push_back(0x18);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(0x80 | (rng() % 128)));
    out.push_back(0x01);
  }
  out.resize(size);
  return out;
}

TEST(QuickLZDecode, HandBuiltLevel1BlockFollowsTheHashOfEarlierLiterals) {
  // "abcdef", then a reference by the hash of "abc" (0x457) of length 5, then 11 literals.
  std::vector<Item> items = Literals("abcdef");
  items.push_back({true, Bytes({0x73, 0x45})});
  Append(items, Literals("0123456789Z"));
  auto block = BuildBlock(1, items, 22);
  ASSERT_EQ(block.size(), 26u);
  EXPECT_EQ(block[0], 0x45);

  std::vector<uint8_t> out;
  ASSERT_EQ(Decode(block, out), Status::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcdefabcde0123456789Z");
}

TEST(QuickLZDecode, HandBuiltLevel1LongReference) {
  // 24 literals "abc..." then a three-byte reference (length 40, low nibble 0) back to "abc".
  std::string lits = "abcdefghijklmnopqrstuvwx";
  std::vector<Item> items = Literals(lits);
  items.push_back({true, Bytes({0x70, 0x45, 40})});
  Append(items, Literals("0123456789Z"));
  std::string expect = lits;
  for (int i = 0; i < 40; ++i) expect += expect[static_cast<size_t>(i)];
  expect += "0123456789Z";
  std::vector<uint8_t> out;
  ASSERT_EQ(Decode(BuildBlock(1, items, static_cast<uint32_t>(expect.size())), out), Status::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), expect);
}

TEST(QuickLZDecode, HandBuiltLevel3BlocksCoverEveryReferenceForm) {
  {
    // One-byte form (length 3, offset 8) and the two-byte form with a length (5, offset 11).
    std::vector<Item> items = Literals("abcdefgh");
    items.push_back({true, Bytes({0x20})});
    items.push_back({true, Bytes({0xCA, 0x02})});
    Append(items, Literals("0123456789Z"));
    auto block = BuildBlock(3, items, 27);
    EXPECT_EQ(block[0], 0x4D);
    std::vector<uint8_t> out;
    ASSERT_EQ(Decode(block, out), Status::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcdefghabcabcde0123456789Z");
  }
  {
    // 70 distinct literals (so three control words), then: length 3 at offset 70 (two-byte
    // form), length 40 at offset 73 (four-byte form), length 20 at offset 113 (three-byte form).
    std::string lits;
    for (int i = 0; i < 70; ++i) lits += static_cast<char>(0x30 + i);
    std::vector<Item> items = Literals(lits);
    items.push_back({true, Bytes({0x19, 0x01})});
    items.push_back({true, Bytes({0x83, 0x92, 0x24, 0x00})});
    items.push_back({true, Bytes({0xCB, 0x38, 0x00})});
    Append(items, Literals("0123456789Z"));
    std::string expect = lits + lits.substr(0, 3) + lits.substr(0, 40) + lits.substr(0, 20) + "0123456789Z";
    std::vector<uint8_t> out;
    ASSERT_EQ(Decode(BuildBlock(3, items, static_cast<uint32_t>(expect.size())), out), Status::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), expect);
  }
}

TEST(QuickLZDecode, StoredBlocksAndHeaderForms) {
  std::vector<uint8_t> out;
  // Short stored header: flags, total size, data size.
  ASSERT_EQ(Decode(Bytes({0x44, 6, 3, 'x', 'y', 'z'}), out), Status::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "xyz");
  // Long stored header at level 3.
  ASSERT_EQ(Decode(Bytes({0x4E, 11, 0, 0, 0, 2, 0, 0, 0, 'o', 'k'}), out), Status::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ok");
  // Trailing bytes after the block are not part of it.
  ASSERT_EQ(Decode(Bytes({0x44, 4, 1, 'q', 0xEE, 0xEE}), out), Status::Ok);
  EXPECT_EQ(out.size(), 1u);
}

TEST(QuickLZDecode, RefusesWhatItCannotDecodeSafely) {
  std::vector<uint8_t> out;
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    Status expect;
  };
  const std::vector<Case> cases = {
      {"empty input", {}, Status::Truncated},
      {"long header cut short", Bytes({0x47, 1, 0, 0}), Status::Truncated},
      {"level 2", Bytes({0x48, 4, 1, 'a'}), Status::UnsupportedLevel},
      {"level 0", Bytes({0x40, 4, 1, 'a'}), Status::UnsupportedLevel},
      {"streaming buffer", Bytes({0x54, 4, 1, 'a'}), Status::Streaming},
      {"size below the header", Bytes({0x44, 2, 0}), Status::BadHeader},
      {"size beyond the input", Bytes({0x44, 9, 1, 'a'}), Status::Truncated},
      {"stored size mismatch", Bytes({0x44, 5, 1, 'a', 'b'}), Status::BadHeader},
      // Level 1 reference through a hash nothing has filled.
      {"unset hash", Bytes({0x45, 17, 20, 0x01, 0, 0, 0x80, 0x73, 0x45, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}),
       Status::Corrupt},
      // Level 3 reference 8 back at position 0.
      {"offset before the start", Bytes({0x4D, 16, 20, 0x01, 0, 0, 0x80, 0x20, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}),
       Status::Corrupt},
      // Reference that would run past the announced size.
      {"match past the end",
       Bytes({0x4D, 15, 20, 0x10, 0, 0, 0x80, 'a', 'b', 'c', 'd', 0x03, 0x7E, 0x02, 0x00}), Status::Corrupt},
      {"control word cut short", Bytes({0x45, 5, 3, 0, 0}), Status::Truncated},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.block, out), c.expect) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(QuickLZDecode, SizesAreRefusedBeforeAllocating) {
  std::vector<uint8_t> out;
  // 11 body bytes cannot stand for 4 GiB.
  auto lying = Bytes({0x47, 20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(quicklz::Decompress(lying, out, size_t{1} << 40), Status::BadHeader);
  EXPECT_EQ(out.capacity(), 0u);

  // A plausible size above the caller's limit.
  auto block = quicklz::Compress(std::vector<uint8_t>(2000, 'z'), Level::Fast);
  EXPECT_EQ(quicklz::Decompress(block, out, 1000), Status::TooLarge);
  EXPECT_EQ(out.capacity(), 0u);
  EXPECT_EQ(quicklz::Decompress(block, out, 2000), Status::Ok);

  std::vector<uint8_t> small(4);
  size_t written = 99;
  EXPECT_EQ(quicklz::Decompress(Bytes({0x44, 8, 5, 1, 2, 3, 4, 5}), small, &written), Status::TooLarge);
  EXPECT_EQ(written, 0u);
}

TEST(QuickLZDecode, EveryTruncationOfAValidBlockFailsCleanly) {
  auto data = ProtocolLike(3000, 7);
  for (Level level : {Level::Fast, Level::Best}) {
    auto block = quicklz::Compress(data, level);
    ASSERT_EQ(block[0] & 1, 1);
    for (size_t k = 9; k < block.size(); ++k) {
      std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<long>(k));
      for (int b = 0; b < 4; ++b) cut[1 + b] = static_cast<uint8_t>(k >> (8 * b));
      std::vector<uint8_t> out;
      EXPECT_NE(Decode(cut, out), Status::Ok) << "cut at " << k;
    }
  }
}

TEST(QuickLZDecode, CorruptedBlocksStayInsideTheirBuffers) {
  // Single-byte damage anywhere in large blocks: the decoder may fail or produce other bytes,
  // but it writes exactly the announced size or nothing (the sanitizers check the memory side).
  auto data = ProtocolLike(1 << 16, 11);
  std::mt19937 rng(99);
  for (Level level : {Level::Fast, Level::Best}) {
    const auto block = quicklz::Compress(data, level);
    for (int round = 0; round < 400; ++round) {
      auto damaged = block;
      size_t at = 9 + rng() % (damaged.size() - 9);
      damaged[at] = static_cast<uint8_t>(rng());
      std::vector<uint8_t> out(data.size());
      size_t written = 1;
      Status st = quicklz::Decompress(damaged, out, &written);
      EXPECT_EQ(written, st == Status::Ok ? data.size() : 0u);
    }
  }
}

TEST(QuickLZRoundTrip, BothLevelsOnEdgeAndBulkInputs) {
  std::mt19937 rng(42);
  std::vector<uint8_t> noise(1 << 20);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> runs(5000, 'r');
  for (size_t i = 0; i < runs.size(); i += 700) runs[i] = 'x';

  struct Input {
    const char* name;
    std::vector<uint8_t> data;
  };
  const std::vector<Input> inputs = {
      {"empty", {}},
      {"one byte", {0x5A}},
      {"ten bytes", BytesOf("0123456789")},
      {"eleven repeated bytes", std::vector<uint8_t>(11, 'a')},
      {"215 bytes", ProtocolLike(215, 1)},
      {"216 bytes", ProtocolLike(216, 2)},
      {"runs", runs},
      {"incompressible 1 MiB", noise},
      {"protocol-like 1 MiB", ProtocolLike(1 << 20, 3)},
  };
  for (Level level : {Level::Fast, Level::Best}) {
    for (const auto& in : inputs) {
      SCOPED_TRACE(std::string(in.name) + (level == Level::Fast ? " level 1" : " level 3"));
      auto block = quicklz::Compress(in.data, level);
      ASSERT_FALSE(block.empty());
      auto h = quicklz::ReadHeader(block);
      ASSERT_TRUE(h);
      EXPECT_EQ(h->level, static_cast<uint8_t>(level));
      EXPECT_EQ(h->headerSize, in.data.size() < 216 ? 3u : 9u);
      EXPECT_EQ(h->compressedSize, block.size());
      EXPECT_EQ(h->decompressedSize, in.data.size());
      EXPECT_LE(block.size(), quicklz::CompressBound(in.data.size()));
      std::vector<uint8_t> out;
      ASSERT_EQ(Decode(block, out), Status::Ok);
      EXPECT_EQ(out, in.data);
    }
  }
}

TEST(QuickLZRoundTrip, CompressesWhatRepeatsAndStoresWhatDoesNot) {
  std::mt19937 rng(5);
  std::vector<uint8_t> noise(4096);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  auto like = ProtocolLike(1 << 16, 9);
  for (Level level : {Level::Fast, Level::Best}) {
    auto stored = quicklz::Compress(noise, level);
    EXPECT_EQ(stored[0] & 1, 0);
    EXPECT_EQ(stored.size(), noise.size() + 9);
    auto packed = quicklz::Compress(like, level);
    EXPECT_EQ(packed[0] & 1, 1);
    EXPECT_LT(packed.size(), like.size() * 3 / 4);
  }
  // Level 3 searches harder.
  EXPECT_LT(quicklz::Compress(like, Level::Best).size(), quicklz::Compress(like, Level::Fast).size());
}

// The fast item loop against the checked one alone: the same status for every block and, when
// it decodes, the same bytes. Output buffers are exactly the announced size, so the sanitizers
// see any write past it.
void ExpectSameAsChecked(const std::vector<uint8_t>& block, const std::string& what) {
  auto h = quicklz::ReadHeader(block);
  const size_t size = h ? std::min<size_t>(h->decompressedSize, 1 << 20) : 0;
  std::vector<uint8_t> fast(size), checked(size);
  size_t fastWritten = 1, checkedWritten = 1;
  Status fastStatus = quicklz::Decompress(block, fast, &fastWritten);
  Status checkedStatus = quicklz::DecompressChecked(block, checked, &checkedWritten);
  ASSERT_EQ(fastStatus, checkedStatus) << what;
  ASSERT_EQ(fastWritten, checkedWritten) << what;
  if (fastStatus == Status::Ok) {
    ASSERT_EQ(fast, checked) << what;
  }
}

uint32_t Hash3Of(uint8_t a, uint8_t b, uint8_t c) {
  uint32_t v = a | b << 8 | c << 16;
  return ((v >> 12) ^ v) & 0xfff;
}

// A compressed block of random items: literals mostly from a four-letter alphabet (so level 1
// hashes repeat and its references find filled slots), references of every form with lengths
// and offsets that are sometimes wrong, and control words that are sometimes odd (0, 1, no
// stop bit). The announced size is sometimes what the items make, sometimes not. It starts with
// literals, so that early references have something to refer to.
std::vector<uint8_t> RandomBlock(int level, std::mt19937& rng) {
  const char* alphabet = "abcd";
  std::vector<uint8_t> body;
  uint32_t produced = 0;
  const uint32_t target = 200 + rng() % 3000;
  while (produced < target + 40) {
    uint32_t cword;
    switch (produced < 60 ? 15 : rng() % 16) {
      case 0: cword = 0; break;
      case 1: cword = 1; break;
      case 2: cword = rng() & 0x7fffffff; break;
      case 15: cword = 0x80000000u; break;  // literals only, as at the start
      default: cword = (rng() & rng()) | 0x80000000u; break;  // about a quarter references
    }
    for (int b = 0; b < 4; ++b) body.push_back(static_cast<uint8_t>(cword >> (8 * b)));
    for (int i = 0; i < 31; ++i) {
      if ((cword >> i & 1) == 0) {
        body.push_back(rng() % 4 ? static_cast<uint8_t>(alphabet[rng() % 4]) : static_cast<uint8_t>(rng()));
        ++produced;
      } else if (level == 1) {
        uint32_t hash = rng() % 16 ? Hash3Of(alphabet[rng() % 4], alphabet[rng() % 4], alphabet[rng() % 4])
                                   : static_cast<uint32_t>(rng() % 4096);
        if (rng() % 8) {
          uint32_t len = 1 + rng() % 15;
          body.push_back(static_cast<uint8_t>(len | hash << 4));
          body.push_back(static_cast<uint8_t>(hash >> 4));
          produced += len + 2;
        } else {
          uint32_t len = rng() % 256;
          body.push_back(static_cast<uint8_t>(hash << 4));
          body.push_back(static_cast<uint8_t>(hash >> 4));
          body.push_back(static_cast<uint8_t>(len));
          produced += len;
        }
      } else {
        uint32_t offset = 1 + rng() % (rng() % 8 ? 40 : produced + 100);
        uint32_t token = 0;
        int bytes = 0;
        switch (rng() % 5) {
          case 0: token = (offset & 63) << 2, bytes = 1; produced += 3; break;
          case 1: token = (offset & 16383) << 2 | 1, bytes = 2; produced += 3; break;
          case 2: {
            uint32_t len = rng() % 16;
            token = (offset & 1023) << 6 | len << 2 | 2, bytes = 2;
            produced += len + 3;
            break;
          }
          case 3: {
            uint32_t len = 1 + rng() % 31;  // 0 would make the four-byte form
            token = (offset & 0x1ffff) << 7 | len << 2 | 3, bytes = 3;
            produced += len + 2;
            break;
          }
          default: {
            uint32_t len = rng() % 256;
            token = (offset & 0x1ffff) << 15 | len << 7 | 3, bytes = 4;
            produced += len + 3;
            break;
          }
        }
        for (int b = 0; b < bytes; ++b) body.push_back(static_cast<uint8_t>(token >> (8 * b)));
      }
    }
  }
  const uint32_t size = rng() % 2 ? target : static_cast<uint32_t>(rng() % (produced + 50));
  std::vector<uint8_t> block = {static_cast<uint8_t>(0x40 | level << 2 | 2 | 1)};
  const auto total = static_cast<uint32_t>(body.size() + 9);
  for (int b = 0; b < 4; ++b) block.push_back(static_cast<uint8_t>(total >> (8 * b)));
  for (int b = 0; b < 4; ++b) block.push_back(static_cast<uint8_t>(size >> (8 * b)));
  block.insert(block.end(), body.begin(), body.end());
  return block;
}

TEST(QuickLZFastPath, MatchesTheCheckedLoopOnRandomBlocks) {
  std::mt19937 rng(2718);
  int decoded = 0;
  for (int level : {1, 3}) {
    for (int round = 0; round < 1500; ++round) {
      auto block = RandomBlock(level, rng);
      ExpectSameAsChecked(block, "level " + std::to_string(level) + " round " + std::to_string(round));
      std::vector<uint8_t> out;
      decoded += quicklz::Decompress(block, out, 1 << 20) == Status::Ok ? 1 : 0;
    }
  }
  EXPECT_GT(decoded, 100);  // the comparison covers whole decodes, not only early failures
}

TEST(QuickLZFastPath, MatchesTheCheckedLoopOnDamagedAndTruncatedBlocks) {
  std::mt19937 rng(31);
  std::vector<uint8_t> text;
  for (int i = 0; i < 400; ++i) {
    std::string line = "row " + std::to_string(i % 37) + ": " + std::string(i % 23, static_cast<char>('a' + i % 5));
    line += "\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  std::vector<uint8_t> noise(2000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng() % 7);
  const std::vector<std::vector<uint8_t>> inputs = {ProtocolLike(20000, 4), text, noise,
                                                    std::vector<uint8_t>(3000, 'q')};
  for (Level level : {Level::Fast, Level::Best}) {
    for (const auto& data : inputs) {
      const auto block = quicklz::Compress(data, level);
      ASSERT_EQ(block[0] & 1, 1);
      ExpectSameAsChecked(block, "intact");
      for (int round = 0; round < 300; ++round) {
        auto damaged = block;
        for (int k = 0; k < 1 + round % 3; ++k) damaged[9 + rng() % (damaged.size() - 9)] = static_cast<uint8_t>(rng());
        ExpectSameAsChecked(damaged, "damaged, round " + std::to_string(round));
      }
    }
    // Every truncation of one block, with the header's size cut to match and left as it was.
    const auto block = quicklz::Compress(ProtocolLike(3000, 8), level);
    for (size_t k = 0; k <= block.size(); ++k) {
      std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<long>(k));
      ExpectSameAsChecked(cut, "cut at " + std::to_string(k));
      if (k >= 9) {
        for (int b = 0; b < 4; ++b) cut[1 + b] = static_cast<uint8_t>(k >> (8 * b));
        ExpectSameAsChecked(cut, "cut at " + std::to_string(k) + ", size fixed");
      }
    }
  }
}

// Blocks written out byte by byte from the format, not by the encoder: both sides must meet them
// exactly, so the codec cannot drift from the format with its own round trips still passing.
// Each input has a repeat that may be matched at the last position a match may start (11 before
// the end, at most up to 4 before it) or one that may not (10 before the end).
TEST(QuickLZFormat, GoldenBlocksDecodeAndReencodeByteForByte) {
  const std::string alphabet = "abcdefghijklmnopqrst";
  struct Golden {
    const char* what;
    Level level;
    std::string data;
    std::vector<uint8_t> block;
  };
  const std::vector<Golden> goldens = {
      {"level 1, a match 11 before the end, cut 4 before it", Level::Fast,
       alphabet + alphabet + "0123456789" + "abcdefghijk",
       Bytes({0x45, 0x32, 0x3D,                                   // compressed, level 1: 50 -> 61
              0x00, 0x00, 0x10, 0x80,                             // item 20 a reference, 31 items
              'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't',
              0x70, 0x45, 0x14,                                   // hash of "abc" (0x457), length 20
              '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
              0x01, 0x00, 0x00, 0x80,                             // item 0 a reference, 5 items
              0x75, 0x45,                                         // hash of "abc", length 5 + 2
              'h', 'i', 'j', 'k'})},
      {"level 1, no match 10 before the end", Level::Fast, alphabet + alphabet + "X" + "abcdefghij",
       Bytes({0x45, 0x2D, 0x33,                                   // 45 -> 51
              0x00, 0x00, 0x10, 0x80,
              'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't',
              0x70, 0x45, 0x14,
              'X', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i',
              0x00, 0x00, 0x00, 0x80,                             // one literal
              'j'})},
      {"level 3, a match 11 before the end, cut 4 before it", Level::Best,
       alphabet + alphabet + "0123456789" + "abcdefghijk",
       Bytes({0x4D, 0x32, 0x3D,                                   // compressed, level 3: 50 -> 61
              0x00, 0x00, 0x10, 0x80,
              'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't',
              0x4B, 0x0A, 0x00,                                   // three-byte form: offset 20, length 18 + 2
              '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
              0x01, 0x00, 0x00, 0x80,
              0x92, 0x07,                                         // nearest of two: offset 30, length 4 + 3
              'h', 'i', 'j', 'k'})},
  };
  for (const auto& g : goldens) {
    std::vector<uint8_t> out;
    ASSERT_EQ(Decode(g.block, out), Status::Ok) << g.what;
    EXPECT_EQ(std::string(out.begin(), out.end()), g.data) << g.what;
    ExpectSameAsChecked(g.block, g.what);
    EXPECT_EQ(quicklz::Compress(std::vector<uint8_t>(g.data.begin(), g.data.end()), g.level), g.block) << g.what;
  }

  // Once a literal is taken within 11 bytes of the end, everything after it is literal: the
  // flags of the second block's last items say references here and are not read.
  std::vector<uint8_t> flagged = goldens[1].block;
  flagged[3 + 2] = 0xD0;  // items 22 to 30 flagged as well (bits 22-23 here, 24-30 above)
  flagged[3 + 3] = 0xFF;
  std::vector<uint8_t> out;
  ASSERT_EQ(Decode(flagged, out), Status::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), goldens[1].data);
  ExpectSameAsChecked(flagged, "tail flags");
}

// Control words without the encoder's bit 31 at the smallest positions: a word of one literal
// (stop bit at 1) and then one that starts with a reference leaves the fast loop with an empty
// run at output position 1, whose hash stop once wrapped below zero and read on unbounded.
TEST(QuickLZFastPath, EarlyShortControlWordsStayInBounds) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
  };
  const std::vector<Case> cases = {
      // The 59-byte frame: one literal, then a reference at position 1 (an unset slot).
      {"empty run at 1", {0x02, 0, 0, 0, 'a', 0x01, 0, 0, 0x80, 0x31, 0x00}},
      // Two literals, then an empty run at 2, then a reference to a filled slot.
      {"empty run at 2", {0x04, 0, 0, 0, 'a', 'b', 0x01, 0, 0, 0x80, 0x31, 0x00}},
      // One literal, then words of one literal each, then an empty run.
      {"single literals", {0x02, 0, 0, 0, 'a', 0x02, 0, 0, 0, 'a', 0x02, 0, 0, 0, 'a', 0x01, 0, 0, 0x80,
                           static_cast<uint8_t>(1 | Hash3Of('a', 'a', 'a') << 4),
                           static_cast<uint8_t>(Hash3Of('a', 'a', 'a') >> 4)}},
  };
  for (const auto& c : cases) {
    for (uint32_t size : {320u, 400u, 4000u}) {
      std::vector<uint8_t> body = c.body;
      body.resize(50, 'z');
      std::vector<uint8_t> block = {0x47};
      const auto total = static_cast<uint32_t>(body.size() + 9);
      for (int b = 0; b < 4; ++b) block.push_back(static_cast<uint8_t>(total >> (8 * b)));
      for (int b = 0; b < 4; ++b) block.push_back(static_cast<uint8_t>(size >> (8 * b)));
      block.insert(block.end(), body.begin(), body.end());
      ExpectSameAsChecked(block, std::string(c.what) + ", size " + std::to_string(size));
      std::vector<uint8_t> out;
      EXPECT_NE(Decode(block, out), Status::Ok) << c.what;
    }
  }
}

TEST(QuickLZRoundTrip, Level1CompressesRunsOfOneByteAndShortPatterns) {
  std::vector<uint8_t> pattern;
  for (int i = 0; i < 300; ++i) pattern.push_back(static_cast<uint8_t>("abc"[i % 3]));
  std::vector<uint8_t> mixed = ProtocolLike(2000, 6);
  mixed.insert(mixed.begin() + 700, 500, 0);
  const std::vector<std::vector<uint8_t>> inputs = {std::vector<uint8_t>(300, 'x'), pattern, mixed};
  for (const auto& data : inputs) {
    auto block = quicklz::Compress(data, Level::Fast);
    EXPECT_EQ(block[0] & 1, 1);
    EXPECT_LT(block.size(), data.size() / 2 + (data.size() > 1000 ? data.size() / 4 : 0));
    std::vector<uint8_t> out;
    ASSERT_EQ(Decode(block, out), Status::Ok);
    EXPECT_EQ(out, data);
    ExpectSameAsChecked(block, "run");
  }
  EXPECT_LT(quicklz::Compress(std::vector<uint8_t>(300, 'x'), Level::Fast).size(), 40u);
}

}  // namespace
