/*
 * Plays recorded touches against a small built-up city and logs how its camera, buildings and
 * walkers respond. RunOfflineCity() installs the input, loads the building rows, and then puts
 * together the camera rig, the gesture recognizers and the scenery by hand. Control then passes to
 * the frame loop: gestures and taps reach the callbacks set here, which drive the camera and write
 * lines, while the loop itself compares camera and walker states with those last seen. Log lines
 * go to standard error and one JSON summary goes to standard output. The world must exist before
 * any node or line is made, since both use the current one.
 */
#include "offline_city.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "city/city_props.h"
#include "city/main_city_camera.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/input.h"
#include "engine/line_renderer.h"
#include "engine/math/quaternion.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "platform_gestures/gestures.h"
#include "resources/resource_manager.h"
#include "tables/table_set.h"
#include "tables/td_buildings.h"
#include "sample_world.h"

namespace {

using engine::Vector3;

constexpr const char* kBuildingBundle = "config/building";
// Frames the run goes on after the last input entry, for glides and focus moves to end.
constexpr uint64_t kSettleFrames = 90;

// The city's buildings: collider name (a letter and the position), ground point.
struct Site {
  const char* name;
  float x, z;
};
constexpr Site kSites[] = {{"a1", 400, 120}, {"b2", 250, 320}, {"c3", 560, 420}};

// Needs a current world, and so does Line(), which stamps each message with this number.
uint64_t Frame() { return engine::World::Current().frameCount(); }

void Line(const std::string& text) {
  std::fprintf(stderr, "[city] frame %llu: %s\n", static_cast<unsigned long long>(Frame()), text.c_str());
}

std::string Pose(const engine::Camera& cam) {
  const Vector3 p = cam.transform().position();
  char buf[96];
  std::snprintf(buf, sizeof buf, "camera (%.2f, %.2f, %.2f) pitch %.3f", p.x, p.y, p.z, cam.transform().eulerAngles().x);
  return buf;
}

const char* StateName(MaincityCameraState s) {
  switch (s) {
    case MaincityCameraState::None: return "None";
    case MaincityCameraState::Choose: return "Choose";
    case MaincityCameraState::Normal: return "Normal";
    case MaincityCameraState::Far: return "Far";
    case MaincityCameraState::CancelChoose: return "CancelChoose";
  }
  return "?";
}

// What the city's facade is told, as the scripts' mediator would hear it.
class CityNotices final : public Mevric::Patterns::Mediator {
 public:
  // Lists the notifications this mediator asks for; a new one has to be added here to be logged.
  CityNotices() { m_Notifications = {"RefreshUIScale", "HideCityBuildName", "ShowCityBuildName"}; }
  void HandleNotification(const Mevric::INotificationPtr& n) override {
    // An empty body adds nothing, not even the space before it.
    std::string body = n->Body().IsNone() ? "" : " " + n->Body().ToString();
    Line("MainCityFacade " + n->Name() + body);
  }
};

engine::SceneObject& Node(const char* name, Vector3 pos, float pitch) {
  auto& o = engine::SceneObject::Create(name);
  o.transform().SetPositionAndRotation(pos, engine::Quaternion::Euler(pitch, 0, 0));
  return o;
}

const char* GestureName(const gestures::GestureRecognizer& r) {
  if (dynamic_cast<const gestures::DragRecognizer*>(&r)) return "drag";
  if (dynamic_cast<const gestures::PinchRecognizer*>(&r)) return "pinch";
  // Whatever is neither drag nor pinch counts as a tap, which holds for the three recognizers
  // subscribed below. A fourth kind would need its own test.
  return "tap";
}

}  // namespace

int RunOfflineCity(const char* package, bool stepped, std::vector<inputfile::Entry> input) {
  game_client::SampleWorld sample(stepped);
  engine::World& world = sample.world();
  // The entries are moved into the world, so `input` can't be used after this. The returned frame
  // sets how long the loop below runs.
  const uint64_t lastInput = game_client::InstallInput(world, std::move(input));
  Tolvane::RegisterResourcesTypes(world.types());
  gestures::RegisterGestureTypes(world.types());
  RegisterMainCityCameraTypes(world.types());
  RegisterCityPropTypes(world.types());
  if (!game_client::MountSamplePackage(package)) return 1;
  // Stands after the mount so that every later return unloads the resources. The core is checked
  // first because a missing building asset returns before the facade is registered. Being declared
  // after `sample`, it runs while the world still exists.
  struct Cleanup {
    ~Cleanup() {
      if (Mevric::Patterns::Facade::HasCore("MainCityFacade")) Mevric::Patterns::Facade::RemoveCore("MainCityFacade");
      Tolvane::ResourceManager::Deinitialize();
    }
  } cleanup;

  // The building rows the taps choose from.
  Pellon::ScopedTableSet tables;
  // The cast gives null for an asset of another type as well as for a missing one, so the check
  // below covers both.
  auto text = std::dynamic_pointer_cast<engine::TextAsset>(
      Tolvane::ResourceManager::LoadAsset(kBuildingBundle, "building", engine::AssetKind::Text));
  if (!text) {
    std::fprintf(stderr, "game-client: %s: missing asset \"building\"\n", kBuildingBundle);
    return 1;
  }
  Pellon::TDBuildingTable::ParseText(text->text());
  // The rows are parsed by now, so the bundle is no longer needed.
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(kBuildingBundle);

  auto facade = std::make_shared<Mevric::Patterns::Facade>();
  facade->Init("MainCityFacade");
  facade->RegisterMediator("CityNotices", std::make_shared<CityNotices>());

  // The rig: the scene camera, its normal and far reference poses, the ground and the work node.
  auto& camObj = engine::SceneObject::Create("MainCamera");
  camObj.SetTag("MainCamera");
  auto& cam = camObj.AddComponent<engine::Camera>();
  // The two poses differ in place, height and pitch: the normal one is 120 high looking down at 45
  // degrees, the far one 80 high at 25.
  auto& original = Node("originalCamera", {400, 120, 0}, 45);
  auto& farMax = Node("farMaxCamera", {700, 80, 0}, 25);
  auto& ground = Node("ground", {400, 0, 400}, 0);
  // Centred on (400, 400) and 1000 wide, the ground reaches from -100 to 900 on both axes, which
  // leaves a margin of 50 around the view range of -50 to 850 set below.
  ground.AddComponent<engine::BoxCollider>().size = {1000, 0.1f, 1000};
  auto& work = Node("useForMoveGO", {0, 0, 0}, 0);
  for (const Site& s : kSites) {
    // A box 10 high centred at height 5 stands on the ground. Its object name is what a tap passes
    // on to find the row, so it must stay the site's name.
    auto& b = Node(s.name, {s.x, 5, s.z}, 0);
    b.SetLayer(8);
    b.AddComponent<engine::BoxCollider>().size = {40, 10, 40};
  }
  auto& rig = engine::SceneObject::Create("CameraRig");
  auto& move = rig.AddComponent<MainCityCameraMovement2>();
  move.m_Camera = engine::Ref<engine::Camera>(&cam);
  move.originalCamera = engine::Ref<engine::SceneObject>(&original);
  move.farMaxCamera = engine::Ref<engine::SceneObject>(&farMax);
  move.backGroundPlane = engine::Ref<engine::SceneObject>(&ground);
  move.useForMoveGO = engine::Ref<engine::SceneObject>(&work);
  move.viewMin = {-50, 0, -50};
  move.viewMax = {850, 0, 850};
  // Equals the height of the normal reference pose and lies between the minimum of 60 and the
  // maximum of 200 below. Change them together.
  move.curDistance = 120;
  move.mobile_.minDistance = 60;
  move.mobile_.maxDistance = 200;
  move.mobile_.moveBackDistance = 40;
  move.mobile_.farMoveBackDistance = 40;
  move.mobile_.moveBackTime = 0.3f;
  // Lies between the normal pose's x of 400 and the far pose's 700.
  move.mobile_.lineX = 600;
  move.mobile_.chooseAcc = move.mobile_.cancelAcc = 0;  // focus time grows with the distance
  move.mobile_.chooseOriginalSpeed = move.mobile_.cancelOriginalSpeed = 2;

  auto& pad = engine::SceneObject::Create("CityInput");
  auto& drag = pad.AddComponent<gestures::DragRecognizer>();
  auto& pinch = pad.AddComponent<gestures::PinchRecognizer>();
  auto& tap = pad.AddComponent<gestures::TapRecognizer>();
  auto& click = pad.AddComponent<MainCityMapClick>();
  click.movement = engine::Ref<MainCityCameraMovement2>(&move);
  click.camera = engine::Ref<engine::Camera>(&cam);
  click.drag = engine::Ref<gestures::DragRecognizer>(&drag);
  click.pinch = engine::Ref<gestures::PinchRecognizer>(&pinch);
  click.tap = engine::Ref<gestures::TapRecognizer>(&tap);

  // The scripts' part: a tap on a building chooses it and focuses the camera on it; a tap on
  // anything else while one is chosen releases it.
  int chosen = 0;
  click.OnClick = [&](engine::SceneObject* hit) {
    // The name is resolved first, because that call sets the row id tested after it. A tap on
    // another building goes straight to the new one without a release; an object that gives no row
    // falls through to the release branch.
    if (hit && move.SetSelectBuildByPos(hit->name()) && move.selectBuildID != 0) {
      ++chosen;
      Line("building chosen: " + hit->name() + " (row " + std::to_string(move.selectBuildID) + ")");
      move.SetCameraState(MaincityCameraState::Choose);
      move.hasSelectBuild = true;
      Vector3 at = hit->transform().position();
      // The building's origin is at height 5, but the camera is sent to its ground point: b2 gives
      // (250, 0, 320).
      at.y = 0;
      move.MoveToCenter2(at);
      return;
    }
    if (move.hasSelectBuild) {
      Line("choice released");
      move.SetCameraState(MaincityCameraState::CancelChoose);
      move.hasCancelBuild = true;
      move.ZoomByLt(-1);
      return;
    }
    Line(std::string("tap on ") + (hit ? hit->name() : "empty ground"));
  };
  move.OnMove = [&] { Line("move ended, " + Pose(cam)); };
  move.OnZoom = [&](float t) {
    char buf[64];
    // A negative time is shown as 0.
    std::snprintf(buf, sizeof buf, "zoom to height %.2f over %.2f s", move.curDistance, t > 0 ? t : 0.0f);
    Line(buf);
  };
  // After the front end's own handlers: the pose each gesture leaves.
  for (gestures::GestureRecognizer* r : {static_cast<gestures::GestureRecognizer*>(&drag),
                                         static_cast<gestures::GestureRecognizer*>(&pinch),
                                         static_cast<gestures::GestureRecognizer*>(&tap)}) {
    r->Subscribe([&cam, r](const gestures::Gesture& g) {
      // Just the closing states are logged; the steps of a running gesture pass in silence.
      if (g.state == gestures::GestureState::Ended || g.state == gestures::GestureState::Failed)
        Line(std::string(GestureName(*r)) + (g.state == gestures::GestureState::Ended ? " ended, " : " failed, ") +
             Pose(cam));
    });
  }

  // Two citizens (model 101 of the sample package): one walks its two-segment path, back after
  // half a second and again for ever; one walks once after a second and stays. A region
  // outline around the first building reveals from its centre.
  auto& paths = engine::SceneObject::Create("MainCityAnimationRoot");
  struct Walker {
    const char* name;
    MainCityAnimation* w;
    std::string state;
  };
  // The empty state in each entry differs from any named state, so a walker's first one is logged
  // too.
  std::vector<Walker> walkers;
  auto addWalker = [&](const char* name, std::vector<Vector3> path, bool reverse, float delay) {
    auto& go = engine::SceneObject::Create(name);
    // Reads the first point before the path is moved into the component below, so the path must
    // not be empty and this order must stay.
    go.transform().SetPosition(path.front());
    auto& w = go.AddComponent<MainCityAnimation>();
    w.animationModel = 101;
    w.isStaticAnimation = false;
    w.hasPath = true;
    w.movePathList = std::move(path);
    w.moveTime = 2;
    // The looping walker also turns back, with the half-second wait set on the next line; the
    // other does neither.
    w.isReverse = w.isLoop = reverse;
    w.reverseDelayedPlayTime = reverse ? 0.5f : 0;
    w.delayedPlayTime = delay;
    w.mainCityAnimationRoot = engine::Ref<engine::SceneObject>(&paths);
    w.InitModel();
    walkers.push_back({name, &w, ""});
  };
  // Four points make a segment. The joint (420, 0, 100) is given twice, as the end of the first
  // and the start of the second.
  addWalker("citizen1", {{380, 0, 100}, {400, 0, 80}, {360, 0, 80}, {420, 0, 100},
                         {420, 0, 100}, {440, 0, 140}, {440, 0, 110}, {440, 0, 160}}, true, 0);
  addWalker("citizen2", {{240, 0, 300}, {260, 0, 340}, {240, 0, 320}, {260, 0, 360}}, false, 1);
  auto& regionObj = engine::SceneObject::Create("CityRegion");
  auto& outline = regionObj.AddComponent<engine::LineRenderer>();
  auto& region = regionObj.AddComponent<CityRegion>();
  region.SetSpeed(20);
  // The footprint of building a1: centre (400, 120) with a width of 40 gives x 380 to 420 and z
  // 100 to 140.
  region.SetRegion({380, 0, 100}, {420, 0, 140}, 1);
  region.PlayAnimation();
  auto walkerLines = [&] {
    for (Walker& x : walkers) {
      // One line per change of state, not per frame. A state that comes and goes within one step
      // isn't seen.
      if (x.w->lastState() == x.state) continue;
      x.state = x.w->lastState();
      const Vector3 p = x.w->transform().position();
      char buf[128];
      std::snprintf(buf, sizeof buf, "%s plays %s at (%.2f, %.2f, %.2f), walk %d", x.name, x.state.c_str(), p.x, p.y,
                    p.z, x.w->walks());
      Line(buf);
    }
  };
  auto regionLine = [&] {
    // Points 0 and 2 are printed as the two corners that show how far the outline has grown.
    const Vector3 a = outline.GetPosition(0), b = outline.GetPosition(2);
    char buf[128];
    std::snprintf(buf, sizeof buf, "region outline (%.2f, %.2f) to (%.2f, %.2f) of %.2f s", a.x, a.z, b.x, b.z,
                  region.m_TotalTime);
    Line(buf);
  };

  const float dt = 1.0f / 30;
  MaincityCameraState last = MaincityCameraState::None;
  int farEntries = 0, farExits = 0;
  uint64_t frame = 0;
  bool started = false;
  // With the last input at frame 120 the run takes 210 frames, or 7 s of game time. Without a
  // later input it still runs 90.
  while (frame < lastInput + kSettleFrames) {
    world.Step(dt);
    ++frame;
    // Waits for the first step, so the line shows the pose after the rig has had a frame.
    if (!started) {
      started = true;
      Line("city camera ready, " + Pose(cam) + ", heights " + std::to_string(int(move.MinDistance())) + " to " +
           std::to_string(int(move.MaxDistance())));
    }
    // Far view changes have lines of their own, so going from Far to Choose logs only that the far
    // view was left. The first change away from None is silent unless it leads to Far, which
    // counts as an entry.
    if (move.cameraState != last) {
      if (move.cameraState == MaincityCameraState::Far) {
        ++farEntries;
        Line("far view entered, " + Pose(cam));
      } else if (last == MaincityCameraState::Far) {
        ++farExits;
        Line("far view left, " + Pose(cam));
      } else if (last != MaincityCameraState::None) {
        Line(std::string("camera state ") + StateName(move.cameraState));
      }
      last = move.cameraState;
    }
    walkerLines();
    // Once per second of game time, at 30 frames a second.
    if (frame % 30 == 0) regionLine();
    if (!stepped) std::this_thread::sleep_for(std::chrono::duration<float>(dt));
  }
  std::fprintf(stderr, "[city] after %llu frames: %s, state %s, far view entered %d and left %d times, %d buildings chosen\n",
               static_cast<unsigned long long>(frame), Pose(cam).c_str(), StateName(move.cameraState), farEntries,
               farExits, chosen);
  const Vector3 p = cam.transform().position();
  // The sole output on standard output here, so that a caller can read it apart from the log.
  std::printf("{\"frames\":%llu,\"camera\":[%.2f,%.2f,%.2f],\"state\":\"%s\",\"farEntries\":%d,\"chosen\":%d}\n",
              static_cast<unsigned long long>(frame), p.x, p.y, p.z, StateName(move.cameraState), farEntries, chosen);
  return 0;
}
