#pragma once
// The portrait of several models in one picture: templates loaded one after the other, one
// instance of the first and modelCount of each further one, each placed, scaled and turned by
// its entry of the description's lists, tinted, and all playing "attack" once built.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "city/avatar_show.h"

// The group as the scripts describe it. Instance order is template order, the first
// template's single instance first; templates that failed to load add none, so later ones
// move up.
struct AvatarGroupVO {
  int32_t modelCount = 0;
  std::vector<engine::Vector3> avatar_posList;
  std::vector<engine::Vector3> avatar_scaleList;
  std::vector<engine::Vector3> avatar_rotationList;
  std::vector<std::string> avatar_nameList;
  // Bundles paired with the asset names; empty: "characters/display/{asset}" each.
  std::vector<std::string> avatar_pathList;
  std::vector<std::string> avatar_assetNameList;
};

class AvatarGroupShow final : public AvatarShowSet {
  ENGINE_COMPONENT(AvatarGroupShow, "AvatarGroupShow", AvatarShowSet)

 public:
  AvatarGroupShow() = default;

  void SetAvatarGroupVO(std::shared_ptr<AvatarGroupVO> vo) { avatarGroupVO = std::move(vo); }
  // Builds the group from the description; nothing when it names no asset (the group stays).
  void SetAvatarConfig();
  // Plays the state on the state machine of every instance's root object.
  void PlayAction(const std::string& action);
  // Content root position = its position at creation + offset.
  void SetAvatarPosAndScale(const engine::Vector3& offset, float scale) {
    SetAvatarPosAndScale(offset, engine::Vector3(scale, scale, scale));
  }
  void SetAvatarPosAndScale(const engine::Vector3& offset, const engine::Vector3& scale);
  void SetColorGray();
  void ReleaseAvatar();
  engine::SceneObject* ContextRoot() const { return m_ContextRoot ? &m_ContextRoot->owner() : nullptr; }
  const std::vector<engine::Ref<engine::SceneObject>>& avatarObject() const { return m_AvatarObj; }

  std::shared_ptr<AvatarGroupVO> avatarGroupVO;
  std::vector<engine::Ref<engine::SceneObject>> m_AvatarObj;
  std::vector<std::vector<engine::Ref<engine::SkinnedMeshRenderer>>> m_SkinnedMeshRenderers;
  std::vector<engine::Ref<engine::Animator>> m_Animator;
  std::function<void(AvatarGroupShow&)> onAvatarGeneraterFinish;
  std::function<void(AvatarGroupShow&)> onActionEndFinish;

 protected:
  void OnDestroyed() override;
  void ReleaseModels() override { ReleaseAvatar(); }

 private:
  engine::Routine LoadGroup(std::shared_ptr<AvatarGroupVO> vo);
  void AbandonLoads();
  void DestroyInstances();
  std::vector<std::shared_ptr<Tolvane::LoadAssetOperation>> loads_;
};
