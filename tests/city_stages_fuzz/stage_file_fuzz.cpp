// Any text gives either the sixteen lists with finite positions and whole act groups, or one
// refusal naming the file. Never a crash, hang or unbounded nesting.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "city/stage_manager.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  StageFileReader::Lists lists;
  auto r = StageFileReader::Read("fuzz", text, lists, false);
  if (!r.ok) Check(r.error.rfind("fuzz: ", 0) == 0);
  else Check(lists.size() == 16);
  for (const auto& [type, list] : lists)
    for (const auto& s : list) {
      Check(s && s->funcType == type);
      Check(std::isfinite(s->pos.x) && std::isfinite(s->pos.y) && std::isfinite(s->pos.z));
      Check(s->actFuncDataGroup.actFuncDataList.size() <= 3);
      for (const auto& a : s->actionDataList) Check(a.index >= 1 && a.index <= a.maxCount);
      for (const auto& g : s->actFuncDataGroup.actFuncDataList)
        for (size_t i = 0; i < g.actDataList.size(); ++i)
          for (size_t j = i + 1; j < g.actDataList.size(); ++j) Check(g.actDataList[i].funcType != g.actDataList[j].funcType);
    }
  return 0;
}
