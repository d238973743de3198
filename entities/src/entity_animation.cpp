// The animation operations of BaseEntity: animator parameters and states (calls made before
// the animator is ready wait and run once at readiness), and the skill clips loaded into 30
// slots of a mixing graph driven by the blender.
#include <algorithm>

#include "engine/animation.h"
#include "engine/scene_object.h"
#include "entities_log.h"
#include "entities/animation_blender.h"
#include "entities/base_entity.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"

namespace {
constexpr size_t kMaxDeferred = 64;
}

// AnimatorStep fills m_Animator after m_Ready is set, so both are tested. After a true result
// callers use m_Animator without a further null test.
bool BaseEntity::AnimatorValid() const {
  engine::Animator* a = m_Animator.get();
  return m_Ready && a && a->isInitialized();
}

void BaseEntity::Defer(std::function<void()> op) {
  // Entities that never get an animator would grow the queue without bound.
  if (m_DelayedAnimatorOps.size() >= kMaxDeferred) m_DelayedAnimatorOps.erase(m_DelayedAnimatorOps.begin());
  m_DelayedAnimatorOps.push_back(std::move(op));
}

void BaseEntity::ReplayDeferred() {
  // The queue is moved out first because a replayed setter can call Defer, which would otherwise
  // change the vector during the walk. With no valid animator the calls taken out are discarded.
  auto ops = std::move(m_DelayedAnimatorOps);
  m_DelayedAnimatorOps.clear();
  if (!AnimatorValid()) return;
  for (auto& op : ops) {
    // A replayed call can end the entity or its animator, so both are tested again before each
    // one.
    if (!alive() || !AnimatorValid()) return;
    op();
  }
}

// False also stands for an animator that isn't valid yet.
bool BaseEntity::GetAnimationBool(int32_t hash) { return AnimatorValid() && m_Animator->GetBool(hash); }

void BaseEntity::SetAnimationBool(int32_t hash, bool value) {
  if (AnimatorValid()) return m_Animator->SetBool(hash, value);
  // Before readiness the animator is not known yet: the call waits for it.
  if (m_Ready && !m_Animator) return;
  Defer([this, hash, value] { SetAnimationBool(hash, value); });
}

void BaseEntity::SetAnimationFloat(int32_t hash, float value) {
  // Once set-up is done and has found no animator, there is nothing to wait for and the call is
  // dropped. The setters below follow the same rule.
  if (m_Ready && !m_Animator) return;
  if (AnimatorValid()) return m_Animator->SetFloat(hash, value);
  Defer([this, hash, value] { SetAnimationFloat(hash, value); });
}

void BaseEntity::SetAnimationTrigger(int32_t hash) {
  if (m_Ready && !m_Animator) return;
  if (AnimatorValid()) return m_Animator->SetTrigger(hash);
  Defer([this, hash] { SetAnimationTrigger(hash); });
}

// Needs only the animator ref, not AnimatorValid(). A call made before AnimatorStep has found the
// animator is lost, not queued.
void BaseEntity::PlayAction(std::string_view state) {
  if (engine::Animator* a = m_Animator.get()) a->Play(state);
}

void BaseEntity::PlayAdditveHit() {
  if (m_Ready && !m_Animator) return;
  if (AnimatorValid()) return m_Animator->Play("Hurt", 1, 0);
  Defer([this] { PlayAdditveHit(); });
}

void BaseEntity::PlayDeadAnimation() {
  if (m_Ready && !m_Animator) return;
  if (AnimatorValid()) return m_Animator->CrossFade("Dead", 0.2f);
  Defer([this] { PlayDeadAnimation(); });
}

void BaseEntity::StopDeadAnimation() {
  if (m_Ready && !m_Animator) return;
  if (AnimatorValid()) return m_Animator->Play("Idle", 0);
  Defer([this] { StopDeadAnimation(); });
}

// The old graph is destroyed before the new controller goes in. Without an animator the controller
// isn't kept for later.
void BaseEntity::SetAnimatorController(std::shared_ptr<engine::AnimatorController> controller) {
  engine::Animator* a = m_Animator.get();
  if (!a) return;
  a->DestroyGraph();
  a->SetController(std::move(controller));
}

// ---- skill clips ----

void BaseEntity::BuildSkillGraph() {
  // A valid graph is kept, so a repeated call doesn't lose connected clips. SetSkillAction stores
  // no clip without a valid graph, so this has to come first. The blender shares the mixer whose
  // inputs CheckSkillClipLoading fills.
  if (m_SkillGraph && m_SkillGraph->IsValid()) return;
  m_SkillGraph = engine::PlayableGraph::Create(owner().name() + " skills");
  m_SkillMixer = m_SkillGraph->CreateMixer(kSkillSlots);
  m_SkillBlender = std::make_shared<AnimationBlenderBehaviour>();
  m_SkillBlender->mixerPlayable = m_SkillMixer;
  m_SkillGraph->AddBehaviour(m_SkillBlender);
}

// Null before SetSkillAction has created the array, or for a slot out of range.
const BaseEntity::SkillAnimationEntry* BaseEntity::SkillSlot(int32_t slot) const {
  if (!m_SkillAnimations || slot < 0 || slot >= kSkillSlots) return nullptr;
  return &(*m_SkillAnimations)[static_cast<size_t>(slot)];
}

void BaseEntity::EmptySkillSlot(SkillAnimationEntry& entry) {
  entry.clipName.clear();
  // The playable is destroyed before its load operation is unloaded, so it doesn't outlast the
  // clip it plays.
  if (entry.loaded && entry.clipPlayable) entry.clipPlayable->Destroy();
  entry.clipPlayable.reset();
  entry.loaded = false;
  if (entry.loadClipOperation) entry.loadClipOperation->Unload();
  entry.loadClipOperation.reset();
}

void BaseEntity::SetSkillAction(int32_t skillIndex, int32_t actionIndex, const std::string& clipName) {
  if (!m_SkillAnimations) m_SkillAnimations = std::make_unique<std::array<SkillAnimationEntry, kSkillSlots>>();
  if (!m_SkillGraph || !m_SkillGraph->IsValid()) return;
  const int32_t slot = skillIndex * MAX_ACTION_NUM_PER_SKILL + actionIndex;
  // Skill 1 starts at slot MAX_ACTION_NUM_PER_SKILL. The action index needs its own limit, because
  // one that is too high would land in the next skill's slots and still pass the slot test.
  if (skillIndex < 0 || actionIndex < 0 || actionIndex >= MAX_ACTION_NUM_PER_SKILL || slot >= kSkillSlots) {
    entities_log::Warn("[BaseEntity] " + owner().name() + ": no skill slot " + std::to_string(skillIndex) + "," +
                           std::to_string(actionIndex));
    return;
  }
  SkillAnimationEntry& entry = (*m_SkillAnimations)[static_cast<size_t>(slot)];
  // Asking for the clip a slot already has keeps it, whether loaded or still loading; another name
  // empties the slot first.
  if (!entry.clipName.empty() && entry.clipName == clipName) return;
  EmptySkillSlot(entry);
  entry.clipName = clipName;
  entry.loaded = false;
  entry.loadClipOperation =
      Tolvane::ResourceManager::LoadAssetAsync("anims/" + clipName + ".bundle", clipName, engine::AssetKind::AnimationClip);
}

// Made to be called repeatedly: true while clips are still loading, false once none is pending.
// Each call connects the clips that have arrived, so a slow one doesn't hold up the rest. With no
// animator the answer is true.
bool BaseEntity::CheckSkillClipLoading() {
  if (!m_Animator) return true;
  if (!m_SkillAnimations) return false;
  bool pending = false;
  for (size_t i = 0; i < m_SkillAnimations->size(); ++i) {
    SkillAnimationEntry& entry = (*m_SkillAnimations)[i];
    if (entry.clipName.empty() || entry.loaded || !entry.loadClipOperation) continue;
    if (!entry.loadClipOperation->IsAllDone()) {
      pending = true;
      continue;
    }
    auto clip = entry.loadClipOperation->GetAsset<engine::AnimationClip>();
    if (!clip) {
      // A missing clip bundle leaves the slot empty; the other slots go on.
      entities_log::Warn("[BaseEntity] " + owner().name() + ": skill clip " + entry.clipName + " did not load");
      EmptySkillSlot(entry);
      continue;
    }
    entry.clipPlayable = std::make_shared<engine::AnimationClipPlayable>(clip);
    // The mixer input has the same number as the slot, which lets the blender address clips by
    // slot.
    if (m_SkillMixer) m_SkillMixer->Connect(entry.clipPlayable, static_cast<int>(i));
    entry.loaded = true;
  }
  if (pending) return true;
  entities_log::Info("Skill Anim Load Finished.");
  return false;
}

namespace {
int32_t SlotOf(int32_t skill, int32_t action) { return skill * BaseEntity::MAX_ACTION_NUM_PER_SKILL + action; }
}  // namespace

void BaseEntity::PlaySkillAction(int32_t skillIndex, int32_t actionIndex) {
  if (!m_SkillAnimations || !AnimatorValid()) return;
  // Movement stops before the slot is tested, so the entity halts even when the clip isn't loaded.
  StopMove();
  const int32_t slot = SlotOf(skillIndex, actionIndex);
  const SkillAnimationEntry* entry = SkillSlot(slot);
  if (!entry || !entry->loaded || !m_SkillBlender) return;
  m_SkillBlender->Play(slot);
  m_SkillGraph->Play();
  m_LastSkillActionSlot = slot;
}

void BaseEntity::CrossFadeSkillAction(int32_t skillIndex, int32_t actionIndex, float crossFadeTime) {
  if (!m_SkillAnimations || !AnimatorValid()) return;
  StopMove();
  const int32_t slot = SlotOf(skillIndex, actionIndex);
  const SkillAnimationEntry* entry = SkillSlot(slot);
  if (!entry || !entry->loaded || !m_SkillBlender) return;
  // The fade starts from the slot the blender holds as current. With a time of 0.2, after 0.05 the
  // new slot has weight 0.25 and the old one 0.75.
  m_SkillBlender->CrossFade(slot, crossFadeTime);
  m_SkillGraph->Play();
  m_LastSkillActionSlot = slot;
}

void BaseEntity::StopSkillAction() {
  // -1 means no skill action has started since the last stop. The graph is only stopped, so its
  // clips stay connected for the next play.
  if (m_LastSkillActionSlot == -1) return;
  if (m_SkillGraph) m_SkillGraph->Stop();
  m_LastSkillActionSlot = -1;
}

void BaseEntity::UnloadAllSkillClips() {
  // The slots are emptied while the graph still exists, and the graph goes afterwards. A second
  // call finds nothing left, so OnRemove and OnDestroyed can both make it.
  if (m_SkillAnimations) {
    for (auto& entry : *m_SkillAnimations) EmptySkillSlot(entry);
    m_SkillAnimations.reset();
  }
  if (m_SkillGraph && m_SkillGraph->IsValid()) m_SkillGraph->Destroy();
  m_SkillGraph.reset();
  m_SkillMixer.reset();
  m_SkillBlender.reset();
}
