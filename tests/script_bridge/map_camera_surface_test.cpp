// The gesture-driven views' script surface from Lua: the city camera's state, parameters,
// choice and callbacks, the city tap hook, the map camera's moves and callbacks, and the
// minimap's zoom bands and stored view.
#include "city/main_city_camera.h"
#include "engine/camera.h"
#include "engine/math/quaternion.h"
#include "engine/physics.h"
#include "engine/rect_transform.h"
#include "fixture.h"
#include "world/kingdom_minimap.h"
#include "world/map_camera.h"

namespace bridge_test {
namespace {

using engine::Value;

// Drives the city camera, the tap hook, the map camera and the minimap through Lua functions of
// class V, which pack several readings into one formatted string for a single comparison. C++
// builds and wires the scene objects, steps the world, and passes the components in through this
// helper. Callbacks installed from Lua write to the shared note list, and Noted returns those
// notes in the order they came and empties the list, so a test sees just what happened since its
// last look.
Value Obj(engine::EngineObject* o) { return Value(o); }

class MapCameraSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // V.Minimap sets the zoom minimum between InitPlayerData and InitMapPos, so the limit is
    // already in place when the map position is set up. BadState and BadHook each pass an
    // unacceptable second argument: a state of 9 and a number where a function belongs.
    MakeDomain(std::string(kNotes) + R"lua(
class("V")
function V.City(m, click)
  MainCityCameraMovement2.set_lineX(m, 250)
  MainCityCameraMovement2.set_OnZoom(m, function(t) T.Note("zoom " .. t) end)
  MainCityCameraMovement2.set_OnMove(m, function() T.Note("moved") end)
  MainCityCameraMovement2.SetCameraState(m, 1)
  MainCityMapClick.set_OnClick(click, function(o) T.Note("click " .. (o and "object" or "none")) end)
  return string.format("%s %g %g %g %s %g", tostring(MainCityCameraMovement2.SetSelectBuildByPos(m, "a1x")),
    MainCityCameraMovement2.lineX(m), MainCityCameraMovement2.MinDistance(m), MainCityCameraMovement2.CurDistance(m),
    tostring(MainCityCameraMovement2.CameraState(m)), MainCityCameraMovement2.ChooseScale(m))
end
function V.BadState(m) MainCityCameraMovement2.SetCameraState(m, 9) end
function V.BadHook(m) MainCityCameraMovement2.set_OnZoom(m, 5) end
function V.Map(c)
  CameraMovements4.set_OnMoveEnd(c, function() T.Note("move end") end)
  CameraMovements4.MoveToCenter(c, Vector3.New(300, 0, 300), 0.5)
end
function V.Centre(c) return Vector3.x(CameraMovements4.GetCenterWorldPos(c)) end
function V.Minimap(k)
  KingdomMiniMapMovement.InitPlayerData(k)
  KingdomMiniMapMovement.set_m_ZoomMin(k, 2)
  KingdomMiniMapMovement.InitMapPos(k)
  return string.format("%g %s %s", KingdomMiniMapMovement.ZoomValue(k),
    tostring(KingdomMiniMapMovement.isShowLeague(k)), tostring(KingdomMiniMapMovement.isShowBuild(k)))
end
)lua");
  }
};

TEST_F(MapCameraSurfaceTest, CityCameraAndTapHook) {
  auto& camObj = engine::SceneObject::Create("cam");
  auto* cam = &camObj.AddComponent<engine::Camera>();
  auto& original = engine::SceneObject::Create("original");
  // The height of 100 lies between the distance limits of 40 and 150 set below, and it equals the
  // current distance that the script reads back.
  original.transform().SetPositionAndRotation({200, 100, 0}, engine::Quaternion::Euler(45, 0, 0));
  auto& rig = engine::SceneObject::Create("rig");
  auto& m = rig.AddComponent<MainCityCameraMovement2>();
  m.m_Camera = engine::Ref<engine::Camera>(cam);
  m.originalCamera = engine::Ref<engine::SceneObject>(&original);
  // The script's MinDistance returns this 40, so the mobile parameters are the ones in force
  // during the test.
  m.mobile_.minDistance = 40;
  m.mobile_.maxDistance = 150;
  auto& click = rig.AddComponent<MainCityMapClick>();
  click.camera = engine::Ref<engine::Camera>(cam);
  Step();

  script::CallResult r = domain->domain().InvokeStatic("V", "City", engine::ValueList{Obj(&m), Obj(&click)});
  ASSERT_TRUE(r.ok()) << r.error;
  // In order: no building chosen for the text a1x, lineX as just set, the minimum and current
  // distances, the state, and the choose scale.
  EXPECT_EQ(r.value, Value(std::string("false 250 40 100 1 3")));
  m.ZoomTo(60, 0);
  gestures::Gesture tap;
  tap.state = gestures::GestureState::Ended;
  tap.position = {667, 375};
  // The scene has no colliders, so the tap hits no object and the hook still runs, with nil, which
  // the script notes as "none".
  click.OnTap(tap);
  // The notes follow the order of the calls, zoom before tap. OnMove was installed too, but
  // neither call triggers it.
  EXPECT_EQ(Noted(*domain), "zoom 0.0,click none");

  for (const char* bad : {"BadState", "BadHook"}) {
    script::CallResult e = domain->domain().InvokeStatic("V", bad, engine::ValueList{Obj(&m)});
    EXPECT_FALSE(e.ok()) << bad;
    // Counting starts at the component, so #2 is the state or the callback.
    EXPECT_NE(e.error.find("bad argument #2"), std::string::npos) << e.error;
  }
}

TEST_F(MapCameraSurfaceTest, MapCameraMovesAndMinimapView) {
  auto& camObj = engine::SceneObject::Create("cam");
  // The mover below is never handed a camera; this tag marks the one in the scene as the main
  // camera.
  camObj.SetTag("MainCamera");
  camObj.AddComponent<engine::Camera>();
  camObj.transform().SetEulerAngles({45, 0, 0});
  auto& mover = engine::SceneObject::Create("map").AddComponent<Tolvane::CameraMovements4>();
  // The view starts centred on 400, 400, so the scripted move to 300, 300 has a real distance to
  // cover.
  mover.CalcCameraPos({400, 0, 400}, true);
  Step();
  ASSERT_TRUE(domain->domain().InvokeStatic("V", "Map", engine::ValueList{Obj(&mover)}).ok());
  // Twenty steps are enough to complete the move of 0.5. The exact match below also shows that the
  // end callback ran once, as a second run would add another entry after a comma.
  Step(20);
  EXPECT_EQ(Noted(*domain), "move end");
  script::CallResult x = domain->domain().InvokeStatic("V", "Centre", engine::ValueList{Obj(&mover)});
  ASSERT_TRUE(x.ok()) << x.error;
  EXPECT_NEAR(x.value.As<double>(), 300, 1e-2);

  auto& panel = engine::SceneObject::CreateWithRect("panel");
  auto& mini = engine::SceneObject::CreateWithRect("minimap");
  mini.transform().SetParent(&panel.transform(), false);
  auto& k = panel.AddComponent<KingdomMiniMapMovement>();
  // The minimap rect is wired before the step and before the script initialises the view.
  k.minimap = engine::Ref<engine::RectTransform>(mini.rectTransform());
  Step();
  script::CallResult v = domain->domain().InvokeStatic("V", "Minimap", engine::ValueList{Obj(&k)});
  ASSERT_TRUE(v.ok()) << v.error;
  EXPECT_EQ(v.value, Value(std::string("2 true false")));  // a view saved with 1 read back at least 2
}

}  // namespace
}  // namespace bridge_test
