/*
 * Builds a small terrain map in code, steps it for a fixed number of frames and checks that it
 * behaved. A template holds the map with its grid and ground layers and the army base areas; a
 * player object carries the camera that the map's window follows. The loop compares the state
 * before and after each step to notice window moves and outline rebuilds, and logs them to stderr.
 * The totals go to stdout as JSON and decide the exit code.
 */
#include "offline_terrain.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/line_renderer.h"
#include "engine/math/quaternion.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "world/map_data.h"
#include "world/terrain_map.h"
#include "sample_world.h"

namespace {

using Tolvane::GridCoord;
using Tolvane::TerrainMap;

// Counts the set-up step too: that one is frame 1, and the loop runs from 2 to 130.
constexpr uint64_t kFrames = 130;
constexpr int32_t kSelfUnit = 1, kEnemyUnit = 2;

}  // namespace

int RunOfflineTerrain(std::vector<inputfile::Entry> input, bool stepped) {
  game_client::SampleWorld sample(stepped);
  engine::World& world = sample.world();
  Tolvane::RegisterWorldMapTypes(world.types());
  inputfile::Install(world.input(), std::move(input));

  auto tmpl = engine::TemplateAsset::Build("terrain", [](engine::SceneObject& root) {
    auto& map = root.AddComponent<TerrainMap>();
    auto& bases = root.AddComponent<Tolvane::TerrainMapArmyBaseAreaMgr>();
    map.m_baseArea = bases;
    auto& line = engine::SceneObject::Create(Tolvane::TerrainMapArmyBaseAreaMgr::kLineName);
    line.transform().SetParent(&root.transform());
    line.AddComponent<engine::LineRenderer>().startWidth = 0.2f;
    // The line object is a pattern for the outline strips, so it stays inactive itself.
    line.SetActive(false);
    // The mesh filter and renderer are on the object before the caller adds the layer component to
    // it. The material only carries the layer's name.
    auto layer = [&](const char* name) -> engine::SceneObject& {
      auto& o = engine::SceneObject::Create(name);
      o.transform().SetParent(&root.transform());
      o.AddComponent<engine::MeshFilter>();
      o.AddComponent<engine::MeshRenderer>().SetSharedMaterial(std::make_shared<engine::Material>(nullptr, name));
      return o;
    };
    // The grid layer has to stay first, as it is fetched below by index 0.
    map.layers.emplace_back(&layer("grid").AddComponent<Tolvane::TerrainMapLayerGrid>());
    auto& ground = layer("ground").AddComponent<Tolvane::TerrainMapLayerTerrain>();
    map.layers.emplace_back(&ground);
    map.m_terrain = ground;
  });
  engine::Ref<engine::SceneObject> root = engine::Instantiate(*tmpl->root());
  // The components are taken from the instantiated copy; the references used in the builder belong
  // to the template.
  TerrainMap& map = *root->GetComponent<TerrainMap>();
  auto& bases = *root->GetComponent<Tolvane::TerrainMapArmyBaseAreaMgr>();
  auto* grid = map.layers[0].As<Tolvane::TerrainMapLayerGrid>().get();
  // The player walks by the keys; the camera rides behind and above it, looking down. It is
  // not under the map, which moves with its window.
  auto& player = engine::SceneObject::Create("player");
  player.transform().SetPosition({40, 0, 40});
  auto& camObj = engine::SceneObject::Create("camera");
  camObj.transform().SetParent(&player.transform());
  // With the player at (40, 0, 40) the camera starts at (40, 5, 36). Looking down at 45 degrees it
  // meets the ground 5 units ahead, at z 41, just past the player.
  camObj.transform().SetLocalPosition({0, 5, -4});
  camObj.transform().SetLocalRotation(engine::Quaternion::Euler(45, 0, 0));
  auto& cam = camObj.AddComponent<engine::Camera>();
  map.m_camera = cam;
  auto& follow = player.AddComponent<Tolvane::PlayerFollow>();
  follow.wordmap = map;
  follow.camera = cam;

  const float dt = 1.0f / 30;
  auto step = [&] {
    world.Step(dt);
    if (!stepped) std::this_thread::sleep_for(std::chrono::duration<float>(dt));
  };
  step();  // the driver sets itself up before its first step
  const auto& c = map.config();
  std::fprintf(stderr, "[terrain] map %d x %d cells of %g, window %d x %d\n", c.gridDim.x, c.gridDim.y, c.gridSize,
               c.cullDim.x, c.cullDim.y);

  // Cells the scene colours or closes, and the bases of two units.
  map.SetGridValueBatch(44, 46, 3, 2, 1);
  map.SetGridValueColor(2, engine::Color::blue);
  map.SetGridValueBatch(52, 40, 2, 2, 2);
  map.SetGridValidBatch(36, 44, 4, 1, false);
  bases.SetSelfUnitId(kSelfUnit);
  bases.AddArmyBaseInfo("camp", kSelfUnit, 44, 52, 5, 5, 1);
  bases.AddArmyBaseInfo("outpost", kSelfUnit, 47, 54, 5, 5, 1);
  bases.AddArmyBaseInfo("raiders", kEnemyUnit, 60, 46, 4, 4, 0);
  for (auto [x, y] : {std::pair{53, 46}, std::pair{56, 46}, std::pair{50, 50}})
    std::fprintf(stderr, "[terrain] a 4 x 4 base of unit %d at (%d, %d): %s\n", kSelfUnit, x, y,
                 map.IsArmyBaseValid(kSelfUnit, x, y, 4, 4, 0) ? "valid" : "touches another unit's");

  // No real window has this position, so the first one seen counts as a move.
  GridCoord lastPos{INT32_MIN, INT32_MIN};
  int32_t moves = 0, outlines = 0, colouredSeen = 0;
  for (uint64_t frame = 2; frame <= kFrames; ++frame) {
    if (frame == 90) {
      bases.RemoveArmyBaseInfo("outpost", kSelfUnit);
      bases.AddArmyBaseInfo("fort", kEnemyUnit, 64, 50, 4, 4, 0);
      std::fprintf(stderr, "[terrain] frame %llu: outpost removed, fort of unit %d added\n",
                   static_cast<unsigned long long>(frame), kEnemyUnit);
    }
    // Read before the step: bases that were dirty before it and are not after it had their
    // outlines rebuilt by that step.
    const bool rebuild = bases.isDirty();
    step();
    if (map.curPos() != lastPos) {
      lastPos = map.curPos();
      ++moves;
      // What the grid layer drew: cells with a colour of their own and closed cells in view.
      int32_t red = 0, blue = 0, closed = 0;
      for (int32_t y = lastPos.y; y < lastPos.y + c.cullDim.y; ++y)
        for (int32_t x = lastPos.x; x < lastPos.x + c.cullDim.x; ++x) {
          // The window is a rectangle, but only cells inside the camera's view and the grid's
          // bounds are counted.
          if (!grid->cull()->IsPosVisible({x, y}) || map.config().IsOutOfRange(GridCoord{x, y})) continue;
          // A closed cell counts as closed only, whatever its value. Among the open ones 255 means
          // no colour of its own, and a coloured cell that is not red goes to the blue count.
          if (!map.IsGridValid(x, y)) ++closed;
          else if (map.GetGridValue(x, y) != 255) ++(map.GetGirdValueColor(x, y) == engine::Color::red ? red : blue);
        }
      // Adds one for each window with a coloured cell in view, not one for each cell.
      colouredSeen += red + blue > 0;
      std::fprintf(stderr, "[terrain] frame %llu: window (%d, %d), %d quads in view; coloured %d red, %d blue; %d closed\n",
                   static_cast<unsigned long long>(frame), lastPos.x, lastPos.y, grid->quadCount(), red, blue, closed);
    }
    if (rebuild && !bases.isDirty()) {
      ++outlines;
      int green = 0, red = 0;
      std::string first;
      for (const auto& l : bases.linesUsing()) {
        (l->startColor == engine::Color::green ? green : red) += 1;
        // Keeps the points of the first strip that has some, as a sample of the shape.
        if (first.empty())
          for (const auto& p : l->positions()) first += " " + p.ToString();
      }
      std::fprintf(stderr, "[terrain] frame %llu: base outlines: %zu strips (%d green, %d red); first:%s\n",
                   static_cast<unsigned long long>(frame), bases.linesUsing().size(), green, red, first.c_str());
    }
  }
  const engine::Vector3 at = root->transform().localPosition();
  std::fprintf(stderr, "[terrain] after %llu frames: %d window moves, %d outline builds, %zu strips now, map at %s\n",
               static_cast<unsigned long long>(kFrames), moves, outlines, bases.linesUsing().size(), at.ToString().c_str());
  std::printf("{\"frames\":%llu,\"moves\":%d,\"outlineBuilds\":%d,\"strips\":%zu,\"window\":[%d,%d]}\n",
              static_cast<unsigned long long>(kFrames), moves, outlines, bases.linesUsing().size(), lastPos.x, lastPos.y);
  // More than one move means the window shifted at least once after its first position, so a run
  // in which the player stays put fails. The two outline builds are the one for the bases added at
  // the start and the one for the change at frame 90.
  const bool ok = moves > 1 && outlines == 2 && colouredSeen > 0;
  engine::Destroy(*root);
  engine::Destroy(player);
  step();
  if (!ok) std::fprintf(stderr, "game-client: the terrain sample did not move, colour and outline as expected\n");
  return ok ? 0 : 1;
}
