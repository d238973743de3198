#pragma once
// Quarrin::TweenDescr: moves a Vector3 from one point to another with an ease-in-out curve,
// one logic tick (INTERVAL) per Update, in fixed point. Used for the take-off climb of flyers.
// After the end `passed` stays at `time` and `result` at the end point (one raw unit short on
// components whose difference is odd, because the half difference was rounded down).
#include <cstdint>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector3.h"

namespace Quarrin {

enum class EaseType : int32_t { EaseInOutCubic = 0, EaseInOutQuint = 1, EaseInOutQuart = 2 };

class TweenDescr {
 public:
  static const Fix INTERVAL;  // FromFraction(33, 1000): raw 135, the battle's tick

  // The easing step chosen by SetEaseType; a plain member pointer, so copies stay valid.
  using EaseMethod = void (TweenDescr::*)();

  EaseMethod easeMethod = nullptr;
  Vector3 from;
  Vector3 to;
  Vector3 diff;
  Vector3 diffDiv2;  // diff * FromFraction(1, 2): halves rounded toward minus infinity
  Fix time;
  Fix val;
  Fix passed;
  Fix ratioPassed;
  Vector3 result;

  TweenDescr(Vector3 from_, Vector3 to_, Fix time_, EaseType easeType);

  // A value outside the enumeration leaves the easing step as it was.
  void SetEaseType(EaseType easeType);
  // One tick. Throws std::logic_error when no easing step was ever chosen.
  void Update();

 private:
  void EaseInOutCubic();
  void EaseInOutQuart();
  void EaseInOutQuint();
};

inline constexpr Fix TweenDescr::INTERVAL = Fix::FromFraction(33, 1000);

}  // namespace Quarrin
