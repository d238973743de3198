#pragma once
// What the effect components share class-wide, kept per game context (else per world): the
// billboards' custom look target, the scripts' effect-loaded callback and the particle colour
// cache. Main thread only.
#include <functional>
#include <map>
#include <string>

#include "engine/math/color.h"
#include "engine/ref.h"
#include "engine/transform.h"

namespace Tolvane {

struct FxSharedState {
  engine::Ref<engine::Transform> customLookTarget;
  // Called with the grandparent's name, or null when there is none.
  std::function<void(const std::string*)> onEffectLoadComplete;
  std::map<std::string, engine::Color, std::less<>> colorDic;

  // This thread's (its game context's, else its world's).
  static FxSharedState& Current();
};

}  // namespace Tolvane
