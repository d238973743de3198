/*
 * Holds scene rows and leads from a stage id to its chapter row, then either to the rows sharing
 * its groupId or through sceneId to a scene. Within a group, a row with stageType 1 stands for the
 * whole: GetChapterMapDataSub and GetPhyleList return only such rows.
 */
#include "tables/td_scene.h"

#include "core/helper_parse.h"
#include "tables/query_helpers.h"

namespace Pellon {

TDScene::TDScene(const Init& init) {
  m_Id = init.Id;
  m_Res = init.Res;
  m_Type = init.Type;
  m_BornPos = init.BornPos;
  m_Orientation = init.Orientation;
  m_Area = init.Area;
  m_DelayTime = init.DelayTime;
  m_CameraPos = init.CameraPos;
  m_CameraAngle = init.CameraAngle;
  m_CameraFieldOfView = init.CameraFieldOfView;
  m_PosProtect = init.PosProtect;
  m_Music = init.Music;
}

// The vector getters parse their text cell on each call, so keep the result where it is needed
// often.
engine::Vector3 TDScene::GetBornPos() const { return Helper::String2Vector3(m_BornPos); }
engine::Vector3 TDScene::GetCameraPos() const { return Helper::String2Vector3(m_CameraPos); }
engine::Vector3 TDScene::GetCameraAngle() const { return Helper::String2Vector3(m_CameraAngle); }

void TDSceneTable::AddRow(const TDScene::Init& row) { PutRow(std::make_shared<TDScene>(row)); }

TDSceneTable::RowPtr TDSceneTable::FindByType(int32_t type) {
  return FindFirst(dataList(), [&](const TDScene& r) { return r.type() == type; });
}

TDChapterMapTable::RowPtr TDChapterMapTable::GetChapterMapData(int32_t stageId) {
  return FindFirst(dataList(), [&](const TDChapterMap& r) { return r.stageId() == stageId; });
}

// The result includes the given stage itself and follows table order; an unknown stage gives an
// empty list.
std::vector<int32_t> TDChapterMapTable::GetStageList(int32_t stageId) {
  std::vector<int32_t> out;
  auto stage = GetChapterMapData(stageId);
  if (!stage) return out;
  for (const auto& r : dataList())
    if (r->groupId() == stage->groupId()) out.push_back(r->stageId());
  return out;
}

// A stage of another type is swapped for the first stageType 1 row of its group, and the result is
// null if the group has none.
TDChapterMapTable::RowPtr TDChapterMapTable::GetChapterMapDataSub(int32_t stageId) {
  auto stage = GetChapterMapData(stageId);
  if (!stage || stage->stageType() == 1) return stage;
  return FindFirst(dataList(),
                   [&](const TDChapterMap& r) { return r.groupId() == stage->groupId() && r.stageType() == 1; });
}

int32_t TDChapterMapTable::GetPhyleType(int32_t stageId) {
  auto stage = GetChapterMapData(stageId);
  // 0 also stands for an unknown stage, so it cannot be told apart from a row whose phyle is 0.
  return stage ? stage->phyle() : 0;
}

std::vector<TDChapterMapTable::RowPtr> TDChapterMapTable::GetPhyleList(int32_t phyle) {
  return FindAll(dataList(), [&](const TDChapterMap& r) { return r.stageType() == 1 && r.phyle() == phyle; });
}

std::unique_ptr<ChapterDataVec> TDChapterMapTable::GetChapterMapVec(int32_t stageId) {
  for (const auto& r : dataList()) {
    if (r->stageId() != stageId) continue;
    auto scene = TDSceneTable::GetData(r->sceneId());
    // A missing scene does not end the search, as a later row with the same stageId may name one
    // that exists.
    if (!scene) continue;
    auto out = std::make_unique<ChapterDataVec>();
    out->pos = scene->GetBornPos();
    out->sceneGroup = scene->area();
    out->orientation = scene->orientation();
    return out;
  }
  return nullptr;
}

}  // namespace Pellon
