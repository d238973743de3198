#pragma once
// The effect objects the battle effect factory hands to the simulation: one class per effect
// type. The simulation fills them on the battle thread (the factory's spawn calls, SetEffect,
// SetPath, totalTime, Over); everything that touches the scene runs on the main thread (Load,
// Unload, Update). What the main thread needs of a simulation unit is copied on the battle
// thread when the request comes (EffectUnit), or read from the view's published state, so the
// main thread never reads a simulation field while a tick may run.
//
// Hand-outs: every hand-out has a number. An object goes back to its type queue once both
// sides are done with that hand-out: the simulation (its Over, or at once for requests it does
// not keep) and the presentation (its unload). A queued load or unload, a die callback or a
// timer of an earlier hand-out finds another number and does nothing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_sim/battle/ports.h"
#include "battle_view/hud/damage_text.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/value.h"

class EffectObject;
class IGameUnit;
class BattleEffectFactory;
namespace engine {
class Transform;
class LineRenderer;
}  // namespace engine
namespace Quarrin {
class Actor;
class BattleEffect;
}  // namespace Quarrin
namespace battle_view {
template <class T>
class HandoverQueue;
}

// A simulation unit as the main thread sees it: identity, its view, and its place when asked.
struct EffectUnit {
  Quarrin::Unit* unit = nullptr;  // identity only: never read on the main thread
  IGameUnit* view = nullptr;
  int32_t index = 0;
  engine::Vector3 pos;  // (x, height, z) when the request came
  float attackRange = 0;
  explicit operator bool() const { return unit != nullptr; }
  // Battle thread.
  static EffectUnit Of(Quarrin::Unit* u);
  // Main thread: the view's published place when it has one, else the copy.
  engine::Vector3 Position() const;
  engine::SceneObject* Model() const;
};

class BattleEffectObject : public Quarrin::IEffectObject {
 public:
  explicit BattleEffectObject(Quarrin::EffectType t) : type(t) {}
  ~BattleEffectObject() override = default;
  const Quarrin::EffectType type;

  // ---- the port (see the file comment for the threads) ----
  void SetEffect(Quarrin::BattleEffect*) override {}
  void SetPath(int32_t) override {}
  void Load(Quarrin::IEffectObjectFactory* factory) override;
  void Unload() override;
  void Over(bool fadeOut) override;
  void Update(float) override {}
  bool needUpdate() const override { return false; }
  Quarrin::Fix totalTime() const override { return m_TotalTime; }
  void totalTime(Quarrin::Fix value) override;

  battle_view::HandoverQueue<BattleEffectObject*>* pool = nullptr;
  BattleEffectFactory* m_Factory = nullptr;

  uint32_t handout() const { return m_Handout.load(std::memory_order_acquire); }
  // The number the effects log gives this hand-out (0: not a logged one).
  int32_t logId = 0;
  // Asks the factory to unload this hand-out; at most once per hand-out (either thread).
  bool RequestDespawn();
  // Main thread: whether this hand-out is loaded and not yet unloaded.
  bool live() const;
  // Main thread: unloads hand-out `h` now when it is still the current one.
  bool UnloadIf(uint32_t h);

 protected:
  virtual void OnLoad() = 0;
  virtual void OnUnload() {}
  virtual void OnOver(bool /*fadeOut*/) {}
  // The simulation keeps what the factory's spawn call returned (and ends it with Over).
  virtual bool simulationHolds() const { return true; }
  // Over asks for the unload (the attached kinds); projectiles end by their own time.
  virtual bool despawnOnOver() const { return true; }
  void LogCall(const std::string& text) const;
  // Whether port calls are logged: the texts are only made then (no string a call otherwise).
  bool Logging() const;
  Quarrin::Fix m_TotalTime;

 private:
  friend class BattleEffectFactory;
  void HandOut(BattleEffectFactory& factory, battle_view::HandoverQueue<BattleEffectObject*>& queue);
  // One side is done with the current hand-out; the last one returns the object.
  void SideDone();
  void DoUnload();

  std::atomic<uint32_t> m_Handout{0};
  std::atomic<int32_t> m_Sides{0};
  std::atomic<uint32_t> m_DespawnAskedFor{0};
  std::atomic<uint32_t> m_LoadedFor{0};
  std::atomic<uint32_t> m_UnloadedFor{0};
  uint32_t m_SimDoneFor = 0;  // battle thread
  BattleEffectObject* m_NextMade = nullptr;  // the factory's list of every object it made
  int32_t m_UpdateIndex = -1;                // main thread: slot in the update list
};

// ---- projectiles ----

class BallisticObject : public BattleEffectObject {
 public:
  static constexpr float offset = 2.0f;
  static constexpr float kEndEarly = 0.03f;
  BallisticObject() : BattleEffectObject(Quarrin::EffectType::BALLISTIC) {}

  void SetEffect(Quarrin::BattleEffect* effect) override;
  void SetPath(int32_t id) override;
  void Update(float deltaTime) override;
  bool needUpdate() const override { return m_NeedUpdate; }

  float g = 9.8f;
  int32_t asset = 0;
  engine::Vector3 m_SelfPos, m_targetPos;
  float speed = 0;
  float verticalSpeed = 0;
  engine::Vector3 moveDirection;
  float angleSpeed = 0, angle = 0;
  float time = 0;
  float m_totalTime = 0;
  bool m_NeedUpdate = true;
  engine::Ref<engine::Transform> transform;
  bool parabola = false;

 protected:
  explicit BallisticObject(Quarrin::EffectType t) : BattleEffectObject(t) {}
  bool despawnOnOver() const override { return false; }
  void OnLoad() override;
  void OnUnload() override;
  // The record's values, copied when the simulation hands it over.
  struct Flight {
    bool has = false;
    EffectUnit performer;
    engine::Vector3 offset, targetPos;
    float speed = 0, gravity = 0;
    float totalTime = 0;  // the simulated time when the flight was handed over
  } m_Flight;
  // A rebound's next flight, handed over whole: the object may be flying on the main thread
  // when the simulation sets up the next one.
  std::atomic<std::shared_ptr<const Flight>> m_NextFlight;
  void CopyFlight(Quarrin::BattleEffect* effect) { m_Flight = MakeFlight(effect); }
  Flight MakeFlight(Quarrin::BattleEffect* effect) const;
  // Start point: the weapon node, else the performer's place plus the offset (its height too
  // when `withHeight`).
  engine::Vector3 StartPoint(bool withHeight, bool* fromNode = nullptr) const;
  // Parabola values from m_SelfPos to m_targetPos; false when they are not finite.
  bool SetUpParabola();
  void Pitch(float degrees);
  void Step(float deltaTime);
  // The instance of the effect row's template, detached; null (and the error line) when none.
  engine::Transform* SpawnInstance(bool logMissing);
  // Spawns the flight's instance and makes it this object's transform.
  engine::Transform* TakeInstance();
};

class BezierObject : public BallisticObject {
 public:
  static constexpr float kEndEarly = 0.02f;
  static constexpr float offsetFactor = 1.5f;
  BezierObject() : BallisticObject(Quarrin::EffectType::BEZIRE) {}
  void SetEffect(Quarrin::BattleEffect* effect) override;
  void Update(float deltaTime) override;
  bool needUpdate() const override { return true; }

  engine::Vector3 path[4];
  bool isRandom = false;
  int32_t index = 0, total = 0;
  float flightTime = 0;
  // The point of the curve at fraction t (start, the 0.6 point as first control, the 0.3 point
  // as second, end).
  engine::Vector3 CurvePoint(float t) const;

 protected:
  void OnLoad() override;
};

class ReboundBallisticObject : public BallisticObject {
 public:
  ReboundBallisticObject() : BallisticObject(Quarrin::EffectType::REBOUND_BALLISTIC) {}
  void SetEffect(Quarrin::BattleEffect* effect) override;
  void Update(float deltaTime) override;
  std::atomic<bool> isOver{false};

 protected:
  void OnLoad() override;
  void OnUnload() override;
  void OnOver(bool) override { isOver.store(true, std::memory_order_release); }
};

class ShuttleBallisticObj : public BattleEffectObject {
 public:
  ShuttleBallisticObj() : BattleEffectObject(Quarrin::EffectType::SHUTTLE_BALLISTIC) {}
  void Update(float deltaTime) override;
  bool needUpdate() const override { return m_Flying; }

  EffectUnit unit;
  engine::Vector3 targetPos;  // ground point as (x, 0, y)
  int32_t effectID = 0;
  int32_t speed = 0;
  engine::Vector3 start, end, back;
  float legTime = 0, time = 0;
  bool returning = false;
  engine::Ref<engine::Transform> transform;

 protected:
  void OnLoad() override;
  void OnUnload() override;
  bool simulationHolds() const override { return false; }
  bool m_Flying = false;
};

class LaserEffectObject : public BattleEffectObject {
 public:
  static constexpr float kDefaultSeconds = 0.5f;
  LaserEffectObject() : BattleEffectObject(Quarrin::EffectType::LASER) {}
  void Update(float deltaTime) override;
  bool needUpdate() const override { return true; }

  EffectUnit target, performer;
  int32_t asset = 0, hitAsset = 0;
  float duration = kDefaultSeconds, time = 0;
  engine::Ref<engine::Transform> transform;
  engine::Ref<engine::LineRenderer> line;

 protected:
  void OnLoad() override;
  void OnUnload() override;
  bool simulationHolds() const override { return false; }
};

// ---- attached, world and material effects ----

class BuffEffectObject : public BattleEffectObject {
 public:
  static constexpr float BUFF_DELAY_TIME = 0.2f;
  static constexpr float CHECK_REPEAT_TIME = 0.8f;
  BuffEffectObject() : BattleEffectObject(Quarrin::EffectType::BUFF) {}

  EffectUnit unit;
  Quarrin::Actor* leader = nullptr;  // identity only
  int32_t leaderIndex = 0;
  bool leaderHasUnit = false;  // the squad had a unit (`unit` is its first) when asked
  bool showBuffText = false;
  bool hasConfig = false;
  int32_t buffId = 0;
  std::string triggerDesc, floatImage, triggerFloatImage;
  // What the description text is formatted with (none: the text as it stands).
  std::optional<engine::ValueList> descArgs;
  int32_t effectID = 0;
  bool isTriggerDesc = false;
  bool textOnly = false;  // a text request: the simulation keeps nothing
  std::shared_ptr<EffectObject> effectObject;
  std::atomic<bool> over{false};

  void SetConfig(const Quarrin::IBuffConfig* config);

 protected:
  void OnLoad() override;
  void OnUnload() override;
  void OnOver(bool) override { over.store(true, std::memory_order_release); }
  bool simulationHolds() const override { return !textOnly; }
  void ShowBuffText();
};

class WorldEffectObject : public BattleEffectObject {
 public:
  WorldEffectObject() : BattleEffectObject(Quarrin::EffectType::WORLD) {}
  EffectUnit unit, performer;
  int32_t effectID = 0;
  bool ignoreY = false, removeWhenPerformerDie = false;
  int32_t rotateType = 0;
  std::atomic<bool> fadeOut{false};
  std::shared_ptr<EffectObject> m_EffectObject;
  engine::Vector3 playedAt;

 protected:
  void OnLoad() override;
  void OnUnload() override;
  void OnOver(bool fade) override { fadeOut.store(fade, std::memory_order_release); }
};

class BindEffectObject : public BattleEffectObject {
 public:
  BindEffectObject() : BattleEffectObject(Quarrin::EffectType::BIND) {}
  EffectUnit unit;
  int32_t effectID = 0;
  std::shared_ptr<EffectObject> m_EffectObject;

 protected:
  void OnLoad() override;
  void OnUnload() override;
};

class MaterialEffectObject : public BattleEffectObject {
 public:
  MaterialEffectObject() : BattleEffectObject(Quarrin::EffectType::MATERIAL) {}
  EffectUnit unit;
  std::string materialName;
  engine::Ref<engine::Renderer> render;
  std::shared_ptr<engine::Material> oldMaterial;
  bool swapPending = false;
  // The end-of-frame swap (the factory's late step runs it).
  void Swap();

 protected:
  void OnLoad() override;
  void OnUnload() override;
};

class ChangeMaterialAlphaEffectObj : public BattleEffectObject {
 public:
  ChangeMaterialAlphaEffectObj() : BattleEffectObject(Quarrin::EffectType::CHANGE_METARIAL_ALPHA) {}
  EffectUnit unit;
  int32_t index = 0;
  std::string paramName;
  int32_t value = 0;
  engine::Ref<engine::Renderer> render;
  std::shared_ptr<engine::Material> material;
  engine::Color origionColor;

 protected:
  void OnLoad() override;
  void OnUnload() override;
};

class FaceToCameraObject : public BattleEffectObject {
 public:
  FaceToCameraObject() : BattleEffectObject(Quarrin::EffectType::FACE_TO_CAMERA) {}
  int32_t effectID = 0;
  std::shared_ptr<EffectObject> m_EffectObject;

 protected:
  void OnLoad() override;
  bool simulationHolds() const override { return false; }
};

class HitEffectObject : public BattleEffectObject {
 public:
  HitEffectObject() : BattleEffectObject(Quarrin::EffectType::HIT) {}
  int32_t effectID = 0;
  EffectUnit target;
  std::atomic<bool>* flag = nullptr;  // the target's hit flag in the factory
  std::shared_ptr<EffectObject> effect;

 protected:
  void OnLoad() override;
  void OnUnload() override;
  bool simulationHolds() const override { return false; }
};

class FloatTextEffectObject : public BattleEffectObject {
 public:
  explicit FloatTextEffectObject(Quarrin::EffectType t) : BattleEffectObject(t) {}
  EffectUnit unit;
  std::string msg;

 protected:
  void OnLoad() override;
  bool simulationHolds() const override { return false; }
};
