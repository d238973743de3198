// The world view and the lightmap records from Lua: a view made, zoomed and turned, and the
// recorder's records read by name.
#include "engine/camera.h"
#include "engine/math/quaternion.h"
#include "engine/render_phase.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "fixture.h"
#include "world/scene_render.h"
#include "world/world_view.h"

namespace bridge_test {
namespace {

using engine::Value;

// Passes an engine object to a script as a reference, the form in which the view is also read back
// from the script below.
Value Obj(engine::EngineObject* o) { return Value(engine::Ref<engine::EngineObject>(o)); }

class RenderViewsSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // R.View returns the view so that the C++ side can inspect it. R.Record formats a record into
    // one line, with the four scale and offset numbers read by Lua's 1-based indexes, and turns a
    // missing record into the text "none".
    MakeDomain(std::string(kNotes) + R"lua(
class("R")
function R.View(camera, image, target)
  local view = WorldView.Create(600, 450, true, camera, image)
  WorldView.SetAutoScale(view, 1)
  WorldView.LookAt(view, target, false)
  return view
end
function R.NoCamera() return WorldView.Create(8, 8, false, nil, nil) end
function R.Record(rec, name)
  local info = LightmapRecorder.GetParam(rec, name)
  if info == nil then return "none" end
  local so = LightmapRecorder.LightmapInfo.scaleOffset(info)
  return string.format("%s %d %g %g %g %g", LightmapRecorder.LightmapInfo.name(info),
    LightmapRecorder.LightmapInfo.index(info), so[1], so[2], so[3], so[4])
end
)lua");
  }
};

TEST_F(RenderViewsSurfaceTest, WorldViewFromLua) {
  // The screen height and the portrait's height below decide the zoom: 750 / 375 = 2, so the
  // camera's 30 degrees become 15. Changing either size changes the expected angle.
  world().app().screenWidth = 1334;
  world().app().screenHeight = 750;
  auto& camObj = engine::SceneObject::Create("Main");
  auto& cam = camObj.AddComponent<engine::Camera>();
  cam.fieldOfView = 30;
  auto& canvas = engine::SceneObject::CreateWithRect("Canvas");
  canvas.AddComponent<engine::Canvas>();
  auto& imageObj = engine::SceneObject::CreateWithRect("Portrait");
  imageObj.transform().SetParent(&canvas.transform(), false);
  imageObj.rectTransform()->SetSizeDelta({200, 375});
  auto& image = imageObj.AddComponent<engine::RawImage>();
  auto& target = engine::SceneObject::Create("target");
  // The target lies straight along the z axis, so a view turned towards it must have a forward
  // direction with z close to 1.
  target.transform().SetPosition({0, 0, 10});

  script::CallResult r = domain->domain().InvokeStatic("R", "View", engine::ValueList{Obj(&cam), Obj(&image), Obj(&target.transform())});
  ASSERT_TRUE(r.ok()) << r.error;
  // The type is tested before it is read, so a result of another kind becomes a null pointer and
  // fails the next assertion with the value's text.
  auto* view = dynamic_cast<WorldView*>(r.value.TryGet<engine::Ref<engine::EngineObject>>() ? r.value.As<engine::Ref<engine::EngineObject>>().get() : nullptr);
  ASSERT_NE(view, nullptr) << r.value.ToString();
  ASSERT_NE(view->nowCamera(), nullptr);
  EXPECT_FLOAT_EQ(view->nowCamera()->fieldOfView, 15);  // 750 / 375 halves it
  EXPECT_EQ(image.renderTexture.get(), view->_renderTexture.get());
  EXPECT_NEAR(view->transform().forward().z, 1, 1e-5);

  // A missing camera is not a script error: the call succeeds, returns nothing, and the reason
  // goes to the console.
  script::CallResult none = domain->domain().InvokeStatic("R", "NoCamera", {});
  ASSERT_TRUE(none.ok()) << none.error;
  EXPECT_TRUE(none.value.IsNone());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "WorldView.Create: no camera"));
}

TEST_F(RenderViewsSurfaceTest, LightmapRecordsFromLua) {
  auto& rec = engine::SceneObject::Create("rec").AddComponent<LightmapRecorder>();
  // Two records share the name "day" and the later one, with index 3, is the one expected back.
  // The fractions are exact in binary, so they print without rounding noise.
  rec.infos = {{"day", 1, {1, 1, 0, 0}}, {"day", 3, {0.5f, 0.25f, 0.125f, 0}}};
  // The check inside is an EXPECT because a fatal ASSERT contains a bare return, which does not
  // compile in a lambda that returns text.
  auto read = [&](const char* name) {
    script::CallResult r = domain->domain().InvokeStatic("R", "Record", engine::ValueList{Obj(&rec), Value(std::string(name))});
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value.ToString();
  };
  EXPECT_EQ(read("day"), "day 3 0.5 0.25 0.125 0");
  EXPECT_EQ(read("night"), "none");
}

}  // namespace
}  // namespace bridge_test
