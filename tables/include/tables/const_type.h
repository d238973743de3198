#pragma once
// Slots of the tuning-constant table. The constant table names every slot (1 to 319 and 381
// to 389; 320 to 380 are unnamed); only the bounds are declared until it lands.
#include <cstdint>

namespace Pellon {

enum class ConstType : int32_t {
  Unknow = 0,
  Max = 390,  // the number of slots; has no slot itself
};

}  // namespace Pellon
