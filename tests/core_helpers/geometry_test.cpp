#include <cmath>

#include "core/helper_geometry.h"
#include "fixture.h"

namespace {

class GeometryTest : public HelpersTest {};

TEST_F(GeometryTest, AngleNormalisation) {
  struct Case { float angle, fit, fit2; };
  const Case cases[] = {{180, -180, 180}, {-180, -180, 180}, {-190, 170, 170}, {540, -180, 180},
                        {0, 0, 0},        {360, 0, 0},       {-10, -10, 350},  {179.5f, 179.5f, 179.5f},
                        {-720, 0, 0},     {725, 5, 5}};
  for (auto& c : cases) {
    EXPECT_FLOAT_EQ(Helper::AngleFit(c.angle), c.fit) << c.angle;
    EXPECT_FLOAT_EQ(Helper::AngleFit2(c.angle), c.fit2) << c.angle;
  }
  EXPECT_FLOAT_EQ(Helper::Angle2Radian(180), 3.1415926f);
  EXPECT_FLOAT_EQ(Helper::Radian2Angle(1), 57.29578f);
}

TEST_F(GeometryTest, LineHeadings) {
  struct Case { float x1, z1, x2, z2, want; };
  const Case cases[] = {{0, 0, 0, 1, 0},      {0, 0, 1, 0, 90},     {0, 0, 0, -1, 180}, {0, 0, -1, 0, 270},
                        {0, 0, 0, 0, 0},      {0, 0, 1, 1, 45},     {0, 0, -1, 1, 315}, {5, 5, 5.00005f, 5, 0},
                        {2, 3, 2, 10, 0},     {1, 1, 0, 0, 225}};
  for (auto& c : cases)
    EXPECT_NEAR(Helper::GetLineOrient(c.x1, c.z1, c.x2, c.z2), c.want, 1e-3) << c.x2 << "," << c.z2;
}

TEST_F(GeometryTest, FloatComparisons) {
  EXPECT_TRUE(Helper::FloatEqual(1.5f, 1.5f));
  EXPECT_FALSE(Helper::FloatEqual(1.0f, std::nextafter(1.0f, 2.0f)));
  EXPECT_TRUE(Helper::IsFloatEqual(1.0f, 1.0000005f));
  EXPECT_FALSE(Helper::IsFloatEqual(0.0f, 0.000001f));
  EXPECT_FALSE(Helper::IsFloatEqual(0.0f, -0.000001f));
}

}  // namespace
