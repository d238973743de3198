#pragma once
// A small agent vocabulary for the runtime's tests, fuzz target and sample trees under
// sample/battles/trees/misc: walkers that say words, walk for some ticks and hit each other.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform_bt/bt.h"

namespace bt_toys {

enum class Mode : int32_t { Idle = 0, Busy = 1, Done = 2 };

class Walker : public bt::Agent {
 public:
  using bt::Agent::Agent;

  int32_t hp = 100;
  bool ready = false;
  Walker* target = nullptr;
  Mode mode = Mode::Idle;
  std::vector<Walker*> friends;
  std::vector<Walker*> rivals;  // written by trees; keeps walkers only
  std::vector<std::string> trace;
  int32_t walked = 0;
  bt::Status answer = bt::Status::Success;

  // Running until called `ticks` times in a row, then success.
  bt::Status Walk(int32_t ticks) {
    trace.push_back("walk");
    if (++walked < ticks) return bt::Status::Running;
    walked = 0;
    return bt::Status::Success;
  }
  void Say(std::string_view word) { trace.emplace_back(word); }
  bool IsReady() const { return ready; }
  Walker* FindFriend() { return friends.empty() ? nullptr : friends.front(); }
  // Wrapping, so that any constant a tree file gives is defined.
  void Hit(int32_t n) { hp = static_cast<int32_t>(static_cast<uint32_t>(hp) - static_cast<uint32_t>(n)); }
  int32_t Heal(int32_t n) { return hp = static_cast<int32_t>(static_cast<uint32_t>(hp) + static_cast<uint32_t>(n)); }
  bt::Status Answer() { return answer; }
  // Resets its own tree from inside the run, as a hero's rage cast does.
  bt::Status Restart() {
    trace.emplace_back("restart");
    ResetTree();
    return bt::Status::Running;
  }
};

class Scout : public Walker {
 public:
  using Walker::Walker;
  int64_t range = 5;
  float shake = 0.5f;
  void Look(float seconds) { trace.push_back(seconds > 1.0f ? "look long" : "look"); }
};

inline void RegisterToys(bt::Registry& reg) {
  reg.Enum<Mode>("Mode", {{"Idle", Mode::Idle}, {"Busy", Mode::Busy}, {"Done", Mode::Done}});
  reg.Type<Walker>("Walker")
      .Prop("hp", &Walker::hp)
      .Prop("ready", &Walker::ready)
      .Prop("target", &Walker::target)
      .Prop("mode", &Walker::mode)
      .List("friends", &Walker::friends)
      .List("rivals", &Walker::rivals,
            [](Walker& w, std::vector<bt::Agent*> list) {
              w.rivals.clear();
              for (bt::Agent* a : list)
                if (auto* r = dynamic_cast<Walker*>(a)) w.rivals.push_back(r);
            })
      .Getter("traceLength", [](Walker& w) { return static_cast<int32_t>(w.trace.size()); })
      .Method("Walk", &Walker::Walk)
      .Method("Say", &Walker::Say)
      .Method("IsReady", &Walker::IsReady)
      .Method("FindFriend", &Walker::FindFriend)
      .Method("Hit", &Walker::Hit)
      .Method("Heal", &Walker::Heal)
      .Method("Answer", &Walker::Answer)
      .Method("Restart", &Walker::Restart)
      .Method("Greet", [](Walker& w, Walker* other) { w.trace.push_back(other ? "hello" : "nobody"); });
  reg.Type<Scout>("Scout").Base("Walker").Prop("range", &Scout::range).Prop("shake", &Scout::shake).Method("Look", &Scout::Look);
}

}  // namespace bt_toys
