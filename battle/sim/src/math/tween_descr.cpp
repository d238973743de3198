/*
 * Moves a vector from one point to another over a set time along an easing curve. Each Update
 * advances the elapsed time by INTERVAL, turns it into a ratio and calls the curve chosen by
 * SetEaseType, which leaves the position in result.
 */
#include "battle_sim/math/tween_descr.h"

#include <stdexcept>

#include "battle_sim/math/mathf.h"

namespace Quarrin {

TweenDescr::TweenDescr(Vector3 from_, Vector3 to_, Fix time_, EaseType easeType)
    : from(from_), to(to_), time(time_) {
  passed = Fix::Zero;
  ratioPassed = Fix::Zero;
  // Until the first Update, result is the zero vector and not the start point.
  result = Vector3::zero();
  diff = to - from;
  diffDiv2 = diff * Fix::FromFraction(1, 2);
  SetEaseType(easeType);
}

void TweenDescr::SetEaseType(EaseType easeType) {
  switch (easeType) {
    case EaseType::EaseInOutCubic: easeMethod = &TweenDescr::EaseInOutCubic; break;
    case EaseType::EaseInOutQuint: easeMethod = &TweenDescr::EaseInOutQuint; break;
    case EaseType::EaseInOutQuart: easeMethod = &TweenDescr::EaseInOutQuart; break;
  }
}

void TweenDescr::Update() {
  if (easeMethod == nullptr) throw std::logic_error("TweenDescr::Update without an ease type");
  passed = Mathf::Clamp(passed + INTERVAL, Fix::Zero, time);
  ratioPassed = passed / time;  // time 0: the Fix rule gives passed, which is 0
  (this->*easeMethod)();
}

void TweenDescr::EaseInOutCubic() {
  val = ratioPassed * Fix::Two;
  // The doubled ratio runs from 0 to 2, and each half covers diffDiv2. Ratio 0.25 gives 0.5 cubed
  // = 0.125, a sixteenth of the way; ratio 0.75 gives -0.125 + 2 = 1.875, fifteen sixteenths.
  if (val < Fix::One) {
    val = val * val * val;
    result = diffDiv2 * val + from;
    return;
  }
  val = val - Fix::Two;
  val = val * val * val + Fix::Two;
  result = diffDiv2 * val + from;
}

void TweenDescr::EaseInOutQuart() {
  val = ratioPassed * Fix::Two;
  if (val < Fix::One) {
    val = val * val * val * val;
    result = diffDiv2 * val + from;
    return;
  }
  val = val - Fix::Two;
  // An even power loses the sign, so this half subtracts 2 and uses the negated diffDiv2. At ratio
  // 1, val is -2 and the result is from + diff.
  val = val * val * val * val - Fix::Two;
  result = (-diffDiv2) * val + from;
}

void TweenDescr::EaseInOutQuint() {
  val = ratioPassed * Fix::Two;
  if (val < Fix::One) {
    val = val * val * val * val * val;
    result = diffDiv2 * val + from;
    return;
  }
  val = val - Fix::Two;
  val = val * val * val * val * val + Fix::Two;
  result = diffDiv2 * val + from;
}

}  // namespace Quarrin
