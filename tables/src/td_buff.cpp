/*
 * Splits a buff's Mutex cell into its superposition, mutex group and priority, and finds quick
 * buff rows by buff id with a scan that stops at the first match.
 */
#include "tables/td_buff.h"

#include <string>
#include <string_view>

#include "core/helper_parse.h"
#include "engine/format.h"

namespace Pellon {

void TDBuff::Reset() {
  // Cleared first, so an empty Mutex leaves all three at 0 and a reset carries nothing over from
  // before.
  m_Superposition = m_MutexGroup = m_Priority = 0;
  if (m_Mutex.empty()) return;
  const std::vector<std::string> pieces = Helper::StringSplit(m_Mutex, ',');
  // The targets stand in the order of the cell's pieces: "1,20,3" gives superposition 1, mutex
  // group 20 and priority 3. Pieces after the third are ignored.
  int32_t* const targets[] = {&m_Superposition, &m_MutexGroup, &m_Priority};
  for (size_t i = 0; i < 3; ++i) {
    if (i >= pieces.size())
      throw TableParseError(engine::Format("TDBuff {0}: Mutex \"{1}\" has {2} pieces, 3 needed", m_Id, m_Mutex.str(),
                                           static_cast<int32_t>(pieces.size())),
                            "Mutex");
    int32_t v = 0;
    if (!Helper::TryParseInt32(pieces[i], v))
      throw TableParseError(engine::Format("TDBuff {0}: Mutex \"{1}\": piece {2} \"{3}\" is not an integer", m_Id,
                                           m_Mutex.str(), static_cast<int32_t>(i + 1), pieces[i]),
                            "Mutex");
    *targets[i] = v;
  }
}

int32_t TDQuickBuffBehaviorTable::GetCondTypeByBuffId(int32_t buffId) {
  for (const auto& row : dataList())
    if (row->buffId() == buffId) return row->condType();
  // -1 is the answer for a buff without a row.
  return -1;
}

std::shared_ptr<const TDQuickEffect> TDQuickEffectTable::GetBuffByBuffId(int32_t buffId) {
  for (const auto& row : dataList())
    if (row->buff() == buffId) return row;
  return nullptr;
}

}  // namespace Pellon
