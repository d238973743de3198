// The packer's patch list and signing key, read back the way the updater reads them.
#include <gtest/gtest.h>

#include <sstream>

#include "packer_lib/packer.h"
#include "patch_test_util.h"
#include "patch_signature.h"
#include "resources/patches_config.h"

namespace Tolvane {
namespace {

using namespace patchtest;

// Checks the packer by a round trip: its commands run inside the test process, and their output is
// loaded with the same classes that read a downloaded list. The key pair is made first, since
// signing needs it, and later commands rewrite Patches.json in the same directory.
class PackerPatchListTest : public ConsoleTest {};

// Returns the packer's exit code; normal output is dropped and error text is handed back only on
// request.
int RunPacker(const std::vector<std::string>& args, std::string* err = nullptr) {
  std::ostringstream out, e;
  const int rc = packer::Run(args, out, e);
  if (err) *err = e.str();
  return rc;
}

TEST_F(PackerPatchListTest, ListsPackagesAndPatchesAndSignsTheList) {
  const auto dir = FreshDir("packer_list");
  // Five bytes more than 8388608, so the list must carry two segment checksums, the second over
  // just those five bytes.
  const std::string big = RandomBytes(8388608 + 5, 1), extra = RandomBytes(10, 2), full = RandomBytes(300, 3),
                    inc = RandomBytes(40, 4);
  WriteFile(dir / "main.pkg", big);
  WriteFile(dir / "extra.pkg", extra);
  // Archives not named by an option are listed as patches. Their names give versions 3 and 4,
  // hence the maximum of 4 below; notes.txt appears nowhere.
  WriteFile(dir / "0_3.pkg", full);
  WriteFile(dir / "4.pkg", inc);
  WriteFile(dir / "notes.txt", "not an archive");
  const std::string key = (dir / "k.pem").string(), pub = (dir / "k.pub").string();
  ASSERT_EQ(RunPacker({"keygen", key, pub}), 0);
  std::string err;
  ASSERT_EQ(RunPacker({"patchlist", dir.string(), "--package", "main.pkg", "--on-demand", "extra.pkg", "--sign", key},
                      &err),
            0)
      << err;

  const std::string text = ReadFile(dir / "Patches.json");
  auto cfg = PatchesConfig::FromJSON(text, "p/", "k/");
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->MaxVersion, 4);  // the highest patch version
  ASSERT_EQ(cfg->Packages.size(), 2u);
  const Package& main = *cfg->Packages[0];
  EXPECT_EQ(main.Name, "main.pkg");
  EXPECT_EQ(main.Auto, 1);
  EXPECT_EQ(main.Size, big.size());
  EXPECT_EQ(main.Crc, Crc(big));
  EXPECT_EQ(main.SegCrc, (std::vector<std::string>{std::to_string(Crc(big.substr(0, 8388608))),
                                                   std::to_string(Crc(big.substr(8388608)))}));
  EXPECT_EQ(cfg->Packages[1]->Auto, 0);
  ASSERT_EQ(cfg->Patches.size(), 2u);
  EXPECT_EQ(cfg->FindPatchByName("0_3.pkg")->Crc, Crc(full));
  EXPECT_EQ(cfg->FindPatchByName("4.pkg")->Size, inc.size());

  auto verifier = PatchListSignature::FromPublicKey(ReadFile(pub));
  ASSERT_TRUE(verifier);
  // The signature covers the exact bytes of the file, so the text is checked as read and not
  // written out again from the parsed list.
  EXPECT_TRUE(verifier->Verify(text, ReadFile(dir / "Patches.json.sig")));

  // An explicit maximum wins over the 4 taken from the file names.
  EXPECT_EQ(RunPacker({"patchlist", dir.string(), "--max-version", "9"}), 0);
  EXPECT_EQ(PatchesConfig::FromJSON(ReadFile(dir / "Patches.json"), "", "")->MaxVersion, 9);
  EXPECT_EQ(RunPacker({"patchlist", dir.string(), "--package", "missing.pkg"}, &err), 1);
  EXPECT_NE(err.find("no archive missing.pkg"), std::string::npos);
  // A malformed option value gives 2, whereas a missing archive or key file gives 1.
  EXPECT_EQ(RunPacker({"patchlist", dir.string(), "--max-version", "-3"}), 2);
  EXPECT_EQ(RunPacker({"patchlist", dir.string(), "--sign", (dir / "none.pem").string()}), 1);
}

}  // namespace
}  // namespace Tolvane
