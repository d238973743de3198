// The scene effect components' and the city props' script surface from Lua: particle colours,
// named scene effects, arcs, the effect-loaded callback, the walker's settings, the region and
// the scrolling line.
#include "city/city_props.h"
#include "engine/line_renderer.h"
#include "engine/particles.h"
#include "fixture.h"
#include "fx/scene_effects.h"

namespace bridge_test {
namespace {

using engine::Value;

// Builds scene components in C++, lets Lua functions of class P change them, and then checks the
// components themselves, so both directions of the script surface are covered. SetUp loads the
// script for each test. A test wraps component pointers as script values with Obj, invokes one P
// function, compares the string that function makes from the getters, and reads the rest from the
// C++ side. The callback set in P.Effects outlives that call, which the second half of its test
// relies on.
Value Obj(engine::EngineObject* o) { return Value(o); }

class ScenePropsSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    MakeDomain(std::string(kNotes) + R"lua(
class("P")
function P.Effects(colour, arr, arrow)
  EffectComplete.set_OnEffectLoadComplete(function(name) T.Note("loaded " .. tostring(name)) end)
  ReplaceParticleColor.SetColor(colour, "#00FF00")
  local found = SceneEffectObjArray.FindObj(arr, "door")
  SceneEffectObj.Show(found[1], false)
  Parabola.set_speed(arrow, 8)
  Parabola.Run(arrow, Vector3.New(0, 0, 0), Vector3.New(16, 0, 0))
  return #found .. " " .. string.format("%g", Parabola.speed(arrow))
end
function P.City(walker, region, line)
  MainCityAnimation.set_isReverse(walker, true)
  MainCityAnimation.set_moveTime(walker, 3)
  MainCityAnimation.set_movePathList(walker, {Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(2, 0, 0), Vector3.New(3, 0, 0)})
  CityRegion.set_Speed(region, 2)
  CityRegion.SetRegion(region, Vector3.New(0, 0, 0), Vector3.New(4, 0, 2), 1)
  MovingLine.SetPositions(line, {Vector3.New(1, 0, 0), Vector3.New(2, 0, 0), Vector3.New(3, 0, 5)})
  MovingLine.set_Speed(line, 0.5)
  return string.format("%s %g %g", tostring(MainCityAnimation.isReverse(walker)), MainCityAnimation.moveTime(walker),
    CityRegion.Speed(region))
end
function P.BadLine(line) MovingLine.SetPositions(line, {1, 2}) end
)lua");
  }
};

TEST_F(ScenePropsSurfaceTest, EffectsFromTheScripts) {
  auto& fx = engine::SceneObject::Create("fx");
  auto& ps = fx.AddComponent<engine::ParticleSystem>();
  auto& colour = fx.AddComponent<Tolvane::ReplaceParticleColor>();
  colour.hasArray = true;
  colour.m_Array.emplace_back(&ps);
  auto& door = engine::SceneObject::Create("doorFx");
  auto& entry = fx.AddComponent<Tolvane::SceneEffectObj>();
  // The entry's name differs from its object's name, doorFx, so the one match for "door" comes
  // from m_ObjectName.
  entry.m_ObjectName = "door";
  entry.m_GameObj = &door;
  auto& arr = fx.AddComponent<Tolvane::SceneEffectObjArray>();
  arr.hasArray = true;
  arr.m_SceneEffectObject.emplace_back(&entry);
  auto& arrow = engine::SceneObject::Create("arrow").AddComponent<Tolvane::Parabola>();
  script::CallResult r = domain->domain().InvokeStatic("P", "Effects", engine::ValueList{Obj(&colour), Obj(&arr), Obj(&arrow)});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, Value(std::string("1 8")));
  EXPECT_EQ(ps.startColor, engine::Color(0, 1, 0, 1));
  EXPECT_FALSE(door.active());
  // No frame has run since Parabola.Run, so the 16 units at speed 8 are still ahead of the arrow.
  EXPECT_TRUE(arrow.isRunning);
  auto& root = engine::SceneObject::Create("template");
  auto& mid = engine::SceneObject::Create("mid");
  mid.transform().SetParent(&root.transform(), false);
  auto& leaf = engine::SceneObject::Create("leaf");
  leaf.transform().SetParent(&mid.transform(), false);
  // EffectComplete sits two levels down, yet the name reported is that of the topmost object:
  // leaf, then mid, then template. It arrives during the Step below, through the callback that
  // P.Effects registered.
  leaf.AddComponent<Tolvane::EffectComplete>();
  Step();
  EXPECT_EQ(Noted(*domain), "loaded template");
}

TEST_F(ScenePropsSurfaceTest, CityPropsFromTheScripts) {
  auto& walker = engine::SceneObject::Create("walker").AddComponent<MainCityAnimation>();
  auto& regionObj = engine::SceneObject::Create("region");
  auto& outline = regionObj.AddComponent<engine::LineRenderer>();
  auto& region = regionObj.AddComponent<CityRegion>();
  auto& lineObj = engine::SceneObject::Create("line");
  auto& lr = lineObj.AddComponent<engine::LineRenderer>();
  auto& line = lineObj.AddComponent<MovingLine>();
  script::CallResult r =
      domain->domain().InvokeStatic("P", "City", engine::ValueList{Obj(&walker), Obj(&region), Obj(&line)});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, Value(std::string("true 3 2")));
  EXPECT_TRUE(walker.hasPath);
  EXPECT_EQ(walker.movePathList.size(), 4u);
  // Corners (0,0,0) and (4,0,2) with a last argument of 1 put point 2 at the second corner, raised
  // to y = 1.
  EXPECT_EQ(outline.GetPosition(2), engine::Vector3(4, 1, 2));
  EXPECT_EQ(lr.positionCount(), 3);
  engine::MaterialPropertyBlock b;
  lr.GetPropertyBlock(b);
  // The speed is checked in the renderer's property block and not in the component, and it must be
  // there without a frame having run.
  EXPECT_FLOAT_EQ(b.GetFloat(engine::ShaderIds::Of("_Speed")), 0.5f);
  // Plain numbers in place of vectors fail the call, and the message gives the failing element by
  // its Lua index, counted from 1.
  script::CallResult bad = domain->domain().InvokeStatic("P", "BadLine", engine::ValueList{Obj(&line)});
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(bad.error.find("Vector3 expected at [1]"), std::string::npos) << bad.error;
}

}  // namespace
}  // namespace bridge_test
