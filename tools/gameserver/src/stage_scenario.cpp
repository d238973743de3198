#include "gameserver/stage_scenario.h"

namespace gameserver::stage {

namespace qv = QVEngineProtocol;

qv::SetObjectAttrMsg SetShow(int32_t slot, int32_t show) {
  qv::SetObjectAttrMsg m;
  m.set_objidtype(qv::CViewObject);
  // A view object goes by its view id in the low 32 bits and its slot in the high ones.
  m.mutable_setattrinfo()->set_objid(static_cast<int64_t>((static_cast<uint64_t>(slot) << 32) | kViewId));
  auto* a = m.mutable_setattrinfo()->add_objattrs();
  a->set_attridx(kShowIndex);
  a->mutable_attrdata()->set_intval(show);
  return m;
}

qv::CViewRemoveMsg Remove(int32_t slot) {
  qv::CViewRemoveMsg m;
  m.set_cviewid(kViewId);
  m.set_objindex(slot);
  return m;
}

}  // namespace gameserver::stage
