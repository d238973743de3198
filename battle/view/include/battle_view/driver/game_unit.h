#pragma once
// The driver's side of a unit view: what the battle driver calls on the main thread. A unit
// view is a simulation unit (Quarrin::Unit or a kind of it) that also is an IGameUnit.
#include <string_view>

namespace engine {
class SceneObject;
}
namespace Quarrin {
class Unit;
}

class BattleUpdater;

class IGameUnit {
 public:
  virtual ~IGameUnit() = default;
  // Per frame, while the view is on the driver's alive list.
  virtual void SceneObjectUpdate() = 0;
  // Runs every view action queued so far.
  virtual void doActions() = 0;
  // The view's scene object; null while it has none.
  virtual engine::SceneObject* obj() = 0;
  virtual void Play(std::string_view animation) = 0;
  // The losing side's end pose.
  virtual void BattleOver() = 0;
  virtual Quarrin::Unit* GetUnit() = 0;
  virtual void SetUpdater(BattleUpdater* /*updater*/) {}
  // Kinds the win presentation treats apart.
  virtual bool IsWallView() const { return false; }
  virtual bool IsHeroView() const { return false; }
  // A hero view's win voice.
  virtual void PlayWinVoice() {}
};
