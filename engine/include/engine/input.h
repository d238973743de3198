#pragma once
// Input as data: touches, mouse, keys and named axes. The world takes a snapshot at phase 0
// of each frame from what was fed since (testing::InputScript feeds it); "down"/"up" hold for
// the one frame in which a button or key changed. Main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

enum class KeyCode : int32_t {
  None = 0, Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127, UpArrow = 273, DownArrow, RightArrow, LeftArrow,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift = 304, RightShift = 303, LeftControl = 306, RightControl = 305, LeftAlt = 308, RightAlt = 307,
  Menu = 319, Mouse0 = 323, Mouse1, Mouse2,
};

class Input {
 public:
  // ---- what the game reads (this frame's snapshot) ----
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const;  // a default touch out of range
  const std::vector<Touch>& touches() const { return touches_; }
  bool touchSupported = true;
  bool multiTouchEnabled = true;

  Vector2 mousePosition() const { return mousePosition_; }
  Vector2 mouseScrollDelta() const { return scroll_; }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const { return !keys_.empty(); }
  bool anyKeyDown() const { return !keysDown_.empty(); }
  float GetAxis(std::string_view name) const;  // unknown: 0

  // ---- what drivers feed (applied at the next snapshot) ----
  // A touch's state for the next frame; Ended/Canceled touches are dropped after that frame.
  void FeedTouch(const Touch& touch);
  void FeedMouse(Vector2 position);
  void FeedMouseButton(int button, bool held);
  void FeedScroll(Vector2 delta);
  void FeedKey(KeyCode key, bool held);
  void FeedAxis(std::string name, float value);
  // Called at each snapshot, before it is taken, with the frame number being started.
  void SetFeeder(std::function<void(Input&, uint64_t frame)> feeder) { feeder_ = std::move(feeder); }

 private:
  friend class World;
  void Snapshot(uint64_t frame);

  std::vector<Touch> touches_;
  std::map<int, Touch> nextTouches_;
  Vector2 mousePosition_, nextMouse_, scroll_, nextScroll_;
  uint8_t mouse_ = 0, nextMouseButtons_ = 0, mouseDown_ = 0, mouseUp_ = 0;
  std::set<int32_t> keys_, nextKeys_, keysDown_, keysUp_;
  std::map<std::string, float, std::less<>> axes_, nextAxes_;
  std::function<void(Input&, uint64_t)> feeder_;
};

}  // namespace engine
