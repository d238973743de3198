#pragma once
// Headless stand-ins for the presentation's effect factory, effect views and sound player:
// nothing is drawn or played, every call is written to one log with the battle frame it came
// in. Battle thread only, one recorder per battle (no locks: the battle thread is the only
// caller, and the log is read after the battle thread has ended).
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle_sim/battle/ports.h"

namespace Quarrin {
class BattleManager;
}

namespace battle_headless {

struct RecordedCall {
  int32_t frame = 0;
  std::string text;  // "SpawnEffect 0 1001 -> view 1", "view 1 totalTime 4096" ...
};

class CallLog {
 public:
  // The battle whose frame stamps the calls; without one every call has frame 0.
  void SetBattle(const Quarrin::BattleManager* battle) { m_battle = battle; }
  void Add(std::string text);
  const std::vector<RecordedCall>& calls() const { return m_calls; }
  // Calls whose text begins with `prefix`.
  int32_t Count(std::string_view prefix) const;
  // One "frame text" line per call.
  void Write(std::ostream& out) const;

 private:
  const Quarrin::BattleManager* m_battle = nullptr;
  std::vector<RecordedCall> m_calls;
};

// One effect view. Records what the simulation tells it: the effect it follows, its total
// time and its end.
class RecordedView : public Quarrin::IEffectObject {
 public:
  RecordedView(CallLog& log, int32_t viewId, Quarrin::EffectType viewType, int32_t assetId)
      : id(viewId), type(viewType), asset(assetId), m_log(log) {}

  void SetEffect(Quarrin::BattleEffect* e) override;
  void SetPath(int32_t path) override;
  void Load(Quarrin::IEffectObjectFactory*) override {}
  void Unload() override {}
  void Over(bool fadeOut) override;
  void Update(float) override {}
  bool needUpdate() const override { return false; }
  Quarrin::Fix totalTime() const override { return m_totalTime; }
  void totalTime(Quarrin::Fix value) override;

  const int32_t id;
  const Quarrin::EffectType type;
  int32_t asset;
  // The record last attached; it may be gone once the flight has landed, so never followed.
  const Quarrin::BattleEffect* effect = nullptr;
  int32_t setEffects = 0;
  int32_t overs = 0;
  int32_t reloads = 0;

 private:
  CallLog& m_log;
  Quarrin::Fix m_totalTime;
};

class EffectRecorder : public Quarrin::IEffectObjectFactory {
 public:
  explicit EffectRecorder(CallLog& log) : m_log(log) {}

  // When set, views are logged as asked for but none is handed out.
  bool nullViews = false;
  const std::vector<std::unique_ptr<RecordedView>>& views() const { return m_views; }
  RecordedView* View(const Quarrin::IEffectObject* view) const;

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

 private:
  // A new view of `type` with its creation logged after `call`.
  Quarrin::IEffectObject* NewView(std::string call, Quarrin::EffectType type, int32_t asset);

  CallLog& m_log;
  std::vector<std::unique_ptr<RecordedView>> m_views;
};

class SoundRecorder : public Quarrin::ISoundPlayer {
 public:
  explicit SoundRecorder(CallLog& log) : m_log(log) {}
  void PlaySound(std::string_view eventID) override;
  void StopSound(std::string_view eventID) override;
  void PlayHeroSound(std::string_view filenName) override;

 private:
  CallLog& m_log;
};

// The recording ports of one battle, plugged into its manager.
struct RecordingPorts {
  CallLog log;
  EffectRecorder effects{log};
  SoundRecorder sounds{log};
  void Attach(Quarrin::BattleManager& manager);
};

}  // namespace battle_headless
