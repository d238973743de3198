#include "tables/td_scene.h"

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/world.h"

namespace Pellon {

namespace {
struct SceneTableReset {
  static void Reset() { TDSceneTable::Clear(); }
};
}  // namespace
ENGINE_RESET_HOOK(&SceneTableReset::Reset);

engine::Vector3 TDScene::GetCameraPos() const { return Helper::String2Vector3(CameraPos); }

engine::Vector3 TDScene::GetCameraAngle() const { return Helper::String2Vector3(CameraAngle); }

std::shared_ptr<const TDScene> TDSceneTable::GetData(int32_t key) {
  auto it = s_rows.find(key);
  if (it != s_rows.end()) return it->second;
  engine::Console::Current().Write(engine::Channel::Error, engine::Format("Can't find key {0} in TDScene", key));
  return nullptr;
}

void TDSceneTable::AddRow(TDScene row) {
  int32_t id = row.Id;
  s_rows[id] = std::make_shared<const TDScene>(std::move(row));
}

}  // namespace Pellon
