#pragma once
// BattleEffectFactory: the presentation's side of the simulation's effect port. The battle
// thread's calls only take an object from its type queue, fill it and queue it; once a frame
// the main thread loads the new objects, unloads the finished ones, steps the moving ones and
// the camera shake. Projectile instances come from the pool "Battle" (group "BattlePool"), one
// template pool per template, made on first use.
//
// The factory lives on the pool's group object; Clear destroys both. The simulation must be
// done calling (the battle thread ended) before that.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "battle_sim/battle/ports.h"
#include "battle_view/camera/battle_camera.h"
#include "battle_view/driver/handover.h"
#include "battle_view/effects/battle_effect_objects.h"
#include "engine/transform.h"  // before the views: their refs need it whole
#include "battle_view/units/army_unit.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace battle_headless {
class CallLog;
}
namespace Quarrin {
class BattleManager;
}
namespace pool {
class SpawnPool;
}
namespace Pellon {
class TDEffect;
}
class DamageTexts;

// Shader property ids the material looks use, and the looks themselves.
class BattleEffectUtil {
 public:
  BattleEffectUtil() = delete;
  static int32_t _Data();
  static int32_t _Color();
  static int32_t _VertexCount();
  static void Init() {}
  // The baked-animation layout of `src` onto `dest`.
  static void ReadPosTransformation(const engine::Material& src, engine::Material& dest);
  static bool TurnOnInvisibility(IGameUnit& unit, bool isOn);
  static bool TurnOnSuprtArmorEffect(IGameUnit& unit, bool isOn);
  static bool TurnOnStoneEffect(IGameUnit& unit, bool isOn);
};

namespace battle_view {
// The unit views' looks ("stone", "superArmor", "invisibility") as the material looks above.
class EffectLooks final : public IUnitLooks {
 public:
  void Look(IGameUnit& view, std::string_view look, bool on) override;
};
}  // namespace battle_view

// The end record the scripts read.
struct BattleResult {
  struct HeroInfo {
    int32_t id = 0, oldLv = 0, nowLv = 0, oldExp = 0, nowExp = 0;
  };
  bool isWin = false;
  int32_t star = 0;
  int32_t time = 0;
  std::vector<HeroInfo> heros;
};

class BattleEffectFactory : public engine::Component, public Quarrin::IEffectObjectFactory {
  ENGINE_COMPONENT(BattleEffectFactory, "BattleEffectFactory", engine::Component)

 public:
  static constexpr const char* POOL_NAME = "Battle";
  static constexpr const char* GROUP_NAME = "BattlePool";
  static constexpr int32_t kTypeCount = 14;
  using ObjectQueue = battle_view::HandoverQueue<BattleEffectObject*>;
  struct Entry {
    BattleEffectObject* obj = nullptr;
    uint32_t handout = 0;
  };

  BattleEffectFactory();
  ~BattleEffectFactory() override;

  // A new factory on the pool "Battle", with the shake on the main camera (none: no camera).
  static BattleEffectFactory* Create();
  void Clear();
  void Destory();

  engine::Transform* SpawnEffectInstance(std::string_view asset);
  void DespawnEffectInstance(engine::Transform* instance);
  void CreatePrefabPool(std::string_view asset, int32_t amount);

  // ---- the port (battle thread) ----
  Quarrin::IEffectObject* SpawnEffect(Quarrin::EffectType type, int32_t asset) override;
  void DespawnEffect(Quarrin::IEffectObject* view) override;
  Quarrin::IEffectObject* SpawnBuffEffect(Quarrin::Unit* unit, int32_t effectId, Quarrin::IBuffConfig* config,
                                          bool showBuffText) override;
  Quarrin::IEffectObject* SpawnWorldEffect(Quarrin::Unit* unit, Quarrin::Unit* performer, int32_t effectId,
                                           bool ignoreHeight, bool removeWhenPerformerDies, int32_t rotation) override;
  Quarrin::IEffectObject* SpawnBindEffect(Quarrin::Unit* unit, int32_t effectId) override;
  Quarrin::IEffectObject* SpawnMaterialEffect(Quarrin::Unit* unit, std::string_view material) override;
  Quarrin::IEffectObject* SpawnChangeMetarialAlphaEffect(Quarrin::Unit* unit, int32_t materialIndex,
                                                         std::string_view param, int32_t value) override;
  void SpawnBuffTextToLeader(Quarrin::Actor* actor, Quarrin::IBuffConfig* config) override;
  void SpawnBuffText(Quarrin::Unit* unit, Quarrin::IBuffConfig* config, bool isTriggerDesc) override;
  void ShakeCamera(int32_t level, float seconds) override;
  void SpanFloatText(Quarrin::Unit* unit, std::string_view text) override;
  void SpanFloatImage(Quarrin::Unit* unit, std::string_view sprite) override;
  void ReloadEffect(Quarrin::IEffectObject* view) override;
  void SpawnFaceToCameraEffect(int32_t effectId) override;
  void SpawnLaserEffect(Quarrin::Unit* target, Quarrin::Unit* performer, int32_t effectId, int32_t hitEffectId) override;
  void SpawnShuttleEffect(Quarrin::Unit* unit, Quarrin::Vector2 target, int32_t effectId, int32_t speed) override;
  void SpawnHitEffect(Quarrin::Unit* unit, int32_t effectId) override;

  // ---- main thread ----
  // One frame: shakes, loads, unloads, updates, the shake step, then due timers.
  void Step(float deltaTime);
  // Runs `fn` after `seconds` of scaled time unless hand-out `h` of `obj` has ended by then
  // (obj null: always), or the factory is gone.
  void After(float seconds, BattleEffectObject* obj, uint32_t h, std::function<void()> fn);
  // Swaps for the end of this frame.
  void AtEndOfFrame(MaterialEffectObject& obj);
  // Takes an object off the update list (O(1), order kept).
  void RemoveFromUpdate(BattleEffectObject& obj);
  // Battle thread: the object's set-up is complete.
  void QueueLoad(BattleEffectObject& obj);
  // Either thread: where unload requests go.
  battle_view::HandoverQueue<Entry>& clearQueue() { return clearObjects; }

  // ---- what the owner sets ----
  // Floating texts and images (none: not shown).
  DamageTexts* damageTexts = nullptr;
  // The effects log: every port call in the recorder's form, battle thread only (none: off).
  battle_headless::CallLog* log = nullptr;
  // Starts a log of its own, stamped with `battle`'s frames, and returns it.
  std::shared_ptr<battle_headless::CallLog> StartLog(const Quarrin::BattleManager* battle);
  // Measuring only: take objects off the update list by searching it.
  bool removalBySearch = false;

  // ---- state ----
  engine::Ref<pool::SpawnPool> pool;
  std::vector<BattleEffectObject*> updateObjects;  // null slots are removed ones
  int32_t m_Count = 0;
  std::map<Quarrin::EffectType, std::unique_ptr<ObjectQueue>> objectsPools;
  engine::Ref<::ShakeCamera> shakeCamera;

  // For tests and the view log (main thread): live objects by type, and objects made.
  int32_t liveCount(Quarrin::EffectType type) const;
  int32_t liveTotal() const;
  int32_t madeCount() const { return m_Made.load(std::memory_order_acquire); }
  size_t updateCount() const;
  size_t pendingTimers() const { return m_Timers.size(); }
  // Battle thread: the unit's hit flag (made on first use, kept for the battle).
  std::atomic<bool>* HitFlag(const Quarrin::Unit* unit);
  // Whether the factory that made an object still lives (die callbacks hold this weakly).
  std::weak_ptr<int> life() const { return m_Life; }
  void NoteLive(BattleEffectObject& obj, int delta);

 protected:
  void OnStep() override;
  void OnLateStep() override;
  void OnDestroyed() override;

 private:
  template <class T>
  T* Take(Quarrin::EffectType type);
  void Queue(BattleEffectObject& obj) { QueueLoad(obj); }
  std::string LogView(std::string call, BattleEffectObject* obj);
  void Drop();

  battle_view::HandoverQueue<Entry> newObjects{4096};
  battle_view::HandoverQueue<Entry> clearObjects{4096};
  struct ShakeRequest {
    int32_t level = 0;
    float seconds = 0;
  };
  battle_view::HandoverQueue<ShakeRequest> m_Shakes{64};
  std::atomic<BattleEffectObject*> m_MadeHead{nullptr};
  std::atomic<int32_t> m_Made{0};
  int32_t m_Removed = 0;  // null slots in updateObjects
  double m_Clock = 0;  // scaled seconds of the factory's frames
  struct Timer {
    double due = 0;
    BattleEffectObject* obj = nullptr;
    uint32_t handout = 0;
    std::function<void()> fn;
  };
  std::vector<Timer> m_Timers;
  std::vector<Timer> m_DueScratch;
  std::vector<Entry> m_EndOfFrame;
  std::unordered_map<const Quarrin::Unit*, std::unique_ptr<std::atomic<bool>>> m_HitFlags;  // battle thread
  int32_t m_LogViews = 0;                                                                  // battle thread
  int32_t m_Live[kTypeCount] = {};
  std::shared_ptr<int> m_Life = std::make_shared<int>(0);
  std::shared_ptr<battle_headless::CallLog> m_OwnLog;
  double m_NextSummary = 1;
  std::set<std::string, std::less<>> m_FailedTemplates;
  std::set<int64_t> m_Logged;
  std::unordered_map<int32_t, std::shared_ptr<const Pellon::TDEffect>> m_Rows;
  std::map<int32_t, std::vector<int32_t>> m_LeaderBuffs;
  std::map<int32_t, int32_t> m_LeaderBuffCount;

 public:
  // Main thread: true the first time `key` is reported (a bad id logs once).
  bool FirstReport(int64_t key) { return m_Logged.insert(key).second; }
  // Main thread: the effect row of `id`, looked up once per battle (a missing one logs once).
  std::shared_ptr<const Pellon::TDEffect> EffectRow(int32_t id);
  // Main thread: the buffs floating over a squad, by squad index.
  std::vector<int32_t>& LeaderFloatBuffs(int32_t leaderIndex) { return m_LeaderBuffs[leaderIndex]; }
  int32_t& LeaderBuffInfoCount(int32_t leaderIndex) { return m_LeaderBuffCount[leaderIndex]; }

 private:
  bool m_Dropped = false;
};
