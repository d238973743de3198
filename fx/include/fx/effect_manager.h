#pragma once
// The general effect player. An effect is one row of the effect table: an asset, a lifetime, a
// priority and an optional bone to bind to. Callers ask for an effect by id at a position or
// bound to a transform and get its object at once; the template loads from its bundle (or is
// cloned from a loaded copy of the same effect) and shows on a later frame. The manager caps
// the counted effects with a priority rule, pools finished objects with their models and keeps
// a budget of particle systems. Main thread only.
//
// Handles: a pooled object handed to a new caller moves into a fresh EffectObject, so a handle
// kept by an earlier caller goes stale (its calls do nothing and log at debug) instead of
// moving or stopping someone else's effect.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/delegate.h"
#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace engine {
class Transform;
class ParticleSystem;
}  // namespace engine
namespace Pellon {
class TDEffect;
}
namespace Tolvane {
class LoadAssetOperation;
}

class EffectObject;
using EffectObjectPtr = std::shared_ptr<EffectObject>;
using EffectLoadCallback = Tolvane::Delegate<void(EffectObject*)>;

class EffectObject {
 public:
  enum class EffectStates : int32_t { Initial = 0, Playing = 1, Expired = 2 };

  // Where an effect plays: at a position, or bound to a transform (and its bone below it).
  struct EffectTarget {
    bool hasTransform = false;
    engine::Ref<engine::Transform> root;
    engine::Ref<engine::Transform> bpTrans;  // the bone, or root when none was found
    engine::Vector3 position;
    engine::Quaternion rotation;

    void Clear();
    void SetTransform(engine::Transform& root, int32_t bindPosId);
    void SetPosition(engine::Vector3 position, engine::Quaternion rotation);
    // False once bound and the bone transform is gone.
    bool IsValid() const;
    engine::Vector3 TransformPoint(engine::Vector3 point) const;
    engine::Quaternion TransformRotation(engine::Quaternion localRotation) const;
    engine::Vector3 TransformScale(engine::Vector3 localScale) const;
  };

  EffectObject() = default;
  EffectObject(const EffectObject&) = delete;
  EffectObject& operator=(const EffectObject&) = delete;

  int32_t EffectID = 0;
  // The holder: named with the id, inactive under the manager's root until shown.
  engine::Ref<engine::SceneObject> sceneObject;
  // The instantiated model under the holder; empty until loaded.
  engine::Ref<engine::SceneObject> Model;
  float ScaleValue = 1;

  const std::shared_ptr<const Pellon::TDEffect>& Config() const { return m_Config; }
  bool IsLoaded() const { return static_cast<bool>(Model); }
  bool IsLoop() const;
  bool Expired() const { return m_State == EffectStates::Expired; }
  EffectStates State() const { return m_State; }
  const std::vector<engine::ParticleSystem*>& ParticleSystems() const { return m_ParticleSystems; }
  bool IsCache() const { return m_IsCache; }
  void SetIsCache(bool cache) { m_IsCache = cache; }
  float Duration() const { return m_Duration; }
  const EffectTarget& Target() const { return m_Target; }
  const std::string& AssetBundlePath() const { return m_AssetBundlePath; }
  // Counts the times this object's holder was handed to a caller; a stale handle's calls do nothing.
  uint32_t Generation() const { return m_Generation; }
  bool IsStale() const { return m_Stale; }

  void Start(engine::Vector3 position, engine::Quaternion rotation, EffectLoadCallback onLoad = {});
  void Start(engine::Transform& target, EffectLoadCallback onLoad = {});
  EffectObject& SetDuration(float seconds);
  void SetPos(engine::Vector3 position);
  // Local Euler angles (0, angle, 0) on the holder.
  void SetAngle(float angle);
  void SetScale(float scale);
  void Stop();
  void StopImmediate();
  void Destroy();
  // The per-frame step; the manager's walk calls it.
  void Update(float dt);

 private:
  friend class EffectManager;
  void Create(std::shared_ptr<const Pellon::TDEffect> row, engine::Transform* root);
  void TakeOver(EffectObject& old);
  bool CheckStale(const char* call) const;
  void StartInternal(EffectLoadCallback onLoad);
  void CheckLoading();
  void InstantiateModel(const engine::SceneObject& source);
  void MoveToNextState();
  void Show();
  void Hide();
  // Its systems leave the manager's budget (an effect of priority 2 never entered it).
  void LeaveBudget();
  int32_t Priority() const;

  // With the public fields above, the object's first 64 bytes: all that a step, a show and a
  // stop read (an over-aligned type would cost an aligned allocation at every play). The bound
  // and callback flags mirror m_Target.hasTransform and m_OnLoadCallback, so a step of a
  // settled effect reads nothing else.
  EffectStates m_State = EffectStates::Initial;
  float m_StateElapsed = 0;
  float m_Duration = 0;
  bool m_IsCache = false;
  bool m_Stale = false;
  bool m_Bound = false;
  bool m_HasOnLoad = false;
  // The budget's key: its first particle system.
  engine::ParticleSystem* m_FirstSystem = nullptr;
  std::shared_ptr<const Pellon::TDEffect> m_Config;
  // Next: what a stop and the walk's removal of an expired effect read.
  // Its node in the manager's active list, and its neighbours among the active objects of its
  // id in admission order (the index by id).
  std::list<EffectObjectPtr>::iterator m_ActiveIt;
  EffectObject* m_PrevSameId = nullptr;
  EffectObject* m_NextSameId = nullptr;
  std::vector<engine::ParticleSystem*> m_ParticleSystems;
  // The rest: read at a load, a start or a take-over.
  std::vector<engine::Ref<engine::ParticleSystem>> m_ParticleRefs;
  EffectTarget m_Target;
  EffectLoadCallback m_OnLoadCallback;
  std::shared_ptr<Tolvane::LoadAssetOperation> m_AsyncLoadOp;
  std::string m_AssetBundlePath;
  std::string m_AssetName;
  uint32_t m_Generation = 0;
};

// The manager's active list as callers see it: a list of shared objects, read as before. Edits
// made through it from outside the manager are counted, so the index by id is rebuilt from the
// list before its next use instead of following links to objects no longer listed.
class EffectList {
 public:
  using List = std::list<EffectObjectPtr>;
  using value_type = EffectObjectPtr;
  using size_type = List::size_type;
  using iterator = List::const_iterator;
  using const_iterator = List::const_iterator;

  iterator begin() const { return m_List.begin(); }
  iterator end() const { return m_List.end(); }
  size_type size() const { return m_List.size(); }
  bool empty() const { return m_List.empty(); }
  const EffectObjectPtr& front() const { return m_List.front(); }
  const EffectObjectPtr& back() const { return m_List.back(); }

  void push_back(EffectObjectPtr e) {
    ++m_Edits;
    m_List.push_back(std::move(e));
  }
  void push_front(EffectObjectPtr e) {
    ++m_Edits;
    m_List.push_front(std::move(e));
  }
  void pop_front() {
    ++m_Edits;
    m_List.pop_front();
  }
  void pop_back() {
    ++m_Edits;
    m_List.pop_back();
  }
  iterator erase(iterator it) {
    ++m_Edits;
    return m_List.erase(it);
  }
  void clear() {
    ++m_Edits;
    m_List.clear();
  }

 private:
  friend class EffectManager;
  List m_List;
  uint64_t m_Edits = 0;
};

class EffectManager : public ManagerTemplate<EffectManager> {
  ENGINE_COMPONENT(EffectManager, "EffectManager", ManagerTemplate<EffectManager>)

 public:
  EffectManager() = default;

  // How the particle budget and Find look objects up: by index (the default) or by walking
  // the lists (kept to measure against).
  enum class Lookup : uint8_t { Indexed, Linear };

  std::string effectBundlePath = "effect/{0}";
  int32_t EFFECT_POOL_SIZE = 500;
  int32_t EFFECT_PLAY_MAX = 7000;
  int32_t PARTICLE_SYSTEM_COUNT = 50000;
  Lookup lookup = Lookup::Indexed;

  // Objects being stepped in order of admission, expired ones kept for reuse (oldest first),
  // and those asked for while the walk runs.
  EffectList activeEffects;
  std::list<EffectObjectPtr> pool;
  std::vector<EffectObjectPtr> pending;
  bool updating = false;
  int32_t unimportantEffectsCount = 0;
  int32_t particleSystemCount = 0;

  // Null when refused: no row, the cap reached, or no manager.
  static EffectObjectPtr Play(int32_t id, engine::Vector3 position, engine::Quaternion rotation,
                              EffectLoadCallback onLoad);
  static EffectObjectPtr Play(int32_t id, engine::Vector3 position, engine::Quaternion rotation);
  static EffectObjectPtr Play(int32_t id, engine::Vector3 position, EffectLoadCallback onLoad);
  static EffectObjectPtr Play(int32_t id, engine::Vector3 position);
  static EffectObjectPtr Play(int32_t id, engine::Transform& target, EffectLoadCallback onLoad);
  static EffectObjectPtr Play(int32_t id, engine::Transform& target);
  // The first active object of that id, whatever its state.
  static EffectObjectPtr Find(int32_t effectID);
  static void CacheEffect(int32_t id, int32_t count);
  static void SetMaxEffectCount(int32_t count);
  // Destroys one non-playing active object and one pooled object of the id.
  static void ClearSpecialEffect(int32_t effectID);
  static void AddParticleSystems(const std::vector<engine::ParticleSystem*>& systems);
  static void RemoveParticleSystem(const std::vector<engine::ParticleSystem*>& systems);
  // Whether the array's first system is registered in the budget.
  bool IsRegistered(const std::vector<engine::ParticleSystem*>& systems) const;

  // Destroys every effect, active and pooled.
  static void Clear();
  // The handler of ExitScene and ClearEffectAll.
  static void Clear(GameEventTypes eventType, const engine::ValueList& args);
  // A restart drops the game-level handlers: take ExitScene and ClearEffectAll again.
  static void OnGameRestartHandler(GameEventTypes eventType, const engine::ValueList& args);

  // One walk of the active list (the per-frame step).
  void Step(float dt);

 protected:
  void InitManager() override;
  void OnStep() override;

 private:
  friend class EffectObject;
  static void RegisterClearHandlers();
  EffectObjectPtr FetchEffectObject(int32_t id);
  EffectObjectPtr Admit(int32_t id);
  bool RemoveALowPriorityEffect();
  void AddActive(const EffectObjectPtr& e);
  // Rebuilds the index by id, and between walks the walk's copy, when the active list was
  // edited from outside since they were last in step with it.
  void SyncIndex();
  void Unlinked(EffectObject& e);
  void ProcessExpired(const EffectObjectPtr& e);
  void ClearNow();
  EffectObject* FindObject(int32_t id);
  EffectObjectPtr FindShared(int32_t id);
  void Link(std::list<EffectObjectPtr>::iterator node);
  // RemoveParticleSystem of the array that starts with first and holds count systems.
  void RemoveSystems(engine::ParticleSystem* first, size_t count);
  // AddParticleSystems of systems, whose first entry the caller read already (a show reads
  // the array's own block only when over budget).
  void AddSystems(engine::ParticleSystem* first, const std::vector<engine::ParticleSystem*>& systems);
  // Whether the array whose first system this is is in the budget.
  bool Registered(const engine::ParticleSystem* first) const;
  static void Prefetch(const EffectObject& e);
  // The handle slots an update resolves, once the object's fields are in.
  static void PrefetchSlots(const EffectObject& e, const std::vector<engine::detail::SlotEntry>& slots);

  // The active objects of an id, first and last by admission order (linked through the
  // objects, so admitting and unlinking allocate nothing; an id keeps its entry once seen).
  // The links are followed only while the list holds no edit made from outside.
  struct IdChain {
    EffectObject* first = nullptr;
    EffectObject* last = nullptr;
  };
  std::unordered_map<int32_t, IdChain> m_ById;
  // Budget registrations: an array's first system and its length, open addressed so a
  // look-up reads one line however many arrays are registered.
  class Registrations {
   public:
    bool Contains(const void* key) const { return Slot(key) != nullptr; }
    // key must not be registered (callers asked Contains first).
    void Insert(const void* key, int32_t length);
    // The length registered with key, or 0 when it was not.
    int32_t Erase(const void* key);

   private:
    struct Entry {
      const void* key = nullptr;
      int32_t length = 0;
    };
    size_t Home(const void* key) const;
    const Entry* Slot(const void* key) const;
    std::vector<Entry> m_Entries;
    size_t m_Count = 0;
  };
  Registrations m_Registered;
  std::vector<engine::ParticleSystem*> m_LinearSystems;  // the linear form's list
  // The active objects in list order, as the walk reads them; in step with the list while
  // the index is.
  std::vector<EffectObjectPtr> m_Walk;
  static constexpr size_t kWalkAhead = 8;
  uint64_t m_IndexedEdits = 0;
  uint64_t m_WalkEdits = 0;
  bool m_ClearPending = false;
  size_t m_PendingAtClear = 0;
};
