// The gesture-driven views as the scripts call them: the main-city camera and its input, the
// map scenes' ground-target camera and input, and the kingdom minimap.
#include <memory>
#include <optional>
#include <string>

#include "city/main_city_camera.h"
#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "core/logger.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "platform_script/function.h"
#include "world/kingdom_minimap.h"
#include "world/map_camera.h"

// Publishes five gesture-driven components as script classes: the city camera and its click input,
// the map camera and its click input, and the kingdom minimap. A script gets a component with
// On(go) and passes it back as the first argument of every other call. Simple members and methods
// are bound with Function, which converts arguments by the lambda's signature. Callbacks that
// carry arguments use Raw: the handler splits the argument list, empties the native slot, then
// stores a lambda that packs the event into script values, calls the script and hands the result
// to Report.
TOLVANE_SCRIPT_ENGINE_OBJECT(MainCityCameraMovement2)
TOLVANE_SCRIPT_ENGINE_OBJECT(MainCityMapClick)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::CameraMovements4)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::TerrainMapClick)
TOLVANE_SCRIPT_ENGINE_OBJECT(KingdomMiniMapMovement)

namespace Tolvane::Script {

// These names leave out the C++ namespace, so Tolvane::CameraMovements4 is plain
// "CameraMovements4". Each one equals the name given to t.Class in BindMapCameras; change the two
// together.
TOLVANE_SCRIPT_TYPE_NAME(MainCityCameraMovement2, "MainCityCameraMovement2")
TOLVANE_SCRIPT_TYPE_NAME(MainCityMapClick, "MainCityMapClick")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::CameraMovements4, "CameraMovements4")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::TerrainMapClick, "TerrainMapClick")
TOLVANE_SCRIPT_TYPE_NAME(KingdomMiniMapMovement, "KingdomMiniMapMovement")

namespace {

using engine::Value;
using Tolvane::Script::ObjectAndFunction;
using Tolvane::Script::ObjectValue;

// Nil becomes an empty std::function, which is how a script clears a callback. The test is needed
// because wrapping an empty Action would give a function that looks set. Callbacks stored this way
// do not pass through Report, which serves the Raw setters.
std::function<void()> NoArgs(const Action<>& fn) { return fn ? std::function<void()>(fn) : nullptr; }

// A failing script callback is logged under the callback's name; the caller goes on.
void Report(const script::CallResult& r, const char* what) {
  // The call reports failure through its result, so an unread result would hide a script error. A
  // failing zoom handler is logged as "[MainCityCameraMovement2.OnZoom] callback failed: "
  // followed by the error text.
  if (!r.ok()) Tolvane::Logger::LogError(std::string("[") + what + "] callback failed: " + r.error);
}


// Each value of the active parameter set, by its script name.
#define CITY_PARAM(name)                                                                           \
  .Function(#name, [](MainCityCameraMovement2* m) { return Need(m).p.name; })                    \
      .Function("set_" #name, [](MainCityCameraMovement2* m, float v) { Need(m).p.name = v; })
// Takes two names because script and member differ in their first letter: CITY_READ(TipMulti,
// tipMulti) publishes "TipMulti" and returns the component's tipMulti. It adds a reader only and
// reads the component itself, whereas CITY_PARAM adds a reader and a "set_" writer on the
// parameter set p. Both macros expand to text starting with a dot, so they work only inside a
// chain begun by t.Class.
#define CITY_READ(Name, field) .Function(#Name, [](MainCityCameraMovement2* m) { return Need(m).field; })

}  // namespace

// Works on a table supplied by the caller and sits outside the unnamed namespace so that other
// source files can call it.
void BindMapCameras(BindingTable& t) {
  using M = MainCityCameraMovement2;
  // A bare name reads and a "set_" name writes, without the "get_" prefix used for the scroll
  // views. Case matters: "MinDistance" calls the camera's MinDistance method, while "minDistance"
  // reads that value from the parameter set p; the same goes for "MaxDistance" and "maxDistance".
  t.Class("MainCityCameraMovement2")
      // The component on an object (nil when it has none).
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<M>() : nullptr; })
      .Function("MoveToCenter2", [](M* m, engine::Vector3 pos) { Need(m).MoveToCenter2(pos); })
      .Function("ZoomByLt", [](M* m, float time) { Need(m).ZoomByLt(time); })
      .Function("CleanCameraProcess", [](M* m) { Need(m).CleanCameraProcess(); })
      .Function("SetCameraState",
                [](M* m, int32_t s) {
                  // The check comes before the cast because static_cast would let a number with no
                  // matching state through. 0 and 4 are accepted; -1 and 5 raise an error before
                  // the camera is touched. The state is argument #2, after the camera.
                  if (s < 0 || s > 4) throw script::BindingError("bad argument #2 (camera state 0 to 4)");
                  Need(m).SetCameraState(static_cast<MaincityCameraState>(s));
                })
      .Function("CameraState", [](M* m) { return static_cast<int32_t>(Need(m).CameraState()); })
      .Function("SetSelectBuildByPos", [](M* m, std::string name) { return Need(m).SetSelectBuildByPos(name); })
      .Function("SetSelectBuildByBuildID", [](M* m, int32_t id) { Need(m).SetSelectBuildByBuildID(id); })
      .Function("CurDistance", [](M* m) { return Need(m).CurDistance(); })
      .Function("MinDistance", [](M* m) { return Need(m).MinDistance(); })
      .Function("MaxDistance", [](M* m) { return Need(m).MaxDistance(); })
      .Function("hasSelectBuild", [](M* m) { return Need(m).hasSelectBuild; })
      .Function("set_hasSelectBuild", [](M* m, bool v) { Need(m).hasSelectBuild = v; })
      .Function("hasCancelBuild", [](M* m) { return Need(m).hasCancelBuild; })
      .Function("set_hasCancelBuild", [](M* m, bool v) { Need(m).hasCancelBuild = v; })
      .Function("canUseMouse", [](M* m) { return Need(m).canUseMouse; })
      .Function("set_canUseMouse", [](M* m, bool v) { Need(m).canUseMouse = v; })
      .Function("selectBuildID", [](M* m) { return Need(m).selectBuildID; })
      .Function("set_selectBuildID", [](M* m, int32_t v) { Need(m).selectBuildID = v; })
      .Function("m_Camera", [](M* m) { return Need(m).m_Camera.get(); })
      .Function("set_m_Camera", [](M* m, engine::Camera* c) { Need(m).m_Camera = engine::Ref<engine::Camera>(c); })
      .Function("set_OnMove", [](M* m, Action<> fn) { Need(m).OnMove = NoArgs(fn); })
      .Raw("set_OnZoom", [](AppDomain& d, const engine::ValueList& args) -> Value {
        // ObjectAndFunction checks and splits the raw arguments into the component and an optional
        // function; fn is empty when the script is clearing the callback.
        auto [m, fn] = ObjectAndFunction<M>(d, args);
        // The slot is emptied first, so a call without a function only removes the old handler,
        // and one with a function replaces it. There is never more than one handler.
        m->OnZoom = nullptr;
        // The capture copies the function out of fn, which ends with this setter while the handler
        // runs later. The text given to Report is the script-side name, so the log points at the
        // callback a script author knows.
        if (fn) m->OnZoom = [f = *fn](float time) { Report(f.Call({Value(time)}), "MainCityCameraMovement2.OnZoom"); };
        return {};
      }, "(MainCityCameraMovement2, function(time))")
      .Raw("set_OnMove2", [](AppDomain& d, const engine::ValueList& args) -> Value {
        auto [m, fn] = ObjectAndFunction<M>(d, args);
        m->OnMove2 = nullptr;
        // OnMove2 passes a float to the script, whereas OnMove is called without arguments and so
        // can go through NoArgs.
        if (fn) m->OnMove2 = [f = *fn](float v) { Report(f.Call({Value(v)}), "MainCityCameraMovement2.OnMove2"); };
        return {};
      }, "(MainCityCameraMovement2, function(value))")
      CITY_PARAM(moveBackDistance) CITY_PARAM(farMoveBackDistance) CITY_PARAM(moveBackTime) CITY_PARAM(chooseAcc)
      CITY_PARAM(chooseOriginalSpeed) CITY_PARAM(cancelAcc) CITY_PARAM(cancelOriginalSpeed) CITY_PARAM(minDistance)
      CITY_PARAM(maxDistance) CITY_PARAM(zoomDistanceMulti) CITY_PARAM(dragMultiX) CITY_PARAM(dragMultiZ)
      CITY_PARAM(dragDistanceMultiX) CITY_PARAM(dragDistanceMultiZ) CITY_PARAM(dragScrollDistanceMulti)
      CITY_PARAM(dragMinDistance) CITY_PARAM(lineX) CITY_PARAM(farRotXMulti) CITY_PARAM(farRotXSecondMulti)
      CITY_PARAM(farRotXSecondDistance)
      CITY_READ(ChooseScale, chooseScale) CITY_READ(FarScale, farScale) CITY_READ(OriginalNameScale, originalNameScale)
      CITY_READ(OriginalLevelScale, originalLevelScale) CITY_READ(OriginalProgressScale, originalProgressScale)
      CITY_READ(OriginalTipScale, originalTipScale) CITY_READ(NameInfoMulti, nameInfoMulti)
      CITY_READ(LevelMulti, levelMulti) CITY_READ(ProgressMulti, progressMulti) CITY_READ(TipMulti, tipMulti)
      CITY_READ(NameInfoMinScale, nameInfoMinScale) CITY_READ(NameInfoMaxScale, nameInfoMaxScale)
      CITY_READ(LevelInfoMinScale, levelInfoMinScale) CITY_READ(LevelInfoMaxScale, levelInfoMaxScale)
      CITY_READ(ProgressMinScale, progressMinScale) CITY_READ(ProgressMaxScale, progressMaxScale)
      CITY_READ(TipMinScale, tipMinScale) CITY_READ(TipMaxScale, tipMaxScale) CITY_READ(SoundMulti, soundMulti);

  t.Class("MainCityMapClick")
      // The component on an object (nil when it has none).
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<MainCityMapClick>() : nullptr; })
      .Raw("set_OnClick", [](AppDomain& d, const engine::ValueList& args) -> Value {
        // Same steps as the camera's callback setters: split the arguments, empty the slot, then
        // store a handler if there is a function.
        auto [c, fn] = ObjectAndFunction<MainCityMapClick>(d, args);
        c->OnClick = nullptr;
        // The handler passes the object on even when there is none, so the script function must be
        // ready for nil.
        if (fn)
          c->OnClick = [f = *fn](engine::SceneObject* o) { Report(f.Call({ObjectValue(o)}), "MainCityMapClick.OnClick"); };
        return {};
      }, "(MainCityMapClick, function(sceneObject or nil))");

  using C4 = Tolvane::CameraMovements4;
  t.Class("CameraMovements4")
      // The component on an object (nil when it has none).
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<C4>() : nullptr; })
      .Function("MoveToCenter", [](C4* m, engine::Vector3 pos, float time) { Need(m).MoveToCenter(pos, time); })
      .Function("StopMove", [](C4* m) { Need(m).StopMove(); })
      .Function("GetCenterWorldPos", [](C4* m) { return Need(m).GetCenterWorldPos(); })
      .Function("set_OnMove", [](C4* m, Action<> fn) { Need(m).OnMove = NoArgs(fn); })
      .Function("set_OnMoveEnd", [](C4* m, Action<> fn) { Need(m).OnMoveEnd = NoArgs(fn); })
      .Raw("set_OnClick", [](AppDomain& d, const engine::ValueList& args) -> Value {
        // Setting OnClick leaves OnMove and OnMoveEnd alone, as each has its own slot and setter.
        auto [m, fn] = ObjectAndFunction<C4>(d, args);
        m->OnClick = nullptr;
        if (fn)
          m->OnClick = [f = *fn](engine::Vector3 w, engine::SceneObject* o) {
            // The order is fixed: ground point first, then the object or nil. TerrainMapClick uses
            // the same order, so one script function can serve both, but the city's OnClick passes
            // the object alone.
            Report(f.Call({Value(w), ObjectValue(o)}), "CameraMovements4.OnClick");
          };
        return {};
      }, "(CameraMovements4, function(groundPoint, sceneObject or nil))");

  using TC = Tolvane::TerrainMapClick;
  t.Class("TerrainMapClick")
      // The component on an object (nil when it has none).
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<TC>() : nullptr; })
      .Function("SelecteArea", [](TC* c) { return Need(c).SelecteArea.get(); })
      .Function("set_SelecteArea",
                [](TC* c, engine::SceneObject* o) { Need(c).SelecteArea = engine::Ref<engine::SceneObject>(o); })
      .Function("HideSelectArea", [](TC* c) { Need(c).HideSelectArea(); })
      // The collider crosses as its object.
      .Raw("set_OnClick", [](AppDomain& d, const engine::ValueList& args) -> Value {
        auto [c, fn] = ObjectAndFunction<TC>(d, args);
        c->OnClick = nullptr;
        // The native event supplies a collider, a type the script function is not given, so this
        // handler converts it before calling.
        if (fn)
          c->OnClick = [f = *fn](engine::Vector3 w, engine::Collider* hit) {
            // The null test is needed because a click can meet no collider, and calling owner()
            // through a null pointer is undefined. In that case the script still gets the ground
            // point, with nil as the object.
            Report(f.Call({Value(w), ObjectValue(hit ? &hit->owner() : nullptr)}), "TerrainMapClick.OnClick");
          };
        return {};
      }, "(TerrainMapClick, function(groundPoint, sceneObject or nil))");

  using K = KingdomMiniMapMovement;
  // The four zoom limits are stored one by one and no setter compares one with another, so a
  // script changing several must keep them consistent itself. The player position has two
  // components natively but crosses as a Vector3: setting (3, 4, 9) stores 3 and 4, and reading it
  // back gives (3, 4, 0).
  t.Class("KingdomMiniMapMovement")
      // The component on an object (nil when it has none).
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<K>() : nullptr; })
      .Function("ZoomValue", [](K* m) { return Need(m).ZoomValue(); })
      .Function("isShowLeague", [](K* m) { return Need(m).isShowLeague(); })
      .Function("isShowBuild", [](K* m) { return Need(m).isShowBuild(); })
      .Function("isBufferChange", [](K* m) { return Need(m).isBufferChange(); })
      .Function("InitPlayerData", [](K* m) { Need(m).InitPlayerData(); })
      .Function("SavePlayerData", [](K* m, std::string key) { Need(m).SavePlayerData(key); })
      .Function("InitMapPos", [](K* m) { Need(m).InitMapPos(); })
      .Function("m_ZoomMin", [](K* m) { return Need(m).m_ZoomMin; })
      .Function("set_m_ZoomMin", [](K* m, float v) { Need(m).m_ZoomMin = v; })
      .Function("m_ZoomChangeMin", [](K* m) { return Need(m).m_ZoomChangeMin; })
      .Function("set_m_ZoomChangeMin", [](K* m, float v) { Need(m).m_ZoomChangeMin = v; })
      .Function("m_ZoomChangeMax", [](K* m) { return Need(m).m_ZoomChangeMax; })
      .Function("set_m_ZoomChangeMax", [](K* m, float v) { Need(m).m_ZoomChangeMax = v; })
      .Function("m_ZoomMax", [](K* m) { return Need(m).m_ZoomMax; })
      .Function("set_m_ZoomMax", [](K* m, float v) { Need(m).m_ZoomMax = v; })
      .Function("m_playerPos", [](K* m) { return engine::Vector3(Need(m).m_playerPos.x, Need(m).m_playerPos.y, 0); })
      .Function("set_m_playerPos", [](K* m, engine::Vector3 v) { Need(m).m_playerPos = {v.x, v.y}; })
      // The click's pointer event crosses as its position and the pressed object.
      .Raw("set_onClick", [](AppDomain& d, const engine::ValueList& args) -> Value {
        // Clearing and replacing work as in the other Raw setters above.
        auto [m, fn] = ObjectAndFunction<K>(d, args);
        m->onClick = nullptr;
        if (fn)
          m->onClick = [f = *fn](const engine::PointerEventData& e) {
            // The event arrives by reference and is not handed to the script; only two values
            // taken from it are. A press at (120, 80) reaches the script as (120, 80, 0), with z
            // filled in because the pointer position is two-dimensional. A script that needs
            // another part of the event must have it added to this list, and the signature text
            // below changed to match.
            Report(f.Call({Value(engine::Vector3(e.position.x, e.position.y, 0)), ObjectValue(e.pointerPress.get())}),
                   "KingdomMiniMapMovement.onClick");
          };
        return {};
      }, "(KingdomMiniMapMovement, function(position, sceneObject))");
}

}  // namespace Tolvane::Script
