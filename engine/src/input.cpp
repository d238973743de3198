/*
 * Separates input as it arrives from input as a frame sees it. The Feed methods write only to the
 * pending state, and Snapshot publishes that state for the getters, so answers stay the same until
 * the next Snapshot. Press and release edges come from comparing the new state with the previous
 * one.
 */
#include "engine/input.h"

namespace engine {

// A bad index yields a shared default Touch. A reference to a real touch lasts only until the next
// Snapshot clears the list.
const Touch& Input::GetTouch(int index) const {
  static const Touch none;
  if (index < 0 || index >= static_cast<int>(touches_.size())) return none;
  return touches_[static_cast<size_t>(index)];
}

// Each button is one bit of an eight-bit mask, hence the range check before the shift.
bool Input::GetMouseButton(int b) const { return b >= 0 && b < 8 && (mouse_ >> b & 1); }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < 8 && (mouseDown_ >> b & 1); }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < 8 && (mouseUp_ >> b & 1); }
bool Input::GetKey(KeyCode k) const { return keys_.count(static_cast<int32_t>(k)) != 0; }
bool Input::GetKeyDown(KeyCode k) const { return keysDown_.count(static_cast<int32_t>(k)) != 0; }
bool Input::GetKeyUp(KeyCode k) const { return keysUp_.count(static_cast<int32_t>(k)) != 0; }

float Input::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

// One pending entry is kept per finger, so a later feed replaces an earlier one.
void Input::FeedTouch(const Touch& touch) { nextTouches_[touch.fingerId] = touch; }
void Input::FeedMouse(Vector2 position) { nextMouse_ = position; }
// Deltas add up until Snapshot takes them, unlike the position, where the last one wins.
void Input::FeedScroll(Vector2 delta) { nextScroll_ += delta; }
void Input::FeedAxis(std::string name, float value) { nextAxes_[std::move(name)] = value; }

void Input::FeedMouseButton(int button, bool held) {
  if (button < 0 || button >= 8) return;
  if (held) nextMouseButtons_ = static_cast<uint8_t>(nextMouseButtons_ | (1u << button));
  else nextMouseButtons_ = static_cast<uint8_t>(nextMouseButtons_ & ~(1u << button));
}

void Input::FeedKey(KeyCode key, bool held) {
  if (held) nextKeys_.insert(static_cast<int32_t>(key));
  else nextKeys_.erase(static_cast<int32_t>(key));
}

void Input::Snapshot(uint64_t frame) {
  // The feeder runs first so that what it feeds counts for this frame.
  if (feeder_) feeder_(*this, frame);
  touches_.clear();
  for (auto it = nextTouches_.begin(); it != nextTouches_.end();) {
    // The copy is taken before the pending touch is changed for the next frame.
    touches_.push_back(it->second);
    Touch& t = it->second;
    // A touch that ended is gone after its frame; one that began or moved stands still next.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      it = nextTouches_.erase(it);
      continue;
    }
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
    ++it;
  }
  // Both edges must be worked out before mouse_ is overwritten. With 01 held before and 10 now,
  // down is 10 and up is 01.
  mouseDown_ = static_cast<uint8_t>(nextMouseButtons_ & ~mouse_);
  mouseUp_ = static_cast<uint8_t>(mouse_ & ~nextMouseButtons_);
  mouse_ = nextMouseButtons_;
  mousePosition_ = nextMouse_;
  scroll_ = nextScroll_;
  nextScroll_ = {};
  keysDown_.clear();
  keysUp_.clear();
  for (int32_t k : nextKeys_)
    if (!keys_.count(k)) keysDown_.insert(k);
  for (int32_t k : keys_)
    if (!nextKeys_.count(k)) keysUp_.insert(k);
  // Replaced only after both loops above have compared the old set with the new.
  keys_ = nextKeys_;
  axes_ = nextAxes_;
}

}  // namespace engine
