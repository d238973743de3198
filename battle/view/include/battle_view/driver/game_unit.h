#pragma once
// A unit view is a simulation unit (Quarrin::Unit or a kind of it) that also is an IGameUnit:
// what the driver, the factory, the bars, the texts and the scripts call on it. Hooks of the
// simulation run on the battle thread and only queue work; everything else here is main
// thread unless marked.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
class Material;
class Renderer;
}  // namespace engine
namespace Quarrin {
class Unit;
enum class Camp : int32_t;
}  // namespace Quarrin

class BattleUpdater;
class HpBar;

class IGameUnit {
 public:
  virtual ~IGameUnit() = default;
  // Binds the view to its model (once).
  virtual void SetSceneObject(engine::SceneObject* /*obj*/) {}
  // The unit's bar under the follow canvas, hidden, in the enemy or own style.
  virtual HpBar* CreateHpBar(engine::Transform* /*canvas*/, bool /*defIsEnemy*/) { return nullptr; }
  // Either thread: queues a view action and the view on the driver's action queue.
  virtual void AddActions(std::function<void()> /*action*/) {}
  // Runs every view action queued so far.
  virtual void doActions() = 0;
  // Per frame, while the view is on the driver's alive list.
  virtual void SceneObjectUpdate() = 0;
  virtual void SetUpdater(BattleUpdater* /*updater*/) {}
  virtual void Play() {}
  virtual void HpChange() {}
  virtual void Rotate() {}
  virtual void DieEffect() {}
  // Battle thread: asks for an animation; ignored once the view is dead.
  virtual void WillPlayAnimation(std::string_view /*name*/) {}
  virtual void Play(std::string_view animation) = 0;
  // The view's scene object; null while it has none.
  virtual engine::SceneObject* obj() = 0;
  virtual engine::Transform* weaponNode() { return nullptr; }
  // Looked up on every read; null without a model.
  virtual engine::Transform* middleNode() { return nullptr; }
  virtual void SetDieCallBack(std::function<void()> /*cb*/) {}
  virtual void ResetHpBar() {}
  virtual float Height() const { return 0; }
  virtual void SetHeight(float /*h*/) {}
  virtual int buffInfoCount() const { return 0; }
  virtual void SetBuffInfoCount(int /*n*/) {}
  virtual std::vector<int>* floatBuffs() { return nullptr; }
  virtual std::shared_ptr<engine::Material> oldMaterial() const { return nullptr; }
  virtual void SetOldMaterial(std::shared_ptr<engine::Material> /*m*/) {}
  virtual engine::Renderer* render() const { return nullptr; }
  virtual void SetBrightness(float /*factor*/) {}
  // The losing side's end pose.
  virtual void BattleOver() = 0;
  virtual Quarrin::Unit* GetUnit() = 0;
  // Kinds the win presentation treats apart.
  virtual bool IsWallView() const { return false; }
  virtual bool IsHeroView() const { return false; }
  // A hero view's win voice.
  virtual void PlayWinVoice() {}
  // Battle thread, between ticks: copies what the main thread reads of the simulation.
  virtual void PublishState() {}
};
