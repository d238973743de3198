#pragma once
// Live 3-D portraits on UI pages: a model loaded, lit and animated in a small set far from the
// game world, whose camera renders it into a texture that a raw image on the page shows.
//
// Every set registers with the client's AvatarShowManager, which parents it under the shared
// avatar root (on layer 9) and stands it 100 units below the one before. Each set's own light
// is on only while its own camera culls and renders, so sets sharing layer 9 never light one
// another. Main thread only; the loaders resume on later frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/singleton.h"
#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/render_phase.h"
#include "engine/render_texture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "resources/load_operation.h"

namespace engine {
class TypeRegistry;
}
namespace Pellon {
class TDRole;
class TDHero;
class TDArmy;
class TDKingdomResource;
}  // namespace Pellon

// The world's three camera notices as one subscription, dropped by Reset (or the token's end).
enum class RenderNotice { BeforeCull, BeforeRender, AfterRender };
class RenderNoticeToken {
 public:
  RenderNoticeToken() = default;
  static RenderNoticeToken Subscribe(std::function<void(RenderNotice, engine::Camera&)> fn);
  RenderNoticeToken(RenderNoticeToken&& o) noexcept { *this = std::move(o); }
  RenderNoticeToken& operator=(RenderNoticeToken&& o) noexcept;
  ~RenderNoticeToken() { Reset(); }
  void Reset();

 private:
  engine::RenderState* state_ = nullptr;
  int ids_[3] = {0, 0, 0};
};

// The client's shared avatar root, published by whoever makes it (the game's constant
// container); the portrait sets go under it.
struct AvatarRootSlot {
  engine::Ref<engine::Transform> root;
};

// The camera's grayscale screen effect: a switch and the ramp offset it reads.
class GrayscaleEffect final : public engine::Component {
  ENGINE_COMPONENT(GrayscaleEffect, "GrayscaleEffect", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<GrayscaleEffect>& t) { t.Field("rampOffset", &GrayscaleEffect::rampOffset); }
  float rampOffset = 0;
};

// Keeps the portrait sets apart under the avatar root: counts them, hands each its height,
// and hides the root once none is left.
class AvatarShowManager final : public ManagerTemplate<AvatarShowManager> {
  ENGINE_COMPONENT(AvatarShowManager, "AvatarShowManager", ManagerTemplate<AvatarShowManager>)

 public:
  AvatarShowManager() = default;

  // The shared avatar root's object, fetched on first use; null while none is published.
  engine::SceneObject* avatarShowRoot();
  void AddAvatarShow(engine::Transform* root);
  void RemoveAvatarShow();
  // Switches the shared light (when there is one).
  void enableLight(bool on);
  // A shared directional light of that name under the root (nothing assigns it to m_Light).
  engine::SceneObject* CreateLight(const std::string& name);

  engine::Ref<engine::SceneObject> m_Root;
  engine::Vector3 m_NextFreePos{-1000, -1000, -1000};
  int32_t m_AvatarCount = 0;
  engine::Ref<engine::Light> m_Light;
  engine::Ref<engine::Light> m_Light2;

 protected:
  void InitManager() override {}
};

// What every portrait renders through: its set root, camera, the raw image that shows the
// texture, the content root, and the pooled texture the camera renders into, sized from the
// image (or the custom size) times the scale.
class AvatarRenderTarget : public engine::Component {
  ENGINE_COMPONENT(AvatarRenderTarget, "AvatarRenderTarget", engine::Component)

 public:
  AvatarRenderTarget() = default;
  static void Describe(engine::TypeBuilder<AvatarRenderTarget>& t);

  engine::RenderTexture* texture() const { return m_RendererTexture.get(); }

  engine::Ref<engine::Transform> m_3DRoot;
  engine::Ref<engine::Camera> m_Camera;
  engine::Ref<engine::RawImage> m_Image;
  engine::Ref<engine::Transform> m_ContextRoot;
  float m_TextureScale = 1.5f;
  bool m_UseCustomRTSize = false;
  engine::Vector2 m_CustomRTSize{1125, 750};
  std::shared_ptr<engine::RenderTexture> m_RendererTexture;

 protected:
  // Takes a pooled texture of the image's size (or the custom one) times the scale, renders the
  // camera into it and shows it on the image (enabled). The texture held before goes back
  // first, so a second call never leaves one out of the pool. `who` names the portrait in the
  // error line of a scale that gives no texture size.
  void TakeTexture(const char* who);
  // The camera stops rendering into the texture, which goes back to the pool.
  void GiveTextureBack();
};

// What a portrait set shares between the single model and the group: besides what it renders
// through, its light, the creation and release steps and the content root's placement.
class AvatarShowSet : public AvatarRenderTarget {
  ENGINE_COMPONENT(AvatarShowSet, "AvatarShowSet", AvatarRenderTarget)

 public:
  AvatarShowSet() = default;
  static void Describe(engine::TypeBuilder<AvatarShowSet>& t);

  // The texture step of creation: a pooled texture of the image's size (or the custom one)
  // times the scale, shown on the image and rendered into by the camera. A second call gives
  // the first texture back before it takes the new one.
  void InitTextureScale();
  void SetRawImage(engine::RawImage* image);
  void SetCamera(engine::Camera* camera);
  // The camera's grayscale effect on or off; enabling sets its ramp offset.
  void SetGray(bool enable, float rampOffset);

  void SetAvatarPos(const engine::Vector3& pos);
  void SetScale(const engine::Vector3& scale);
  void SetScale(float s) { SetScale(engine::Vector3(s, s, s)); }
  void SetAvatarAngleY(float angle) { SetAvatarAngle(0, angle, 0); }
  void SetAvatarAngle(float x, float y, float z);
  void RevertOrgAvatarAngleY();

  engine::RawImage* image() const { return m_Image.get(); }
  int32_t GetAvatarID() const { return m_AvatarID; }
  void SetIsPlayerShow(bool flag) { m_IsPlayerShow = flag; }
  bool isActionEnd() const { return m_IsActionEnd; }
  bool isColorGray() const { return m_IsColorGary; }
  void set_isColorGray(bool v) { m_IsColorGary = v; }

  engine::Ref<engine::Light> m_Light;
  bool m_IsColorGary = false;
  std::string m_ActionName;
  engine::Vector3 m_ContextOrginPos;
  engine::Vector3 m_ContextOrginAngles;
  int32_t m_AvatarID = 0;
  bool m_IsPlayerShow = false;
  bool m_IsActionEnd = true;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
  // The model's own release, before the set goes.
  virtual void ReleaseModels() {}

 private:
  void OnCameraNotice(RenderNotice notice, engine::Camera& camera);
  RenderNoticeToken lightNotices_;
};

// One model in a portrait set, chosen by name and replaced by the next name.
class AvatarShow final : public AvatarShowSet {
  ENGINE_COMPONENT(AvatarShow, "AvatarShow", AvatarShowSet)

 public:
  AvatarShow() = default;
  static void Describe(engine::TypeBuilder<AvatarShow>& t);

  // Shows the named model instead of the current one (an empty name is ignored): the current
  // model goes at once, loads still running are abandoned and onActionEndFinish is cleared.
  void SetAvatarConfig(const std::string& avatarStr);
  // The bundle of later models instead of "characters/" + name; empty returns to that.
  void SetAvatarResPath(const std::string& path) { m_ResPath = path; }
  const std::string& avatarStr() const { return m_AvatarStr; }
  engine::SceneObject* avatarObject() const { return m_AvatarObj.get(); }
  // Plays the state on the model; before the model has loaded only the name is kept and the
  // loader plays it.
  void PlayAction(const std::string& action);
  // Adds one more relic table model from the four relic constants.
  void LoadStoneTable();
  void SetAvatarPosAndScale(const engine::Vector3& offset, float scale) {
    SetAvatarPosAndScale(offset, engine::Vector3(scale, scale, scale));
  }
  void SetAvatarPosAndScale(const engine::Vector3& offset, const engine::Vector3& scale);
  // Main colour of each skinned mesh's own material: gray when isColorGray, else normal.
  void SetColorGray();
  void ReleaseAvatar() {}
  // "_Ambient" of the model's meshes to the portrait colour (nothing calls it yet).
  void ClearShadow();

  std::string m_ResPath;
  std::string m_AvatarStr;
  engine::Ref<engine::SceneObject> m_AvatarObj;
  engine::Ref<engine::Animator> m_Animator;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> m_SkinnedMeshRenderers;
  engine::Ref<engine::SceneObject> table;
  std::function<void(engine::SceneObject*)> ClearRelicPRS;
  std::function<void()> onAvatarGeneraterFinish;
  std::function<void()> onActionEndFinish;

 protected:
  void OnStep() override;
  void OnDestroyed() override;

 private:
  engine::Routine LoadAvatar(std::string name);
  void AbandonLoad();
  std::shared_ptr<Tolvane::LoadAssetOperation> load_;
};

// A portrait that does not register with the manager: it stands at its own free position under
// the avatar root and renders into "Watch3DTexture".
class AvatarBattleShow final : public AvatarRenderTarget {
  ENGINE_COMPONENT(AvatarBattleShow, "AvatarBattleShow", AvatarRenderTarget)

 public:
  AvatarBattleShow() = default;
  static void Describe(engine::TypeBuilder<AvatarBattleShow>& t);

  engine::Camera* GetCamera() const { return m_Camera.get(); }
  void InitRenderToTexture();

  engine::Ref<engine::SceneObject> m_Root;
  engine::Vector3 m_NextFreePos{-2000, -2000, -2000};

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
};

// Which model belongs to a config id, and how to play an action on any kind of model.
class AvatarUtil {
 public:
  // Config id / 1,000,000.
  enum class AvatarType : int32_t {
    Role = 101,
    Hero = 102,
    Army = 103,
    Monster = 104,
    Building = 108,
    KingdomResources = 201,
    KingdomArmyLine = 203,
  };

  AvatarUtil() = delete;
  static bool IsRoleByAvatarId(int32_t configId) { return configId >= 101000000 && configId < 102000000; }
  // Both names cleared, then filled from the id's row; true when a bundle name was found. A
  // missing row logs the table's missing-key line.
  static bool GetAvatarPrefab(int32_t configId, std::string& abName, std::string& assetName, AvatarType& avatarType,
                              bool isEnamy);
  // The group baked animator on the object, else a baked animator on it or an active
  // descendant, else its first state machine; nothing for none.
  static void PlayAction(engine::SceneObject* avatar, std::string_view actionName);
};

// Table rows to a bundle and asset name.
class Extensions {
 public:
  Extensions() = delete;
  static void GetAsset(const Pellon::TDRole& row, bool isEmamy, std::string& abName, std::string& assetName);
  static void GetAsset(const Pellon::TDHero& row, bool isEmamy, std::string& abName, std::string& assetName);
  static void GetAsset(const Pellon::TDArmy& row, bool isEmamy, std::string& abName, std::string& assetName);
  static void GetAsset(const Pellon::TDKingdomResource& row, bool isEmamy, std::string& abName,
                       std::string& assetName);
};

void RegisterAvatarShowTypes(engine::TypeRegistry& registry);
