// The scene effect components and the main city's props as the scripts call them: particle
// colours, material swaps, named scene effects, arcs, the effect-loaded callback, the walker,
// the region outline, the scrolling line and the fruit tree.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "city/city_props.h"
#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "core/logger.h"
#include "fx/scene_effects.h"
#include "platform_script/function.h"

TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::ReplaceParticleColor)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::SceneEffectObj)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::SceneEffectObjArray)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::Parabola)
TOLVANE_SCRIPT_ENGINE_OBJECT(MainCityAnimation)
TOLVANE_SCRIPT_ENGINE_OBJECT(CityRegion)
TOLVANE_SCRIPT_ENGINE_OBJECT(MovingLine)
TOLVANE_SCRIPT_ENGINE_OBJECT(FruitTreeBuildModel)

namespace Tolvane::Script {

TOLVANE_SCRIPT_TYPE_NAME(Tolvane::ReplaceParticleColor, "ReplaceParticleColor")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::SceneEffectObj, "SceneEffectObj")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::SceneEffectObjArray, "SceneEffectObjArray")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::Parabola, "Parabola")
TOLVANE_SCRIPT_TYPE_NAME(MainCityAnimation, "MainCityAnimation")
TOLVANE_SCRIPT_TYPE_NAME(CityRegion, "CityRegion")
TOLVANE_SCRIPT_TYPE_NAME(MovingLine, "MovingLine")
TOLVANE_SCRIPT_TYPE_NAME(FruitTreeBuildModel, "FruitTreeBuildModel")

namespace {

using engine::Value;

// Expands to a getter and a setter chained onto a Class call, so it begins with a dot and must
// stand inside such a chain, without a semicolon of its own until the chain ends.
// PROP_FIELD(MovingLine, float, OffsetY) gives scripts OffsetY and set_OffsetY. The setter writes
// the field directly and runs no other code of the component.
#define PROP_FIELD(Class, Type, name)                                   \
  .Function(#name, [](Class* c) { return Need(c).name; })               \
      .Function("set_" #name, [](Class* c, Type v) { Need(c).name = v; })

}  // namespace

// Scripts mostly start with On, which takes a scene object and gives its component, or nil when
// the object or the component is missing. That component is then the first argument of the other
// functions, which pass it through Need. MaterialManager and EffectComplete have no On, because
// they are reached through static functions.
void BindScenePropsAndEffects(BindingTable& t) {
  t.Class("ReplaceParticleColor")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<Tolvane::ReplaceParticleColor>() : nullptr; })
      .Function("SetColor", [](Tolvane::ReplaceParticleColor* c, std::string text) { Need(c).SetColor(text); });

  t.Class("MaterialManager").Function("ReplaceMaterial", [](engine::Renderer* r, std::string shader) {
    // With no manager instance the call does nothing and the script is not told.
    if (MaterialManager* m = MaterialManager::Instance()) m->ReplaceMaterial(r, shader);
  });

  t.Class("SceneEffectObj")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<Tolvane::SceneEffectObj>() : nullptr; })
      .Function("IsEqually", [](Tolvane::SceneEffectObj* o, std::string name) { return Need(o).IsEqually(name); })
      .Function("Show", [](Tolvane::SceneEffectObj* o, bool show) { Need(o).Show(show); })
      .Function("Play", [](Tolvane::SceneEffectObj* o, std::string state) { Need(o).Play(state); });

  // The entries of that name as a list of components; nil when the array is not set.
  t.Class("SceneEffectObjArray")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<Tolvane::SceneEffectObjArray>() : nullptr; })
      .Function("FindObj", [](Tolvane::SceneEffectObjArray* a, std::string name) -> Value {
        // The result keeps two cases apart: nil when there is no array at all, and an empty list
        // when the array is there but holds nothing of that name.
        auto found = Need(a).FindObj(name);
        if (!found) return {};
        engine::ValueList list;
        // The cast to the base class makes the entry an engine object handle. Without it another
        // Value constructor might take the pointer.
        for (Tolvane::SceneEffectObj* o : *found) list.push_back(Value(static_cast<engine::EngineObject*>(o)));
        return Value(std::move(list));
      });

  t.Class("Parabola")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<Tolvane::Parabola>() : nullptr; })
      .Function("Run", [](Tolvane::Parabola* p, engine::Vector3 from, engine::Vector3 to) { Need(p).Run(from, to); })
      PROP_FIELD(Tolvane::Parabola, float, speed);

  // Bound raw because the argument may be nil as well as a function, and the two take different
  // paths. A raw binding gets the arguments as they came, so it checks their number and types
  // itself, and the text at the end describes the expected form.
  t.Class("EffectComplete").Raw("set_OnEffectLoadComplete", [](AppDomain&, const engine::ValueList& args) -> Value {
    if (args.size() != 1) throw script::BindingError("expected 1 argument, got " + std::to_string(args.size()));
    if (args[0].IsNone()) {
      Tolvane::EffectComplete::SetOnEffectLoadComplete(nullptr);
      return {};
    }
    auto fn = script::ScriptFunction::From(args[0]);
    if (!fn) throw script::BindingError("bad argument #1 (function expected, got " + DescribeValue(args[0]) + ")");
    // The function is copied into the callback, which outlives this argument list. A null name is
    // passed on as nil, so the script has to expect it.
    Tolvane::EffectComplete::SetOnEffectLoadComplete([f = *fn](const std::string* name) {
      script::CallResult r = f.Call({name ? Value(*name) : Value()});
      // A failing script callback is logged and goes no further, so the code that reports the
      // loaded effect is not interrupted.
      if (!r.ok()) Tolvane::Logger::LogError("[EffectComplete] callback failed: " + r.error);
    });
    return {};
  }, "(function(name or nil) or nil)");

  using W = MainCityAnimation;
  t.Class("MainCityAnimation")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<W>() : nullptr; })
      .Function("InitModel", [](W* w) { Need(w).InitModel(); })
      .Raw("set_movePathList", [](AppDomain& d, const engine::ValueList& args) -> Value {
        // The component counts as an argument, so a script's call with one list makes two.
        if (args.size() != 2) throw script::BindingError("expected 2 arguments, got " + std::to_string(args.size()));
        W* w = nullptr;
        // The positions are counted differently by the two readers: ReadArgument gets 0 for the
        // first argument, while ReadVector3List gets 2 for the second.
        detail::ReadArgument(d, args[0], 0, w);
        // hasPath keeps nil apart from an empty list: nil gives false and no points, while {}
        // gives true and no points. The component could not tell them from movePathList alone.
        Need(w).hasPath = !args[1].IsNone();
        Need(w).movePathList = args[1].IsNone() ? std::vector<engine::Vector3>() : ReadVector3List(d, args[1], 2);
        return {};
      }, "(MainCityAnimation, list of Vector3 or nil)")
      PROP_FIELD(W, bool, isStaticAnimation) PROP_FIELD(W, int32_t, animationModel)
      PROP_FIELD(W, float, delayedPlayTime) PROP_FIELD(W, float, resetDelayedPlayTime) PROP_FIELD(W, float, moveTime)
      PROP_FIELD(W, bool, isReverse) PROP_FIELD(W, float, reverseDelayedPlayTime) PROP_FIELD(W, bool, isLoop);

  // Speed and colour go through the component's own setters here, so PROP_FIELD, which assigns to
  // a field, is not used for them.
  t.Class("CityRegion")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<CityRegion>() : nullptr; })
      .Function("SetRegion", [](CityRegion* r, engine::Vector3 a, engine::Vector3 b, float y) { Need(r).SetRegion(a, b, y); })
      .Function("PlayAnimation", [](CityRegion* r) { Need(r).PlayAnimation(); })
      .Function("Speed", [](CityRegion* r) { return Need(r).Speed(); })
      .Function("set_Speed", [](CityRegion* r, float v) { Need(r).SetSpeed(v); })
      .Function("Color", [](CityRegion* r) { return Need(r).Color(); })
      .Function("set_Color", [](CityRegion* r, engine::Color c) { Need(r).SetColor(c); });

  t.Class("MovingLine")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<MovingLine>() : nullptr; })
      .Raw("SetPositions", [](AppDomain& d, const engine::ValueList& args) -> Value {
        if (args.size() != 2) throw script::BindingError("expected 2 arguments, got " + std::to_string(args.size()));
        MovingLine* m = nullptr;
        detail::ReadArgument(d, args[0], 0, m);
        // In contrast to set_movePathList there is no branch for nil: the second argument goes
        // straight to the list reader.
        Need(m).SetPositions(ReadVector3List(d, args[1], 2));
        return {};
      }, "(MovingLine, list of Vector3)")
      .Function("Speed", [](MovingLine* m) { return Need(m).Speed(); })
      .Function("set_Speed", [](MovingLine* m, float v) { Need(m).SetSpeed(v); })
      .Function("Color", [](MovingLine* m) { return Need(m).Color(); })
      .Function("set_Color", [](MovingLine* m, engine::Color c) { Need(m).SetColor(c); })
      PROP_FIELD(MovingLine, float, OffsetY);

  t.Class("FruitTreeBuildModel")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<FruitTreeBuildModel>() : nullptr; })
      .Function("OnMatureAct", [](FruitTreeBuildModel* f, bool mature) {
        // Need comes first in the condition, so f can be used directly afterwards. A model without
        // a handler ignores the call.
        if (Need(f).OnMatureAct) f->OnMatureAct(mature);
      });
}

}  // namespace Tolvane::Script
