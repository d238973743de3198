// The battle effect factory, the material looks and the battle camera as the scripts reach
// them.
#include <memory>
#include <string>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/camera/battle_camera.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "battle_view/setup_battle.h"
#include "core/current.h"
#include <cstdio>
#include "battle_view/units/game_unit_factory.h"
#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

TOLVANE_SCRIPT_ENGINE_OBJECT(BattleEffectFactory)
TOLVANE_SCRIPT_ENGINE_OBJECT(BattleCameraController)
TOLVANE_SCRIPT_ENGINE_OBJECT(CameraMovements3)
TOLVANE_SCRIPT_ENGINE_OBJECT(GameUnitFactory)  // the same as the unit views' bindings declare

namespace Tolvane::Script {

// Each name equals the string its class is registered under with t.Class below, so change the two
// together.
TOLVANE_SCRIPT_TYPE_NAME(BattleEffectFactory, "BattleEffectFactory")
TOLVANE_SCRIPT_TYPE_NAME(BattleCameraController, "BattleCameraController")
TOLVANE_SCRIPT_TYPE_NAME(CameraMovements3, "CameraMovements3")

namespace {

using engine::Value;

// The value carries a pointer to the simulation's Unit, and the view interface is reached from it
// by dynamic_cast. A value without that payload, a null pointer and a unit that is no view all end
// in the same error. The message says #1 because every caller takes the unit as its first
// argument.
IGameUnit& NeedGameUnit(const Value& v) {
  auto p = v.PayloadShared<Quarrin::Unit*>();
  auto* view = p ? dynamic_cast<IGameUnit*>(*p) : nullptr;
  if (!view) throw script::BindingError("bad argument #1 (a unit view expected)");
  return *view;
}

// Checks the range before the cast, because static_cast would let any integer through as an effect
// type. With the 14 types the message speaks of, 13 passes while 14 and -1 throw. The message
// spells its range out, so it has to change along with kTypeCount. The factory counts as argument
// #1, which makes the type #2.
Quarrin::EffectType NeedType(int32_t t) {
  if (t < 0 || t >= BattleEffectFactory::kTypeCount) throw script::BindingError("bad argument #2 (effect type 0 to 13)");
  return static_cast<Quarrin::EffectType>(t);
}

}  // namespace

// Fills one BindingTable with four classes. Object calls take their object as the first parameter
// and pass it through NeedObject, with a noun for the message, before using it. Two pointers skip
// that check and reach the callee as given: the transform in DespawnEffectInstance and the target
// in Follow.
void RegisterBattleEffectBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  t.Class("BattleEffectFactory")
      .Function("Create", [] { return BattleEffectFactory::Create(); })
      .Function("Clear", [](BattleEffectFactory* f) { NeedObject(f, "the factory").Clear(); })
      .Function("Destory", [](BattleEffectFactory* f) { NeedObject(f, "the factory").Destory(); })
      .Function("POOL_NAME", [] { return std::string(BattleEffectFactory::POOL_NAME); })
      // The skip stops it; the battle's end clears it.
      .Function("set_enabled", [](BattleEffectFactory* f, bool on) { NeedObject(f, "the factory").SetEnabled(on); })
      .Function("enabled", [](BattleEffectFactory* f) { return NeedObject(f, "the factory").enabled(); })
      // Makes the factory the manager's effect port.
      .Function("Attach",
                [](BattleEffectFactory* f, Quarrin::BattleManager* m) {
                  // NeedObject yields a reference, so its address is taken again here. The manager
                  // then refers to this very factory, and a second Attach replaces the first.
                  NeedObject(m, "the manager").effectObjectFactory = &NeedObject(f, "the factory");
                })
      // Floating texts and images through the unit factory's pools.
      .Function("UseTextsOf",
                [](BattleEffectFactory* f, GameUnitFactory* u) {
                  // Points at the unit factory's own damageTexts object instead of making another,
                  // so the unit factory has to stay alive while effects still show texts through
                  // it.
                  NeedObject(f, "the factory").damageTexts = &NeedObject(u, "the unit factory").damageTexts();
                })
      .Function("SpawnEffectInstance",
                [](BattleEffectFactory* f, std::string asset) { return NeedObject(f, "the factory").SpawnEffectInstance(asset); })
      .Function("DespawnEffectInstance",
                [](BattleEffectFactory* f, engine::Transform* t) { NeedObject(f, "the factory").DespawnEffectInstance(t); })
      .Function("CreatePrefabPool",
                [](BattleEffectFactory* f, std::string asset, int32_t amount) {
                  // The amount goes on unchanged, zero and negative counts included, so any limit
                  // on it has to come from the factory.
                  NeedObject(f, "the factory").CreatePrefabPool(asset, amount);
                })
      .Function("ShakeCamera",
                [](BattleEffectFactory* f, int32_t level, float seconds) { NeedObject(f, "the factory").ShakeCamera(level, seconds); })
      // The port calls in battle-cli's record form, for --effects-log (the run keeps the log).
      .Function("StartLog",
                [](BattleEffectFactory* f, Quarrin::BattleManager* m) {
                  // The factory starts the log for this manager and returns a handle to it.
                  auto log = NeedObject(f, "the factory").StartLog(&NeedObject(m, "the manager"));
                  // The handle is stored only when a sample run is current. Without one the log
                  // has still been started and the call raises no error.
                  if (auto* run = Tolvane::Current<battle_view::BattleSampleRun>::Get()) run->effectCalls = log;
                })
      .Function("liveCount",
                [](BattleEffectFactory* f, int32_t type) { return NeedObject(f, "the factory").liveCount(NeedType(type)); })
      .Function("shakeTime", [](BattleEffectFactory* f) {
        // The shake camera may be unset, hence the test before reading it. A result of 0 therefore
        // means either no shake camera or one whose shakeTime is 0, and a script cannot tell
        // which.
        auto& s = NeedObject(f, "the factory").shakeCamera;
        return s ? s->shakeTime : 0.0f;
      });
  // These are static calls, so there is no object to pass first. The unit comes in as a plain
  // Value because NeedGameUnit has to turn it into its view, and the three TurnOn calls hand their
  // result back to the script.
  t.Class("BattleEffectUtil")
      .Function("Init", [] { BattleEffectUtil::Init(); })
      .Function("TurnOnInvisibility", [](Value v, bool on) { return BattleEffectUtil::TurnOnInvisibility(NeedGameUnit(v), on); })
      .Function("TurnOnSuprtArmorEffect",
                [](Value v, bool on) { return BattleEffectUtil::TurnOnSuprtArmorEffect(NeedGameUnit(v), on); })
      .Function("TurnOnStoneEffect", [](Value v, bool on) { return BattleEffectUtil::TurnOnStoneEffect(NeedGameUnit(v), on); });
  t.Class("BattleCameraController")
      // A controller (with its mover) on a new object "BattleCameraController".
      .Function("Create",
                [] { return &engine::SceneObject::Create("BattleCameraController").AddComponent<BattleCameraController>(); })
      .Function("Init",
                [](BattleCameraController* c, engine::Camera* cam, engine::Transform* ground) {
                  // Scripts pass the ground as a transform, while Init wants the scene object that
                  // owns it. The "ground" call below makes the opposite step.
                  NeedObject(c, "the controller").Init(NeedObject(cam, "the camera"), NeedObject(ground, "the ground").owner());
                })
      .Function("EnableDrag", [](BattleCameraController* c, bool on) { NeedObject(c, "the controller").EnableDrag(on); })
      .Function("SetCanDrage", [](BattleCameraController* c, bool on) { NeedObject(c, "the controller").SetCanDrage(on); })
      .Function("BeginBattle", [](BattleCameraController* c) { NeedObject(c, "the controller").BeginBattle(); })
      .Function("Follow",
                [](BattleCameraController* c, bool follow, engine::Transform* target) {
                  // The target is not checked here, so the meaning of a null one, with follow on
                  // or off, is decided by the controller's Follow.
                  NeedObject(c, "the controller").Follow(follow, target);
                })
      .Function("set_isRpgMode", [](BattleCameraController* c, bool on) { NeedObject(c, "the controller").isRpgMode = on; })
      .Function("set_beginDragAction",
                [](BattleCameraController* c, Action<> fn) {
                  // An empty action becomes an empty std::function, which clears the callback.
                  // Without the test, wrapping an empty callable of some other class type would
                  // give a std::function that looks set and goes wrong only when a drag begins.
                  NeedObject(c, "the controller").beginDragAction = fn ? std::function<void()>(fn) : nullptr;
                })
      .Function("set_endDragAction",
                [](BattleCameraController* c, Action<> fn) {
                  // Empty actions clear this callback for the same reason as in
                  // set_beginDragAction.
                  NeedObject(c, "the controller").endDragAction = fn ? std::function<void()>(fn) : nullptr;
                })
      .Function("movement", [](BattleCameraController* c) { return NeedObject(c, "the controller").movement.get(); })
      // The battle scene's rig (its camera, ground, controller, mover and shake), made active;
      // nil when the loaded scenes hold none.
      .Function("FromScene", [] { return BattleCameraController::FromScene(); })
      .Function("gameCamera", [](BattleCameraController* c) { return NeedObject(c, "the controller").gameCamera.get(); })
      .Function("ground",
                [](BattleCameraController* c) -> engine::Transform* {
                  // The ground may be missing, and its transform can be taken only from an
                  // existing object, so a missing ground gives a null pointer.
                  engine::SceneObject* g = NeedObject(c, "the controller").ground.get();
                  return g ? &g->transform() : nullptr;
                })
      .Function("cameraPose", [](BattleCameraController* c) {
        // Text form of the camera's position and field of view. A controller that has no camera
        // yet gives an empty string, not an error.
        auto& ctl = NeedObject(c, "the controller");
        if (!ctl.gameCamera) return std::string();
        const engine::Vector3 p = ctl.gameCamera->transform().position();
        char buf[96];
        // A camera at (1, 2.5, -3) with a field of view of 60 gives "1.00,2.50,-3.00 fov 60.0".
        // snprintf cuts the text at 95 characters plus the terminator, so huge coordinates shorten
        // it instead of overrunning the buffer.
        std::snprintf(buf, sizeof buf, "%.2f,%.2f,%.2f fov %.1f", p.x, p.y, p.z, ctl.gameCamera->fieldOfView);
        return std::string(buf);
      });
  // Scripts can get this mover from the controller's "movement" call.
  t.Class("CameraMovements3")
      .Function("SetCameraLimit",
                [](CameraMovements3* m, engine::Vector3 min, engine::Vector3 max) {
                  // Both corners go on as given; nothing here swaps them when min exceeds max.
                  NeedObject(m, "the mover").SetCameraLimit(min, max);
                })
      .Function("ZoomTo", [](CameraMovements3* m, float fov, float time) { NeedObject(m, "the mover").ZoomTo(fov, time); })
      .Function("MoveForward", [](CameraMovements3* m, float d) { NeedObject(m, "the mover").MoveForward(d); })
      .Function("set_dragEndTween", [](CameraMovements3* m, bool on) { NeedObject(m, "the mover").dragEndTween = on; })
      .Function("minY", [](CameraMovements3* m) { return NeedObject(m, "the mover").minY; })
      .Function("maxY", [](CameraMovements3* m) { return NeedObject(m, "the mover").maxY; })
      .Function("GetCenterWorldPos", [](CameraMovements3* m) { return NeedObject(m, "the mover").GetCenterWorldPos(); });
}

}  // namespace Tolvane::Script
