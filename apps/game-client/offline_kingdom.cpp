#include "offline_kingdom.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/math/quaternion.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "objects/net_object.h"
#include "platform_pool/pool.h"
#include "resources/resource_manager.h"
#include "world/dynamic_layer.h"
#include "world/grid_util.h"
#include "world/kingdom_marks.h"
#include "world/map_layers.h"
#include "world/smooth_producer.h"

namespace {

using Tolvane::GridUtil;
using Tolvane::WorldMap;
namespace Map = Tolvane::TerrainMap1;

constexpr const char* kPrefabsBundle = "game/kingdom/mapprefabsinfo";

// Hand-placed scene objects of the instance layer: (name, cell rectangle).
struct Placed {
  const char* name;
  Tolvane::RectInt rect;
};
constexpr Placed kPlaced[] = {{"banner_west", {8, 30, 2, 2}}, {"banner_east", {52, 12, 3, 1}}, {"well", {40, 44, 1, 1}}};

// The scripted walk: corner cells, one cell a frame along x first, then along y.
constexpr engine::Int2 kPath[] = {{12, 12}, {50, 12}, {50, 50}, {20, 46}, {-6, 46}, {12, 12}};

// Follows one layer's live set and prints what a refresh changed.
struct LayerWatch {
  const char* label;
  std::set<int32_t> last;
  int32_t refreshes = 0;
  void Check(uint64_t frame, const std::set<int32_t>& now) {
    if (now == last) return;
    size_t added = 0, removed = 0;
    for (int32_t k : now) added += last.count(k) == 0;
    for (int32_t k : last) removed += now.count(k) == 0;
    ++refreshes;
    std::fprintf(stderr, "[kingdom] frame %llu: %s +%zu \xE2\x88\x92%zu live %zu\n", static_cast<unsigned long long>(frame),
                 label, added, removed, now.size());
    last = now;
  }
};

}  // namespace

int RunOfflineKingdom(const char* package, bool stepped) {
  engine::World::Options options;
  options.echoConsole = false;
  std::shared_ptr<engine::ManualClock> manual;
  if (stepped) {
    manual = std::make_shared<engine::ManualClock>();
    options.clock = manual;
  }
  engine::World world(options);
  world.console().AddSink([](const engine::ConsoleEntry& e) {
    if (e.channel != engine::Channel::Plain) std::fprintf(stderr, "game-client: %s\n", e.text.c_str());
  });
  Tolvane::RegisterResourcesTypes(world.types());
  Tolvane::RegisterWorldMapTypes(world.types());
  pool::RegisterPoolTypes(world.types());
  Tolvane::ResourceManager::SetPackagePath(package);
  Tolvane::ResourceManager::Initialize();
  if (!Tolvane::ResourceManager::IsInitialized()) {
    std::fprintf(stderr, "game-client: the sample package %s could not be mounted\n", package);
    return 1;
  }
  struct Cleanup {
    ~Cleanup() {
      pool::PoolManager::ResetClassState();
      Tolvane::ResourceManager::Deinitialize();
    }
  } cleanup;

  if (!GridUtil::LoadKingdomData()) return 1;
  auto prefabs = Tolvane::ResourceManager::LoadAsset<Tolvane::MapPrefabsInfoSo>(kPrefabsBundle, "mapprefabsinfo",
                                                                                 engine::AssetKind::Data);
  if (!prefabs) {
    std::fprintf(stderr, "game-client: %s: missing asset \"mapprefabsinfo\"\n", kPrefabsBundle);
    return 1;
  }
  const auto config = GridUtil::config();
  const auto plantsInfo = GridUtil::plantsInfo();
  const auto groundInfo = GridUtil::groundInfo();
  std::fprintf(stderr,
               "[kingdom] map %d x %d cells, window %d x %d, %zu plants of %zu kinds, %zu ground pieces, %zu placed "
               "objects, %zu lands\n",
               config->mapGSize.x, config->mapGSize.y, config->cullGSize.x, config->cullGSize.y, plantsInfo->plants.size(),
               plantsInfo->assets.size(), groundInfo->plants.size(), prefabs->plants.size(),
               GridUtil::mapMeshInfo()->Lands.size());

  // Every template the placements name, as plain objects.
  std::set<std::string> names;
  for (const auto* info : {plantsInfo.get(), groundInfo.get()})
    for (const auto& kind : info->assets) names.insert(kind.prefab);
  for (const auto& p : prefabs->plants) names.insert(p.prefab);
  for (const std::string& name : names)
    if (!name.empty()) world.resources().Add(name, engine::TemplateAsset::Build(name, [](engine::SceneObject&) {}));

  auto tmpl = engine::TemplateAsset::Build("kingdom", [&](engine::SceneObject& root) {
    auto& map = root.AddComponent<WorldMap>();
    auto& camObj = engine::SceneObject::Create("camera");
    camObj.transform().SetParent(&root.transform());
    auto& cam = camObj.AddComponent<engine::Camera>();
    cam.orthographic = true;
    map.camera = engine::Ref<engine::Camera>(&cam);
    map.prefabInfo = engine::AssetRef<Tolvane::MapPrefabsInfoSo>(prefabs);
    map.layers.emplace_back(&root.AddComponent<Map::GroundLayer>());
    map.layers.emplace_back(&root.AddComponent<Map::PlantLayer>());
    map.layers.emplace_back(&root.AddComponent<Map::PrefabsLayer>());
    auto& instances = root.AddComponent<Map::InstanceLayer>();
    for (const Placed& p : kPlaced) {
      auto& o = engine::SceneObject::Create(p.name);
      o.transform().SetParent(&root.transform());
      instances.sceneObjects.emplace_back(&o);
      instances.rects.push_back(p.rect);
    }
    map.layers.emplace_back(&instances);
    auto& gridObj = engine::SceneObject::Create("grid");
    gridObj.transform().SetParent(&root.transform());
    gridObj.AddComponent<engine::MeshFilter>();
    map.layers.emplace_back(&gridObj.AddComponent<Tolvane::GridLayer>());

    // Gathering flags of the three kinds, pooled under one object, and a relocation preview.
    auto child = [&](const char* name, engine::Transform& parent) -> engine::SceneObject& {
      auto& o = engine::SceneObject::Create(name);
      o.transform().SetParent(&parent);
      return o;
    };
    auto& flags = root.AddComponent<Tolvane::KingdomFlagUtil>();
    flags.PoolRoot = child("flag_pool", root.transform());
    for (auto [slot, name] : {std::pair{&flags.ICollectPrefab, "flag_mine"}, std::pair{&flags.AllyCollectPrefab, "flag_ally"},
                              std::pair{&flags.EnemyCollectPrefab, "flag_enemy"}}) {
      auto& t = child(name, root.transform());
      t.SetActive(false);
      *slot = t;
    }
    auto& migrateObj = child("migrate", root.transform());
    auto& migrate = migrateObj.AddComponent<Tolvane::KingdomMigrateGrids>();
    auto& cell = child("migrate_cell", migrateObj.transform());
    cell.AddComponent<engine::MeshRenderer>();
    migrate.m_Grid = cell;
  });
  engine::Ref<engine::SceneObject> root = engine::Instantiate(*tmpl->root());
  WorldMap& map = *root->GetComponent<WorldMap>();
  auto* ground = map.GetLayer<Map::GroundLayer>();
  auto* plants = map.GetLayer<Map::PlantLayer>();
  auto* placed = map.GetLayer<Map::PrefabsLayer>();
  auto* instances = map.GetLayer<Map::InstanceLayer>();
  auto* grid = map.GetLayer<Tolvane::GridLayer>();
  auto& flagUtil = *root->GetComponent<Tolvane::KingdomFlagUtil>();
  auto& migrate = *root->transform().FindChild("migrate")->owner().GetComponent<Tolvane::KingdomMigrateGrids>();
  std::vector<engine::SceneObject*> shownFlags;
  int32_t lines = 0, flagsShown = 0, flagsReused = 0, migrateShows = 0;

  // A march line from the camera's cell over the given corners, as the scripts draw one.
  auto marchLine = [&](uint64_t frame, int n, engine::Int2 from, std::vector<engine::Vector3> corners) {
    corners.insert(corners.begin(), engine::Vector3(from.x + 0.5f, 0, from.y + 0.5f));
    const size_t cornerCount = corners.size();
    Tolvane::KingdomArmyLineUtil::CalcPath(corners);
    std::vector<float> shares;
    const float length = Tolvane::KingdomArmyLineUtil::CalcPercentages(corners, shares);
    std::fprintf(stderr, "[kingdom] frame %llu: march line %d: %zu corners, %zu points over the terrain, length %.2f, "
                 "halfway at point %zu\n", static_cast<unsigned long long>(frame), n, cornerCount, corners.size(), length,
                 static_cast<size_t>(std::lower_bound(shares.begin(), shares.end(), 0.5f) - shares.begin()));
    ++lines;
  };
  // The relocation preview around a cell: each marker valid where its cell is free.
  auto preview = [&](uint64_t frame, int32_t n, engine::Int2 at) {
    migrate.owner().transform().SetPosition(GridUtil::ToCenterWPos(at, {1, 1}));
    migrate.SetGridSize(n);
    std::vector<bool> valid;
    int32_t free = 0;
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        const bool ok = GridUtil::block()->IsAvailable(at.x - n / 2 + i, at.y - n / 2 + j);
        valid.push_back(ok);
        free += ok;
      }
    migrate.SetData(valid);
    size_t shown = 0;
    for (const auto& m : migrate.markers()) shown += m && m->active();
    std::fprintf(stderr, "[kingdom] frame %llu: relocation grid %d x %d at (%d, %d): %zu markers shown, %d valid\n",
                 static_cast<unsigned long long>(frame), n, n, at.x, at.y, shown, free);
    ++migrateShows;
  };

  // The creation queue the scripts fill with server objects; each one "costs" 3 ms of the
  // frame's 10 ms on the stepped clock.
  auto& queue = engine::SceneObject::Create("kingdom_queue").AddComponent<KingdomSmoothProducer>();
  queue.MaxLoadingCount = 0;
  std::vector<int64_t> made;
  queue.callback = [&](KingdomSmoothProducer::Item o) {
    made.push_back(o ? o->ID() : 0);
    if (manual) manual->Advance(std::chrono::milliseconds(3));
  };

  LayerWatch watches[] = {{"ground", {}}, {"plants", {}}, {"objects", {}}, {"instances", {}}};
  const float dt = 1.0f / 30;
  engine::Int2 at = kPath[0];
  size_t next = 1;
  uint64_t frame = 0;
  engine::Int2 lastCentre = map.CenterGPos();
  int32_t centreChanges = 0, gridBuilds = 0;
  size_t totalMade = 0;
  bool ok = true;
  while (next < std::size(kPath) || frame < 3) {
    ++frame;
    if (next < std::size(kPath)) {
      const engine::Int2 to = kPath[next];
      if (at.x != to.x) at.x += at.x < to.x ? 1 : -1;
      else if (at.y != to.y) at.y += at.y < to.y ? 1 : -1;
      if (at == to) ++next;
    }
    map.camera->transform().SetPositionAndRotation({at.x + 0.5f, 10, at.y + 0.5f}, engine::Quaternion::Euler(90, 0, 0));
    if (frame == 40 || frame == 90)
      for (int64_t id = 0; id < 10; ++id) queue.AddItem(std::make_shared<::NetObject>(static_cast<int64_t>(frame) * 100 + id));
    if (frame == 70) {
      plants->DisablePlant(at.x - 3, at.y - 3, 6, 6);
      std::fprintf(stderr, "[kingdom] frame %llu: plants disabled under (%d, %d) 6 x 6\n",
                   static_cast<unsigned long long>(frame), at.x - 3, at.y - 3);
      watches[1].Check(frame, plants->SpawnedKeys());
    }
    if (frame == 20) {
      marchLine(frame, 1, at, {{at.x + 12.5f, 0, at.y + 6.5f}, {at.x + 20.5f, 0, at.y + 20.5f}});
      marchLine(frame, 2, at, {{at.x - 5.5f, 0, at.y + 15.5f}});
    }
    if (frame == 30) {
      // One of each kind, and a kind that is none of them (logged, nothing shown).
      for (int32_t kind : {55, 53, 54, 7}) {
        engine::SceneObject* f = flagUtil.SpawnFlag(kind);
        if (!f) continue;
        f->transform().SetPosition(GridUtil::ToCenterWPos(engine::Int2(at.x + kind - 53, at.y + 2), {1, 1}));
        f->SetActive(true);
        shownFlags.push_back(f);
        ++flagsShown;
      }
      std::fprintf(stderr, "[kingdom] frame %llu: %zu gathering flags shown, %zu made\n",
                   static_cast<unsigned long long>(frame), shownFlags.size(), flagUtil.allFlag().size());
    }
    if (frame == 80 && shownFlags.size() == 3) {
      flagUtil.UnSpawnFlag(shownFlags[1], 53);
      engine::SceneObject* again = flagUtil.SpawnFlag(53);
      flagsReused += again == shownFlags[1];
      again->SetActive(true);
      std::fprintf(stderr, "[kingdom] frame %llu: the ally flag moved: %s, %zu made\n", static_cast<unsigned long long>(frame),
                   again == shownFlags[1] ? "reused" : "a new one", flagUtil.allFlag().size());
    }
    if (frame == 50) preview(frame, 3, at);
    if (frame == 120) preview(frame, 2, at);
    if (frame == 150) marchLine(frame, 3, at, {{at.x + 30.5f, 0, at.y - 10.5f}, {at.x + 30.5f, 0, at.y - 30.5f}});
    const int32_t builds = grid->builds();
    made.clear();
    world.Step(dt);
    if (!stepped) std::this_thread::sleep_for(std::chrono::duration<float>(dt));
    if (map.CenterGPos() != lastCentre) {
      lastCentre = map.CenterGPos();
      ++centreChanges;
      std::fprintf(stderr, "[kingdom] frame %llu: centre (%d, %d)\n", static_cast<unsigned long long>(frame),
                   lastCentre.x, lastCentre.y);
    }
    watches[0].Check(frame, ground->SpawnedKeys());
    watches[1].Check(frame, plants->SpawnedKeys());
    watches[2].Check(frame, placed->SpawnedKeys());
    watches[3].Check(frame, instances->ActiveKeys());
    if (grid->builds() != builds) ++gridBuilds;
    if (!made.empty()) {
      totalMade += made.size();
      std::fprintf(stderr, "[kingdom] frame %llu: queue made %zu (%lld to %lld), %zu waiting\n",
                   static_cast<unsigned long long>(frame), made.size(), static_cast<long long>(made.front()),
                   static_cast<long long>(made.back()), queue.Count());
    }
    if (frame == 110) {
      plants->EnablePlant(0, 0, config->mapGSize.x, config->mapGSize.y);
      std::fprintf(stderr, "[kingdom] frame %llu: plants enabled everywhere\n", static_cast<unsigned long long>(frame));
      watches[1].Check(frame, plants->SpawnedKeys());
    }
  }
  // Whatever the live sets are, each pool holds exactly as many spawned objects.
  auto spawned = [&](const char* poolName) {
    int32_t n = 0;
    if (pool::SpawnPool* p = pool::PoolManager::Get(poolName))
      for (const std::string& name : names) n += p->spawnedCount(name);
    return static_cast<size_t>(n);
  };
  ok = ok && spawned(Map::GroundLayer::kPoolName) == ground->SpawnedKeys().size() &&
       spawned(Map::PlantLayer::kPoolName) == plants->SpawnedKeys().size() &&
       spawned(Map::PrefabsLayer::kPoolName) == placed->SpawnedKeys().size() && totalMade == 20 && queue.Count() == 0 &&
       lines == 3 && flagsShown == 3 && flagsReused == 1 && migrateShows == 2;
  const size_t quads = grid->mesh() ? grid->mesh()->vertices.size() / 4 : 0;
  std::fprintf(stderr,
               "[kingdom] after %llu frames: %d centre changes, %d grid builds (%zu quads now); refreshes: ground %d, "
               "plants %d, objects %d, instances %d; live: ground %zu, plants %zu, objects %zu, instances %zu; queue made "
               "%zu\n",
               static_cast<unsigned long long>(frame), centreChanges, gridBuilds, quads, watches[0].refreshes,
               watches[1].refreshes, watches[2].refreshes, watches[3].refreshes, ground->SpawnedKeys().size(),
               plants->SpawnedKeys().size(), placed->SpawnedKeys().size(), instances->ActiveKeys().size(), totalMade);
  std::fprintf(stderr, "[kingdom] drawn on the map: %d march lines, %d gathering flags (%d reused), %d relocation grids\n",
               lines, flagsShown, flagsReused, migrateShows);
  std::printf("{\"frames\":%llu,\"centreChanges\":%d,\"ground\":%zu,\"plants\":%zu,\"objects\":%zu,\"instances\":%zu,"
              "\"made\":%zu}\n",
              static_cast<unsigned long long>(frame), centreChanges, ground->SpawnedKeys().size(),
              plants->SpawnedKeys().size(), placed->SpawnedKeys().size(), instances->ActiveKeys().size(), totalMade);
  engine::Destroy(*root);
  world.Step(dt);
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(kPrefabsBundle);
  if (!ok) std::fprintf(stderr, "game-client: the kingdom sample's pools or queue disagree with its layers\n");
  return ok ? 0 : 1;
}
