/*
 * Teaches the script layer about game and engine types by specializing its marshalling templates.
 * One macro pairs a C++ type with the name shown for it, another marks types that cross as
 * handles, and two Marshal specializations written out by hand cover NetValue and NetObject*. In
 * those, To makes the script value and From reads one back, its bool telling whether the value
 * fitted. No state is kept here; a source file must see these specializations before it first uses
 * Marshal on the two types, or the general template would be instantiated instead.
 */
#pragma once
// The names the delegate registry shows for the types named in its signatures, and how objects
// of those types cross into scripts (engine objects as handles, the rest as opaque pointers).
#include "battle_sim/signature_types.h"
#include "battle_view/signature_types.h"
#include "city/signature_types.h"
#include "core/game_event_types.h"
#include "client_script/adapters.h"
#include "client_script/delegate_types.h"
#include "client_script/marshal.h"
#include "client_script/platform_types.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "fx/signature_types.h"
#include "net/network_manager.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "objects/net_value.h"
#include "tables/signature_types.h"
#include "tables/td_scene.h"
#include "ui/tabs.h"
#include "ui/widgets.h"
#include "world/signature_types.h"

namespace engine {
// Declared in its own namespace so that the name entry below refers to the engine's class; naming
// the type needs no full definition.
class Collider;
}

// The tab and radio widgets are scene components: they cross as handles wherever a signature
// names them.
TOLVANE_SCRIPT_ENGINE_OBJECT(Pellon::UI::Radio)
TOLVANE_SCRIPT_ENGINE_OBJECT(Pellon::UI::TabButton)

namespace Tolvane::Script {

// A server object's property value or record cell reads as its boxed value.
template <>
struct Marshal<NetValue> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  // The comma expression assigns first and then yields true, so every script value is accepted,
  // nil included, and a wrong kind is not reported here.
  static bool From(AppDomain&, const engine::Value& v, NetValue& out) { return out = NetValue(v), true; }
  static engine::Value To(AppDomain&, const NetValue& v) { return v.value(); }
};

// Server objects cross as shared payloads, so a script holding one keeps it alive after its
// scene drops it; an object no shared pointer owns crosses as a bare pointer.
template <>
struct Marshal<NetObject*> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  // The result is a raw pointer that takes no ownership: the local shared pointer is gone on
  // return, so the object must be held elsewhere, for instance by the script's own value, while
  // the pointer is used.
  static bool From(AppDomain&, const engine::Value& v, NetObject*& out) {
    // Nil succeeds with a null pointer, so a function taking a NetObject* must expect null; a
    // RowArg, by contrast, throws on nil.
    if (v.IsNone()) return out = nullptr, true;
    if (auto shared = v.PayloadShared<NetObject>()) return out = shared.get(), true;
    // The second form To produces: the payload is a box holding the pointer itself, so it is asked
    // for as NetObject* and not as NetObject.
    auto bare = v.PayloadShared<NetObject*>();
    // Neither form matched: the conversion fails and out keeps its earlier value.
    if (!bare) return false;
    out = *bare;
    return true;
  }
  static engine::Value To(AppDomain&, NetObject* p) {
    // Null becomes nil, which From turns back into null.
    if (!p) return {};
    // Locking the weak pointer gives an empty result when no shared pointer owns the object, where
    // shared_from_this would throw; that empty result selects the bare form below.
    if (auto shared = p->weak_from_this().lock()) return engine::Value::Payload(std::move(shared));
    // The box owns only the pointer, so the object's lifetime stays with its owner. Each crossing
    // allocates a new box, so one object passed twice gives two distinct payloads.
    return engine::Value::Payload(std::make_shared<NetObject*>(p));
  }
};

// Engine and package types.
TOLVANE_SCRIPT_TYPE_NAME(engine::EngineObject, "Object")
TOLVANE_SCRIPT_TYPE_NAME(engine::SceneObject, "GameObject")
TOLVANE_SCRIPT_TYPE_NAME(engine::Transform, "Transform")
TOLVANE_SCRIPT_TYPE_NAME(engine::Collider, "Collider")
TOLVANE_SCRIPT_TYPE_NAME(engine::Vector2, "Vector2")
TOLVANE_SCRIPT_TYPE_NAME(engine::Vector3, "Vector3")
TOLVANE_SCRIPT_TYPE_NAME(UIButton, "Button")
TOLVANE_SCRIPT_TYPE_NAME(BaseEventData, "BaseEventData")
TOLVANE_SCRIPT_TYPE_NAME(PointerEventData, "PointerEventData")
TOLVANE_SCRIPT_TYPE_NAME(VideoPlayer, "VideoPlayer")
TOLVANE_SCRIPT_TYPE_NAME(VideoPlayerEvent, "VideoPlayerEvent")
TOLVANE_SCRIPT_TYPE_NAME(VideoError, "VideoError")
TOLVANE_SCRIPT_TYPE_NAME(TapGesture, "TapGesture")
TOLVANE_SCRIPT_TYPE_NAME(PinchGesture, "PinchGesture")
TOLVANE_SCRIPT_TYPE_NAME(DragGesture, "DragGesture")
TOLVANE_SCRIPT_TYPE_NAME(Scroller, "Scroller")

// Game types.
TOLVANE_SCRIPT_TYPE_NAME(GameEventTypes, "GameEventTypes")
TOLVANE_SCRIPT_TYPE_NAME(SERVER_CUSTOM_MESSAGE_ENUM, "SERVER_CUSTOM_MESSAGE_ENUM")
TOLVANE_SCRIPT_TYPE_NAME(QuickList<engine::Value>, "QuickList<object>")
TOLVANE_SCRIPT_TYPE_NAME(NetValue, "object")
TOLVANE_SCRIPT_TYPE_NAME(NetObject, "NetObject")
TOLVANE_SCRIPT_TYPE_NAME(NetView, "NetView")
TOLVANE_SCRIPT_TYPE_NAME(NetViewChangeTypes, "NetViewChangeTypes")
TOLVANE_SCRIPT_TYPE_NAME(NetObjectRecordChangeTypes, "NetObjectRecordChangeTypes")
TOLVANE_SCRIPT_TYPE_NAME(BaseEntity, "BaseEntity")
TOLVANE_SCRIPT_TYPE_NAME(GridCoord, "GridCoord")
TOLVANE_SCRIPT_TYPE_NAME(KingdomLoadSmoothProducer::Data, "KingdomLoadSmoothProducer.Data")
TOLVANE_SCRIPT_TYPE_NAME(ScrollerCellView, "ScrollerCellView")
TOLVANE_SCRIPT_TYPE_NAME(UIAreaDrag, "UIAreaDrag")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::UI::Radio, "Pellon.UI.Radio")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::UI::TabButton, "Pellon.UI.TabButton")
TOLVANE_SCRIPT_TYPE_NAME(ButtonClickTest::TestType, "ButtonClickTest.TestType")
TOLVANE_SCRIPT_TYPE_NAME(WallUnit, "WallUnit")
TOLVANE_SCRIPT_TYPE_NAME(HeroUnit, "HeroUnit")
TOLVANE_SCRIPT_TYPE_NAME(RpgArmyGroup, "RpgArmyGroup")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::Unit, "Quarrin.Unit")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::Statistics::GroupInfo, "Quarrin.Statistics.GroupInfo")
TOLVANE_SCRIPT_TYPE_NAME(Quarrin::Statistics::TurretInfo, "Quarrin.Statistics.TurretInfo")
TOLVANE_SCRIPT_TYPE_NAME(AnimationPlayer, "AnimationPlayer")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::PlotReel, "Tolvane.PlotReel")
TOLVANE_SCRIPT_TYPE_NAME(EffectObject, "EffectObject")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDKingdomSearch, "Pellon.TDKingdomSearch")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDDropTable::DropItem, "Pellon.TDDropTable.DropItem")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDRoleEquip, "Pellon.TDRoleEquip")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDRoleEquipValue, "Pellon.TDRoleEquipValue")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDRoleEquipSlot, "Pellon.TDRoleEquipSlot")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDHeroInst, "Pellon.TDHeroInst")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDArmyInst, "Pellon.TDArmyInst")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDBuilding, "Pellon.TDBuilding")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDAccelerateItem, "Pellon.TDAccelerateItem")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDItem, "Pellon.TDItem")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDItem::ItemParam, "Pellon.TDItem.ItemParam")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDMainTask, "Pellon.TDMainTask")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDReputationTask, "Pellon.TDReputationTask")
TOLVANE_SCRIPT_TYPE_NAME(ITextTranslateAdapter::Adaptor, "ITextTranslateAdapter.Adaptor")

}  // namespace Tolvane::Script

// Engine components among them cross as handles.
TOLVANE_SCRIPT_ENGINE_OBJECT(RpgArmyGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(BaseEntity)
