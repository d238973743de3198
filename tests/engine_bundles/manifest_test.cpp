// The manifest: variants and the dependency closure order.
#include <gtest/gtest.h>

#include "fixture.h"

namespace bundles_test {
namespace {

using Names = std::vector<std::string>;

// Builds manifests by writing entries to JSON and parsing them back, so the closure tests cover
// the writer and the reader together. Malformed texts skip this helper and go straight to the
// parser, where a refusal and its reason are expected. The last test takes the same data through a
// real bundle.
std::shared_ptr<engine::BundleManifest> Make(const std::vector<engine::ManifestEntry>& entries) {
  std::string error;
  auto m = engine::BundleManifest::FromJson(engine::WriteManifest(entries), &error);
  EXPECT_TRUE(m) << error;
  return m;
}

TEST(BundleManifestTest, ClosureIsDepthFirstPreOrderWithoutRepeats) {
  // Entries may name bundles listed later, as "a" does with "b" and "c".
  auto m = Make({{"a", "", {"b", "c"}},
                 {"b", "", {"d", "e"}},
                 {"c", "", {"d", "f"}},
                 {"d", "", {"g"}},
                 {"e", "", {}},
                 {"f", "", {"a"}},  // a cycle back to the root
                 {"g", "", {}},
                 {"x.cn", "cn", {"g"}},
                 {"x.en", "en", {}}});
  ASSERT_TRUE(m);
  struct Case {
    const char* name;
    Names closure;
  } cases[] = {
      {"a", {"b", "d", "g", "e", "c", "f"}},
      {"c", {"d", "g", "f", "a", "b", "e"}},
      {"e", {}},
      {"x.cn", {"g"}},
      {"unknown", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Order matters here. For "a" the walk goes to b, then d and its g, then e, then c; c's d was
    // already met, so f follows, and f's link back to the root adds nothing. An unknown name gives
    // an empty list, not a failure.
    EXPECT_EQ(m->dependencyClosure(c.name), c.closure);
  }
  EXPECT_EQ(m->dependencies("a"), (Names{"b", "c"}));
  EXPECT_EQ(m->variantBundles(), (Names{"x.cn", "x.en"}));
  EXPECT_EQ(m->allBundles().size(), 9u);
}

TEST(BundleManifestTest, MalformedManifestsAreRefused) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[]", "not a JSON object"},
      {R"({"bundles":{}})", "no bundle list"},
      {R"({"bundles":[{"name":""}]})", "bad name"},
      {R"({"bundles":[{"name":"a"},{"name":"a"}]})", "duplicate"},
      {R"({"bundles":[{"name":"a","deps":["b"]}]})", "unknown bundle b"},
      {R"({"bundles":[{"name":"a","deps":[3]}]})", "bad dependency"},
      {R"({"bundles":[{"name":"x.cn","variant":"en"}]})", "does not end the name"},
      {R"({"bundles":[{"name":"x","variant":"cn"}]})", "does not end the name"},
  };
  // The two variant cases come at the rule from both sides: a name ending in ".cn" with variant
  // "en", and a name with no suffix at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(engine::BundleManifest::FromJson(c.text, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(BundleTest, TheManifestBundleReadsBack) {
  // The bundle that is depended on comes second in the list, so dependencies can be resolved only
  // after all names are read.
  auto b = bundles().OpenBytes(engine::testing::ManifestBundle({{"ui/login.cn", "cn", {"shader/mfm"}}, {"shader/mfm", "", {}}}));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name(), "main");
  auto m = b->Load<engine::BundleManifest>("AssetBundleManifest", engine::AssetKind::Manifest);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->dependencyClosure("ui/login.cn"), Names{"shader/mfm"});
}

}  // namespace
}  // namespace bundles_test
