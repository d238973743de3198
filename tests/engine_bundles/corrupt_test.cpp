// Damaged bundles are refused with one console error and no bundle; nothing is read out of bounds.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"

namespace bundles_test {
namespace {

using engine::Channel;

// A header with a hand-written index and `payload` bytes after the aligned index.
std::vector<std::byte> WithIndex(const std::string& index, size_t payload = 16) {
  // Layout: four magic bytes, version at byte 4, flags at byte 6, a 32-bit index length at byte 8,
  // then the index itself from byte 12.
  std::string head = "EBND";
  // The explicit length 4 matters: built from the literal alone, the string would stop at the
  // first zero byte and shift everything after it.
  head += std::string("\x01\x00\x00\x00", 4);
  uint32_t n = static_cast<uint32_t>(index.size());
  // Lowest byte first: an index of 300 characters (0x12C) is written as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) head.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  head += index;
  // Zero padding up to the next multiple of 16, where the payload starts. A 13-character index
  // ends at byte 25, and (25 + 15) / 16 * 16 gives 32.
  head.resize((head.size() + 15) / 16 * 16, '\0');
  // A payload of one known letter lets a test tell that an asset's text really came from here.
  head += std::string(payload, 'p');
  return AsBytes(head);
}

TEST_F(BundleTest, DamagedHeadersAndIndexesAreRefused) {
  // The byte-patching cases each copy this valid bundle and change only the field they are about,
  // so the reason reported must come from that field. The other cases write a whole index by hand.
  // Their sizes sit just past the limit: a payload of 17 with 16 bytes present, or offset 8 plus
  // size 9 in a payload of 16.
  const std::vector<std::byte> good = Sample().Finish();
  struct Case {
    const char* what;
    std::function<std::vector<std::byte>()> make;
    const char* reason;
  } cases[] = {
      {"magic", [&] { auto b = good; b[0] = std::byte{'X'}; return b; }, "bad magic"},
      {"version", [&] { auto b = good; b[4] = std::byte{2}; return b; }, "version"},
      {"flags", [&] { auto b = good; b[6] = std::byte{1}; return b; }, "flags"},
      {"index length past the end", [&] { auto b = good; b[11] = std::byte{0x7F}; return b; }, "index length"},
      {"index length zero", [&] { auto b = good; b[8] = b[9] = b[10] = b[11] = std::byte{0}; return b; }, "index length"},
      {"not JSON", [] { return WithIndex("{\"name\":"); }, "not valid JSON"},
      {"bad UTF-8", [] { return WithIndex("{\"name\":\"\xC3\x28\",\"payload\":0}"); }, "not valid JSON"},
      {"no name", [] { return WithIndex(R"({"payload":0})"); }, "no valid name"},
      {"no payload", [] { return WithIndex(R"({"name":"x"})"); }, "payload"},
      {"payload past the end", [] { return WithIndex(R"({"name":"x","payload":17})"); }, "truncated"},
      {"asset past the payload",
       [] { return WithIndex(R"({"name":"x","payload":16,"assets":[{"path":"a","kind":"text","offset":8,"size":9}]})"); },
       "outside the payload"},
      {"offset overflow",
       [] {
         // The offset is the largest 64-bit value, so adding the size 2 wraps round to 1. A check
         // written as offset + size <= payload would accept it; the size has to be compared with
         // what remains after the offset.
         return WithIndex(R"({"name":"x","payload":16,"assets":[{"path":"a","kind":"text","offset":18446744073709551615,"size":2}]})");
       },
       "outside the payload"},
      {"negative size",
       [] { return WithIndex(R"({"name":"x","payload":16,"assets":[{"path":"a","kind":"text","offset":0,"size":-1}]})"); },
       "bad size"},
      {"unknown kind",
       [] { return WithIndex(R"({"name":"x","payload":16,"assets":[{"path":"a","kind":"blob","offset":0,"size":1}]})"); },
       "unknown kind"},
      {"duplicate path",
       [] {
         // The two paths differ only in case. Lookups ignore case, so they would name the same
         // asset and count as duplicates.
         return WithIndex(R"({"name":"x","payload":16,"assets":[{"path":"a","kind":"text","offset":0,"size":1},)"
                          R"({"path":"A","kind":"text","offset":0,"size":1}]})");
       },
       "duplicate path"},
      {"control character in a path",
       [] { return WithIndex("{\"name\":\"x\",\"payload\":16,\"assets\":[{\"path\":\"a\\u0001\",\"kind\":\"text\",\"offset\":0,\"size\":1}]}"); },
       "bad path"},
      {"assets not a list", [] { return WithIndex(R"({"name":"x","payload":16,"assets":{"path":"a"}})"); }, "is not a list"},
      {"item not an object", [] { return WithIndex(R"({"name":"x","payload":16,"assets":[3]})"); }, "is not an object"},
      {"item is a list", [] { return WithIndex(R"({"name":"x","payload":16,"scenes":[[]]})"); }, "is not an object"},
      {"index not an object", [] { return WithIndex("[1]"); }, "not an object"},
      {"path is an object",
       [] { return WithIndex(R"({"name":"x","payload":16,"assets":[{"path":{"a":1},"kind":"text","offset":0,"size":1}]})"); },
       "bad path"},
      {"trailing bytes", [] { return WithIndex(R"({"name":"x","payload":0} x)"); }, "not valid JSON"},
      {"scene past the payload",
       [] { return WithIndex(R"({"name":"x","payload":16,"scenes":[{"path":"s","offset":0,"size":32}]})"); },
       "outside the payload"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that the count of exactly one error below belongs to this case
    // alone.
    console().Clear();
    EXPECT_FALSE(bundles().OpenBytes(c.make()));
    EXPECT_EQ(console().Count(Channel::Error), 1) << console().Dump();
    EXPECT_TRUE(console().Has(Channel::Error, c.reason)) << console().Dump();
  }
  // A refusal must leave nothing registered, not merely return null.
  EXPECT_TRUE(bundles().open().empty());
}

TEST_F(BundleTest, UnknownIndexMembersAreIgnored) {
  // The ignored members are decoys: they hold their own "assets", "path" and "size" keys at deeper
  // levels. A reader that matched keys without tracking nesting would pick up size 99 or a second
  // asset instead of the one real entry.
  auto b = bundles().OpenBytes(WithIndex(
      R"({"extra":{"assets":[1,{"path":"z"}]},"name":"x","payload":16,"assets":[{"note":[{"size":99}],"path":"a",)"
      R"("kind":"text","offset":0,"size":2}],"more":[[{}]]})"));
  ASSERT_TRUE(b) << console().Dump();
  ASSERT_EQ(b->index().assets.size(), 1u);
  EXPECT_EQ(b->index().assets[0].size, 2u);
  auto a = b->Load<engine::TextAsset>("a");
  ASSERT_TRUE(a);
  // Offset 0 and size 2 select the first two filler letters of the payload.
  EXPECT_EQ(a->text(), "pp");
}

TEST_F(BundleTest, EveryTruncationIsRefused) {
  const std::vector<std::byte> good = Sample().Finish();
  // Starts at the empty input and stops one byte short of the full bundle, so a cut inside the
  // magic, the index, the padding or the payload is covered.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<std::byte> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_FALSE(bundles().OpenBytes(std::move(cut))) << "length " << n;
  }
  // The console is not cleared in the loop, so one error for each length from 0 to size - 1 adds
  // up to the bundle's size.
  EXPECT_EQ(console().Count(Channel::Error), static_cast<int>(good.size()));
}

TEST_F(BundleTest, MalformedAssetDataGivesNothingAndAnError) {
  // The index of this bundle is valid, so it opens; the damage is inside the assets and shows only
  // when they are loaded. The template has no object list, the manifest depends on a bundle it
  // does not list, and the variants are an array where an object is expected.
  auto b = bundles().OpenBytes(engine::BundleWriter("bad")
                                   .Add("t", engine::AssetKind::Template, "{\"format\":\"engine-scene/1\"}")
                                   .Add("m", engine::AssetKind::Manifest, R"({"bundles":[{"name":"a","deps":["zz"]}]})")
                                   .Add("v", engine::AssetKind::ShaderVariants, "[]")
                                   .Finish());
  ASSERT_TRUE(b);
  for (const char* name : {"t", "m", "v"}) {
    SCOPED_TRACE(name);
    console().Clear();
    EXPECT_FALSE(b->Load(name));
    // At least one rather than exactly one, since the number of messages is not fixed for damaged
    // asset data.
    EXPECT_GE(console().Count(Channel::Error), 1);
  }
}

TEST(BundleIndexReader, AnswersWithoutAWorld) {
  std::vector<std::byte> good = engine::BundleWriter("x").Add("a", engine::AssetKind::Text, "abc").Finish();
  engine::BundleIndex index;
  std::string error;
  // The size argument is the length of the whole bundle, given apart from the bytes so that a
  // caller may pass only the beginning.
  ASSERT_TRUE(engine::ReadBundleIndex(good, good.size(), &index, &error)) << error;
  ASSERT_EQ(index.assets.size(), 1u);
  EXPECT_EQ(index.assets[0].size, 3u);
  EXPECT_EQ(index.payloadOffset % 16, 0u);
  EXPECT_EQ(index.totalSize(), good.size());
  // The start of a bundle is enough when the caller vouches for the rest.
  std::span<const std::byte> head(good.data(), static_cast<size_t>(index.payloadOffset));
  EXPECT_TRUE(engine::ReadBundleIndex(head, good.size(), &index, &error)) << error;
  // The same bytes fail once the stated total ends where the payload begins, because the three
  // payload bytes no longer fit.
  EXPECT_FALSE(engine::ReadBundleIndex(head, head.size(), &index, &error));
}

}  // namespace
}  // namespace bundles_test
