#pragma once
// What a battle looks like frame by frame, as text: each unit view's model position, animation
// and frame, its bar's shown fill (a wall's damage band), the numbers that began to float this
// frame, the live effects by type and the camera pose. Main thread; it reads only what the
// views and factories keep for the main thread.
#include <cstdint>
#include <ostream>
#include <set>

class GameUnitFactory;
class BattleEffectFactory;
class DamageText;
class IGameUnit;
namespace engine {
class Camera;
}

namespace battle_view {

class ViewLog {
 public:
  explicit ViewLog(std::ostream& out) : out_(out) {}

  // One frame: `frame` counts engine frames, `tick` is the battle's logic frame. Any of the
  // sources may be missing (a line for it is left out).
  void WriteFrame(int64_t frame, int32_t tick, const GameUnitFactory* units, const BattleEffectFactory* effects,
                  const engine::Camera* camera);
  // One view's line (without the frame header), as WriteFrame writes it.
  void WriteView(IGameUnit& view);

 private:
  std::ostream& out_;
  std::set<const DamageText*> shown_;  // the texts floating at the last frame
};

}  // namespace battle_view
