/*
 * Shows a group of models together: one instance of the first template and modelCount instances of
 * each further one. SetAvatarConfig clears the old group and starts LoadGroup, which loads the
 * templates one by one, builds the instances under the content root, colours and places them,
 * starts "attack" and then reports through onAvatarGeneraterFinish. Templates, names and paths
 * share one index, while instances, renderer lists and placement lists share another. The pending
 * loads sit in loads_, so that a new configuration or the destruction can give them back.
 */
#include "city/avatar_group_show.h"

#include <utility>

#include "core/color_helper.h"
#include "core/layer.h"
#include "core/transform_util.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/resources.h"
#include "resources/resource_manager.h"
#include "ui/ui_bind.h"

namespace {

const engine::Color kShadowColor = engine::Color(engine::Rgba8(255, 255, 255, 0));

// A list shorter than what it is indexed by: one warning a build, naming the list.
void Short(bool& warned, const char* list, size_t have, size_t need, const char* what) {
  if (warned) return;
  warned = true;
  engine::Console::Current().Write(
      engine::Channel::Warning,
      engine::Format("AvatarGroupShow: {0} has {1} entries for {2} {3}", list, static_cast<int64_t>(have),
                     static_cast<int64_t>(need), what));
}

}  // namespace

void AvatarGroupShow::SetAvatarConfig() {
  if (!avatarGroupVO || avatarGroupVO->avatar_assetNameList.empty()) return;
  // The old group goes at once, before the new one has loaded; an empty name list returns earlier
  // and leaves the shown group as it is.
  DestroyInstances();
  onActionEndFinish = nullptr;
  AbandonLoads();
  StartRoutine(LoadGroup(avatarGroupVO));
}

void AvatarGroupShow::DestroyInstances() {
  m_SkinnedMeshRenderers.clear();
  for (const auto& ref : m_AvatarObj)
    if (auto* o = ref.get()) engine::DestroyNow(*o);
  m_AvatarObj.clear();
}

void AvatarGroupShow::AbandonLoads() {
  // The routine is stopped first, so that a suspended LoadGroup does not resume on loads that have
  // been given back.
  StopAllRoutines();
  for (const auto& op : loads_)
    if (op) op->Unload();
  loads_.clear();
}

// The pointer is taken by value: it lives in the routine's frame and keeps the lists, and the
// reference to the names below, valid across each wait even if avatarGroupVO is replaced.
engine::Routine AvatarGroupShow::LoadGroup(std::shared_ptr<AvatarGroupVO> vo) {
  const std::vector<std::string>& names = vo->avatar_assetNameList;
  std::vector<std::string> paths = vo->avatar_pathList;
  if (paths.empty())
    for (const auto& n : names) paths.push_back(engine::Format("characters/display/{0}", n));
  bool shortAssets = false;
  // Sized up front so that index k means the same template in the paths, names and loads; an entry
  // left null is skipped when building.
  loads_.assign(paths.size(), nullptr);
  for (size_t i = 0; i < paths.size(); ++i) {
    // A path without its asset name loads nothing: the template counts as failed.
    if (i >= names.size()) {
      Short(shortAssets, "avatar_assetNameList", names.size(), paths.size(), "bundle paths");
      continue;
    }
    loads_[i] = Tolvane::ResourceManager::LoadAssetAsync(paths[i], names[i], engine::AssetKind::Template, {}, 0);
    auto op = loads_[i];
    co_await op;
  }

  engine::Transform* content = m_ContextRoot.get();
  const int32_t layer = content ? content->owner().layer() : Layer::AVATAR_SHOW;
  bool shortNames = false;
  for (size_t k = 0; k < loads_.size(); ++k) {
    auto tmpl = loads_[k] ? loads_[k]->GetAsset<engine::TemplateAsset>() : nullptr;
    engine::SceneObject* original = tmpl ? tmpl->root() : nullptr;
    if (!original) continue;
    // With three templates and a modelCount of 4 this makes 1 + 4 + 4 = 9 instances. A modelCount
    // of 0 or less leaves only the first template's.
    const int32_t count = k == 0 ? 1 : vo->modelCount;
    for (int32_t n = 0; n < count; ++n) {
      engine::Ref<engine::SceneObject> made = engine::Instantiate(*original);
      engine::SceneObject* obj = made.get();
      if (!obj) continue;
      obj->transform().SetParent(content, false);
      TransformUtil::ResetPRS(obj->transform());
      if (k < vo->avatar_nameList.size())
        obj->SetName(vo->avatar_nameList[k]);
      else
        Short(shortNames, "avatar_nameList", vo->avatar_nameList.size(), k + 1, "templates");
      UITools::SetSceneObjectLayer(obj, layer);
      m_AvatarObj.push_back(made);
    }
  }

  for (const auto& ref : m_AvatarObj) {
    // Added even for an instance that is gone, so that list n belongs to instance n.
    auto& list = m_SkinnedMeshRenderers.emplace_back();
    if (auto* o = ref.get())
      for (auto* r : o->GetComponentsBelow<engine::SkinnedMeshRenderer>(true)) list.emplace_back(r);
  }
  SetColorGray();
  for (const auto& list : m_SkinnedMeshRenderers)
    for (const auto& ref : list)
      if (auto* r = ref.get())
        if (auto m = r->material()) m->SetColor("_ShadowColor", kShadowColor);
  for (const auto& ref : m_AvatarObj)
    if (auto* o = ref.get())
      for (auto* r : o->GetComponentsBelow<engine::MeshRenderer>(true))
        if (auto m = r->material()) m->SetColor("_ShadowColor", kShadowColor);

  // An instance past the end of a placement list keeps the reset pose of that list.
  bool shortPos = false, shortScale = false, shortRot = false;
  // Placement goes by instance, not by template: in the group of nine, entry 0 is the first
  // template's, 1 to 4 the second's and 5 to 8 the third's.
  const size_t instances = m_AvatarObj.size();
  for (size_t n = 0; n < instances; ++n) {
    engine::SceneObject* o = m_AvatarObj[n].get();
    if (!o) continue;
    if (n < vo->avatar_posList.size())
      o->transform().SetLocalPosition(vo->avatar_posList[n]);
    else
      Short(shortPos, "avatar_posList", vo->avatar_posList.size(), instances, "instances");
    if (n < vo->avatar_scaleList.size())
      o->transform().SetLocalScale(vo->avatar_scaleList[n]);
    else
      Short(shortScale, "avatar_scaleList", vo->avatar_scaleList.size(), instances, "instances");
    if (n < vo->avatar_rotationList.size())
      o->transform().SetLocalEulerAngles(vo->avatar_rotationList[n]);
    else
      Short(shortRot, "avatar_rotationList", vo->avatar_rotationList.size(), instances, "instances");
  }

  PlayAction("attack");
  // The loads are given back before the callback, which may close the page.
  for (const auto& op : loads_)
    if (op) op->Unload();
  loads_.clear();
  if (onAvatarGeneraterFinish) {
    // Called through a copy, because the callback may assign a new function to the member while it
    // runs.
    auto fn = onAvatarGeneraterFinish;
    fn(*this);
  }
}

void AvatarGroupShow::PlayAction(const std::string& action) {
  // Collected anew on each call, so the list follows the current instances. The Animator must sit
  // on the instance's own object; one further down is not found.
  m_Animator.clear();
  for (const auto& ref : m_AvatarObj)
    if (auto* o = ref.get())
      if (auto* a = o->GetComponent<engine::Animator>()) m_Animator.emplace_back(a);
  m_ActionName = action;
  for (const auto& ref : m_Animator)
    if (auto* a = ref.get()) a->Play(action);
}

void AvatarGroupShow::SetAvatarPosAndScale(const engine::Vector3& offset, const engine::Vector3& scale) {
  if (auto* c = m_ContextRoot.get()) {
    // The offset is added to the position saved at creation, so repeated calls do not add up.
    c->SetLocalPosition(m_ContextOrginPos + offset);
    c->SetLocalScale(scale);
  }
}

void AvatarGroupShow::SetColorGray() {
  // Applies the flag as it stands now: after changing m_IsColorGary this has to be called again.
  // Mesh renderers keep their colour.
  const engine::Color c = m_IsColorGary ? ColorHelper::gray : ColorHelper::dialogNormalColor;
  for (const auto& list : m_SkinnedMeshRenderers)
    for (const auto& ref : list)
      if (auto* r = ref.get())
        if (auto m = r->material()) m->SetColor("_Color", c);
}

void AvatarGroupShow::ReleaseAvatar() {
  if (m_AvatarID <= 0) return;
  m_AvatarObj.clear();
  m_SkinnedMeshRenderers.clear();
  m_AvatarID = 0;
}

void AvatarGroupShow::OnDestroyed() {
  // Goes before the base teardown, so that no load routine is left to build models into a set
  // being taken apart.
  AbandonLoads();
  AvatarShowSet::OnDestroyed();
}
