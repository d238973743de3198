// The kingdom map as the scripts call it: its data, the land areas, the driver and its plant
// layer, and the creation queue of server objects; the world overlays' facade and bubble body.
#include <memory>
#include <string>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "world/area_mesh_test.h"
#include "world/dynamic_layer.h"
#include "world/grid_util.h"
#include "world/smooth_producer.h"
#include "world/world_map.h"
#include "world/world_ui.h"
#include "entities/base_entity.h"

TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::WorldMap)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::TerrainMap1::PlantLayer)
TOLVANE_SCRIPT_ENGINE_OBJECT(KingdomSmoothProducer)

namespace Tolvane::Script {

TOLVANE_SCRIPT_TYPE_NAME(Tolvane::WorldMap, "Tolvane.WorldMap")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::TerrainMap1::PlantLayer, "TerrainMap1.PlantLayer")
TOLVANE_SCRIPT_TYPE_NAME(KingdomSmoothProducer, "KingdomSmoothProducer")

namespace {

using engine::Value;

// The queue keeps what it is given alive: an object no shared pointer owns cannot be queued.
KingdomSmoothProducer::Item Shared(NetObject* o) {
  if (!o) throw script::BindingError("the object is null");
  std::shared_ptr<NetObject> shared = o->weak_from_this().lock();
  if (!shared) throw script::BindingError("the object is not held by the game");
  return shared;
}

}  // namespace

void BindWorldMap(BindingTable& t) {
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

  t.Class("KingdomSmoothProducer")
      .Function("AddItem",
                [](KingdomSmoothProducer* q, NetObject* o) {
                  auto& queue = NeedObject(q, "the queue");
                  auto item = Shared(o);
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
        queue.callback = [fn](KingdomSmoothProducer::Item o) { fn(o ? Value::Payload(std::move(o)) : Value()); };
      });

  t.Class("WorldUIFacade")
      .Function("Create", [] { WorldUIFacade::Create(); })
      .Function("Clear", [] { WorldUIFacade::ClearInstance(); })
      .Function("Instance", [] { return std::static_pointer_cast<Mevric::Patterns::Facade>(WorldUIFacade::Instance()); });
  // The body of "CreateBubbleWorldUI"; a nil target is allowed (the bubble is then not shown).
  t.Function("BubbleVO.New", [](int32_t bubbleId, BaseEntity* target, float time, int32_t timeType) {
    auto vo = std::make_shared<BubbleVO>();
    vo->bubbleId = bubbleId;
    vo->target = engine::Ref<BaseEntity>(target);
    vo->time = time;
    vo->timeType = timeType;
    return Value::Payload(std::move(vo));
  });
}

}  // namespace Tolvane::Script
