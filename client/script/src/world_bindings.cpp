// The kingdom map as the scripts call it: its data, the land areas, the driver and its plant
// layer, the creation queue of server objects, march lines, gathering flags and the relocation
// preview's markers; the grid terrain map's block index; the world overlays' facade and bubble
// body; the world view into a UI image and the scene's lightmap records.
#include <memory>
#include <string>
#include <vector>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "world/area_mesh_test.h"
#include "world/dynamic_layer.h"
#include "world/grid_util.h"
#include "world/kingdom_marks.h"
#include "world/smooth_producer.h"
#include "world/terrain_map_data.h"
#include "world/world_map.h"
#include "world/world_ui.h"
#include "world/world_view.h"
#include "world/scene_render.h"
#include "entities/base_entity.h"

// Fills the script binding table with the functions through which scripts drive the world map. An
// entry usually takes its receiver as the first parameter and passes it through NeedObject before
// use. Entries that need the script's own table, or a value of any kind, are registered with Raw,
// and they check the argument count and read each argument by hand. Helpers in the unnamed
// namespace turn script values into owned pointers and write results back into tables. Bad input
// is reported by throwing script::BindingError. The two queues hold shared pointers, and each
// hands its produced items to a script function installed through set_callback.
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::WorldMap)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::TerrainMap1::PlantLayer)
TOLVANE_SCRIPT_ENGINE_OBJECT(KingdomSmoothProducer)
TOLVANE_SCRIPT_ENGINE_OBJECT(KingdomLoadSmoothProducer)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::KingdomFlagUtil)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::KingdomMigrateGrids)
TOLVANE_SCRIPT_ENGINE_OBJECT(WorldView)
TOLVANE_SCRIPT_ENGINE_OBJECT(LightmapRecorder)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::RawImage)

namespace Tolvane::Script {

// Where a type also has a t.Class entry below, the same string is used there, so the two must
// change together. RawImage has no class entry here and appears only as a parameter of
// WorldView.Create. LightmapInfo is named here but is not among the engine objects above, because
// it crosses as a shared payload.
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::WorldMap, "Tolvane.WorldMap")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::TerrainMap1::PlantLayer, "TerrainMap1.PlantLayer")
TOLVANE_SCRIPT_TYPE_NAME(KingdomSmoothProducer, "KingdomSmoothProducer")
TOLVANE_SCRIPT_TYPE_NAME(KingdomLoadSmoothProducer, "KingdomLoadSmoothProducer")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::KingdomFlagUtil, "Tolvane.KingdomFlagUtil")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::KingdomMigrateGrids, "Tolvane.KingdomMigrateGrids")
TOLVANE_SCRIPT_TYPE_NAME(WorldView, "WorldView")
TOLVANE_SCRIPT_TYPE_NAME(LightmapRecorder, "LightmapRecorder")
TOLVANE_SCRIPT_TYPE_NAME(engine::RawImage, "RawImage")
TOLVANE_SCRIPT_TYPE_NAME(LightmapRecorder::LightmapInfo, "LightmapRecorder.LightmapInfo")

namespace {

using engine::Value;

// The queue keeps what it is given alive: an object no shared pointer owns cannot be queued.
KingdomSmoothProducer::Item Shared(NetObject* o) {
  // Null and unowned objects are told apart so that the script gets a distinct message for each.
  if (!o) throw script::BindingError("the object is null");
  // For an object that no shared pointer owns, weak_from_this gives an empty weak pointer and lock
  // returns null. The next line can therefore report the case as a binding error, where
  // shared_from_this would throw std::bad_weak_ptr.
  std::shared_ptr<NetObject> shared = o->weak_from_this().lock();
  if (!shared) throw script::BindingError("the object is not held by the game");
  return shared;
}

// Writes the results into the table the script passed in, so the script's existing reference sees
// them and no new table is returned. A failure arrives as a result value and is turned into an
// exception here, since the callers do not look at it.
void Refill(AppDomain& d, const script::ScriptObject& table, engine::ValueList items) {
  script::CallResult r = d.domain().SetArray(table, items);
  if (!r.ok()) throw script::BindingError(r.error);
}

// A script value as a request's entity: a table or script object by its identity (each crossing
// makes a new handle of the same table), a compiled object by its own pointer. The request keeps
// the value alive.
std::shared_ptr<void> EntityOf(const Value& v) {
  // The order of the tests decides how identity is taken: script objects first, then payloads,
  // then engine objects. Numbers, strings, nil and a null engine pointer match none of them and
  // reach the throw at the end.
  if (const script::ScriptObject* o = script::AsScriptObject(v)) {
    // The aliasing constructor gives a pointer that compares as the table's identity but owns a
    // copy of the value. Two calls with the same table give equal pointers although each has its
    // own holder. Using the holder's own address would make every call look like a different
    // entity.
    auto holder = std::make_shared<Value>(v);
    return std::shared_ptr<void>(holder, const_cast<void*>(o->identity()));
  }
  // A payload already carries a shared pointer, so that pointer is shared directly and needs no
  // holder.
  if (const engine::ValuePayload* p = v.payload()) return p->ptr;
  if (const engine::EngineObject* const* e = v.TryGet<engine::EngineObject*>()) {
    // Same aliasing as for tables: the pointer is the engine object's address, while the ownership
    // covers only the copied Value. Dropping the last reference frees that copy and does not
    // delete the engine object.
    if (*e) return std::shared_ptr<void>(std::make_shared<Value>(v), const_cast<engine::EngineObject*>(*e));
  }
  throw script::BindingError("bad argument #2 (a table or an object expected as the entity, got " +
                             (v.IsNone() ? std::string("nil") : DescribeValue(v)) + ")");
}

// Checks the count before a[0] is read, then returns a reference that outlasts the local shared
// pointer. The reference relies on the argument list still holding the request, so use it only
// within the binding call and do not store it.
KingdomLoadSmoothProducerData& NeedData(AppDomain& d, const engine::ValueList& a, size_t n) {
  if (a.size() != n) throw script::BindingError("takes " + std::to_string(n) + " argument(s), got " + std::to_string(a.size()));
  std::shared_ptr<KingdomLoadSmoothProducerData> data;
  detail::ReadArgument(d, a[0], 0, data);
  return NeedObject(data, "the request");
}

// Call this before indexing the list: a Raw entry receives its arguments as they came, and a[1] of
// a one-element list does not exist.
void ArgCount(const engine::ValueList& a, size_t n) {
  if (a.size() != n) throw script::BindingError("takes " + std::to_string(n) + " argument(s), got " + std::to_string(a.size()));
}

}  // namespace

// The registered lambdas capture nothing from this function, so the table may outlive the call. An
// entry added here must not capture t or another local by reference.
void BindWorldMap(BindingTable& t) {
  using K = engine::ValueKind;
  // Point lists arrive as the scripts' own tables and are refilled in place.
  // The load queue: requests the scripts make and fill, found again by (store id, entity).
  using LoadData = KingdomLoadSmoothProducerData;
  t.Class("KingdomLoadSmoothProducer.Data")
      .Function("New", [] { return std::make_shared<LoadData>(); })
      .Function("get_asset", [](std::shared_ptr<LoadData> r) { return NeedObject(r, "the request").asset; })
      .Function("set_asset", [](std::shared_ptr<LoadData> r, engine::AssetPtr a) { NeedObject(r, "the request").asset = std::move(a); })
      .Function("get_storeId", [](std::shared_ptr<LoadData> r) { return NeedObject(r, "the request").storeId; })
      .Function("set_storeId", [](std::shared_ptr<LoadData> r, int32_t id) { NeedObject(r, "the request").storeId = id; })
      .Function("get_arg", [](std::shared_ptr<LoadData> r) { return NeedObject(r, "the request").argValue; })
      .Raw("set_arg", [](AppDomain& d, const engine::ValueList& a) -> Value {
        LoadData& r = NeedData(d, a, 2);
        // The argument is kept in two forms that must be set together: argValue is what get_arg
        // gives back, and arg is a shared copy of the same value. Nil leaves arg null, so it does
        // not point to an empty Value.
        r.argValue = a[1];
        r.arg = a[1].IsNone() ? nullptr : std::make_shared<Value>(a[1]);
        return {};
      }, "(KingdomLoadSmoothProducer.Data, any)", {K::Payload, K::None})
      .Function("get_entity", [](std::shared_ptr<LoadData> r) { return NeedObject(r, "the request").entityValue; })
      .Raw("set_entity", [](AppDomain& d, const engine::ValueList& a) -> Value {
        LoadData& r = NeedData(d, a, 2);
        // The entity is converted first because EntityOf throws on a value with no identity, such
        // as nil or a number. Both fields then keep their former contents and still describe the
        // same entity.
        r.entity = EntityOf(a[1]);
        r.entityValue = a[1];
        return {};
      }, "(KingdomLoadSmoothProducer.Data, object)", {K::Payload, K::Payload});

  t.Class("KingdomLoadSmoothProducer")
      .Function("AddItem", [](KingdomLoadSmoothProducer* q, std::shared_ptr<LoadData> r) {
        auto& queue = NeedObject(q, "the queue");
        if (!r) throw script::BindingError("bad argument #2 (the request is null)");
        // Duplicates are found by comparing request pointers, in a scan of the whole queue. Two
        // separate requests with store id 7 and the same entity both pass; only queuing the very
        // same request twice is refused.
        for (const auto& waiting : queue.Items())
          if (waiting == r) throw script::BindingError("the request is already queued");
        queue.AddItem(std::move(r));
      })
      .Raw("RemoveItem", [](AppDomain& d, const engine::ValueList& a) -> Value {
        if (a.size() != 3) throw script::BindingError("takes 3 argument(s), got " + std::to_string(a.size()));
        KingdomLoadSmoothProducer* q = nullptr;
        int32_t storeId = 0;
        // ReadArgument is given positions counted from zero, while ListArgument and
        // ReadVector3List below are given positions counted from one.
        detail::ReadArgument(d, a[0], 0, q);
        detail::ReadArgument(d, a[1], 1, storeId);
        // The entity is converted exactly as in set_entity, so a table passed here yields the same
        // pointer as the one stored in the request, even though it arrives under a new handle.
        NeedObject(q, "the queue").RemoveItem(storeId, EntityOf(a[2]));
        return {};
      }, "(KingdomLoadSmoothProducer, int, object)", {K::None, K::None, K::Payload})
      .Function("Clear", [](KingdomLoadSmoothProducer* q) { NeedObject(q, "the queue").Clear(); })
      .Function("Count", [](KingdomLoadSmoothProducer* q) { return static_cast<int32_t>(NeedObject(q, "the queue").Count()); })
      .Function("set_MaxMilliseconds",
                [](KingdomLoadSmoothProducer* q, int64_t ms) { NeedObject(q, "the queue").MaxMilliseconds = ms; })
      .Function("set_MaxLoadingCount",
                [](KingdomLoadSmoothProducer* q, int32_t n) { NeedObject(q, "the queue").MaxLoadingCount = n; })
      // The callback gets each produced request; nil stops production (nothing is taken out).
      .Function("set_callback", [](KingdomLoadSmoothProducer* q, Action<Value> fn) {
        auto& queue = NeedObject(q, "the queue");
        // An empty function has to clear the callback itself. Wrapping it in the lambda below
        // would leave the callback set, and production would not see that there is no receiver.
        if (!fn) {
          queue.callback = nullptr;
          return;
        }
        // The lambda holds its own copy of fn, so the script function stays referenced until the
        // callback is replaced or cleared. The request is moved into a payload, which lets the
        // script share its ownership; a null request arrives as nil.
        queue.callback = [fn](KingdomLoadSmoothProducer::Item r) { fn(r ? Value::Payload(std::move(r)) : Value()); };
      });

  t.Class("Tolvane.KingdomArmyLineUtil")
      .Function("get_offsetY", [] { return KingdomArmyLineUtil::offsetY(); })
      .Function("set_offsetY", [](float v) { KingdomArmyLineUtil::SetOffsetY(v); })
      .Raw("CalcPath", [](AppDomain& d, const engine::ValueList& a) -> Value {
        ArgCount(a, 1);
        const script::ScriptObject& table = ListArgument(a[0], 1);
        // This is a copy of the script's points. CalcPath changes the copy, and the script's table
        // is written only by Refill afterwards, so an exception before that leaves the table as it
        // was.
        std::vector<engine::Vector3> points = ReadVector3List(d, table, 1);
        // With no point or a single point there is no line to work on, so the table is left
        // untouched and no error is raised.
        if (points.size() < 2) return {};
        KingdomArmyLineUtil::CalcPath(points);
        Refill(d, table, engine::ValueList(points.begin(), points.end()));
        return {};
      }, "(Vector3[])", {K::Payload})
      .Raw("CalcPercentages", [](AppDomain& d, const engine::ValueList& a) -> Value {
        ArgCount(a, 2);
        const script::ScriptObject& pointsTable = ListArgument(a[0], 1);
        const script::ScriptObject& sharesTable = ListArgument(a[1], 2);
        std::vector<float> shares;
        // The points are only read; the shares go into the second table and the total is the
        // return value. Both tables are checked before anything is calculated, so a bad second
        // argument fails without changing either.
        const float total = KingdomArmyLineUtil::CalcPercentages(ReadVector3List(d, pointsTable, 1), shares);
        Refill(d, sharesTable, engine::ValueList(shares.begin(), shares.end()));
        return Value(total);
      }, "(Vector3[], float[]) -> float", {K::Payload, K::Payload});

  t.Class("Tolvane.KingdomFlagUtil")
      .Function("get_Instance", [] { return KingdomFlagUtil::Instance(); })
      .Function("SpawnFlag", [](KingdomFlagUtil* u, int32_t type) { return NeedObject(u, "the flag util").SpawnFlag(type); })
      .Function("UnSpawnFlag", [](KingdomFlagUtil* u, engine::SceneObject* flag, int32_t type) {
        NeedObject(u, "the flag util").UnSpawnFlag(flag, type);
      });

  t.Class("Tolvane.KingdomMigrateGrids")
      .Function("SetGridSize", [](KingdomMigrateGrids* g, int32_t n) { NeedObject(g, "the grid").SetGridSize(n); })
      .Function("SetData", [](KingdomMigrateGrids* g, engine::ValueList valids) {
        auto& grids = NeedObject(g, "the grid");
        std::vector<bool> flags;
        flags.reserve(valids.size());
        // Every element must be a real boolean, with no conversion from numbers. For {true, 1} the
        // second element fails and the message says [2], since scripts count from one. SetData
        // runs only after the whole list has passed, so a bad list leaves the grid unchanged.
        for (size_t i = 0; i < valids.size(); ++i) {
          const bool* b = valids[i].TryGet<bool>();
          if (!b)
            throw script::BindingError("bad argument #2 (boolean expected at [" + std::to_string(i + 1) + "], got " +
                                       DescribeValue(valids[i]) + ")");
          flags.push_back(*b);
        }
        grids.SetData(flags);
      });

  t.Class("Tolvane.TerrainMapBlockInfoVo")
      .Function("Index", [](int32_t gx, int32_t gy, int32_t cols) { return TerrainMapBlockInfoVo::Index(gx, gy, cols); });

  // A grid position crosses as two separate numbers, and ToIntGPosX and ToIntGPosY each run the
  // whole conversion. Both need the same wx and wz for the pair to name one cell.
  t.Class("Tolvane.GridUtil")
      .Function("LoadKingdomData", [] { return GridUtil::LoadKingdomData(); })
      .Function("CellHeight", [](int32_t gx, int32_t gy) { return GridUtil::CellHeight(gx, gy); })
      .Function("ToCenterWPos",
                [](float gx, float gy, int32_t gw, int32_t gh) { return GridUtil::ToCenterWPos(gx, gy, gw, gh); })
      .Function("ToIntGPosX", [](float wx, float wz) { return GridUtil::ToIntGPos(wx, wz).x; })
      .Function("ToIntGPosY", [](float wx, float wz) { return GridUtil::ToIntGPos(wx, wz).y; });

  t.Class("Tolvane.AreaMeshTest")
      .Function("IsSameArea", [](float x1, float y1, float x2, float y2) { return AreaMeshTest::IsSameArea(x1, y1, x2, y2); })
      .Function("IsBlock", [](float x, float y) { return AreaMeshTest::IsBlock(x, y); })
      .Function("CheckInArea", [](float x, float y) { return AreaMeshTest::CheckInArea(x, y); });

  // CenterGPosX and CenterGPosY each ask the map afresh. If the centre moves between the two
  // calls, the pair mixes two positions.
  t.Class("Tolvane.WorldMap")
      .Function("GetPlantLayer",
                [](Tolvane::WorldMap* m) { return NeedObject(m, "the map").GetLayer<TerrainMap1::PlantLayer>(); })
      .Function("CenterWPos", [](Tolvane::WorldMap* m) { return NeedObject(m, "the map").CenterWPos(); })
      .Function("CenterGPosX", [](Tolvane::WorldMap* m) { return NeedObject(m, "the map").CenterGPos().x; })
      .Function("CenterGPosY", [](Tolvane::WorldMap* m) { return NeedObject(m, "the map").CenterGPos().y; });

  t.Class("TerrainMap1.PlantLayer")
      .Function("DisablePlant",
                [](TerrainMap1::PlantLayer* l, int32_t gx, int32_t gy, int32_t gw, int32_t gh) {
                  NeedObject(l, "the layer").DisablePlant(gx, gy, gw, gh);
                })
      .Function("EnablePlant",
                [](TerrainMap1::PlantLayer* l, int32_t gx, int32_t gy, int32_t gw, int32_t gh) {
                  NeedObject(l, "the layer").EnablePlant(gx, gy, gw, gh);
                })
      .Function("IsDisabled",
                [](TerrainMap1::PlantLayer* l, int32_t gx, int32_t gy) { return NeedObject(l, "the layer").IsDisabled(gx, gy); });

  // GetItemById returns a bare pointer, or nothing when the id is unknown, and gives the script no
  // share in ownership. An object delivered through the callback does come with shared ownership.
  t.Class("KingdomSmoothProducer")
      .Function("AddItem",
                [](KingdomSmoothProducer* q, NetObject* o) {
                  auto& queue = NeedObject(q, "the queue");
                  // Shared throws for a null or unowned object, so item can be used without a
                  // further test.
                  auto item = Shared(o);
                  // Here the object's id decides what counts as a duplicate, unlike the load
                  // queue, which compares pointers. A second object with an id already waiting is
                  // refused, which keeps a lookup or removal by id unambiguous.
                  if (queue.GetItemById(item->ID())) throw script::BindingError("object " + std::to_string(item->ID()) + " already queued");
                  queue.AddItem(std::move(item));
                })
      .Function("RemoveItemById", [](KingdomSmoothProducer* q, int64_t id) { return NeedObject(q, "the queue").RemoveItemById(id); })
      .Function("GetItemById", [](KingdomSmoothProducer* q, int64_t id) { return NeedObject(q, "the queue").GetItemById(id).get(); })
      .Function("Clear", [](KingdomSmoothProducer* q) { NeedObject(q, "the queue").Clear(); })
      .Function("Count", [](KingdomSmoothProducer* q) { return static_cast<int32_t>(NeedObject(q, "the queue").Count()); })
      .Function("set_MaxMilliseconds",
                [](KingdomSmoothProducer* q, int64_t ms) { NeedObject(q, "the queue").MaxMilliseconds = ms; })
      .Function("set_MaxLoadingCount",
                [](KingdomSmoothProducer* q, int32_t n) { NeedObject(q, "the queue").MaxLoadingCount = n; })
      // The callback gets each produced object; nil stops production (nothing is taken out).
      .Function("set_callback", [](KingdomSmoothProducer* q, Action<Value> fn) {
        auto& queue = NeedObject(q, "the queue");
        if (!fn) {
          queue.callback = nullptr;
          return;
        }
        // Moving the object into the payload carries its ownership along, so it stays alive for
        // the script after it has left the queue.
        queue.callback = [fn](KingdomSmoothProducer::Item o) { fn(o ? Value::Payload(std::move(o)) : Value()); };
      });

  // Instance is cast to the base Facade pointer, so scripts receive it under that type and still
  // share ownership of the same object.
  t.Class("WorldUIFacade")
      .Function("Create", [] { WorldUIFacade::Create(); })
      .Function("Clear", [] { WorldUIFacade::ClearInstance(); })
      .Function("Instance", [] { return std::static_pointer_cast<Mevric::Patterns::Facade>(WorldUIFacade::Instance()); });
  t.Class("WorldView")
      // Nil (and an error line) without a camera; a nil image is allowed.
      .Function("Create",
                [](int32_t width, int32_t height, bool createCamera, engine::Camera* camera, engine::RawImage* image) {
                  // The camera and image are passed on without NeedObject because null is a
                  // meaningful input for both, and WorldView::Create decides what to do with it.
                  return WorldView::Create(width, height, createCamera, camera, image);
                })
      .Function("SetAutoScale", [](WorldView* v, float scale) { NeedObject(v, "the view").SetAutoScale(scale); })
      .Function("SetScale", [](WorldView* v, float scale) { NeedObject(v, "the view").SetScale(scale); })
      .Function("LookAt",
                [](WorldView* v, engine::Transform* target, bool isCenter) { NeedObject(v, "the view").LookAt(target, isCenter); })
      .Function("SetRTFromOriginCamera", [](WorldView* v) { NeedObject(v, "the view").SetRTFromOriginCamera(); })
      .Function("nowCamera", [](WorldView* v) { return NeedObject(v, "the view").nowCamera(); });
  // A record crosses as a copy; nil when the recorder has none of that name.
  t.Class("LightmapRecorder").Function("GetParam", [](LightmapRecorder* r, std::string name) {
    const LightmapRecorder::LightmapInfo* info = NeedObject(r, "the recorder").GetParam(name);
    // The recorder returns a pointer to its own record. The copy frees the script from the
    // recorder's lifetime, and later changes to the recorder do not show in it; call GetParam
    // again for current values.
    return info ? Value::Payload(std::make_shared<LightmapRecorder::LightmapInfo>(*info)) : Value();
  });
  using Info = std::shared_ptr<LightmapRecorder::LightmapInfo>;
  // These accessors only read, so a script cannot alter even its own copy of a record.
  t.Class("LightmapRecorder.LightmapInfo")
      .Function("name", [](Info i) { return NeedObject(i, "the record").name; })
      .Function("index", [](Info i) { return NeedObject(i, "the record").index; })
      // {x, y, z, w}: scale x and y, then offset x and y.
      .Function("scaleOffset", [](Info i) {
        // The vector is flattened into a list of four numbers. A scale of 0.5 by 0.5 with an
        // offset of 0.25 and 0 gives {0.5, 0.5, 0.25, 0}, so the offset starts at the third
        // element.
        const engine::Vector4 so = NeedObject(i, "the record").scaleOffset;
        return engine::ValueList{Value(so.x), Value(so.y), Value(so.z), Value(so.w)};
      });
  // The body of "CreateBubbleWorldUI"; a nil target is allowed (the bubble is then not shown).
  t.Function("BubbleVO.New", [](int32_t bubbleId, BaseEntity* target, float time, int32_t timeType) {
    // This only builds the message body and shows nothing by itself; the script has to send it.
    // The target is stored as an engine::Ref and not as the raw pointer, and the finished object
    // is returned as a payload whose ownership the script shares.
    auto vo = std::make_shared<BubbleVO>();
    vo->bubbleId = bubbleId;
    vo->target = engine::Ref<BaseEntity>(target);
    vo->time = time;
    vo->timeType = timeType;
    return Value::Payload(std::move(vo));
  });
}

}  // namespace Tolvane::Script
