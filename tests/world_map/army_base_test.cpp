// Army bases of the grid terrain map: rectangles from centre and sizes, the placement test
// against other units, and the merged, bevelled outlines drawn as pooled line strips.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/line_renderer.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "world/map_data.h"
#include "world/terrain_map_army_base.h"

namespace world_map_test {
namespace {

using engine::Vector3;
using Mgr = Tolvane::TerrainMapArmyBaseAreaMgr;

void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

class ArmyBaseTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Tolvane::RegisterWorldMapTypes(world().types());
    auto tmpl = engine::TemplateAsset::Build("bases", [](engine::SceneObject& root) {
      root.AddComponent<Mgr>();
      auto& line = engine::SceneObject::Create(Mgr::kLineName);
      line.transform().SetParent(&root.transform());
      line.AddComponent<engine::LineRenderer>();
      line.SetActive(false);
    });
    tmpl_ = tmpl;
    root_ = engine::Instantiate(*tmpl->root());
    mgr_ = root_->GetComponent<Mgr>();
  }
  // Strips drawn now, in drawing order.
  std::vector<engine::LineRenderer*> Drawn() {
    std::vector<engine::LineRenderer*> out;
    for (const auto& l : mgr_->linesUsing()) out.push_back(l.get());
    return out;
  }
  std::shared_ptr<engine::TemplateAsset> tmpl_;
  engine::Ref<engine::SceneObject> root_;
  Mgr* mgr_ = nullptr;
};

TEST(ArmyBaseRect, FromCentreAndSizes) {
  struct Case {
    int cx, cy, w, h, s, minX, minY, maxX, maxY;
  } const cases[] = {
      {10, 10, 5, 5, 1, 8, 8, 13, 13},
      {10, 10, 4, 4, 1, 9, 9, 13, 13},  // w - s odd: the extra cell on the max side
      {2, 4, 4, 4, 0, 0, 2, 4, 6},
      {0, 0, 1, 2, 4, 1, 1, 2, 3},  // a core larger than the base: the remainder keeps its sign
      {2147483647, 0, 4, 4, 1, 2147483646, -1, 2147483647, 3},  // saturates at the edge
  };
  for (const Case& c : cases) {
    Mgr::ArmyBaseInfo b;
    b.SetRect(c.cx, c.cy, c.w, c.h, c.s);
    EXPECT_EQ((std::vector<int>{b.m_gMinX, b.m_gMinY, b.m_gMaxX, b.m_gMaxY}),
              (std::vector<int>{c.minX, c.minY, c.maxX, c.maxY}))
        << c.cx << " " << c.w << " " << c.s;
  }
}

TEST_F(ArmyBaseTest, SingleBaseOutline) {
  mgr_->SetGridSize(6);
  mgr_->SetSelfUnitId(1);
  mgr_->AddArmyBaseInfo("a", 1, 10, 10, 5, 5, 1);
  mgr_->AddArmyBaseInfo("b", 2, 30, 30, 5, 5, 1);
  Step();
  EXPECT_FALSE(mgr_->isDirty());
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 8u);
  const Vector3 left[] = {{48.3f, 0, 48.3f}, {48, 0, 49}, {48, 0, 77}, {48.3f, 0, 77.7f}};
  ASSERT_EQ(drawn[0]->positionCount(), 4);
  for (int k = 0; k < 4; ++k) ExpectNear(drawn[0]->GetPosition(k), left[k], "left side");
  // The top side runs along y = 13 from x 8 to 13.
  ExpectNear(drawn[1]->GetPosition(0), {48.3f, 0, 77.7f}, "top start");
  ExpectNear(drawn[1]->GetPosition(3), {77.7f, 0, 77.7f}, "top end");
  EXPECT_EQ(drawn[0]->startColor, engine::Color::green);
  EXPECT_EQ(drawn[4]->endColor, engine::Color::red);
  for (auto* l : drawn) EXPECT_TRUE(l->owner().active());

  // A rebuild reuses the strips; fewer bases leave the rest pooled and hidden.
  mgr_->RemoveArmyBaseInfo("b", 2);
  Step();
  ASSERT_EQ(Drawn().size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Drawn()[k], drawn[k]);
  ASSERT_EQ(mgr_->linesPool().size(), 4u);
  for (const auto& l : mgr_->linesPool()) EXPECT_FALSE(l->owner().active());
}

TEST_F(ArmyBaseTest, OverlappingBasesOfOneUnitMerge) {
  mgr_->SetGridSize(1);
  mgr_->AddArmyBaseInfo("A", 5, 2, 2, 4, 4, 0);  // x 0..4, y 0..4
  mgr_->AddArmyBaseInfo("B", 5, 0, 4, 4, 4, 0);  // x -2..2, y 2..6, over A's corner (0, 4)
  mgr_->RebuildIfDirty();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 8u);
  const float e = 0.3f;
  // A's left side stops at B's bottom edge, with a bevel pointing out of A.
  const Vector3 aLeft[] = {{e, 0, e}, {0, 0, 1}, {0, 0, 1}, {-e, 0, 2 - e}};
  for (int k = 0; k < 4; ++k) ExpectNear(drawn[0]->GetPosition(k), aLeft[k], "A left");
  // A's top side starts at B's right edge.
  const Vector3 aTop[] = {{2 + e, 0, 4 + e}, {3, 0, 4}, {3, 0, 4}, {4 - e, 0, 4 - e}};
  for (int k = 0; k < 4; ++k) ExpectNear(drawn[1]->GetPosition(k), aTop[k], "A top");
  // B's right side ends at A's top edge and B's bottom side starts at A's left edge.
  ExpectNear(drawn[6]->GetPosition(2), {2, 0, 5}, "B right end");
  ExpectNear(drawn[7]->GetPosition(0), {-e, 0, 2 - e}, "B bottom start");
  ExpectNear(drawn[7]->GetPosition(3), {-2 + e, 0, 2 + e}, "B bottom end");

  // A base wholly inside another of its unit draws none of its sides.
  mgr_->AddArmyBaseInfo("C", 5, 2, 2, 2, 2, 0);  // x 1..3, y 1..3 inside A
  mgr_->RebuildIfDirty();
  EXPECT_EQ(Drawn().size(), 8u);
}

TEST_F(ArmyBaseTest, PlacementAgainstOtherUnits) {
  mgr_->AddArmyBaseInfo("a", 1, 10, 10, 4, 4, 0);  // x 8..12, y 8..12
  struct Case {
    int unit, x, y;
    bool valid;
  } const cases[] = {
      {2, 16, 10, true},   // x 14..18, clear of x 12
      {2, 14, 10, false},  // x 12..16 touches x = 12 along the edge
      {1, 11, 11, true},   // overlaps, but the same unit
      {2, 14, 14, false},  // corner to corner at (12, 12)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mgr_->IsArmyBaseValid(c.unit, c.x, c.y, 4, 4, 0), c.valid) << c.unit << " " << c.x << "," << c.y;
  }
}

TEST_F(ArmyBaseTest, RemovalAndBadGridSize) {
  mgr_->AddArmyBaseInfo("a", 1, 10, 10, 4, 4, 0);
  mgr_->AddArmyBaseInfo("a", 1, 20, 20, 4, 4, 0);
  mgr_->RebuildIfDirty();
  mgr_->RemoveArmyBaseInfo("zzz", 1);
  EXPECT_TRUE(mgr_->isDirty()) << "an unknown id still marks the outlines";
  mgr_->RebuildIfDirty();
  mgr_->RemoveArmyBaseInfo("a", 9);
  EXPECT_FALSE(mgr_->isDirty()) << "a unit without a list changes nothing";
  mgr_->RemoveArmyBaseInfo("a", 1);  // the later one of the two goes
  ASSERT_EQ(mgr_->Bases(1)->size(), 1u);
  EXPECT_EQ((*mgr_->Bases(1))[0].m_gMinX, 8);

  for (float bad : {0.0f, -6.0f, std::nanf("")}) mgr_->SetGridSize(bad);
  EXPECT_EQ(mgr_->gridSize(), 6);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "refused: expected above 0"));
}

}  // namespace
}  // namespace world_map_test
