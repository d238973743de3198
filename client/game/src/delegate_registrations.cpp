// The delegate signatures and converters the scripts' callbacks need, in their registration
// order. Adding a callback shape to the scripts means adding one entry to Shapes.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/game_event_manager.h"
#include "client_game/root.h"
#include "client_script/delegate_manager.h"
#include "client_script/type_names.h"

namespace {

using namespace Tolvane::Script;
using engine::EngineObject;
using engine::SceneObject;
using engine::Value;
using engine::ValueList;
using engine::Vector2;
using engine::Vector3;
using script::ScriptObject;
using TranslateAdaptor = ITextTranslateAdapter::Adaptor;
using std::string;
using namespace Pellon;
using Quarrin::Statistics;

// A converter's name as a template argument.
template <size_t N>
struct Name {
  // Stays public because a class type can be a template argument only when all its members are
  // public. N counts the literal's closing zero character as well.
  char text[N];
  // Not explicit, so an entry can write a bare string literal: N is deduced from the literal's
  // array and the characters are copied in, since a literal itself cannot be a template argument.
  constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: a literal
  // Leaves out the closing zero, which would otherwise become part of the name and of every
  // comparison: "UIAction" makes a Name<9>, and the view has 8 characters.
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The three kinds of entry: a callback shape without result, one with a result (result first),
// and a converter to a named delegate type.
template <class... A>
struct ActionOf {};
// The place of a type decides its meaning: FunctionOf<int32_t> takes nothing and returns an
// int32_t, while ActionOf<int32_t> takes an int32_t and returns nothing. FunctionOf<bool, int32_t>
// takes an int32_t and returns a bool.
template <class R, class... A>
struct FunctionOf {};
// T is the delegate type to convert to and N the name it is registered under. The compiler turns
// the literal into a Name of the right length, and its text becomes part of the entry's type, so
// entries with the same T but different names are different types.
template <class T, Name N>
struct ConverterOf {};
// Carries the entries purely as types. An object of it is empty and serves only to let a function
// template deduce the pack S from its argument.
template <class... S>
struct ShapeList {};

// The three Register overloads choose the manager's call by the kind of entry. The second
// parameter is unnamed because only its type matters: ActionOf<float, Value> ends in
// RegisterMethodDelegate<float, Value>(). A new kind of entry needs its own overload here, or
// RegisterAll does not compile.
template <class... A>
void Register(DelegateManager& m, ActionOf<A...>) {
  m.RegisterMethodDelegate<A...>();
}
// R takes the first type and A the rest, and both are passed on in the same order:
// FunctionOf<string, int32_t, int32_t> ends in RegisterFunctionDelegate<string, int32_t,
// int32_t>(), a callback with two numbers that returns a string.
template <class R, class... A>
void Register(DelegateManager& m, FunctionOf<R, A...>) {
  m.RegisterFunctionDelegate<R, A...>();
}
template <class T, Name N>
void Register(DelegateManager& m, ConverterOf<T, N>) {
  // Only the delegate type is a template argument of this call; the name goes along as an ordinary
  // run-time string, built from the view with its exact length.
  m.RegisterDelegateConvertor<T>(std::string(N.view()));
}

// Gives every kind of entry a name that can be read at compile time. This general case covers the
// plain shapes, which have none; their empty text tells NamesOnce to pass over them.
template <class S>
struct ConverterTraits {
  static constexpr std::string_view name{};
};
// Chosen for converters only: it takes the name back out of the entry's type. The view points into
// the template argument, which lives as long as the program, so it cannot dangle.
template <class T, Name N>
struct ConverterTraits<ConverterOf<T, N>> {
  static constexpr std::string_view name = N.view();
};

// Tools list converters by name: each name once.
template <class... S>
constexpr bool NamesOnce(ShapeList<S...>) {
  // One element for each entry, in list order, plain shapes included: ActionOf<bool> followed by
  // the converter "UIAction<bool>" gives an empty text and then "UIAction<bool>". The list needs
  // at least one entry, because an array cannot have zero elements.
  constexpr std::string_view names[] = {ConverterTraits<S>::name...};
  // Compares each pair once, as j starts behind i: three entries give the pairs 0-1, 0-2 and 1-2.
  // Testing names[i] for emptiness is enough, since an equal names[j] is then not empty either;
  // without that test the first two plain shapes would count as a duplicate. The comparison is by
  // exact text, so a different space or capital makes a different name.
  for (size_t i = 0; i < sizeof...(S); ++i)
    for (size_t j = i + 1; j < sizeof...(S); ++j)
      if (!names[i].empty() && names[i] == names[j]) return false;
  return true;
}

// Makes an empty object of each entry so that overload resolution can pick the matching Register.
// The fold uses the comma operator, which runs its operands strictly from left to right; that is
// what turns the order of the list into the order of registration. Passing the calls as arguments
// of some function would not guarantee it.
template <class... S>
void RegisterAll(DelegateManager& m, ShapeList<S...>) {
  (Register(m, S{}), ...);
}

// In registration order (the registry keeps it). A shape may repeat: the registry lists it again.
using Shapes = ShapeList<

    ActionOf<BaseEventData*>,
    ActionOf<Value, ScriptObject>,
    ActionOf<GameEventTypes, ValueList>,
    ActionOf<SceneObject*>,
    ActionOf<int32_t>,
    FunctionOf<int32_t, ScriptObject, ScriptObject>,
    ActionOf<NetObject*, string, NetValue, NetValue>,
    ActionOf<GridCoord*>,
    ActionOf<UIButton*, int32_t>,
    ActionOf<SERVER_CUSTOM_MESSAGE_ENUM, QuickList<Value>>,
    ActionOf<Vector3>,
    ActionOf<Vector3, SceneObject*>,
    ActionOf<NetView*, NetViewChangeTypes, int32_t, int32_t, NetObject*>,
    ActionOf<float, Value>,
    ActionOf<ScrollerCellView*, Value, int32_t>,
    ActionOf<UIAreaDrag*>,
    ActionOf<bool>,
    FunctionOf<int32_t>,
    ActionOf<EngineObject*>,
    FunctionOf<EngineObject*>,
    ActionOf<KingdomLoadSmoothProducer::Data*>,
    FunctionOf<float, int32_t>,
    ActionOf<string>,
    ActionOf<NetObject*, string, NetObjectRecordChangeTypes, int32_t, int32_t, NetValue>,
    ActionOf<float>,
    ActionOf<Vector3, engine::Collider*>,
    ActionOf<ScriptObject>,
    FunctionOf<int64_t>,
    ActionOf<Vector3, Vector3, string>,
    ActionOf<UIButton*>,
    FunctionOf<bool, TDKingdomSearch*>,
    ActionOf<int32_t, Pellon::UI::Radio*>,
    FunctionOf<int32_t, TDRoleEquip*, TDRoleEquip*>,
    FunctionOf<int32_t, TDAccelerateItem*, TDAccelerateItem*>,
    FunctionOf<bool, ScriptObject>,
    FunctionOf<bool, int32_t, NetObject*>,
    FunctionOf<ScriptObject>,
    FunctionOf<int32_t, TDBuilding*, TDBuilding*>,
    FunctionOf<int32_t, int32_t>,
    FunctionOf<string, int32_t>,
    FunctionOf<string, int32_t, int32_t, bool>,
    FunctionOf<bool, TDRoleEquipValue*>,
    FunctionOf<bool, TDRoleEquip*>,
    ActionOf<WallUnit*, Quarrin::Unit*>,
    ActionOf<NetViewChangeTypes>,
    ActionOf<PointerEventData*>,
    FunctionOf<int32_t, HeroUnit*, HeroUnit*>,
    FunctionOf<string, int32_t, int32_t>,
    ActionOf<int32_t, ScriptObject>,
    FunctionOf<int32_t, TDHeroInst*, TDHeroInst*>,
    FunctionOf<int32_t, TDArmyInst*, TDArmyInst*>,
    FunctionOf<int32_t, TDItem*, TDItem*>,
    FunctionOf<int32_t, TDDropTable::DropItem*, TDDropTable::DropItem*>,
    FunctionOf<int32_t, TDItem::ItemParam*, TDItem::ItemParam*>,
    ActionOf<Vector2>,
    ActionOf<RpgArmyGroup*>,
    FunctionOf<bool>,
    ActionOf<SceneObject*, int32_t, Value>,
    ActionOf<AnimationPlayer*>,
    ActionOf<int32_t, string>,
    FunctionOf<string, int32_t>,
    FunctionOf<string, int32_t>,
    FunctionOf<int32_t, Quarrin::Statistics::GroupInfo*, Quarrin::Statistics::GroupInfo*>,
    ActionOf<int32_t, int32_t, string>,
    ActionOf<Vector3, Vector3, string, float>,
    ActionOf<Tolvane::PlotReel*>,
    ActionOf<string, string>,
    FunctionOf<bool, TDMainTask*>,
    ActionOf<SceneObject*, SceneObject*, Vector3>,
    FunctionOf<bool, BaseEntity*>,
    ActionOf<ButtonClickTest::TestType, string>,
    ActionOf<string, string, SceneObject*>,
    ActionOf<int32_t, bool>,
    ActionOf<Pellon::UI::TabButton*>,
    FunctionOf<int32_t, NetObject*, NetObject*>,
    FunctionOf<uint32_t, string>,
    ActionOf<Tolvane::Script::Action<Value>>,
    ActionOf<Tolvane::Script::Action<EngineObject*, string>>,
    ActionOf<Tolvane::Script::Action<EngineObject*>>,
    FunctionOf<Tolvane::Script::Action<EngineObject*, string>>,
    FunctionOf<Tolvane::Script::Action<EngineObject*>>,
    FunctionOf<bool, TDRoleEquipSlot*>,
    ActionOf<engine::Transform*, int32_t>,
    ActionOf<Value>,
    ActionOf<VideoPlayer*, VideoPlayerEvent, VideoError>,
    ActionOf<NetObject*>,
    ActionOf<EngineObject*, int32_t, Value>,
    ActionOf<Scroller*, bool>,
    FunctionOf<int32_t, TranslateAdaptor*, TranslateAdaptor*>,
    ConverterOf<Comparison<TranslateAdaptor>, "Comparison<ITextTranslateAdapter.Adaptor>">,
    ConverterOf<ScrollerScrollingChangedDelegate, "Scroller.ScrollingChangedDelegate">,
    ConverterOf<RpgArmyGroup::CheckDrag, "RpgArmyGroup.CheckDrag">,
    ConverterOf<UIAction<VideoPlayer*, VideoPlayerEvent, VideoError>,  "UIAction<VideoPlayer, VideoPlayerEvent, VideoError>">,
    ConverterOf<Predicate<TDRoleEquipSlot>, "Predicate<Pellon.TDRoleEquipSlot>">,
    ConverterOf<Comparison<NetObject>, "Comparison<NetObject>">,
    ConverterOf<Tolvane::RichText::LoadIconDelegate, "Tolvane.RichText.LoadIconDelegate">,
    ConverterOf<Predicate<TDKingdomSearch>, "Predicate<Pellon.TDKingdomSearch>">,
    ConverterOf<Tolvane::Script::Action<int32_t, int32_t, string>, "Action<int, int, string>">,
    ConverterOf<Comparison<Statistics::GroupInfo>, "Comparison<Quarrin.Statistics.GroupInfo>">,
    ConverterOf<ScrollerControllerMultiPrefab::OnUpdateCell,  "ScrollerControllerMultiPrefab.OnUpdateCell">,
    ConverterOf<ScrollerControllerMultiPrefab::GetPrefabIdx,  "ScrollerControllerMultiPrefab.GetPrefabIdx">,
    ConverterOf<UIAction<Vector2>, "UIAction<Vector2>">,
    ConverterOf<Comparison<HeroUnit>, "Comparison<HeroUnit>">,
    ConverterOf<Predicate<ScriptObject>, "Predicate<ScriptObject>">,
    ConverterOf<Comparison<TDAccelerateItem>, "Comparison<Pellon.TDAccelerateItem>">,
    ConverterOf<Predicate<TDRoleEquip>, "Predicate<Pellon.TDRoleEquip>">,
    ConverterOf<Predicate<TDRoleEquipValue>, "Predicate<Pellon.TDRoleEquipValue>">,
    ConverterOf<Comparison<TDRoleEquip>, "Comparison<Pellon.TDRoleEquip>">,
    ConverterOf<Comparison<ScriptObject>, "Comparison<ScriptObject>">,
    ConverterOf<UIAction<int32_t>, "UIAction<int>">,
    ConverterOf<UIAction<string>, "UIAction<string>">,
    ConverterOf<UIAction<bool>, "UIAction<bool>">,
    ConverterOf<EventTriggerListener::VoidDelegate, "EventTriggerListener.VoidDelegate">,
    ConverterOf<UIAction<BaseEventData*>, "UIAction<BaseEventData>">,
    ConverterOf<UIAction<>, "UIAction">,
    ConverterOf<GameEventCallback, "GameEventCallback">,
    ConverterOf<NetObjectPropChangeCallback, "NetObjectPropChangeCallback">,
    ConverterOf<CustomMessageExplicitCallback, "CustomMessageExplicitCallback">,
    ConverterOf<NetViewChangeCallback, "NetViewChangeCallback">,
    ConverterOf<NetViewEnumCallback, "NetViewEnumCallback">,
    ConverterOf<ScrollerController::OnUpdateCell, "ScrollerController.OnUpdateCell">,
    ConverterOf<CenterOnChild::OnCenterHandler, "CenterOnChild.OnCenterHandler">,
    ConverterOf<NetObjectRecordChangeCallback, "NetObjectRecordChangeCallback">,
    ConverterOf<UIAction<float>, "UIAction<float>">,
    ConverterOf<Comparison<TDBuilding>, "Comparison<Pellon.TDBuilding>">,
    ActionOf<TapGesture*>,
    ConverterOf<GestureEventHandler<TapGesture>, "GestureEventHandler<TapGesture>">,
    ActionOf<PinchGesture*>,
    ConverterOf<GestureEventHandler<PinchGesture>, "GestureEventHandler<PinchGesture>">,
    ActionOf<DragGesture*>,
    ConverterOf<GestureEventHandler<DragGesture>, "GestureEventHandler<DragGesture>">,
    ConverterOf<Comparison<TDHeroInst>, "Comparison<Pellon.TDHeroInst>">,
    ConverterOf<Comparison<TDArmyInst>, "Comparison<Pellon.TDArmyInst>">,
    ConverterOf<Comparison<TDItem>, "Comparison<Pellon.TDItem>">,
    ConverterOf<Comparison<TDDropTable::DropItem>, "Comparison<Pellon.TDDropTable.DropItem>">,
    ConverterOf<Comparison<TDItem::ItemParam>, "Comparison<Pellon.TDItem.ItemParam>">,
    ActionOf<EffectObject*>,
    ConverterOf<EffectLoadCallback, "Action<EffectObject>">,
    FunctionOf<bool, int32_t>,
    ConverterOf<Predicate<int32_t>, "Predicate<int>">,
    FunctionOf<bool, int64_t>,
    ConverterOf<Predicate<int64_t>, "Predicate<long>">,
    FunctionOf<int32_t, int32_t, int32_t>,
    ConverterOf<Comparison<int32_t>, "Comparison<int>">,
    FunctionOf<int32_t, Quarrin::Statistics::TurretInfo*, Quarrin::Statistics::TurretInfo*>,
    ConverterOf<Comparison<Statistics::TurretInfo>, "Comparison<Quarrin.Statistics.TurretInfo>">,
    FunctionOf<bool, TDMainTask*>,
    ConverterOf<Predicate<TDMainTask>, "Predicate<Pellon.TDMainTask>">,
    FunctionOf<bool, TDReputationTask*>,
    ConverterOf<Predicate<TDReputationTask>, "Predicate<Pellon.TDReputationTask>">,
    ActionOf<SceneObject*, int32_t>,
    ActionOf<SceneObject*, ScriptObject, bool>,
    FunctionOf<bool, int32_t, Pellon::UI::Radio*, int32_t, Pellon::UI::Radio*>,
    FunctionOf<char16_t, string, int32_t, char16_t>,
    ConverterOf<OnValidateInput, "InputField.OnValidateInput">,
    ConverterOf<Tolvane::Script::Action<NetObject*>, "Action<NetObject>">,
    ConverterOf<ArmyCenterOnChild::OnCenterHandler, "ArmyCenterOnChild.OnCenterHandler">,
    ActionOf<engine::Transform*, int32_t, bool>,
    ActionOf<int32_t, int32_t>>;

// Stops the build when a new converter reuses a name, before any script can run. Repeated plain
// shapes do not trip it: FunctionOf<bool, TDMainTask*> stands in the list twice and passes. Nor
// does it compare delegate types, so one type under two names would pass as well.
static_assert(NamesOnce(Shapes{}), "two converters with one name");

}  // namespace

// The one way into this list from outside, as everything above is local to this source. It keeps
// no state and writes only to the manager it is given, so each new script domain's manager needs
// its own call; a second call on the same manager hands it every entry again.
void Root::RegisterDelegates(DelegateManager& manager) { RegisterAll(manager, Shapes{}); }
