// The cutscene player as the scripts call it: play, the near-end time, the start, near-end and
// end callbacks, the dialogue box callbacks, role replacement, the virtual-camera switcher and
// the sound-event tracks' name-to-id function.
#include <memory>
#include <optional>
#include <string>

#include "city/cutscene_tracks.h"
#include "city/plot_reel.h"
#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "core/logger.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "platform_script/function.h"

// Binds the cutscene player, its replace tracks, its camera switcher and the sound-event lookup to
// script class names, and wraps script functions into native callback fields. ReelAndFunction
// checks the arguments of the player's callback setters, SetReelCallback installs the callbacks
// that receive the player, and Report turns a failing script call into a log line. A script gets
// hold of the player through On, and its later calls pass that player back as the first argument.
// The sound-event function stands apart: it is set on the class and belongs to no single player.
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::PlotReel)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::PlotSimpleControl)

namespace Tolvane::Script {

TOLVANE_SCRIPT_TYPE_NAME(Tolvane::PlotSimpleControl, "Tolvane.PlotSimpleControl")
TOLVANE_SCRIPT_TYPE_NAME(ReplaceTrack, "ReplaceTrack")

namespace {

using engine::Value;
using Tolvane::PlotReel;
using TrackPtr = std::shared_ptr<ReplaceTrack>;

// (player, function or nil): the player and the function (none clears).
std::pair<PlotReel*, std::optional<script::ScriptFunction>> ReelAndFunction(AppDomain& d, const engine::ValueList& args) {
  // The raw setters get their arguments unparsed, so count and types are checked by hand. Clearing
  // takes an explicit nil: a call with the player alone has one argument and is refused.
  if (args.size() != 2) throw script::BindingError("expected 2 arguments, got " + std::to_string(args.size()));
  PlotReel* reel = nullptr;
  detail::ReadArgument(d, args[0], 0, reel);
  // Both returns pass the player through Need, so the setters use the pointer without a test of
  // their own.
  if (args[1].IsNone()) return {&Need(reel), std::nullopt};
  auto fn = script::ScriptFunction::From(args[1]);
  if (!fn) throw script::BindingError("bad argument #2 (function expected, got " + DescribeValue(args[1]) + ")");
  return {&Need(reel), fn};
}

// A failing script callback is logged under its name; the cutscene goes on.
void Report(const script::CallResult& r, const char* what) {
  if (!r.ok()) Tolvane::Logger::LogError(std::string("[PlotReel] ") + what + " failed: " + r.error);
}

// A null player becomes an empty value, so a callback still gets one argument.
Value ReelValue(PlotReel* r) { return r ? Value(engine::Ref<engine::EngineObject>(r)) : Value(); }

// A callback taking the player, set from the scripts.
template <std::function<void(PlotReel*)> PlotReel::*Field>
Value SetReelCallback(AppDomain& d, const engine::ValueList& args, const char* name) {
  // The arguments are checked before the field is touched: a bad call throws here and the callback
  // set earlier stays in place.
  auto [reel, fn] = ReelAndFunction(d, args);
  reel->*Field = nullptr;
  // The closure holds its own copy of the function handle but just the pointer of the name, so the
  // name must outlive the callback. The callers pass string literals, which do.
  if (fn) reel->*Field = [f = *fn, name](PlotReel* r) { Report(f.Call({ReelValue(r)}), name); };
  return {};
}

}  // namespace

void BindCutscene(BindingTable& t) {
  t.Class("Tolvane.PlotReel")
      // The player on an object or below it (nil when there is none).
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponentBelow<PlotReel>(true) : nullptr; })
      .Function("Play", [](PlotReel* r) { Need(r).Play(); })
      .Function("get_timeOfEnd", [](PlotReel* r) { return Need(r).timeOfEnd(); })
      .Function("set_timeOfEnd", [](PlotReel* r, double v) { Need(r).SetTimeOfEnd(v); })
      .Function("duration", [](PlotReel* r) { return Need(r).duration(); })
      // The bound replace tracks, each a handle for SetRoleReplace.
      .Function("GetReplaceTracks", [](PlotReel* r) {
        // A player without a director or without an asset gives an empty list, not nil. A replace
        // track with no binding in the director is left out, so the list can be shorter than the
        // asset's.
        engine::ValueList out;
        sequence::Director* d = Need(r).reel.get();
        if (d && d->asset)
          for (const auto& track : d->asset->tracks)
            if (auto rt = std::dynamic_pointer_cast<ReplaceTrack>(track); rt && d->GetGenericBinding(rt.get()))
              out.push_back(Value::Payload(rt));
        return Value(std::move(out));
      })
      .Function("SetRoleReplace", [](PlotReel* r, engine::SceneObject* go, TrackPtr track, float scale) {
        if (!go) throw script::BindingError("the model is nil");
        if (!track) throw script::BindingError("the replace track is nil");
        // The player gets a plain pointer to the track. The shared handle in the argument keeps
        // the track alive for the length of this call.
        Need(r).SetRoleReplace(go, track.get(), scale);
      })
      .Raw("set_onStart", [](AppDomain& d, const engine::ValueList& a) { return SetReelCallback<&PlotReel::onStart>(d, a, "onStart"); },
           "(Tolvane.PlotReel, function(player) or nil)")
      .Raw("set_onComplate",
           [](AppDomain& d, const engine::ValueList& a) { return SetReelCallback<&PlotReel::onComplate>(d, a, "onComplate"); },
           "(Tolvane.PlotReel, function(player) or nil)")
      .Raw("set_willComplate",
           [](AppDomain& d, const engine::ValueList& a) { return SetReelCallback<&PlotReel::willComplate>(d, a, "willComplate"); },
           "(Tolvane.PlotReel, function(player) or nil)")
      .Raw("set_showDialog", [](AppDomain& d, const engine::ValueList& args) -> Value {
        // This callback passes a dialogue id and a flag instead of the player, so it can't go
        // through SetReelCallback, whose field type is fixed to a function of the player.
        auto [reel, fn] = ReelAndFunction(d, args);
        reel->showDialog = nullptr;
        if (fn)
          reel->showDialog = [f = *fn](int32_t id, bool typer) { Report(f.Call({Value(id), Value(typer)}), "showDialog"); };
        return {};
      }, "(Tolvane.PlotReel, function(dialogId, isTyper) or nil)")
      .Raw("set_hideDialog", [](AppDomain& d, const engine::ValueList& args) -> Value {
        auto [reel, fn] = ReelAndFunction(d, args);
        reel->hideDialog = nullptr;
        if (fn) reel->hideDialog = [f = *fn] { Report(f.Call({}), "hideDialog"); };
        return {};
      }, "(Tolvane.PlotReel, function() or nil)");

  t.Class("ReplaceTrack").Function("roleType", [](TrackPtr track) { return NeedObject(track, "the replace track").roleType; });

  using C = Tolvane::PlotSimpleControl;
  // On looks at the object itself here, while the player's On also searches below it. A nil object
  // in UpdateTransform or SetCameraTarget is passed on as a null transform and raises no error in
  // the binding.
  t.Class("Tolvane.PlotSimpleControl")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<C>() : nullptr; })
      .Function("InitCamera", [](C* c) { Need(c).InitCamera(); })
      .Function("UpdateTransform", [](C* c, engine::SceneObject* go) { Need(c).UpdateTransform(go ? &go->transform() : nullptr); })
      .Function("EnableCamera", [](C* c, bool on) { Need(c).EnableCamera(on); })
      .Function("SetCameraActive", [](C* c, int32_t index) { Need(c).SetCameraActive(index); })
      .Function("SetCameraTarget", [](C* c, int32_t index, engine::SceneObject* target) {
        Need(c).SetCameraTarget(index, target ? &target->transform() : nullptr);
      });

  // How a sound-event clip's name becomes an id; nil clears it. A failing function or an answer
  // that is no 32-bit id plays nothing and logs why.
  t.Class("VelmoEventPlayable").Raw("set_GetSoundEvent", [](AppDomain&, const engine::ValueList& args) -> Value {
    if (args.size() != 1) throw script::BindingError("expected 1 argument, got " + std::to_string(args.size()));
    if (args[0].IsNone()) {
      VelmoEventPlayable::SetGetSoundEvent(nullptr);
      return {};
    }
    auto fn = script::ScriptFunction::From(args[0]);
    if (!fn) throw script::BindingError("bad argument #1 (function expected, got " + DescribeValue(args[0]) + ")");
    VelmoEventPlayable::SetGetSoundEvent([f = *fn](const std::string& name) -> uint32_t {
      script::CallResult r = f.Call({Value(name)});
      if (!r.ok()) {
        Tolvane::Logger::LogError("[VelmoEventPlayable] GetSoundEvent failed for \"" + name + "\": " + r.error);
        return 0;
      }
      // An answer of some other type, such as text or nil, leaves n at -1, which the range test
      // below refuses.
      double n = -1;
      if (const auto* i = r.value.TryGet<int32_t>()) n = *i;
      else if (const auto* l = r.value.TryGet<int64_t>()) n = static_cast<double>(*l);
      else if (const auto* dd = r.value.TryGet<double>()) n = *dd;
      // The negated range test also catches NaN, for which both comparisons are false. It comes
      // first because the cast to int64_t is defined just for values that fit. So 7.0 passes, 12.5
      // fails since the cast gives 12, and 4294967296 fails on range.
      if (!(n >= 0 && n <= 4294967295.0) || n != static_cast<double>(static_cast<int64_t>(n))) {
        Tolvane::Logger::LogError("[VelmoEventPlayable] GetSoundEvent's answer for \"" + name + "\" is no event id (" +
                                  r.value.ToString() + ")");
        return 0;
      }
      return static_cast<uint32_t>(n);
    });
    return {};
  }, "(function(name) -> event id, or nil)");
}

}  // namespace Tolvane::Script
