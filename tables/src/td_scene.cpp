#include "tables/td_scene.h"

#include "core/game_event_manager.h"
#include "core/helper_parse.h"
#include "tables/data_stream_reader.h"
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
engine::Vector3 TDScene::GetBornPos() const { return Helper::String2Vector3(BornPos); }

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

const TDTableMetaData& TDSceneTable::metaData() {
  static const TDTableMetaData meta{[](engine::AssetPtr a) { Parse(a); }, "Scene"};
  return meta;
}

void TDSceneTable::Parse(const engine::AssetPtr& data) {
  auto text = std::dynamic_pointer_cast<engine::TextAsset>(data);
  if (!text) throw std::runtime_error("TDSceneTable: Scene is not a loaded text asset");
  ParseText(text->text());
}

void TDSceneTable::ParseText(std::string_view bytes) {
  Clear();
  DataStreamReader reader(bytes);
  const TxtReader& txt = reader.txt();
  for (int32_t line = DataStreamReader::SCHEME_ROW_LEN; line < txt.GetRows(); ++line) {
    TDScene row;
    row.Id = txt.ReadInt(line, "Id");
    if (s_rows.count(row.Id)) {
      engine::Console::Current().Write(engine::Channel::Error,
                                       engine::Format("Invaild,  TDSceneTable Id already exists {0}", row.Id));
      continue;
    }
    row.Res = DataStreamReader::Unescape(txt.ReadString(line, "Res"));
    row.Type = txt.ReadInt(line, "Type");
    row.DelayTime = txt.ReadFloat(line, "DelayTime");
    row.CameraPos = txt.ReadString(line, "CameraPos");
    row.CameraAngle = txt.ReadString(line, "CameraAngle");
    row.CameraFieldOfView = txt.ReadInt(line, "CameraFieldOfView");
    row.Music = DataStreamReader::Unescape(txt.ReadString(line, "Music"));
    row.BornPos = txt.ReadString(line, "BornPos");
    row.Orientation = txt.ReadInt(line, "Orientation");
    row.Area = txt.ReadInt(line, "Area");
    row.PosProtect = txt.ReadFloat(line, "PosProtect");
    AddRow(std::move(row));
  }
  engine::Console::Current().Write(engine::Channel::Plain, "Parse Success TDScene");
  GameEventManager::RaiseEvent(GameEventTypes::TableComplete, {engine::Value(std::string("Scene"))});
}

}  // namespace Pellon
