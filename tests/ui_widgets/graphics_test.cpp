// Reverse slicing, wedge meshes, the mesh effects and the small components.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/ui_mesh.h"
#include "engine_testing/testing.h"
#include "ui/custom_graphics.h"
#include "ui/small_components.h"

namespace {

using engine::SceneObject;

class GraphicsTest : public engine::testing::WorldFixture {};

// The distinct x (or y) edges of the quads, in order.
std::vector<float> Edges(const engine::VertexHelper& vh, bool xAxis) {
  // Values closer than 0.001 count as one edge, so the many vertices of a sliced image come down
  // to its few distinct cut positions.
  std::vector<float> e;
  for (const auto& v : vh.vertices()) {
    float c = xAxis ? v.position.x : v.position.y;
    if (std::find_if(e.begin(), e.end(), [c](float x) { return std::fabs(x - c) < 1e-3f; }) == e.end()) e.push_back(c);
  }
  std::sort(e.begin(), e.end());
  return e;
}

TEST_F(GraphicsTest, ReverseSliceKeepsTheCentreAndDropsBordersWhenSmall) {
  auto tex = engine::Texture2D::Create("t", 100, 100);
  // Borders of 10 on each side of a 100 × 100 sprite leave a centre of 80 × 80, the part that
  // reverse slicing keeps at its size.
  auto sprite = engine::Sprite::Create("s", tex, {0, 0, 100, 100}, {0.5f, 0.5f}, 100, {10, 10, 10, 10});
  ASSERT_TRUE(sprite);
  auto& o = SceneObject::CreateWithRect("img");
  auto& img = o.AddComponent<CustomImage>();
  img.sprite = sprite;
  img.imageType = engine::Image::Type::Sliced;
  img.SetReverseSliced(true);
  struct Case {
    engine::Vector2 size;
    std::vector<float> xs, ys;
  };
  const Case cases[] = {
      {{200, 100}, {-100, -40, 40, 100}, {-50, -40, 40, 50}},  // 60 / 80 / 60, heights as the sprite
      {{50, 50}, {-25, 25}, {-25, 25}},                         // smaller than the centre: no borders
  };
  for (const auto& c : cases) {
    o.rectTransform()->SetSizeDelta(c.size);
    engine::VertexHelper vh;
    img.PopulateMesh(vh);
    // The count stays at 9 × 4 vertices even when the borders are dropped. Those quads then have
    // no width or height, and Edges finds only the two outer positions.
    EXPECT_EQ(vh.currentVertCount(), 36) << "nine quads";
    EXPECT_EQ(Edges(vh, true), c.xs) << c.size.x;
    EXPECT_EQ(Edges(vh, false), c.ys) << c.size.y;
  }
  // Reverse slicing off: the plain sliced image (borders keep their size).
  img.SetReverseSliced(false);
  o.rectTransform()->SetSizeDelta({200, 100});
  engine::VertexHelper vh;
  img.PopulateMesh(vh);
  // Now the borders stay 10 wide and the centre stretches from 80 to 180.
  EXPECT_EQ(Edges(vh, true), (std::vector<float>{-100, -90, 90, 100}));
}

TEST_F(GraphicsTest, WedgeCountsPolygonAndRing) {
  auto& o = SceneObject::CreateWithRect("gauge");
  o.rectTransform()->SetSizeDelta({100, 100});
  auto& g = o.AddComponent<DrawSquald>();
  Step(1);
  struct Case {
    int segments;
    float fill;
    int wedges;
  };
  // The counts fit fill × (segments + 1), cut to a whole number, less one and never below zero:
  // 0.5 × 361 = 180.5 gives 179, and a fill just under 2/361 gives none. A fill that is not a
  // number draws nothing, and an oversized one draws the full circle.
  for (Case c : {Case{360, 1, 360}, Case{360, 0.5f, 179}, Case{360, 0, 0}, Case{360, 2.0f / 361 - 1e-4f, 0},
                 Case{5, 1, 5}, Case{0, 1, 0}, Case{360, NAN, 0}, Case{360, 1e30f, 360}}) {
    g.segments = c.segments;
    g.SetFillAmount(c.fill);
    const auto& vh = g.Rebuild();
    EXPECT_EQ(vh.currentIndexCount() / 3, c.wedges) << c.segments << " segments at " << c.fill;
  }
  // The pentagon: five triangles around the centre, corners on the outer radius.
  g.segments = 5;
  g.SetFillAmount(1);
  const auto& penta = g.Rebuild();
  // Each wedge has three vertices of its own: the second lies on the outer radius, half of the 100
  // wide box, and the third at the centre.
  for (int i = 0; i < penta.currentVertCount(); i += 3) {
    const auto& outer = penta.vertices()[static_cast<size_t>(i + 1)].position;
    EXPECT_NEAR(std::hypot(outer.x, outer.y), 50, 1e-3f);
    EXPECT_EQ(penta.vertices()[static_cast<size_t>(i + 2)].position.x, 0);
  }
  // A ring: the inner edge at half the width less the thickness.
  g.fill = false;
  g.thickness = 5;
  g.segments = 360;
  g.SetFillAmount(1);
  const auto& ring = g.Rebuild();
  // In a ring each wedge is a four-sided piece made of two triangles, so 360 wedges give 720.
  EXPECT_EQ(ring.currentIndexCount() / 3, 720);
  // Vertex 2 lies on the inner edge here, at 50 - 5 = 45, where the filled shape has its centre.
  const auto& inner = ring.vertices()[2].position;
  EXPECT_NEAR(std::hypot(inner.x, inner.y), 45, 1e-3f);
}

TEST_F(GraphicsTest, DropdownShadingPositions) {
  std::vector<int> shaded;
  // Runs past 300 to show where the pattern stops: 300 would be the next position after 299 but is
  // not shaded. The pairs 3 and 4, 7 and 8 and so on up to 299 make 75 + 74 = 149.
  for (int i = 0; i <= 301; ++i)
    if (DropdownItem::isNeedGray(i)) shaded.push_back(i);
  EXPECT_EQ(std::vector<int>(shaded.begin(), shaded.begin() + 4), (std::vector<int>{3, 4, 7, 8}));
  EXPECT_EQ(shaded.back(), 299);
  EXPECT_EQ(shaded.size(), 149u);
}

TEST_F(GraphicsTest, ListPoolRefusesADoubleRelease) {
  using Pool = Pellon::UI::UiEffectListPool<int>;
  auto list = Pool::Get();
  list->push_back(3);
  Pool::Release(list);
  // The second release is refused with an error. Were the list stored twice, two later calls to
  // Get could hand the same list to two users.
  Pool::Release(list);
  EXPECT_EQ(console().Texts(engine::Channel::Error).size(), 1u);
  EXPECT_EQ(Pool::pool().countInactive(), 1);
  auto again = Pool::Get();
  EXPECT_EQ(again, list) << "reused";
  EXPECT_TRUE(again->empty()) << "emptied on release";
  // The pool is static and shared by all users of this element type, so this count holds only if
  // no other code in the run has taken a list of int.
  EXPECT_EQ(Pool::pool().countAll, 1);
}

struct Counted : Pellon::TSingleton<Counted> {
  int inits = 0;
  void OnSingletonInit() override { ++inits; }
};

TEST_F(GraphicsTest, SingletonResetGivesTheNewInstance) {
  Counted& a = Counted::S();
  EXPECT_EQ(&Counted::S(), &a);
  // S() must return the new instance from here on, and its init count of 1 shows that
  // initialisation ran once for it. The reference a is not used after this.
  Counted& b = Counted::ResetInstance();
  EXPECT_EQ(&Counted::S(), &b);
  EXPECT_EQ(b.inits, 1);
}

TEST_F(GraphicsTest, ShadowAndOutlineEffectsRewriteTheGraphic) {
  auto& o = SceneObject::CreateWithRect("g");
  auto& g = o.AddComponent<DrawSquald>();
  o.rectTransform()->SetSizeDelta({10, 10});
  g.segments = 4;
  g.SetFillAmount(1);
  Step(1);
  const int n = g.Rebuild().currentIndexCount();
  o.AddComponent<engine::OutlineEffect>();
  // The mesh has to be marked dirty so that Rebuild makes it again with the new effect applied.
  g.SetVerticesDirty();
  // An outline is the original plus four shifted copies, hence the factor of 5. The four wedges
  // have 12 indices, and the effect's output has one vertex per index, which gives 60.
  EXPECT_EQ(g.Rebuild().currentVertCount(), 5 * n);
}

}  // namespace
