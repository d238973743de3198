// The patch list, the naming rule, the update cache, the file sandbox and list signatures.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <functional>

#include "patch_test_util.h"
#include "resources/file_sandbox.h"
#include "patch_signature.h"
#include "resources/patches_config.h"

namespace Tolvane {
namespace {

using namespace patchtest;

// Pins down the rules for data the updater reads and for the places it may write. Lists and names
// go through parsers that either give a filled object or refuse the whole text, the cache falls
// back to defaults, and file operations pass a sandbox bound to one root. Refusals usually show up
// twice, as a return value and as a console entry, which is why the tests build on the console
// fixture. Signatures have a fixture of their own that makes a fresh key for each test.
class PatchesConfigTest : public ConsoleTest {};

// The two folders are put in front of the names to form each Path, so they end in a slash. An
// invalid list gives null.
std::unique_ptr<PatchesConfig> Parse(const std::string& text) {
  return PatchesConfig::FromJSON(text, "/d/patches/", "/d/packages/");
}

TEST_F(PatchesConfigTest, ValidityRules) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  const std::string arrays = R"("Package":[],"Patch":[])";
  auto patch = [](const std::string& name, const std::string& size) {
    return R"({"MaxVersion":"1","Package":[],"Patch":[{"Name":")" + name + R"(","Size":")" + size +
           R"(","Crc":"1"}]})";
  };
  // Numbers in the list are written as strings, so a bare 3 is refused. Sizes must fit 32 unsigned
  // bits: 4294967295 passes and 4294967296 does not. The duplicate-name case omits Size and Crc,
  // which is allowed, so only the repeated name can make it fail.
  const std::vector<Case> cases = {
      {"zero version, empty arrays", R"({"MaxVersion":"0",)" + arrays + "}", true},
      {"MaxVersion absent counts as 0", "{" + arrays + "}", true},
      {"empty MaxVersion", R"({"MaxVersion":"",)" + arrays + "}", false},
      {"no Package key", R"({"MaxVersion":"3","Patch":[]})", false},
      {"no Patch key", R"({"MaxVersion":"3","Package":[]})", false},
      {"bare number", R"({"MaxVersion":3,)" + arrays + "}", false},
      {"not JSON", "{\"MaxVersion\":", false},
      {"not an object", "[1,2]", false},
      {"empty text", "", false},
      {"size -1", patch("1.pkg", "-1"), false},
      {"size 2^32", patch("1.pkg", "4294967296"), false},
      {"size 2^32-1", patch("1.pkg", "4294967295"), true},
      {"size with blank", patch("1.pkg", " 5"), false},
      {"version piece not a number", patch("ui_x.pkg", "1"), false},
      {"parent segment", patch("../../x.pkg", "1"), false},
      {"slash", patch("a/1.pkg", "1"), false},
      {"backslash", patch("a\\\\1.pkg", "1"), false},
      {"dot dot inside", patch("1..pkg", "1"), false},
      {"NUL", patch("1\\u0000.pkg", "1"), false},
      {"control character", patch("1\\n.pkg", "1"), false},
      {"other extension", patch("1.zip", "1"), false},
      {"only the extension", patch(".pkg", "1"), false},
      {"two patches of one name",
       R"({"MaxVersion":"1","Package":[],"Patch":[{"Name":"1.pkg"},{"Name":"1.pkg"}]})", false},
      {"package traversal", R"({"MaxVersion":"1","Patch":[],"Package":[{"Name":"../main.pkg"}]})", false},
      {"package crc not a number", R"({"MaxVersion":"1","Patch":[],"Package":[{"Name":"m.pkg","Crc":"x"}]})",
       false},
      {"SegCrc not strings", R"({"MaxVersion":"1","Patch":[],"Package":[{"Name":"m.pkg","SegCrc":[1]}]})", false},
  };
  for (const auto& c : cases) {
    // Without this, an entry left by an earlier case could satisfy the check below.
    console().Clear();
    auto cfg = Parse(c.text);
    EXPECT_EQ(cfg != nullptr, c.valid) << c.name;
    // Empty text must be refused as well, but no console entry is demanded for it.
    if (!c.valid && !c.text.empty()) {
      EXPECT_TRUE(console().Has(engine::Channel::Exception, "Invalid patch list")) << c.name;
    }
  }
}

TEST_F(PatchesConfigTest, NamingRuleAndTypes) {
  struct Case {
    const char* name;
    const char* type;
    int32_t version;
  };
  // A leading number means the empty type, and the version comes from the last piece: "0_12.pkg"
  // gives 12, "ui_0_12.pkg" gives type "ui" and 12. Names with too many pieces, or a single word,
  // stay valid with version 0.
  for (const Case& c : {Case{"7.pkg", "", 7}, Case{"0_12.pkg", "", 12}, Case{"ui_5.pkg", "ui", 5},
                        Case{"ui_0_12.pkg", "ui", 12}, Case{"a_b_c_d.pkg", "a", 0}, Case{"main.pkg", "main", 0}}) {
    const PatchName p = PatchNaming::Parse(c.name);
    EXPECT_TRUE(p.valid) << c.name;
    EXPECT_EQ(p.type, c.type) << c.name;
    EXPECT_EQ(p.version, c.version) << c.name;
  }
  // Packages follow a different rule from patches here: "main.pkg" has the empty type as a package
  // but the type "main" when parsed as a patch name.
  EXPECT_EQ(PatchNaming::PackageType("main.pkg"), "");
  EXPECT_EQ(PatchNaming::PackageType("audio_1.pkg"), "audio");

  auto cfg = Parse(R"({"MaxVersion":"4",
      "Package":[{"Name":"main.pkg","Size":"10","Crc":"5","Auto":"1","SegCrc":["5"]},{"Name":"audio_1.pkg"}],
      "Patch":[{"Name":"ui_3.pkg","Size":"3","Crc":"9"},{"Name":"4.pkg"},{"Name":"ui_0_2.pkg"}]})");
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->MaxVersion, 4);
  // Each type appears once, in order of first use: ui_3.pkg brings "ui", 4.pkg brings the empty
  // type, and ui_0_2.pkg adds nothing new.
  EXPECT_EQ(cfg->PatchTypes, (std::vector<std::string>{"ui", ""}));
  ASSERT_EQ(cfg->Packages.size(), 2u);
  EXPECT_EQ(cfg->Packages[0]->Path, "/d/packages/main.pkg");
  EXPECT_TRUE(cfg->Packages[0]->IsBundlePatch());
  EXPECT_EQ(cfg->Packages[0]->Auto, 1);
  EXPECT_EQ(cfg->Packages[0]->SegCrc, std::vector<std::string>{"5"});
  EXPECT_EQ(cfg->Packages[1]->Type, "audio");
  EXPECT_EQ(cfg->Packages[1]->Size, 0u);  // absent members take their defaults
  auto ui3 = cfg->FindPatchByName("ui_3.pkg");
  ASSERT_TRUE(ui3);
  EXPECT_EQ(ui3->Path, "/d/patches/ui_3.pkg");
  EXPECT_EQ(ui3->Version, 3);
  EXPECT_EQ(ui3->Crc, 9u);
  // An unknown name gives null, so callers have to test the result.
  EXPECT_FALSE(cfg->FindPatchByName("5.pkg"));
}

TEST_F(PatchesConfigTest, UpdateCacheFile) {
  const auto dir = FreshDir("cache");
  FileSandbox box(dir);
  const std::string path = (dir / "en_cache.json").string();

  // No file exists yet, and that simply yields the defaults.
  auto fresh = UpdateCacheDataConfig::Load(path, box);
  EXPECT_EQ(fresh.LastAppVersion, "");
  EXPECT_EQ(fresh.PatchesResVersion, "");
  EXPECT_EQ(fresh.LocalResVersion, 0);
  EXPECT_EQ(fresh.MaxResVersionFirstDownload, 0);
  ASSERT_TRUE(fresh.Save(path, box));
  // The saved form is compared byte for byte, including member order. Unlike the patch list, it
  // stores its version numbers as bare JSON numbers.
  EXPECT_EQ(ReadFile(path),
            R"({"LastAppVersion":"","PatchesResVersion":"","LocalResVersion":0,"MaxResVersionFirstDownload":0})");

  fresh.LastAppVersion = "1.2.3";
  fresh.LocalResVersion = 14;
  ASSERT_TRUE(fresh.Save(path, box));
  auto again = UpdateCacheDataConfig::Load(path, box);
  EXPECT_EQ(again.LastAppVersion, "1.2.3");
  EXPECT_EQ(again.LocalResVersion, 14);

  WriteFile(path, R"({"LocalResVersion":7})");  // absent members keep their defaults
  EXPECT_EQ(UpdateCacheDataConfig::Load(path, box).LocalResVersion, 7);

  // Broken syntax, a string where a number belongs, and a number too large for 32 bits each lead
  // back to the defaults with a console entry, not to a failed load.
  for (const char* broken : {"{not json", R"({"LocalResVersion":"7"})", R"({"LocalResVersion":99999999999})"}) {
    console().Clear();
    WriteFile(path, broken);
    auto d = UpdateCacheDataConfig::Load(path, box);
    EXPECT_EQ(d.LocalResVersion, 0) << broken;
    EXPECT_TRUE(console().Has(engine::Channel::Exception, "UpdateCacheDataConfig")) << broken;
  }
  // A cache path outside the data directory is neither read nor written.
  EXPECT_FALSE(fresh.Save((dir.parent_path() / "x_cache.json").string(), box));
  EXPECT_FALSE(fs::exists(dir.parent_path() / "x_cache.json"));
}

TEST_F(PatchesConfigTest, SandboxKeepsEveryOperationUnderItsRoot) {
  const auto dir = FreshDir("sandbox");
  const auto root = dir / "data";
  fs::create_directories(root / "patches");
  WriteFile(dir / "outside.txt", "keep");
  // The link leads to the parent of the root, so a path that looks inside can reach outside.txt.
  fs::create_symlink(dir, root / "patches" / "escape");
  FileSandbox box(root);

  EXPECT_TRUE(box.Contains(root / "patches" / "1.pkg"));
  // The path is judged after its ".." is resolved, and the file need not exist.
  EXPECT_TRUE(box.Contains(root / "patches/../patches/new/x"));
  EXPECT_FALSE(box.Contains(root));
  EXPECT_TRUE(box.Contains(root, /*allowRoot=*/true));
  EXPECT_FALSE(box.Contains(root / "patches/../../outside.txt"));
  EXPECT_FALSE(box.Contains(root / "patches" / "escape" / "outside.txt"));  // through a link
  // "database" begins with "data", so a plain comparison of leading text would wrongly accept it;
  // whole path components must match.
  EXPECT_FALSE(box.Contains(dir / "database"));  // a sibling that shares the root's prefix

  EXPECT_FALSE(box.RemoveFile(root / "patches/../../outside.txt"));
  // The final "." names the linked directory itself, which here contains the root and outside.txt.
  EXPECT_FALSE(box.RemoveAll(root / "patches" / "escape" / "."));
  // The target is inside the root, so the refusal has to come from checking the source as well.
  EXPECT_FALSE(box.Rename(root / "patches" / "escape" / "outside.txt", root / "patches" / "stolen"));
  EXPECT_FALSE(box.OpenAppend(root / "patches/../../outside.txt").IsOpen());
  EXPECT_FALSE(box.WriteAtomic(root / "patches" / "escape" / "outside.txt", std::string_view("x")));
  EXPECT_EQ(ReadFile(dir / "outside.txt"), "keep");
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[FileSandbox] Refused"));

  EXPECT_TRUE(box.WriteAtomic(root / "patches" / "a.txt", std::string_view("hello")));
  EXPECT_EQ(box.ReadText(root / "patches" / "a.txt").value_or(""), "hello");
  EXPECT_TRUE(FileSandbox().Contains(root / "x") == false);  // no root: nothing allowed
}

// A sibling whose name starts with the root's name is outside, for every operation; the root
// itself is refused wherever only what lies inside is allowed.
TEST_F(PatchesConfigTest, SandboxRefusesPrefixSiblingsAndTheRootItself) {
  const auto dir = FreshDir("sandbox_prefix");
  const auto root = dir / "data";
  const auto sibling = dir / "dataX";
  fs::create_directories(root);
  fs::create_directories(sibling);
  WriteFile(sibling / "file", "keep");
  FileSandbox box(root);

  struct Case {
    const char* what;
    std::function<bool()> op;
  };
  // The operations run one after another on the same directories, so a single one that got through
  // would also disturb the later ones. FileLength has no yes or no answer; a negative length
  // counts as refused.
  const Case refused[] = {
      {"contains a sibling's file", [&] { return box.Contains(sibling / "file"); }},
      {"contains a sibling's file through the root", [&] { return box.Contains(root / ".." / "dataX" / "file"); }},
      {"remove a sibling's file", [&] { return box.RemoveFile(sibling / "file"); }},
      {"remove a sibling", [&] { return box.RemoveAll(sibling); }},
      {"append to a sibling's file", [&] { return box.OpenAppend(sibling / "file").IsOpen(); }},
      {"read a sibling's file", [&] { return box.ReadText(sibling / "file").has_value(); }},
      {"write a sibling's file", [&] { return box.WriteAtomic(sibling / "file", std::string_view("x")); }},
      {"rename into a sibling", [&] { return box.Rename(root / "a", sibling / "a"); }},
      {"rename out of a sibling", [&] { return box.Rename(sibling / "file", root / "file"); }},
      {"size of a sibling's file", [&] { return box.FileLength(sibling / "file") >= 0; }},
      {"remove the root", [&] { return box.RemoveAll(root); }},
      {"remove the root as a file", [&] { return box.RemoveFile(root); }},
      {"rename the root", [&] { return box.Rename(root, root / "moved"); }},
      {"open the root for writing", [&] { return box.OpenAppend(root).IsOpen(); }},
      {"write over the root", [&] { return box.WriteAtomic(root, std::string_view("x")); }},
  };
  for (const Case& c : refused) EXPECT_FALSE(c.op()) << c.what;
  EXPECT_EQ(ReadFile(sibling / "file"), "keep");
  EXPECT_TRUE(fs::is_directory(root));
  // Comes last because it really deletes the root, showing that the refusals above depend on the
  // flag.
  EXPECT_TRUE(box.RemoveAll(root, /*allowRoot=*/true));
}

// Signs with a key made here; the public half is given as PEM and as hex.
class SignatureTest : public ConsoleTest {
 protected:
  // If key creation fails, the assertion ends the set-up and the test body is skipped, but
  // TearDown still runs; key_ is then null, which EVP_PKEY_free accepts.
  void SetUp() override {
    ConsoleTest::SetUp();
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    ASSERT_TRUE(ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &key_) == 1);
    EVP_PKEY_CTX_free(ctx);
  }
  void TearDown() override {
    EVP_PKEY_free(key_);
    ConsoleTest::TearDown();
  }
  // Ed25519 takes the whole message in one call and does its own hashing, hence the null digest.
  // The length passed in is the room in the buffer, and a signature always fills 64 bytes.
  std::string Sign(const std::string& msg) {
    std::string sig(64, '\0');
    size_t len = 64;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(msg.data()), msg.size());
    EVP_MD_CTX_free(ctx);
    return sig;
  }
  // Writes the 32 raw key bytes as 64 hex digits, high half first: 0xa7 becomes 10 and 7, thus
  // "a7".
  std::string PublicHex() {
    uint8_t raw[32];
    size_t len = 32;
    EVP_PKEY_get_raw_public_key(key_, raw, &len);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : raw) hex += std::string{digits[b >> 4], digits[b & 15]};
    return hex;
  }
  // Must start as null, since key generation allocates a new key only for a null pointer.
  EVP_PKEY* key_ = nullptr;
};

TEST_F(SignatureTest, VerifiesOnlyTheSignedBytes) {
  auto verifier = PatchListSignature::FromPublicKey(PublicHex());
  ASSERT_TRUE(verifier);
  const std::string list = R"({"MaxVersion":"3","Package":[],"Patch":[]})";
  const std::string sig = Sign(list);
  std::string why;
  EXPECT_TRUE(verifier->Verify(list, sig, &why)) << why;
  // One extra blank leaves the JSON meaning the same, yet the signature no longer fits, because
  // bytes are signed and not content.
  EXPECT_FALSE(verifier->Verify(list + " ", sig, &why));
  std::string flipped = sig;
  // One changed bit keeps the length at 64, so this refusal comes from the signature check and not
  // from the length rule tested next.
  flipped[10] ^= 1;
  EXPECT_FALSE(verifier->Verify(list, flipped, &why));
  EXPECT_FALSE(verifier->Verify(list, sig.substr(0, 63), &why));
  EXPECT_NE(why.find("not 64"), std::string::npos);
  EXPECT_FALSE(verifier->Verify(list, "", &why));

  EXPECT_FALSE(PatchListSignature::FromPublicKey("not a key"));
  // 64 characters is the right length for a hex key, so the refusal must come from "z" not being a
  // hex digit.
  EXPECT_FALSE(PatchListSignature::FromPublicKey(std::string(64, 'z')));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[PatchListSignature]"));
}

}  // namespace
}  // namespace Tolvane
