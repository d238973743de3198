/*
 * Waits for the start-up scripts to open the kingdom scene, then moves the camera over its map and
 * logs how the map layers, flags, march lines, relocation grid and creation queue respond.
 * RunKingdomSample steps the world in both phases; the prefab templates are registered during the
 * first. In the second the camera follows a fixed path or, when there is input, KingdomInput,
 * whose gesture callbacks log with the run's own frame counter. Fixed frame numbers trigger the
 * scripted events, and the totals they leave are tested at the end to give 0 or 1.
 */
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
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/rect_transform.h"
#include "engine/ui_canvas.h"
#include "platform_gestures/gestures.h"
#include "world/dynamic_layer.h"
#include "world/kingdom_minimap.h"
#include "world/map_camera.h"
#include "world/grid_util.h"
#include "world/kingdom_marks.h"
#include "world/map_layers.h"
#include "world/smooth_producer.h"
#include "client_game/scene_manager.h"
#include "sample_world.h"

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
  // Starts empty, so the first non-empty live set is reported as all added.
  std::set<int32_t> last;
  // Counts the checks that found a different set; a refresh that leaves the same keys is not
  // counted.
  int32_t refreshes = 0;
  // Compares by key in both directions. Going from {1, 2, 3} to {2, 3, 4} prints one added, one
  // removed and 3 live, while an equal set returns at once and prints nothing.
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

void Say(uint64_t frame, const std::string& text) {
  std::fprintf(stderr, "[kingdom] frame %llu: %s\n", static_cast<unsigned long long>(frame), text.c_str());
}

// Prints x and z, as the map lies in that plane; the height is dropped.
std::string Point(engine::Vector3 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.z);
  return buf;
}

// The league view is tested first and wins if both flags are set; with neither set the zoom is in
// the buffer between the views.
const char* Band(const KingdomMiniMapMovement& m) {
  return m.isShowLeague() ? "league view" : m.isShowBuild() ? "building view" : "buffer";
}

// The map's own input and the minimap page over it, driven by the touches and keys of a file:
// M opens the minimap page (the map's recognisers rest while it is open), Escape closes it.
class KingdomInput {
 public:
  // Keeps a reference to the caller's frame counter, so messages carry the frame in which a
  // callback fires. The callbacks capture this, so the object must stay at one address and be
  // alive while the world steps.
  KingdomInput(engine::Camera& cam, const uint64_t& frame) : frame_(frame) {
    auto& rig = engine::SceneObject::Create("KingdomCameraRig");
    mover_ = &rig.AddComponent<Tolvane::CameraMovements4>();
    mover_->m_Camera = engine::Ref<engine::Camera>(&cam);
    mover_->m_Max = {64, 0, 64};
    mover_->dragEndTween = true;
    mover_->OnMoveEnd = [this] { Say(frame_, "camera move ended, target " + Point(mover_->GetCenterWorldPos())); };
    auto& pad = engine::SceneObject::Create("MapInput");
    mapDrag_ = &pad.AddComponent<gestures::DragRecognizer>();
    mapPinch_ = &pad.AddComponent<gestures::PinchRecognizer>();
    mapTap_ = &pad.AddComponent<gestures::TapRecognizer>();
    auto& click = pad.AddComponent<Tolvane::TerrainMapClick>();
    click.drager = engine::Ref<Tolvane::CameraMovements4>(mover_);
    click.camera = engine::Ref<engine::Camera>(&cam);
    click.drag = engine::Ref<gestures::DragRecognizer>(mapDrag_);
    click.pinch = engine::Ref<gestures::PinchRecognizer>(mapPinch_);
    click.tap = engine::Ref<gestures::TapRecognizer>(mapTap_);
    click.OnClick = [this](engine::Vector3 w, engine::Collider* c) {
      Say(frame_, "map tap at " + Point(w) + " on " + (c ? c->owner().name() : std::string("the ground")));
    };
    // Taps need no such watch, as OnClick above reports them.
    Watch(*mapDrag_, "map drag");
    Watch(*mapPinch_, "map pinch");
    BuildMinimap();
    // Comes last because it switches both sets of recognisers, and the minimap's exist only after
    // BuildMinimap. It leaves the map's set enabled and the minimap's disabled.
    Open(false);
  }

  // The open_ tests keep a repeated M from resetting the view and a stray Escape from saving it. M
  // and Escape pressed in the same frame open the page and close it again, since the second test
  // sees the new open_.
  void Frame(const engine::Input& in) {
    if (in.GetKeyDown(engine::KeyCode::M) && !open_) Open(true);
    if (in.GetKeyDown(engine::KeyCode::Escape) && open_) Open(false);
  }

 private:
  // The name is taken by value and copied into the callback, which outlives this call.
  void Watch(gestures::GestureRecognizer& r, std::string name) {
    r.Subscribe([this, name](const gestures::Gesture& g) {
      // Only the two final states are logged; a gesture still in progress prints nothing. The
      // distance is cut to a whole number, so 14.9 shows as 14.
      if (g.state == gestures::GestureState::Ended || g.state == gestures::GestureState::Failed)
        Say(frame_, name + (g.state == gestures::GestureState::Ended ? " ended" : " failed") + ", target " +
                        Point(mover_->GetCenterWorldPos()) + ", distance " + std::to_string(int(mover_->m_CurDistance)));
    });
  }

  // With a null parent the rectangle stays at the root, as the page itself does.
  engine::RectTransform& Rect(const char* name, engine::SceneObject* parent, engine::Vector2 at, engine::Vector2 size) {
    auto& o = engine::SceneObject::CreateWithRect(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    auto& r = *o.rectTransform();
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(at);
    return r;
  }

  // A screen-sized page holding a 2000 x 1200 picture of the kingdom with three blocks on it.
  void BuildMinimap() {
    // (667, 375) is half of 1334 x 750, which puts the page's middle at the middle of the screen.
    auto& canvas = Rect("MinimapPage", nullptr, {667, 375}, {1334, 750});
    canvas.owner().AddComponent<engine::Canvas>();
    page_ = &canvas.owner();
    auto& mini = Rect("minimap", page_, {0, 0}, {1334, 750});
    auto& picture = Rect("picture", &mini.owner(), {0, 0}, {2000, 1200});
    auto& centre = Rect("centre", &picture.owner(), {0, 0}, {0, 0});
    // The two corner markers sit half the picture's size from its centre: 2000 / 2 = 1000 and 1200
    // / 2 = 600. A change of the picture's size must be made here too.
    auto& bl = Rect("bottomLeft", &centre.owner(), {-1000, -600}, {0, 0});
    auto& tr = Rect("topRight", &centre.owner(), {1000, 600}, {0, 0});
    struct Block {
      const char* name;
      float x, y;
    };
    // The two north blocks lie 40 apart in y and each box is 60 high, so they overlap by 20 and a
    // tap in that strip meets both; block_west stands apart. The blocks hang under the page, not
    // under the picture, and their positions are set in world space after the parenting.
    for (const Block b : {Block{"block_north", 667, 560}, Block{"block_sub_north", 667, 600}, Block{"block_west", 300, 375}}) {
      auto& o = engine::SceneObject::Create(b.name);
      o.transform().SetParent(&page_->transform(), true);
      o.SetLayer(5);
      o.transform().SetPosition({b.x, b.y, 0});
      o.AddComponent<engine::BoxCollider>().size = {80, 60, 10};
    }
    minimap_ = &page_->AddComponent<KingdomMiniMapMovement>();
    minimap_->minimap = engine::Ref<engine::RectTransform>(&mini);
    minimap_->mapTextureRoot = engine::Ref<engine::RectTransform>(&picture);
    minimap_->mapCenter = engine::Ref<engine::RectTransform>(&centre);
    minimap_->bottomLeft = engine::Ref<engine::RectTransform>(&bl);
    minimap_->topRight = engine::Ref<engine::RectTransform>(&tr);
    minimap_->m_ZoomMulti = 0.02f;
    minimap_->dragEndTween = true;
    minimap_->onClick = [this](const engine::PointerEventData& e) {
      Say(frame_, "minimap tap on " + e.pointerPress->name() + " in the " + Band(*minimap_));
    };
    auto& pad = engine::SceneObject::Create("MinimapInput");
    miniDrag_ = &pad.AddComponent<gestures::DragRecognizer>();
    miniPinch_ = &pad.AddComponent<gestures::PinchRecognizer>();
    miniTap_ = &pad.AddComponent<gestures::TapRecognizer>();
    auto& click = pad.AddComponent<KingdomMiniMapClick>();
    click.movement = engine::Ref<KingdomMiniMapMovement>(minimap_);
    click.drag = engine::Ref<gestures::DragRecognizer>(miniDrag_);
    click.pinch = engine::Ref<gestures::PinchRecognizer>(miniPinch_);
    click.tap = engine::Ref<gestures::TapRecognizer>(miniTap_);
    // Unlike Watch, this reports the pan of the picture, since a minimap drag moves the picture
    // and not the map camera's target.
    miniDrag_->Subscribe([this](const gestures::Gesture& g) {
      if (g.state == gestures::GestureState::Ended || g.state == gestures::GestureState::Failed) {
        const engine::Vector2 pan = minimap_->mapTextureRoot->anchoredPosition();
        char buf[96];
        std::snprintf(buf, sizeof buf, "minimap drag %s, pan (%.2f, %.2f)",
                      g.state == gestures::GestureState::Ended ? "ended" : "failed", pan.x, pan.y);
        Say(frame_, buf);
      }
    });
    // The scripts' map facade, which hears the minimap's zoom steps.
    facade_ = std::make_shared<Mevric::Patterns::Facade>();
    // RunKingdomSample's clean-up removes the core by this same name, so the two strings must stay
    // equal.
    facade_->Init("KingdomMapFacade");
    facade_->RegisterMediator("MinimapZooms", std::make_shared<ZoomNotices>(*this));
  }

  class ZoomNotices final : public Mevric::Patterns::Mediator {
   public:
    // Only the notification named in this list is asked for, so HandleNotification does not check
    // which one arrived.
    explicit ZoomNotices(KingdomInput& owner) : owner_(owner) { m_Notifications = {"KingdomMiniMapZoom"}; }
    // The notification's content is ignored; the zoom and view are read from the minimap at the
    // time of the call.
    void HandleNotification(const Mevric::INotificationPtr&) override {
      char buf[96];
      std::snprintf(buf, sizeof buf, "KingdomMapFacade KingdomMiniMapZoom: zoom %.2f, the %s",
                    owner_.minimap_->ZoomValue(), Band(*owner_.minimap_));
      Say(owner_.frame_, buf);
    }

   private:
    KingdomInput& owner_;
  };

  // Switches the two sets of recognisers in opposite directions, so a touch drives either the map
  // or the minimap and not both. The page object itself is not shown or hidden here.
  void Open(bool open) {
    open_ = open;
    // The casts give the braced list one element type, which three different recogniser pointers
    // would not have.
    for (gestures::GestureRecognizer* r : {static_cast<gestures::GestureRecognizer*>(mapDrag_),
                                           static_cast<gestures::GestureRecognizer*>(mapPinch_),
                                           static_cast<gestures::GestureRecognizer*>(mapTap_)})
      r->SetEnabled(!open);
    for (gestures::GestureRecognizer* r : {static_cast<gestures::GestureRecognizer*>(miniDrag_),
                                           static_cast<gestures::GestureRecognizer*>(miniPinch_),
                                           static_cast<gestures::GestureRecognizer*>(miniTap_)})
      r->SetEnabled(open);
    if (open) {
      // Must come before the message, which prints the zoom and view this call sets up. The text
      // is cut to four characters, so 1.500000 shows as 1.50.
      minimap_->InitMapPos();
      Say(frame_, std::string("minimap opened at zoom ") + std::to_string(minimap_->ZoomValue()).substr(0, 4) +
                      ", the " + Band(*minimap_));
    } else if (started_) {
      minimap_->SavePlayerData("sample-player");
      Say(frame_, "minimap closed, its view saved");
    }
    // Still false during the constructor's Open(false), which therefore neither saves a view nor
    // reports a closing.
    started_ = true;
  }

  const uint64_t& frame_;
  Tolvane::CameraMovements4* mover_ = nullptr;
  gestures::DragRecognizer *mapDrag_ = nullptr, *miniDrag_ = nullptr;
  gestures::PinchRecognizer *mapPinch_ = nullptr, *miniPinch_ = nullptr;
  gestures::TapRecognizer *mapTap_ = nullptr, *miniTap_ = nullptr;
  engine::SceneObject* page_ = nullptr;
  KingdomMiniMapMovement* minimap_ = nullptr;
  std::shared_ptr<Mevric::Patterns::Facade> facade_;
  bool open_ = false, started_ = false;
};

}  // namespace

int RunKingdomSample(engine::World& world, std::vector<inputfile::Entry> input, bool stepped, bool online,
                     const std::function<bool()>& startupFailed) {
  // On the stepped clock every queued item "costs" 3 ms of the frame budget (below).
  auto* manual = stepped ? dynamic_cast<engine::ManualClock*>(&world.clock()) : nullptr;
  // Taken now because the input list is moved away further down.
  const bool driven = !input.empty();
  Tolvane::RegisterMapCameraTypes(world.types());
  RegisterKingdomMinimapTypes(world.types());
  // Runs on every return from here on. The facade exists only in a driven run, hence the HasCore
  // test, and the bundle is unloaded only after a successful load. Being declared before prefabs,
  // it is destroyed after it, so the asset pointer is released before its bundle.
  struct Cleanup {
    ~Cleanup() {
      if (Mevric::Patterns::Facade::HasCore("KingdomMapFacade")) Mevric::Patterns::Facade::RemoveCore("KingdomMapFacade");
      if (prefabsLoaded) Tolvane::ResourceManager::UnloadSyncLoadedBundle(kPrefabsBundle);
    }
    bool prefabsLoaded = false;
  } cleanup;

  // Until the scripts have loaded the map's data and switched to the kingdom scene (its row is
  // of type 3): the start-up, the tables and, online, the login. The peers answer in real time,
  // so those frames are paced even on the stepped clock.
  const float dt = 1.0f / 30;
  const auto frameTime = std::chrono::microseconds(1000000 / 30);
  // 3600 frames, which is 120 s at 30 frames a second.
  constexpr int64_t kSceneFrames = 30 * 120;
  auto pace = std::chrono::steady_clock::now();
  std::shared_ptr<Tolvane::MapPrefabsInfoSo> prefabs;
  std::set<std::string> names;
  for (int64_t f = 0;; ++f) {
    if (f >= kSceneFrames) {
      std::fprintf(stderr, "game-client: the scripts did not open the kingdom scene within %lld frames\n",
                   static_cast<long long>(kSceneFrames));
      return 1;
    }
    world.Step(dt);
    // Tested straight after the step, so a failed start-up ends the run at once instead of using
    // up the frame limit.
    if (startupFailed() || world.app().quitRequested()) {
      std::fprintf(stderr, "game-client: the start-up stopped before the kingdom scene\n");
      return 1;
    }
    // The placements' templates (plain objects here) must be there before the map first
    // streams, which it does while the switch still runs.
    if (!prefabs && GridUtil::config()) {
      prefabs = Tolvane::ResourceManager::LoadAsset<Tolvane::MapPrefabsInfoSo>(kPrefabsBundle, "mapprefabsinfo",
                                                                                engine::AssetKind::Data);
      if (!prefabs) {
        std::fprintf(stderr, "game-client: %s: missing asset \"mapprefabsinfo\"\n", kPrefabsBundle);
        return 1;
      }
      cleanup.prefabsLoaded = true;
      // The names go into a set, so a prefab shared by plants, ground pieces and placements is
      // registered once. The same set is used at the end to count spawned objects, so a name left
      // out here would be missing from that count.
      for (const auto* info : {GridUtil::plantsInfo().get(), GridUtil::groundInfo().get()})
        for (const auto& kind : info->assets) names.insert(kind.prefab);
      for (const auto& p : prefabs->plants) names.insert(p.prefab);
      // The builder adds nothing to the object; the templates only have to exist under the names
      // the layers ask for.
      for (const std::string& name : names)
        if (!name.empty())
          world.resources().Add(name, engine::TemplateAsset::Build(name, [](engine::SceneObject&) {}));
    }
    // The switch has ended (its loading page closed) in a kingdom scene.
    if (SceneManager::sceneId() != 0 && !SceneManager::isLoading())
      if (SceneManager* scenes = SceneManager::Instance(); scenes && scenes->isKingdomMap()) break;
    if (!stepped || online) {
      // The deadline advances by a fixed amount instead of sleeping a fixed time, so the step's
      // own work counts as part of the frame and a slow frame is made up for by shorter sleeps
      // after it.
      pace += frameTime;
      std::this_thread::sleep_until(pace);
    }
  }
  WorldMap* found = nullptr;
  if (auto* o = engine::SceneObject::FindByName("Kingdom")) found = o->GetComponent<WorldMap>();
  // The code below follows these pointers without testing them again, so anything it newly relies
  // on belongs in this condition.
  if (!prefabs || !found || !found->camera || !found->GetLayer<Map::GroundLayer>() || !found->GetLayer<Map::PlantLayer>() ||
      !found->GetLayer<Map::PrefabsLayer>() || !found->GetLayer<Map::InstanceLayer>() ||
      !found->GetLayer<Tolvane::GridLayer>() || !found->owner().GetComponent<Tolvane::KingdomFlagUtil>() ||
      !found->owner().transform().FindChild("migrate") ||
      !found->owner().transform().FindChild("migrate")->owner().GetComponent<Tolvane::KingdomMigrateGrids>()) {
    std::fprintf(stderr, "game-client: the kingdom scene %d has no map with its camera, its five layers, the flags "
                 "and the relocation grid\n", static_cast<int>(SceneManager::sceneId()));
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
  // The file's frames count from the walk's first frame.
  const uint64_t now = world.frameCount();
  // With now at 200, an entry for frame 5 is moved to world frame 205. The value InstallInput
  // returns is then taken back to the walk's own count, which the loop below uses.
  for (auto& e : input) e.frame += now;
  const uint64_t lastInput = input.empty() ? 0 : game_client::InstallInput(world, std::move(input)) - now;

  engine::SceneObject* root = &found->owner();
  WorldMap& map = *found;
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
    // The halfway point is the first one whose share of the length is at least 0.5, which needs
    // the shares in ascending order: 0, 0.3, 0.6, 1 gives point 2.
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
    // A marker may be null or inactive, so only the active ones are counted, not the length of the
    // list.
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
  // A null item is recorded as id 0 instead of being followed. On the stepped clock the items add
  // up to 3, 6, 9 and 12 ms, so the fourth one passes the 10 ms budget; in real time manual is
  // null and the real cost counts.
  queue.callback = [&](KingdomSmoothProducer::Item o) {
    made.push_back(o ? o->ID() : 0);
    if (manual) manual->Advance(std::chrono::milliseconds(3));
  };

  // The order matters: the checks below address these by index, 0 to 3.
  LayerWatch watches[] = {{"ground", {}}, {"plants", {}}, {"objects", {}}, {"instances", {}}};
  // In a driven run this cell never moves, so the march lines, flags and previews stay around (12,
  // 12) wherever the touches take the camera.
  engine::Int2 at = kPath[0];
  // The walk starts on corner 0, so the first target is corner 1. The legs take 38, 38, 34, 26 and
  // 52 frames, 188 in all, which covers the last scripted event at frame 150.
  size_t next = 1;
  uint64_t frame = 0;
  engine::Int2 lastCentre = map.CenterGPos();
  int32_t centreChanges = 0, gridBuilds = 0;
  size_t totalMade = 0;
  bool ok = true;
  std::unique_ptr<KingdomInput> driver;
  if (driven) {
    // Set once, looking straight down from height 10, before the driver gets the camera; from then
    // on the input moves it.
    map.camera->transform().SetPositionAndRotation({at.x + 0.5f, 10, at.y + 0.5f}, engine::Quaternion::Euler(90, 0, 0));
    driver = std::make_unique<KingdomInput>(*map.camera, frame);
  }
  // A driven run goes on for 60 frames, 2 s, after the last input, which leaves time for movement
  // to settle. A walk ends in the frame that reaches the last corner.
  while (driven ? frame < lastInput + 60 : (next < std::size(kPath) || frame < 3)) {
    ++frame;
    if (driven) {
      // Keys and touches reach the world at the start of the frame; the page follows the keys.
    } else if (next < std::size(kPath)) {
      const engine::Int2 to = kPath[next];
      if (at.x != to.x) at.x += at.x < to.x ? 1 : -1;
      else if (at.y != to.y) at.y += at.y < to.y ? 1 : -1;
      // Moves on in the frame that reaches the corner, so the camera does not rest there for a
      // frame.
      if (at == to) ++next;
    }
    if (!driven)
      map.camera->transform().SetPositionAndRotation({at.x + 0.5f, 10, at.y + 0.5f}, engine::Quaternion::Euler(90, 0, 0));
    // The ids are the frame times 100 plus 0 to 9: 4000 to 4009, then 9000 to 9009. These are the
    // 20 objects the final test expects.
    if (frame == 40 || frame == 90)
      for (int64_t id = 0; id < 10; ++id) queue.AddItem(std::make_shared<::NetObject>(static_cast<int64_t>(frame) * 100 + id));
    if (frame == 70) {
      plants->DisablePlant(at.x - 3, at.y - 3, 6, 6);
      std::fprintf(stderr, "[kingdom] frame %llu: plants disabled under (%d, %d) 6 x 6\n",
                   static_cast<unsigned long long>(frame), at.x - 3, at.y - 3);
      // Checked here, before the step, so that the plants removed by the call get a line of their
      // own and are not mixed with those the camera's move changes.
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
    // Without the three flags, index 1 might not exist; the reuse then stays uncounted and the
    // final test fails.
    if (frame == 80 && shownFlags.size() == 3) {
      flagUtil.UnSpawnFlag(shownFlags[1], 53);
      engine::SceneObject* again = flagUtil.SpawnFlag(53);
      // Reuse means getting back the very same object, so the pointers are compared; the number
      // made should then not grow.
      flagsReused += again == shownFlags[1];
      again->SetActive(true);
      std::fprintf(stderr, "[kingdom] frame %llu: the ally flag moved: %s, %zu made\n", static_cast<unsigned long long>(frame),
                   again == shownFlags[1] ? "reused" : "a new one", flagUtil.allFlag().size());
    }
    if (frame == 50) preview(frame, 3, at);
    if (frame == 120) preview(frame, 2, at);
    if (frame == 150) marchLine(frame, 3, at, {{at.x + 30.5f, 0, at.y - 10.5f}, {at.x + 30.5f, 0, at.y - 30.5f}});
    // Taken before the step to compare with afterwards. Several builds within one step count as
    // one in gridBuilds.
    const int32_t builds = grid->builds();
    // Emptied before the step, so the list afterwards holds just the items made in this frame.
    made.clear();
    world.Step(dt);
    // Follows the step because the keys of this frame reach the world's input at its start.
    if (driver) driver->Frame(world.input());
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
    // This layer is followed by its active keys, not by spawned ones, and has no part in the pool
    // comparison at the end.
    watches[3].Check(frame, instances->ActiveKeys());
    if (grid->builds() != builds) ++gridBuilds;
    if (!made.empty()) {
      totalMade += made.size();
      std::fprintf(stderr, "[kingdom] frame %llu: queue made %zu (%lld to %lld), %zu waiting\n",
                   static_cast<unsigned long long>(frame), made.size(), static_cast<long long>(made.front()),
                   static_cast<long long>(made.back()), queue.Count());
    }
    if (frame == 110) {
      // Lifts the ban set at frame 70 over the whole map, so the plants in view return and the
      // check right below reports them apart from the camera's changes.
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
  // The fixed totals follow from the script: two batches of 10 items, march lines at frames 20, 20
  // and 150, three valid flag kinds, one reuse and two previews. A driven run must therefore last
  // to frame 150, which with the 60 extra frames needs input up to frame 90 or later. Change these
  // numbers together with the events.
  ok = ok && spawned(Map::GroundLayer::kPoolName) == ground->SpawnedKeys().size() &&
       spawned(Map::PlantLayer::kPoolName) == plants->SpawnedKeys().size() &&
       spawned(Map::PrefabsLayer::kPoolName) == placed->SpawnedKeys().size() && totalMade == 20 && queue.Count() == 0 &&
       lines == 3 && flagsShown == 3 && flagsReused == 1 && migrateShows == 2;
  // A quad has four vertices; without a mesh the count is 0.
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
  // The only output on stdout, kept to one JSON line apart from the log on stderr. It is printed
  // even when the test above failed, so the return value has to be looked at as well.
  std::printf("{\"frames\":%llu,\"centreChanges\":%d,\"ground\":%zu,\"plants\":%zu,\"objects\":%zu,\"instances\":%zu,"
              "\"made\":%zu}\n",
              static_cast<unsigned long long>(frame), centreChanges, ground->SpawnedKeys().size(),
              plants->SpawnedKeys().size(), placed->SpawnedKeys().size(), instances->ActiveKeys().size(), totalMade);
  if (!ok) std::fprintf(stderr, "game-client: the kingdom sample's pools or queue disagree with its layers\n");
  return ok ? 0 : 1;
}
