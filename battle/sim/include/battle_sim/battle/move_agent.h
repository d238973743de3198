#pragma once
// How a unit moves: its agent ties it to the avoidance simulator (which turns the wish to go
// somewhere into a collision-free steering point) and to the grid path finder (in which a
// standing unit blocks the cells under it), and carries out the forced moves the unit cannot
// steer: knock-back, knock-fly and rush. The agent never decides where to go.
#include <cstdint>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace RVO {
class Simulator;
}

namespace Quarrin {

class BattleManager;
class Unit;

class IMoveAgent {
 public:
  virtual ~IMoveAgent() = default;
  virtual void RunTarget() = 0;
  virtual void SetTarget(int32_t targetId) = 0;
  virtual void RunDir() = 0;
  virtual void SetDirt(Vector2 targetDirt) = 0;
  virtual void Stop() = 0;
  virtual void Update() = 0;
  virtual int32_t agentNo() const = 0;
  virtual void agentNo(int32_t value) = 0;
  virtual bool blocking() const = 0;
  virtual void blocking(bool value) = 0;
  virtual void SetTarget(Unit* target) = 0;
  virtual void Init(Unit* unit) = 0;
  virtual void AddRVOAgent() = 0;
  virtual void AddBlockPos() = 0;
  virtual void RemoveBlockPos() = 0;
  virtual void Navigate() = 0;
  virtual void SetPos(Vector2 pos) = 0;
  virtual Vector2 CalcFleePos() = 0;
  virtual void Flee() = 0;
  virtual void Destory() = 0;
  // Starts loading what Update reads beyond this object (a hint only).
  virtual void PrefetchUpdate() const {}
};

class UnitMoveAgent : public IMoveAgent {
 public:
  static const Fix MaxRushAngle;  // FromFraction(2, 10), raw 819
  static constexpr int32_t Num100 = 100;
  static constexpr int32_t Ten = 10;
  static constexpr int32_t FleeLen = 5;

  void SetTarget(int32_t targetId) override { (void)targetId; }
  void RunDir() override {}
  void SetDirt(Vector2 targetDirt) override;
  void Stop() override;
  int32_t agentNo() const override { return m_agentNo; }
  void agentNo(int32_t value) override { m_agentNo = value; }
  bool blocking() const override { return m_blocking; }
  void blocking(bool value) override { m_blocking = value; }
  void SetTarget(Unit* target) override;
  void AddRVOAgent() override;
  void AddBlockPos() override;
  void RemoveBlockPos() override;
  void Navigate() override;
  void SetPos(Vector2 pos) override;
  Vector2 CalcFleePos() override;
  void Flee() override;
  void Destory() override;
  void Init(Unit* unit) override;
  void RunTarget() override;
  void Update() override;
  void PrefetchUpdate() const override;
  virtual void RealMove();

  BattleManager* manager = nullptr;
  Unit* unit = nullptr;
  RVO::Simulator* simulator = nullptr;
  // The last flee target; far away at first, so that the first flee plans afresh.
  Vector2 fleePos = Vector2(Fix::FromInt(1000), Fix::FromInt(1000));

 protected:
  // One tick's run at the unit's speed.
  Fix TickRun() const;
  // The knock moves; true when one of them ran this tick.
  bool UpdateKnock();

 private:
  int32_t m_agentNo = 0;
  bool m_blocking = false;
};

class AirForceUnitMoveAgent : public UnitMoveAgent {
 public:
  void Init(Unit* unit) override;
  void RunTarget() override;
  void RealMove() override;
  void Update() override;

  Unit* airForceUnit = nullptr;
};

}  // namespace Quarrin
