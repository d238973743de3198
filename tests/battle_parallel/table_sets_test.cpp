// Battles that read different skill and buff rows under the same ids, in one process: each
// reads only its own rows, whatever was loaded or resolved before it and whatever runs beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/resolved_tables.h"
#include "battle_headless/setup.h"
#include "battle_headless/skill_source.h"
#include "tables.h"

namespace battle_headless {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = GC_SAMPLE_BATTLES;
// buffs_5v5.json with the sample rows, as expected_tables.json pins it.
constexpr const char* kSampleHash = "fe94bc4c7db85f6f";
// The same battle with the other rows (harder burning strikes, a weaker ward).
constexpr const char* kOtherHash = "dca6aef7a36eef7b";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class TableSets : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("GC_TEST_TMP");
    dir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
          ("table_sets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "tables");
    // The other rows: the same ids, other skill damage and other buff values.
    std::string skills = ReadText(kSamples / "tables" / "Skill.txt");
    Replace(skills, "54,1000\t5000;2001;0;0;0;0;0;0;0;0;4;1000;0;0;0;9,500;3000",
            "54,1000;2,15000\t5000;2001;0;0;0;0;0;0;0;0;4;1000;0;0;0;9,2500;3000");
    Replace(skills, "9,3000;5000", "9,500;5000");
    std::ofstream(dir / "tables" / "Skill.txt", std::ios::binary) << skills;
    for (const char* f : {"Buff.txt", "SkillValueType.txt"}) fs::copy_file(kSamples / "tables" / f, dir / "tables" / f);

    sample = ReadSetup(kSamples / "buffs_5v5.json");
    std::string text = ReadText(kSamples / "buffs_5v5.json");
    Replace(text, "\"tables\": \"tables\"", "\"tables\": \"" + (dir / "tables").generic_string() + "\"");
    Replace(text, "\"trees\": \"trees\"", "\"trees\": \"" + (kSamples / "trees").generic_string() + "\"");
    other = ParseSetup(text, "other_5v5.json", dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The set-up with the rows of `skills` embedded, as battle-cli resolve writes it.
  battle_headless::Setup Resolved(const SkillSource& skills) const {
    auto doc = nlohmann::ordered_json::parse(ReadText(kSamples / "buffs_5v5.json"));
    doc.erase("tables");
    doc["trees"] = (kSamples / "trees").generic_string();
    doc["resolvedTables"] = ResolveTables(skills, skills.skillIds, skills.valueTypeIds);
    return ParseSetup(doc.dump(), "resolved_5v5.json", dir);
  }

  static std::string Hash(const battle_headless::Setup& setup, const SkillSource& skills) {
    const TreeLibrary trees(setup.trees, [](std::string_view) {});
    Battle battle(setup, trees, 7, skills);
    DriverOptions o = battle.Options();
    o.log = [](std::string_view) {};
    return OutcomeJson(InlineDriver(battle.manager(), o).Run(), 7)["hash"].get<std::string>();
  }

  fs::path dir;
  battle_headless::Setup sample;
  battle_headless::Setup other;
};

TEST_F(TableSets, AFolderThenAResolvedSetUpThenTheFolderAgain) {
  const SkillSource first = SkillSourceFor(sample, TableLoader());
  EXPECT_EQ(Hash(sample, first), kSampleHash);

  // Other rows under the same ids, loaded and then resolved into the set-up.
  const SkillSource otherRows = SkillSourceFor(other, TableLoader());
  const battle_headless::Setup resolved = Resolved(otherRows);
  EXPECT_EQ(Hash(resolved, SkillSourceFor(resolved, TableLoader())), kOtherHash);
  EXPECT_EQ(Hash(resolved, {}), kOtherHash);  // the embedded rows by themselves

  // The first folder again: the rows loaded then, and the folder read anew.
  EXPECT_EQ(Hash(sample, first), kSampleHash);
  EXPECT_EQ(Hash(sample, SkillSourceFor(sample, TableLoader())), kSampleHash);
  EXPECT_EQ(Hash(other, otherRows), kOtherHash);
}

TEST_F(TableSets, TwoTableSetsOnTwoThreadsAtOnce) {
  // Loaded here, one after the other; the battles then only read them.
  const SkillSource sampleRows = SkillSourceFor(sample, TableLoader());
  const SkillSource otherRows = SkillSourceFor(other, TableLoader());
  for (int round = 0; round < 20; ++round) {
    std::string a, b;
    std::thread ta([&] { a = Hash(sample, sampleRows); });
    std::thread tb([&] { b = Hash(other, otherRows); });
    ta.join();
    tb.join();
    EXPECT_EQ(a, kSampleHash) << "round " << round;
    EXPECT_EQ(b, kOtherHash) << "round " << round;
  }
}

}  // namespace
}  // namespace battle_headless
