// The delegate signatures and converters the scripts' callbacks need, in their registration
// order. Adding a callback shape to the scripts means adding its registrations here.
#include <algorithm>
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

void RegisterAction(DelegateManager& m, int n) {
  switch (n) {
    case 1: return m.RegisterMethodDelegate<BaseEventData*>();
    case 2: return m.RegisterMethodDelegate<Value, ScriptObject>();
    case 3: return m.RegisterMethodDelegate<GameEventTypes, ValueList>();
    case 4: return m.RegisterMethodDelegate<SceneObject*>();
    case 5: return m.RegisterMethodDelegate<int32_t>();
    case 6: return m.RegisterMethodDelegate<NetObject*, string, NetValue, NetValue>();
    case 7: return m.RegisterMethodDelegate<GridCoord*>();
    case 8: return m.RegisterMethodDelegate<UIButton*, int32_t>();
    case 9: return m.RegisterMethodDelegate<SERVER_CUSTOM_MESSAGE_ENUM, QuickList<Value>>();
    case 10: return m.RegisterMethodDelegate<Vector3>();
    case 11: return m.RegisterMethodDelegate<Vector3, SceneObject*>();
    case 12: return m.RegisterMethodDelegate<NetView*, NetViewChangeTypes, int32_t, int32_t, NetObject*>();
    case 13: return m.RegisterMethodDelegate<float, Value>();
    case 14: return m.RegisterMethodDelegate<ScrollerCellView*, Value, int32_t>();
    case 15: return m.RegisterMethodDelegate<UIAreaDrag*>();
    case 16: return m.RegisterMethodDelegate<bool>();
    case 17: return m.RegisterMethodDelegate<EngineObject*>();
    case 18: return m.RegisterMethodDelegate<KingdomLoadSmoothProducer::Data*>();
    case 19: return m.RegisterMethodDelegate<string>();
    case 20: return m.RegisterMethodDelegate<NetObject*, string, NetObjectRecordChangeTypes, int32_t, int32_t, NetValue>();
    case 21: return m.RegisterMethodDelegate<float>();
    case 22: return m.RegisterMethodDelegate<Vector3, engine::Collider*>();
    case 23: return m.RegisterMethodDelegate<ScriptObject>();
    case 24: return m.RegisterMethodDelegate<Vector3, Vector3, string>();
    case 25: return m.RegisterMethodDelegate<UIButton*>();
    case 26: return m.RegisterMethodDelegate<int32_t, Pellon::UI::Radio*>();
    case 27: return m.RegisterMethodDelegate<WallUnit*, Quarrin::Unit*>();
    case 28: return m.RegisterMethodDelegate<NetViewChangeTypes>();
    case 29: return m.RegisterMethodDelegate<PointerEventData*>();
    case 30: return m.RegisterMethodDelegate<int32_t, ScriptObject>();
    case 31: return m.RegisterMethodDelegate<Vector2>();
    case 32: return m.RegisterMethodDelegate<RpgArmyGroup*>();
    case 33: return m.RegisterMethodDelegate<SceneObject*, int32_t, Value>();
    case 34: return m.RegisterMethodDelegate<AnimationPlayer*>();
    case 35: return m.RegisterMethodDelegate<int32_t, string>();
    case 36: return m.RegisterMethodDelegate<int32_t, int32_t, string>();
    case 37: return m.RegisterMethodDelegate<Vector3, Vector3, string, float>();
    case 38: return m.RegisterMethodDelegate<Tolvane::PlotTimeline*>();
    case 39: return m.RegisterMethodDelegate<string, string>();
    case 40: return m.RegisterMethodDelegate<SceneObject*, SceneObject*, Vector3>();
    case 41: return m.RegisterMethodDelegate<ButtonClickTest::TestType, string>();
    case 42: return m.RegisterMethodDelegate<string, string, SceneObject*>();
    case 43: return m.RegisterMethodDelegate<int32_t, bool>();
    case 44: return m.RegisterMethodDelegate<Pellon::UI::TabButton*>();
    case 45: return m.RegisterMethodDelegate<Tolvane::Script::Action<Value>>();
    case 46: return m.RegisterMethodDelegate<Tolvane::Script::Action<EngineObject*, string>>();
    case 47: return m.RegisterMethodDelegate<Tolvane::Script::Action<EngineObject*>>();
    case 48: return m.RegisterMethodDelegate<engine::Transform*, int32_t>();
    case 49: return m.RegisterMethodDelegate<Value>();
    case 50: return m.RegisterMethodDelegate<VideoPlayer*, VideoPlayerEvent, VideoError>();
    case 51: return m.RegisterMethodDelegate<NetObject*>();
    case 52: return m.RegisterMethodDelegate<EngineObject*, int32_t, Value>();
    case 53: return m.RegisterMethodDelegate<Scroller*, bool>();
    case 54: return m.RegisterMethodDelegate<TapGesture*>();
    case 55: return m.RegisterMethodDelegate<PinchGesture*>();
    case 56: return m.RegisterMethodDelegate<DragGesture*>();
    case 57: return m.RegisterMethodDelegate<EffectObject*>();
    case 58: return m.RegisterMethodDelegate<SceneObject*, int32_t>();
    case 59: return m.RegisterMethodDelegate<SceneObject*, ScriptObject, bool>();
  }
}

void RegisterFunction(DelegateManager& m, int n) {
  using namespace Pellon;
  switch (n) {
    case 1: return m.RegisterFunctionDelegate<int32_t, ScriptObject, ScriptObject>();
    case 2: return m.RegisterFunctionDelegate<int32_t>();
    case 3: return m.RegisterFunctionDelegate<EngineObject*>();
    case 4: return m.RegisterFunctionDelegate<float, int32_t>();
    case 5: return m.RegisterFunctionDelegate<int64_t>();
    case 6: return m.RegisterFunctionDelegate<bool, TDKingdomSearch*>();
    case 7: return m.RegisterFunctionDelegate<int32_t, TDRoleEquip*, TDRoleEquip*>();
    case 8: return m.RegisterFunctionDelegate<int32_t, TDAccelerateItem*, TDAccelerateItem*>();
    case 9: return m.RegisterFunctionDelegate<bool, ScriptObject>();
    case 10: return m.RegisterFunctionDelegate<bool, int32_t, NetObject*>();
    case 11: return m.RegisterFunctionDelegate<ScriptObject>();
    case 12: return m.RegisterFunctionDelegate<int32_t, TDBuilding*, TDBuilding*>();
    case 13: return m.RegisterFunctionDelegate<int32_t, int32_t>();
    case 14:
    case 26:
    case 27: return m.RegisterFunctionDelegate<string, int32_t>();
    case 15: return m.RegisterFunctionDelegate<string, int32_t, int32_t, bool>();
    case 16: return m.RegisterFunctionDelegate<bool, TDRoleEquipValue*>();
    case 17: return m.RegisterFunctionDelegate<bool, TDRoleEquip*>();
    case 18: return m.RegisterFunctionDelegate<int32_t, HeroUnit*, HeroUnit*>();
    case 19: return m.RegisterFunctionDelegate<string, int32_t, int32_t>();
    case 20: return m.RegisterFunctionDelegate<int32_t, TDHeroInst*, TDHeroInst*>();
    case 21: return m.RegisterFunctionDelegate<int32_t, TDArmyInst*, TDArmyInst*>();
    case 22: return m.RegisterFunctionDelegate<int32_t, TDItem*, TDItem*>();
    case 23: return m.RegisterFunctionDelegate<int32_t, TDDropTable::DropItem*, TDDropTable::DropItem*>();
    case 24: return m.RegisterFunctionDelegate<int32_t, TDItem::ItemParam*, TDItem::ItemParam*>();
    case 25: return m.RegisterFunctionDelegate<bool>();
    case 28:
      return m.RegisterFunctionDelegate<int32_t, Quarrin::Statistics::GroupInfo*, Quarrin::Statistics::GroupInfo*>();
    case 29:
    case 41: return m.RegisterFunctionDelegate<bool, TDMainTask*>();
    case 30: return m.RegisterFunctionDelegate<bool, BaseEntity*>();
    case 31: return m.RegisterFunctionDelegate<int32_t, NetObject*, NetObject*>();
    case 32: return m.RegisterFunctionDelegate<uint32_t, string>();
    case 33: return m.RegisterFunctionDelegate<Tolvane::Script::Action<EngineObject*, string>>();
    case 34: return m.RegisterFunctionDelegate<Tolvane::Script::Action<EngineObject*>>();
    case 35: return m.RegisterFunctionDelegate<bool, TDRoleEquipSlot*>();
    case 36: return m.RegisterFunctionDelegate<int32_t, TranslateAdaptor*, TranslateAdaptor*>();
    case 37: return m.RegisterFunctionDelegate<bool, int32_t>();
    case 38: return m.RegisterFunctionDelegate<bool, int64_t>();
    case 39: return m.RegisterFunctionDelegate<int32_t, int32_t, int32_t>();
    case 40:
      return m.RegisterFunctionDelegate<int32_t, Quarrin::Statistics::TurretInfo*, Quarrin::Statistics::TurretInfo*>();
    case 42: return m.RegisterFunctionDelegate<bool, TDReputationTask*>();
    case 43: return m.RegisterFunctionDelegate<bool, int32_t, Pellon::UI::Radio*, int32_t, Pellon::UI::Radio*>();
    case 44: return m.RegisterFunctionDelegate<char16_t, string, int32_t, char16_t>();
  }
}

void RegisterConverter(DelegateManager& m, int n) {
  using namespace Pellon;
  using Quarrin::Statistics;
  switch (n) {
    case 1: return m.RegisterDelegateConvertor<Comparison<TranslateAdaptor>>("Comparison<ITextTranslateAdapter.Adaptor>");
    case 2: return m.RegisterDelegateConvertor<ScrollerScrollingChangedDelegate>("Scroller.ScrollingChangedDelegate");
    case 3: return m.RegisterDelegateConvertor<RpgArmyGroup::CheckDrag>("RpgArmyGroup.CheckDrag");
    case 4:
      return m.RegisterDelegateConvertor<UIAction<VideoPlayer*, VideoPlayerEvent, VideoError>>(
          "UIAction<VideoPlayer, VideoPlayerEvent, VideoError>");
    case 5: return m.RegisterDelegateConvertor<Predicate<TDRoleEquipSlot>>("Predicate<Pellon.TDRoleEquipSlot>");
    case 6: return m.RegisterDelegateConvertor<Comparison<NetObject>>("Comparison<NetObject>");
    case 7: return m.RegisterDelegateConvertor<Tolvane::RichText::LoadIconDelegate>("Tolvane.RichText.LoadIconDelegate");
    case 8: return m.RegisterDelegateConvertor<Predicate<TDKingdomSearch>>("Predicate<Pellon.TDKingdomSearch>");
    case 9: return m.RegisterDelegateConvertor<Tolvane::Script::Action<int32_t, int32_t, string>>("Action<int, int, string>");
    case 10: return m.RegisterDelegateConvertor<Comparison<Statistics::GroupInfo>>("Comparison<Quarrin.Statistics.GroupInfo>");
    case 11:
      return m.RegisterDelegateConvertor<ScrollerControllerMultiPrefab::OnUpdateCell>(
          "ScrollerControllerMultiPrefab.OnUpdateCell");
    case 12:
      return m.RegisterDelegateConvertor<ScrollerControllerMultiPrefab::GetPrefabIdx>(
          "ScrollerControllerMultiPrefab.GetPrefabIdx");
    case 13: return m.RegisterDelegateConvertor<UIAction<Vector2>>("UIAction<Vector2>");
    case 14: return m.RegisterDelegateConvertor<Comparison<HeroUnit>>("Comparison<HeroUnit>");
    case 15: return m.RegisterDelegateConvertor<Predicate<ScriptObject>>("Predicate<ScriptObject>");
    case 16: return m.RegisterDelegateConvertor<Comparison<TDAccelerateItem>>("Comparison<Pellon.TDAccelerateItem>");
    case 17: return m.RegisterDelegateConvertor<Predicate<TDRoleEquip>>("Predicate<Pellon.TDRoleEquip>");
    case 18: return m.RegisterDelegateConvertor<Predicate<TDRoleEquipValue>>("Predicate<Pellon.TDRoleEquipValue>");
    case 19: return m.RegisterDelegateConvertor<Comparison<TDRoleEquip>>("Comparison<Pellon.TDRoleEquip>");
    case 20: return m.RegisterDelegateConvertor<Comparison<ScriptObject>>("Comparison<ScriptObject>");
    case 21: return m.RegisterDelegateConvertor<UIAction<int32_t>>("UIAction<int>");
    case 22: return m.RegisterDelegateConvertor<UIAction<string>>("UIAction<string>");
    case 23: return m.RegisterDelegateConvertor<UIAction<bool>>("UIAction<bool>");
    case 24: return m.RegisterDelegateConvertor<EventTriggerListener::VoidDelegate>("EventTriggerListener.VoidDelegate");
    case 25: return m.RegisterDelegateConvertor<UIAction<BaseEventData*>>("UIAction<BaseEventData>");
    case 26: return m.RegisterDelegateConvertor<UIAction<>>("UIAction");
    case 27: return m.RegisterDelegateConvertor<GameEventCallback>("GameEventCallback");
    case 28: return m.RegisterDelegateConvertor<NetObjectPropChangeCallback>("NetObjectPropChangeCallback");
    case 29: return m.RegisterDelegateConvertor<CustomMessageExplicitCallback>("CustomMessageExplicitCallback");
    case 30: return m.RegisterDelegateConvertor<NetViewChangeCallback>("NetViewChangeCallback");
    case 31: return m.RegisterDelegateConvertor<NetViewEnumCallback>("NetViewEnumCallback");
    case 32: return m.RegisterDelegateConvertor<ScrollerController::OnUpdateCell>("ScrollerController.OnUpdateCell");
    case 33: return m.RegisterDelegateConvertor<CenterOnChild::OnCenterHandler>("CenterOnChild.OnCenterHandler");
    case 34: return m.RegisterDelegateConvertor<NetObjectRecordChangeCallback>("NetObjectRecordChangeCallback");
    case 35: return m.RegisterDelegateConvertor<UIAction<float>>("UIAction<float>");
    case 36: return m.RegisterDelegateConvertor<Comparison<TDBuilding>>("Comparison<Pellon.TDBuilding>");
    case 37: return m.RegisterDelegateConvertor<GestureEventHandler<TapGesture>>("GestureEventHandler<TapGesture>");
    case 38: return m.RegisterDelegateConvertor<GestureEventHandler<PinchGesture>>("GestureEventHandler<PinchGesture>");
    case 39: return m.RegisterDelegateConvertor<GestureEventHandler<DragGesture>>("GestureEventHandler<DragGesture>");
    case 40: return m.RegisterDelegateConvertor<Comparison<TDHeroInst>>("Comparison<Pellon.TDHeroInst>");
    case 41: return m.RegisterDelegateConvertor<Comparison<TDArmyInst>>("Comparison<Pellon.TDArmyInst>");
    case 42: return m.RegisterDelegateConvertor<Comparison<TDItem>>("Comparison<Pellon.TDItem>");
    case 43: return m.RegisterDelegateConvertor<Comparison<TDDropTable::DropItem>>("Comparison<Pellon.TDDropTable.DropItem>");
    case 44: return m.RegisterDelegateConvertor<Comparison<TDItem::ItemParam>>("Comparison<Pellon.TDItem.ItemParam>");
    case 45: return m.RegisterDelegateConvertor<Predicate<int32_t>>("Predicate<int>");
    case 46: return m.RegisterDelegateConvertor<Predicate<int64_t>>("Predicate<long>");
    case 47: return m.RegisterDelegateConvertor<Comparison<int32_t>>("Comparison<int>");
    case 48:
      return m.RegisterDelegateConvertor<Comparison<Statistics::TurretInfo>>("Comparison<Quarrin.Statistics.TurretInfo>");
    case 49: return m.RegisterDelegateConvertor<Predicate<TDMainTask>>("Predicate<Pellon.TDMainTask>");
    case 50: return m.RegisterDelegateConvertor<Predicate<TDReputationTask>>("Predicate<Pellon.TDReputationTask>");
    case 51: return m.RegisterDelegateConvertor<OnValidateInput>("InputField.OnValidateInput");
    case 52: return m.RegisterDelegateConvertor<Tolvane::Script::Action<NetObject*>>("Action<NetObject>");
    case 53: return m.RegisterDelegateConvertor<ArmyCenterOnChild::OnCenterHandler>("ArmyCenterOnChild.OnCenterHandler");
  }
}

// A = action signature, F = function signature, C = converter, numbered within their lists.
constexpr std::string_view kOrder =
    "A1 A2 A3 A4 A5 F1 A6 A7 A8 A9 A10 A11 A12 A13 A14 A15 A16 F2 A17 F3 A18 F4 A19 A20 A21 A22 A23 F5 A24 A25 F6 "
    "A26 F7 F8 F9 F10 F11 F12 F13 F14 F15 F16 F17 A27 A28 A29 F18 F19 A30 F20 F21 F22 F23 F24 A31 A32 F25 A33 A34 "
    "A35 F26 F27 F28 A36 A37 A38 A39 F29 A40 F30 A41 A42 A43 A44 F31 F32 A45 A46 A47 F33 F34 F35 A48 A49 A50 A51 A52 "
    "A53 F36 "
    "C1 C2 C3 C4 C5 C6 C7 C8 C9 C10 C11 C12 C13 C14 C15 C16 C17 C18 C19 C20 C21 C22 C23 C24 C25 C26 C27 C28 C29 C30 "
    "C31 C32 C33 C34 C35 C36 "
    "A54 C37 A55 C38 A56 C39 C40 C41 C42 C43 C44 A57 F37 C45 F38 C46 F39 C47 F40 C48 F41 C49 F42 C50 A58 A59 F43 F44 "
    "C51 C52 C53";

}  // namespace

void Root::RegisterDelegates(DelegateManager& manager) {
  size_t at = 0;
  while (at < kOrder.size()) {
    const size_t end = std::min(kOrder.find(' ', at), kOrder.size());
    const std::string_view token = kOrder.substr(at, end - at);
    at = end + 1;
    int n = 0;
    for (char c : token.substr(1)) n = n * 10 + (c - '0');
    switch (token[0]) {
      case 'A': RegisterAction(manager, n); break;
      case 'F': RegisterFunction(manager, n); break;
      case 'C': RegisterConverter(manager, n); break;
    }
  }
}
