// One frame of 500 scene entities, half of them not visible (their kind's update runs about
// once a second), all running back and forth in Run mode: what the entity layer costs the
// stand-in per frame. Reports ns per entity-frame ("ns_per_entity").
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/game_event_manager.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "entities/scene_components.h"
#include "objects/server_engine_data_manager.h"

namespace {

// Steps a world full of moving entities and reports the time per entity. BenchKind supplies the
// hooks an entity needs: a layer, an avatar copied from a shared template, and Run movement. The
// benchmark registers the types and managers, creates the entities from net objects, lets them set
// up, marks every second one visible, and then times only move orders and world steps.
constexpr int kEntities = 500;

class BenchKind final : public BaseEntity {
  ENGINE_COMPONENT(BenchKind, "Bench.BenchKind", BaseEntity)

 public:
  BenchKind() = default;
  // Must be set before any entity sets up its avatar, since OnSetupAvatar dereferences it
  // unchecked.
  static inline std::shared_ptr<engine::TemplateAsset> model;

 protected:
  void OnSetupLayer() override { SetLayer(11); }
  engine::Routine OnSetupAvatar() override {
    engine::Ref<engine::SceneObject> m = engine::Instantiate(*model->root());
    if (m) SetAvatar(*m);
    co_return;
  }
  void OnSetupMovementMode() override {
    EnableMovementMode(MovementMode::Run);
    SetMovementMode(MovementMode::Run);
  }
};

void BM_EntityFrame(benchmark::State& state) {
  engine::World::Options options;
  options.echoConsole = false;
  engine::World world(std::move(options));
  RegisterObjectsTypes(world.types());
  world.types().Add<BenchKind>();
  GameEventManager::CreateInstance();
  NetObjectManager::CreateInstance();
  ServerEngineDataManager::CreateInstance();
  EntityManager::CreateInstance();
  ControllerParameterName::Initialize();
  // The same 9 is passed to each NetObject below, which is how those objects lead to BenchKind.
  ServerEngineDataManager::BindEntityType(9, EntityClass{"Bench.BenchKind"});
  BenchKind::model = engine::TemplateAsset::Build("model", [](engine::SceneObject& root) {
    root.AddComponent<engine::CapsuleCollider>();
    // This child carries the avatar's only renderer, the one the visibility loop reaches as
    // Renderers()[0].
    auto& body = engine::SceneObject::Create("body");
    body.AddComponent<engine::Renderer>();
    body.transform().SetParent(&root.transform(), false);
  });
  std::vector<BaseEntity*> entities;
  for (int i = 0; i < kEntities; ++i) {
    auto* e = EntityManager::CreateEntityFromNetObject(std::make_shared<NetObject>(i + 1, 9));
    e->SetPosition({static_cast<float>(i), 0, 0});
    EntityManager::AddEntity(e);
    entities.push_back(e);
  }
  // Runs entity set-up outside the timing; the avatar must exist before Renderers()[0] is indexed.
  world.Step(1.0f / 30);
  world.Step(1.0f / 30);
  for (int i = 0; i < kEntities; i += 2) entities[static_cast<size_t>(i)]->Renderers()[0]->isVisible = true;
  int frame = 0;
  for (auto _ : state) {
    // The test sees frame before the increment and the direction after it: order 0 sees 1 and goes
    // +5, order 60 sees 61 and goes -5, order 120 sees 121 and goes +5 again.
    if (frame++ % 60 == 0)
      for (auto* e : entities) e->MoveTo(e->Position() + engine::Vector3(frame % 120 == 1 ? 5.f : -5.f, 0, 0));
    world.Step(1.0f / 30);
  }
  // The 1e-9 turns seconds into nanoseconds once inverted: a 1 ms frame gives 0.001 / (500 * 1e-9)
  // = 2000.
  state.counters["ns_per_entity"] = benchmark::Counter(
      static_cast<double>(kEntities) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The static would outlive the local world, so its reference is dropped while the world still
  // exists.
  BenchKind::model = nullptr;
}
BENCHMARK(BM_EntityFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
