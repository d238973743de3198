#pragma once
// The model name of a stage object's look, by object type: 1 hero prototype, 2 army prototype,
// 3 building NPC, 4 the prototype of a hero instance, 5 the army prototype's enemy model. The
// empty text for any other type or a missing row (that row's table logs the miss).
#include <cstdint>
#include <string>

namespace Pellon {

std::string GetStageObjectModel(int32_t objectType, int32_t objectId);

}  // namespace Pellon
