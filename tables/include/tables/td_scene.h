#pragma once
// The "Scene" table (every game scene the scene switch can load) and the "ChapterMap" table
// (the stage campaign's chapter groups).
//
// Scene rows come from the table loader or, in code, through AddRow.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/resources.h"
#include "tables/gen/scene.h"
#include "tables/td_stage_objects.h"  // TDDropTable with its nested DropItem (script signatures)
#include "tables/table_helper.h"

namespace Pellon {

class TDKingdomSearch;  // named in script signatures

class TDScene : public TDSceneCols {
 public:
  // The cells a scene made in code sets (AddRow); the others stay empty.
  struct Init {
    int32_t Id = 0;
    std::string Res;
    int32_t Type = 0;  // 0 and 1 walk-around stage, 2 battle, 3 kingdom map, 4 main city, 7 wall stationing
    std::string BornPos;
    int32_t Orientation = 0;
    int32_t Area = 0;
    float DelayTime = 0;
    std::string CameraPos;
    std::string CameraAngle;
    int32_t CameraFieldOfView = 0;
    float PosProtect = 0;  // a restored position lower than this falls back to the born one
    std::string Music;
  };
  TDScene() = default;
  explicit TDScene(const Init& init);

  // The vector cells (Helper::String2Vector3), converted on every call.
  engine::Vector3 GetBornPos() const;
  engine::Vector3 GetCameraPos() const;
  engine::Vector3 GetCameraAngle() const;
};

class TDSceneTable : public GeneratedTable<TDSceneTable, TDScene, TDSceneTraits> {
 public:
  // Adds or replaces the row of its id.
  static void AddRow(const TDScene::Init& row);
  static void Clear() { ClearTable(); }
  // The first scene of that kind in file order, or null (no log line).
  static RowPtr FindByType(int32_t type);
};

// Where a stage's scene starts.
class ChapterDataVec {
 public:
  engine::Vector3 pos{};
  int32_t sceneGroup = 0;
  int32_t orientation = 0;
};

class TDChapterMapTable : public GeneratedTable<TDChapterMapTable, TDChapterMap, TDChapterMapTraits> {
 public:
  // The first row of the stage, or null (no log line).
  static RowPtr GetChapterMapData(int32_t stageId);
  // The stage ids of the stage's chapter group, in file order (the stage included).
  static std::vector<int32_t> GetStageList(int32_t stageId);
  // The main-level row (StageType 1) of the stage's group; the row itself for a main level.
  static RowPtr GetChapterMapDataSub(int32_t stageId);
  static int32_t GetPhyleType(int32_t stageId);
  // The main-level rows of that phyle, in file order.
  static std::vector<RowPtr> GetPhyleList(int32_t phyle);
  // The start of the first row of the stage whose scene exists; null when none has one (each
  // missing scene logs the scene table's missing-key line).
  static std::unique_ptr<ChapterDataVec> GetChapterMapVec(int32_t stageId);
};

}  // namespace Pellon
