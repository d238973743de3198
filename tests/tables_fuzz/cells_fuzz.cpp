// Any bytes as the file of a table whose hooks or derived members cut cells (walls, battle
// scenes, chat, sounds, map colours, kingdom arrays, stage keys): every parse and every derived
// read must end in a row, a defined value or a caught error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "fuzz_cells.h"
#include "engine/math/html_color.h"
#include "tables/td_battle_scene.h"
#include "tables/td_chat_mail.h"
#include "tables/td_interface.h"
#include "tables/td_kingdom.h"
#include "tables/td_rpg_stage.h"
#include "tables/td_wall.h"
#include "tables/td_world_map.h"

namespace {

template <class Fn>
void Guard(Fn fn) {
  try {
    fn();
  } catch (const std::exception&) {
    // A bad cell is a reported error; only a crash or hang is a finding.
  }
}

template <class Table, class Each>
void ParseAndRead(std::string_view bytes, Each each) {
  Guard([&] { Table::ParseText(bytes); });
  for (const auto& row : Table::dataList()) Guard([&] { each(*row); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tables_fuzz::QuietWorld();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using namespace Pellon;

  engine::Color color;
  (void)engine::TryParseHtmlColor(bytes.substr(0, 16), color);
  ParseAndRead<TDWallTable>(bytes, [](const TDWall& r) {
    (void)r.GetWallBlock();
    for (int32_t i = -1; i <= 5; ++i) Guard([&] { (void)r.GetWallHitPos(i); });
    for (int32_t i = -1; i <= 5; ++i) Guard([&] { (void)r.GetStationPos(i); });
  });
  ParseAndRead<TDBattleFieldTable>(bytes, [](const TDBattleField&) {});
  ParseAndRead<TDBattleSceneTable>(bytes, [](const TDBattleScene& r) {
    for (int32_t i = -1; i <= 2; ++i) Guard([&] { (void)r.GetVehiclesRootPos(i); });
  });
  ParseAndRead<TDSummonBarrackTable>(bytes, [](const TDSummonBarrack& r) {
    for (int32_t s = 0; s <= 4; ++s) Guard([&] { (void)r.AllWeight(s); });
  });
  ParseAndRead<TDChatTable>(bytes, [](const TDChat&) {});
  ParseAndRead<TDMailTable>(bytes, [](const TDMail& r) { (void)r.ShowBtns(); });
  ParseAndRead<TDAudioTable>(bytes, [](const TDAudio&) {});
  ParseAndRead<TDQualityTable>(bytes, [](const TDQuality&) {});
  ParseAndRead<TDNoticeTable>(bytes, [](const TDNotice& r) { (void)r.timeParamList(); });
  ParseAndRead<TDMapColorTable>(bytes, [](const TDMapColor& r) { (void)r.MapColor(); });
  ParseAndRead<TDKingdomLineSpecialTable>(bytes, [](const TDKingdomLineSpecial& r) { (void)r.posList(); });
  ParseAndRead<TDKingdomMonsterSiteTable>(bytes, [](const TDKingdomMonsterSite& r) { (void)r.Positions(); });
  ParseAndRead<TDKingdomRelicTable>(bytes, [](const TDKingdomRelic&) {});
  ParseAndRead<TDKingdomSearchTable>(bytes, [](const TDKingdomSearch& r) { (void)r.OpneWeekDays(); });
  ParseAndRead<TDRpgNpcTable>(bytes, [](const TDRpgNpc& r) { (void)TDRpgNpcTable::GetStageIndexData(r.id()); });
  return 0;
}
