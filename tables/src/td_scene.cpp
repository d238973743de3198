#include "tables/td_scene.h"

#include <charconv>
#include <string_view>

#include "engine/console.h"
#include "engine/format.h"
#include "engine/world.h"

namespace Pellon {

namespace {
struct SceneTableReset {
  static void Reset() { TDSceneTable::Clear(); }
};

float Number(std::string_view piece) {
  while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
  while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
  float v = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
  if (ec != std::errc() || end != piece.data() + piece.size()) return 0;
  return v;
}
}  // namespace
ENGINE_RESET_HOOK(&SceneTableReset::Reset);

engine::Vector3 TDScene::ParseVector3(const std::string& cell) {
  float out[3] = {0, 0, 0};
  std::string_view rest = cell;
  for (int i = 0; i < 3 && !rest.empty(); ++i) {
    auto comma = rest.find(',');
    out[i] = Number(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return {out[0], out[1], out[2]};
}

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
