// The land-area library: the even-odd rule per land, obstacles as holes, numbering by order of
// addition, and lists it cannot use.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/console.h"
#include "platform_kingdommap/kingdommap.h"

namespace {

std::vector<float> Square(float x0, float y0, float x1, float y1) { return {x0, y0, x1, y0, x1, y1, x0, y1}; }

class KingdomMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_.SetEchoToStderr(false);
    engine::Console::SetCurrent(&console_);
    console_.AddSink([this](const engine::ConsoleEntry& e) {
      if (e.channel == engine::Channel::Warning) warnings_.push_back(e.text);
    });
    CSclear();
  }
  void TearDown() override {
    CSclear();
    engine::Console::SetCurrent(nullptr);
  }
  void AddLand(const std::vector<float>& v) { CSaddland(v.data(), static_cast<int32_t>(v.size())); }
  void AddHole(int32_t id, const std::vector<float>& v) {
    CSaddland_obstacle(id, v.data(), static_cast<int32_t>(v.size()));
  }

  engine::Console console_;
  std::vector<std::string> warnings_;
};

TEST_F(KingdomMapTest, NothingLoadedBlocksEverywhere) {
  EXPECT_EQ(CSInAnyMesh(0, 0), -1);
  EXPECT_EQ(CSInMesh(0, 0, 0), 0);
  EXPECT_EQ(CStest(0, 0), 1);
}

TEST_F(KingdomMapTest, LandsWithHolesAnswerPerPoint) {
  // Land 0: square 0..10 with a hole 4..6 (id 7, its own id). Land 1: a concave "L" beside it.
  // Land 2: overlaps land 0 at 8..12, so the lower number answers there.
  AddLand(Square(0, 0, 10, 10));
  AddHole(7, Square(4, 4, 6, 6));
  AddLand({20, 0, 30, 0, 30, 3, 23, 3, 23, 10, 20, 10});
  AddLand(Square(8, 8, 12, 12));

  struct Case {
    float x, y;
    int32_t any, test, in0, in1, in2;
  } const cases[] = {
      {1, 1, 0, 0, 1, 0, 0},     // plain inside land 0
      {5, 5, -1, 1, 0, 0, 0},    // in the hole; land 2 is not there
      {4.5f, 3.9f, 0, 0, 1, 0, 0},  // just beside the hole
      {21, 9, 1, 0, 0, 1, 0},    // the L's upright
      {28, 9, -1, 1, 0, 0, 0},   // the L's notch is outside
      {28, 1, 1, 0, 0, 1, 0},    // the L's foot
      {9, 9, 0, 0, 1, 0, 1},     // in both 0 and 2: the lower number
      {11, 11, 2, 0, 0, 0, 1},   // only land 2
      {-1, 5, -1, 1, 0, 0, 0},   // off the map
      {15, 5, -1, 1, 0, 0, 0},   // between lands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(CSInAnyMesh(c.x, c.y), c.any);
    EXPECT_EQ(CStest(c.x, c.y), c.test);
    EXPECT_EQ(CSInMesh(0, c.x, c.y), c.in0);
    EXPECT_EQ(CSInMesh(1, c.x, c.y), c.in1);
    EXPECT_EQ(CSInMesh(2, c.x, c.y), c.in2);
  }
  EXPECT_EQ(CSInMesh(3, 1, 1), 0);
  EXPECT_EQ(CSInMesh(-1, 1, 1), 0);
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(KingdomMapTest, ObstacleBelongsToTheLandAddedLast) {
  AddLand(Square(0, 0, 10, 10));
  AddLand(Square(20, 0, 30, 10));
  AddHole(0, Square(4, 4, 6, 6));  // land id 0 given, but the land before it is number 1
  EXPECT_EQ(CSInAnyMesh(5, 5), 0);
  EXPECT_EQ(CSInAnyMesh(25, 5), 1);
  AddHole(0, Square(24, 4, 26, 6));
  EXPECT_EQ(CSInAnyMesh(25, 5), -1);
}

TEST_F(KingdomMapTest, UnusableListsKeepTheirNumberAndContainNothing) {
  const std::vector<float> odd = {0, 0, 10, 0, 10, 10, 0};
  const std::vector<float> shortList = {0, 0, 10, 0};
  CSaddland(odd.data(), static_cast<int32_t>(odd.size()));  // land 0
  CSaddland(shortList.data(), 4);                          // land 1
  CSaddland(nullptr, 8);                                   // land 2
  CSaddland(odd.data(), -2);                               // land 3
  AddLand(Square(0, 0, 10, 10));                           // land 4
  AddHole(9, odd);                                         // dropped: land 4 stays whole
  EXPECT_EQ(warnings_.size(), 5u);
  EXPECT_NE(warnings_[0].find("land 0"), std::string::npos);
  EXPECT_NE(warnings_[3].find("land 3"), std::string::npos);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(CSInMesh(i, 5, 5), 0) << i;
  EXPECT_EQ(CSInAnyMesh(5, 5), 4);
  EXPECT_EQ(CStest(5, 5), 0);
}

TEST_F(KingdomMapTest, ObstacleBeforeAnyLandIsDropped) {
  AddHole(1, Square(0, 0, 1, 1));
  EXPECT_EQ(warnings_.size(), 1u);
  AddLand(Square(0, 0, 10, 10));
  EXPECT_EQ(CSInAnyMesh(0.5f, 0.5f), 0);
}

TEST_F(KingdomMapTest, ClearForgetsAndNumbersRestart) {
  AddLand(Square(0, 0, 10, 10));
  AddLand(Square(20, 0, 30, 10));
  CSclear();
  EXPECT_EQ(CSInAnyMesh(5, 5), -1);
  AddLand(Square(20, 0, 30, 10));
  EXPECT_EQ(CSInAnyMesh(25, 5), 0);
}

TEST_F(KingdomMapTest, NanPointIsInNoLand) {
  AddLand(Square(0, 0, 10, 10));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(CSInAnyMesh(nan, 5), -1);
  EXPECT_EQ(CStest(5, nan), 1);
}

}  // namespace
