/*
 * Renders 3D models into UI images: a set has a root under one shared object, and a camera that
 * fills a pooled texture shown by a RawImage. AvatarShowManager places the sets one below another
 * and switches the shared object off when its count reaches zero. AvatarRenderTarget sizes, takes
 * and returns the texture; AvatarShowSet adds the set's light and its set-up and teardown, and
 * AvatarShow an asynchronously loaded model. AvatarBattleShow works without the manager.
 * AvatarUtil and Extensions turn a config id into the bundle and asset names of a model.
 */
#include "city/avatar_show.h"

#include <cmath>
#include <utility>

#include "city/avatar_group_show.h"
#include "city/gpu_animator.h"
#include "core/color_helper.h"
#include "core/layer.h"
#include "core/transform_util.h"
#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/rect_transform.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "entities/scene_components.h"
#include "resources/resource_manager.h"
#include "tables/td_army.h"
#include "tables/td_const_table.h"
#include "tables/td_hero.h"
#include "tables/td_lord.h"
#include "tables/td_kingdom.h"
#include "ui/ui_bind.h"

namespace {

constexpr int32_t kAvatarMask = 1 << Layer::AVATAR_SHOW;  // 512
// Pooled textures are refused beyond this side, as the packer refuses bigger images.
constexpr double kMaxTextureSide = 8192;

void ConsoleError(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }

void SetHierarchyLayer(engine::SceneObject* go, int32_t layer) {
  if (go) Pellon::EngineUtils::SetLayer(go, layer);
}

// (scale × width) × (scale × height), each truncated towards zero. A product that is no
// texture side (not finite, below 1 or beyond the pool's limit) is reported and the default
// portrait size taken instead, so a bad scale never reaches an integer cast.
std::pair<int32_t, int32_t> TextureSize(const char* who, float scale, engine::Vector2 size) {
  const double w = std::trunc(static_cast<double>(scale) * size.x);
  const double h = std::trunc(static_cast<double>(scale) * size.y);
  // Written as a negated "all in range" because every comparison with NaN is false, so NaN ends up
  // here as well. A scale of 1.5 on 750 × 500.5 passes and gives 1125 × 750, the 750.75 being cut.
  if (!(w >= 1 && w <= kMaxTextureSide && h >= 1 && h <= kMaxTextureSide)) {
    ConsoleError(engine::Format("{0}: m_TextureScale {1} × size ({2}, {3}) is no texture size; using 1687 × 1125", who,
                                scale, size.x, size.y));
    return {1687, 1125};
  }
  return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

// The size the texture step works from: the custom one when asked for, else the image's
// rectangle unless it is thinner than 2 units either way.
engine::Vector2 SourceSize(bool useCustom, engine::Vector2 custom, engine::RawImage* image) {
  if (useCustom || !image) return custom;
  engine::RectTransform* rt = image->owner().rectTransform();
  if (!rt) return custom;
  const engine::Rect r = rt->rect();
  if (r.width < 2 || r.height < 2) return custom;
  return {r.width, r.height};
}

// "a/b/tower.prefab" gives "tower". A name that starts with its only dot gives an empty string,
// unlike LastPart of the animation player.
std::string FileNameWithoutExtension(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  return std::string(path);
}

void SetCameraTarget(engine::Camera& cam, const std::shared_ptr<engine::RenderTexture>& t) {
  cam.targetTexture = engine::AssetRef<engine::RenderTexture>(t);
}
void ShowTexture(engine::RawImage& img, const std::shared_ptr<engine::RenderTexture>& t) {
  img.renderTexture = engine::AssetRef<engine::RenderTexture>(t);
}

}  // namespace

// ---- camera notices ----

RenderNoticeToken RenderNoticeToken::Subscribe(std::function<void(RenderNotice, engine::Camera&)> fn) {
  RenderNoticeToken t;
  // The state is remembered, so that Reset removes the listeners from the object they were added
  // to, even if another one is current by then.
  t.state_ = &engine::RenderState::Current();
  t.ids_[0] = t.state_->beforeCull.AddListener([fn](engine::Camera& c) { fn(RenderNotice::BeforeCull, c); });
  t.ids_[1] = t.state_->beforeRender.AddListener([fn](engine::Camera& c) { fn(RenderNotice::BeforeRender, c); });
  t.ids_[2] = t.state_->afterRender.AddListener([fn](engine::Camera& c) { fn(RenderNotice::AfterRender, c); });
  return t;
}

RenderNoticeToken& RenderNoticeToken::operator=(RenderNoticeToken&& o) noexcept {
  if (this == &o) return *this;
  // The token's own listeners are removed before it takes over the others; the source is left
  // without a state, so its Reset does nothing and each listener is removed once.
  Reset();
  state_ = std::exchange(o.state_, nullptr);
  for (int i = 0; i < 3; ++i) ids_[i] = std::exchange(o.ids_[i], 0);
  return *this;
}

void RenderNoticeToken::Reset() {
  if (!state_) return;
  state_->beforeCull.RemoveListener(ids_[0]);
  state_->beforeRender.RemoveListener(ids_[1]);
  state_->afterRender.RemoveListener(ids_[2]);
  state_ = nullptr;
}

// ---- manager ----

engine::SceneObject* AvatarShowManager::avatarShowRoot() {
  // Looked up on first use and kept. As long as the world's slot has no root this returns null and
  // the next call tries again, so callers have to cope with null.
  if (!m_Root) {
    engine::Transform* root = Tolvane::CurrentOrWorld<AvatarRootSlot>().root.get();
    if (!root) return nullptr;
    m_Root = engine::Ref<engine::SceneObject>(&root->owner());
    SetHierarchyLayer(m_Root.get(), Layer::AVATAR_SHOW);
  }
  return m_Root.get();
}

void AvatarShowManager::AddAvatarShow(engine::Transform* root) {
  // Counted even when the root is null or there is no shared object yet, since RemoveAvatarShow
  // counts down without knowing either.
  ++m_AvatarCount;
  engine::SceneObject* shared = avatarShowRoot();
  if (shared) shared->SetActive(true);
  if (!root) return;
  if (shared) root->SetParent(&shared->transform(), true);
  SetHierarchyLayer(&root->owner(), Layer::AVATAR_SHOW);
  // Each set lies 100 below the previous one, so the third is 200 below the first. The sets share
  // one layer, so distance is what keeps a neighbour out of a camera's view. Removing a set does
  // not raise the value again.
  m_NextFreePos.y -= 100;
  root->SetLocalPosition(m_NextFreePos);
  root->SetLocalEulerAngles(engine::Vector3::zero);
  root->SetLocalScale(engine::Vector3::one);
  if (auto* l = m_Light.get()) l->cullingMask = kAvatarMask;
  if (auto* l = m_Light2.get()) l->cullingMask = kAvatarMask;
}

void AvatarShowManager::RemoveAvatarShow() {
  --m_AvatarCount;
  if (m_AvatarCount < 0) {
    ConsoleError("没有成对释放AvatarShow");
    // Back to zero after a release too many; left at -1, the next set would bring the count to 0
    // and not to 1.
    m_AvatarCount = 0;
  }
  if (m_AvatarCount == 0)
    if (engine::SceneObject* shared = avatarShowRoot()) shared->SetActive(false);
}

void AvatarShowManager::enableLight(bool on) {
  // Called for its side effect: the first call finds the shared object and puts its whole
  // hierarchy on the portrait layer.
  avatarShowRoot();
  if (auto* l = m_Light.get()) l->SetEnabled(on);
}

engine::SceneObject* AvatarShowManager::CreateLight(const std::string& name) {
  engine::SceneObject* shared = avatarShowRoot();
  auto& go = engine::SceneObject::Create(name);
  // Without a shared object the light is still created, but stays unparented. Keeping local values
  // on parenting does not matter here, as position and angles are set right after.
  if (shared) go.transform().SetParent(&shared->transform(), false);
  go.SetLayer(Layer::AVATAR_SHOW);
  go.transform().SetLocalPosition(engine::Vector3::zero);
  go.transform().SetLocalEulerAngles(engine::Vector3(55, 0, 0));
  auto& light = go.AddComponent<engine::Light>();
  light.lightType = engine::LightType::Directional;
  light.intensity = 1.3f;
  light.bounceIntensity = 1;
  light.shadows = engine::LightShadows::Soft;
  light.renderMode = engine::LightRenderMode::ForcePixel;
  light.cullingMask = kAvatarMask;
  return &go;
}

// ---- what a portrait renders through ----

void AvatarRenderTarget::Describe(engine::TypeBuilder<AvatarRenderTarget>& t) {
  t.Field("m_3DRoot", &AvatarRenderTarget::m_3DRoot)
      .Field("m_Camera", &AvatarRenderTarget::m_Camera)
      .Field("m_Image", &AvatarRenderTarget::m_Image)
      .Field("m_ContextRoot", &AvatarRenderTarget::m_ContextRoot)
      .Field("m_TextureScale", &AvatarRenderTarget::m_TextureScale)
      .Field("m_UseCustomRTSize", &AvatarRenderTarget::m_UseCustomRTSize)
      .Field("m_CustomRTSize", &AvatarRenderTarget::m_CustomRTSize);
}

void AvatarRenderTarget::GiveTextureBack() {
  if (!m_RendererTexture) return;
  // The camera lets go first: once released, the pooled texture may be handed to another user, and
  // the camera would go on drawing into it.
  if (auto* cam = m_Camera.get()) SetCameraTarget(*cam, nullptr);
  engine::RenderTexture::ReleaseTemporary(m_RendererTexture);
  m_RendererTexture.reset();
}

void AvatarRenderTarget::TakeTexture(const char* who) {
  const engine::Vector2 size = SourceSize(m_UseCustomRTSize, m_CustomRTSize, m_Image.get());
  const auto [w, h] = TextureSize(who, m_TextureScale, size);
  // The old texture goes back only after the new size is known and before the new one is asked
  // for, so a set holds at most one pooled texture at a time.
  GiveTextureBack();
  m_RendererTexture = engine::RenderTexture::GetTemporary(w, h, 24);
  if (auto* cam = m_Camera.get()) SetCameraTarget(*cam, m_RendererTexture);
  if (auto* img = m_Image.get()) {
    ShowTexture(*img, m_RendererTexture);
    img->SetEnabled(true);
  }
}

// ---- the set ----

void AvatarShowSet::Describe(engine::TypeBuilder<AvatarShowSet>& t) { t.Field("m_Light", &AvatarShowSet::m_Light); }

void AvatarShowSet::OnCreated() {
  if (auto* root = m_3DRoot.get())
    if (auto* manager = AvatarShowManager::Instance()) manager->AddAvatarShow(root);
  if (auto* light = m_Light.get()) {
    light->cullingMask = kAvatarMask;
    // The set's own light starts off and is switched by the camera notices alone. A set without a
    // light does not subscribe at all.
    light->SetEnabled(false);
    lightNotices_ = RenderNoticeToken::Subscribe(
        [this](RenderNotice notice, engine::Camera& camera) { OnCameraNotice(notice, camera); });
  }
  InitTextureScale();
  if (auto* content = m_ContextRoot.get()) {
    // The authored pose of the content is kept as the reference for later: RevertOrgAvatarAngleY
    // restores the angles, and the group version offsets from the position.
    m_ContextOrginPos = content->localPosition();
    m_ContextOrginAngles = content->localEulerAngles();
  }
}

void AvatarShowSet::OnDestroyed() {
  // First of all, because the listeners hold a bare pointer to this set and must not fire once the
  // teardown has begun.
  lightNotices_.Reset();
  ReleaseModels();
  if (auto* manager = AvatarShowManager::Instance()) manager->RemoveAvatarShow();
  if (auto* root = m_3DRoot.get()) engine::Destroy(root->owner());
  GiveTextureBack();
}

void AvatarShowSet::OnCameraNotice(RenderNotice notice, engine::Camera& camera) {
  // The notices are raised for every camera that renders, so those of other cameras are dropped
  // here.
  if (&camera != m_Camera.get()) return;
  engine::Light* own = m_Light.get();
  AvatarShowManager* manager = AvatarShowManager::Instance();
  if (manager) manager->enableLight(false);
  // On for the notices before culling and before rendering, off after rendering, so that this
  // light does not fall on the sets other cameras draw on the same layer.
  if (own) own->SetEnabled(notice != RenderNotice::AfterRender);
}

// The name of the component's type goes into the size error. The temporary string lives until the
// call returns, so the pointer stays valid throughout.
void AvatarShowSet::InitTextureScale() { TakeTexture(std::string(type().fullName).c_str()); }

void AvatarShowSet::SetRawImage(engine::RawImage* image) {
  m_Image = engine::Ref<engine::RawImage>(image);
  // Shows the existing texture on the new image without measuring it; the size stays the one found
  // at the last InitTextureScale.
  if (image) ShowTexture(*image, m_RendererTexture);
}

void AvatarShowSet::SetCamera(engine::Camera* camera) {
  m_Camera = engine::Ref<engine::Camera>(camera);
  if (camera) SetCameraTarget(*camera, m_RendererTexture);
}

void AvatarShowSet::SetGray(bool enable, float rampOffset) {
  engine::Camera* cam = m_Camera.get();
  GrayscaleEffect* effect = cam ? cam->GetComponent<GrayscaleEffect>() : nullptr;
  if (!effect) return;
  effect->SetEnabled(enable);
  // Written only when switching on, so switching off keeps the last offset. Without a
  // GrayscaleEffect on the camera's object the whole call does nothing.
  if (enable) effect->rampOffset = rampOffset;
}

void AvatarShowSet::SetAvatarPos(const engine::Vector3& pos) {
  if (auto* c = m_ContextRoot.get()) c->SetLocalPosition(pos);
}
void AvatarShowSet::SetScale(const engine::Vector3& scale) {
  if (auto* c = m_ContextRoot.get()) c->SetLocalScale(scale);
}
void AvatarShowSet::SetAvatarAngle(float x, float y, float z) {
  if (auto* c = m_ContextRoot.get()) c->SetLocalEulerAngles(engine::Vector3(x, y, z));
}
void AvatarShowSet::RevertOrgAvatarAngleY() {
  // Restores all three angles saved at creation, not just the one around Y.
  if (auto* c = m_ContextRoot.get()) c->SetLocalEulerAngles(m_ContextOrginAngles);
}

// ---- single model ----

void AvatarShow::Describe(engine::TypeBuilder<AvatarShow>& t) {
  t.Field("m_ResPath", &AvatarShow::m_ResPath).Field("m_AvatarStr", &AvatarShow::m_AvatarStr);
}

// Replaces the model: the old one is destroyed at once, and the new one appears when its load
// ends. An empty name changes nothing. onActionEndFinish is dropped here, so it has to be set
// after this call, while onAvatarGeneraterFinish stays for the new model.
void AvatarShow::SetAvatarConfig(const std::string& avatarStr) {
  if (avatarStr.empty()) return;
  if (auto* model = m_AvatarObj.get()) {
    m_SkinnedMeshRenderers.clear();
    engine::DestroyNow(*model);
    m_AvatarObj = {};
  }
  m_AvatarStr = avatarStr;
  onActionEndFinish = nullptr;
  AbandonLoad();
  StartRoutine(LoadAvatar(avatarStr));
}

void AvatarShow::AbandonLoad() {
  // Stopped before the unload, so that a waiting LoadAvatar does not resume on an operation that
  // was given back.
  StopAllRoutines();
  // The abandoned load gives its bundle back; nothing else would.
  if (load_) load_->Unload();
  load_.reset();
}

// The name is taken by value because the routine outlives the call; a reference to the caller's
// string could dangle after the wait.
engine::Routine AvatarShow::LoadAvatar(std::string name) {
  // A set m_ResPath replaces the whole bundle path, while the asset name stays the given one.
  // Without it, "knight" is loaded from "characters/knight".
  const std::string bundle = m_ResPath.empty() ? engine::Format("characters/{0}", name) : m_ResPath;
  load_ = Tolvane::ResourceManager::LoadAssetAsync(bundle, name, engine::AssetKind::Template, {}, 0);
  auto op = load_;
  co_await op;
  auto tmpl = op->GetAsset<engine::TemplateAsset>();
  // Given back before the callback, which may replace the model or close the page.
  op->Unload();
  // Cleared so that a later AbandonLoad does not unload the same operation a second time; the
  // local copy keeps it alive until the routine ends.
  if (load_ == op) load_.reset();
  engine::SceneObject* original = tmpl ? tmpl->root() : nullptr;
  if (original) {
    m_AvatarObj = engine::Instantiate(*original);
    if (engine::SceneObject* model = m_AvatarObj.get()) {
      if (auto* group = model->GetComponent<ArrayObj>()) group->Hide();
      engine::Transform* content = m_ContextRoot.get();
      model->transform().SetParent(content, false);
      TransformUtil::ResetPRS(model->transform());
      if (ClearRelicPRS) ClearRelicPRS(model);
      // The model takes the content's layer, so that a camera already seeing the content sees the
      // model too; the portrait layer serves only when there is no content root.
      UITools::SetSceneObjectLayer(model, content ? content->owner().layer() : Layer::AVATAR_SHOW);
      m_SkinnedMeshRenderers.clear();
      for (auto* r : model->GetComponentsBelow<engine::SkinnedMeshRenderer>(true))
        m_SkinnedMeshRenderers.emplace_back(r);
      // An action asked for before the model arrived was only noted by PlayAction; it starts here.
      // It runs ahead of the callback, so an action the callback chooses comes last.
      if (!m_ActionName.empty()) PlayAction(m_ActionName);
      if (onAvatarGeneraterFinish) {
        auto fn = onAvatarGeneraterFinish;
        fn();
      }
    }
  }
}

void AvatarShow::PlayAction(const std::string& action) {
  // Fetched on the first action and kept. With no model yet nothing is found, but the name is
  // still recorded for LoadAvatar.
  if (!m_Animator)
    if (engine::SceneObject* model = m_AvatarObj.get()) m_Animator = engine::Ref<engine::Animator>(model->GetComponent<engine::Animator>());
  m_ActionName = action;
  if (auto* a = m_Animator.get()) a->Play(action);
}

void AvatarShow::OnStep() {
  if (!onActionEndFinish || m_ActionName.empty()) return;
  engine::Animator* a = m_Animator.get();
  if (!a || a->layerCount() == 0) return;
  const engine::AnimatorStateInfo state = a->CurrentState(0);
  // The end counts within 0.01 of one full run: a normalized time of 0.995 matches, 0.98 does not.
  // The state on layer 0 must also carry the requested name, so another state reaching its end is
  // not mistaken for the action.
  if (state.IsName(m_ActionName) && std::fabs(state.normalizedTime - 1) <= 0.01f) {
    // Emptied so that the callback runs once per action, and before the call, so that an action
    // started inside it keeps its name.
    m_ActionName.clear();
    // The callback may set another action or destroy the page: it runs last.
    auto fn = onActionEndFinish;
    fn();
  }
}

// Loads the table model named by the constant table and puts it under the content root, so it
// moves and turns with the avatar. The load is synchronous, unlike the avatar's, so the table is
// in place when this returns.
void AvatarShow::LoadStoneTable() {
  using Pellon::ConstType;
  using Pellon::TDConstTable;
  const std::string bundle = TDConstTable::QueryString(ConstType::RelicTablePath, "");
  const std::string asset = TDConstTable::QueryString(ConstType::RelicTableAssetName, "");
  const engine::Vector3 pos = TDConstTable::QueryVector3(ConstType::RelicTablePos);
  const engine::Vector3 scale = TDConstTable::QueryVector3(ConstType::RelicTableScale);
  auto tmpl = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundle, asset, engine::AssetKind::Template);
  if (!tmpl) return;
  if (engine::SceneObject* original = tmpl->root()) {
    table = engine::Instantiate(*original, m_ContextRoot.get(), false);
    if (engine::SceneObject* t = table.get()) {
      // The configured position and scale replace the template's own; its rotation is kept.
      t->transform().SetLocalPosition(pos);
      t->transform().SetLocalScale(scale);
      SetHierarchyLayer(t, Layer::AVATAR_SHOW);
    }
  }
  // Given back only after the instance has been made from the template.
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
}

void AvatarShow::SetAvatarPosAndScale(const engine::Vector3& offset, const engine::Vector3& scale) {
  if (auto* c = m_ContextRoot.get()) {
    // The offset is taken as the position itself, whereas AvatarGroupShow adds it to the content's
    // original position.
    c->SetLocalPosition(offset);
    c->SetLocalScale(scale);
  }
}

void AvatarShow::SetColorGray() {
  // LoadAvatar does not call this, so a newly loaded model keeps its material colours until a
  // caller applies the flag again.
  const engine::Color c = m_IsColorGary ? ColorHelper::gray : ColorHelper::dialogNormalColor;
  for (const auto& ref : m_SkinnedMeshRenderers)
    if (auto* r = ref.get())
      if (auto m = r->material()) m->SetColor("_Color", c);
}

void AvatarShow::ClearShadow() {
  for (const auto& ref : m_SkinnedMeshRenderers)
    if (auto* r = ref.get())
      if (auto m = r->material()) m->SetColor("_Ambient", ColorHelper::avatarShowColor);
  // The plain mesh renderers are searched for on each call, since only the skinned ones are kept
  // in a list.
  if (engine::SceneObject* model = m_AvatarObj.get())
    for (auto* r : model->GetComponentsBelow<engine::MeshRenderer>(true))
      if (auto m = r->material()) m->SetColor("_Ambient", ColorHelper::avatarShowColor);
}

void AvatarShow::OnDestroyed() {
  // The load goes first, so that no model can arrive after the base has released the models. The
  // stone table is kept apart from those and is destroyed separately at the end.
  AbandonLoad();
  AvatarShowSet::OnDestroyed();
  if (auto* t = table.get()) engine::Destroy(*t);
}

// ---- battle portrait ----

void AvatarBattleShow::Describe(engine::TypeBuilder<AvatarBattleShow>& t) {
  t.Field("m_NextFreePos", &AvatarBattleShow::m_NextFreePos);
}

// Joins the shared object directly instead of through AvatarShowManager: it is not counted, takes
// its place from its own m_NextFreePos and has to activate the shared object itself. Without a
// shared object the root keeps its parent but is still placed and put on the portrait layer.
void AvatarBattleShow::OnCreated() {
  if (engine::Transform* root = m_3DRoot.get()) {
    if (engine::Transform* shared = Tolvane::CurrentOrWorld<AvatarRootSlot>().root.get()) {
      m_Root = engine::Ref<engine::SceneObject>(&shared->owner());
      shared->owner().SetLayer(Layer::AVATAR_SHOW);
      shared->owner().SetActive(true);
      root->SetParent(shared, true);
    }
    SetHierarchyLayer(&root->owner(), Layer::AVATAR_SHOW);
    root->SetLocalPosition(m_NextFreePos);
    root->SetLocalEulerAngles(engine::Vector3::zero);
    root->SetLocalScale(engine::Vector3::one);
  }
  InitRenderToTexture();
}

void AvatarBattleShow::InitRenderToTexture() {
  TakeTexture("AvatarBattleShow");
  m_RendererTexture->SetName("Watch3DTexture");
  // Limits the camera to the portrait layer, so that nothing of the surrounding scene gets into
  // the picture.
  if (auto* cam = m_Camera.get()) cam->cullingMask = kAvatarMask;
}

void AvatarBattleShow::OnDestroyed() {
  // Returned while the camera still exists, so that it can be detached from the texture before its
  // objects are destroyed.
  GiveTextureBack();
  if (auto* root = m_3DRoot.get()) engine::DestroyNow(root->owner());
  // The image may outlive this component and would otherwise go on showing a texture that is back
  // in the pool.
  if (auto* img = m_Image.get()) ShowTexture(*img, nullptr);
}

// ---- which model ----

bool AvatarUtil::GetAvatarPrefab(int32_t configId, std::string& abName, std::string& assetName,
                                 AvatarType& avatarType, bool isEnamy) {
  abName.clear();
  assetName.clear();
  // The millions of the id select the table: 102000123 / 1000000 is 102, a hero. The type is
  // written even for an id that is then refused, so it means something only when the result is
  // true.
  const int32_t kind = configId / 1000000;
  avatarType = static_cast<AvatarType>(kind);
  switch (kind) {
    case 101:
      if (auto row = Pellon::TDRoleTable::GetData(configId)) Extensions::GetAsset(*row, isEnamy, abName, assetName);
      break;
    case 102:
      if (auto row = Pellon::TDHeroTable::GetData(configId)) Extensions::GetAsset(*row, isEnamy, abName, assetName);
      break;
    case 103:
      if (auto row = Pellon::TDArmyTable::GetData(configId)) Extensions::GetAsset(*row, isEnamy, abName, assetName);
      break;
    default:
      // Takes the ids whose quotient is 201, such as 201000005; any other kind is refused with
      // both names empty.
      if (configId >= 201000000 && configId < 202000000) {
        if (auto row = Pellon::TDKingdomResourceTable::GetData(configId))
          Extensions::GetAsset(*row, isEnamy, abName, assetName);
        break;
      }
      return false;
  }
  // A missing row or prototype leaves the names cleared above, and so ends as false. The asset
  // name is not checked.
  return !abName.empty();
}

void AvatarUtil::PlayAction(engine::SceneObject* avatar, std::string_view actionName) {
  if (!avatar) return;
  // Tried from the most specific to the plainest: a group on the object itself, then a single
  // GpuAnimator below it, then an ordinary Animator. The first one found gets the action alone,
  // and both GPU kinds are initialised before they play.
  if (auto* group = avatar->GetComponent<GpuAnimatorGroup>()) {
    group->Init();
    group->Play(actionName, 1);
    return;
  }
  if (auto* baked = avatar->GetComponentBelow<GpuAnimator>(false)) {
    baked->Init();
    baked->Play(actionName, 1);
    return;
  }
  if (auto* a = avatar->GetComponentBelow<engine::Animator>(false)) a->Play(actionName);
}

// A role has no separate enemy model, so the flag is ignored.
void Extensions::GetAsset(const Pellon::TDRole& row, bool, std::string& abName, std::string& assetName) {
  abName = "characters/" + std::string(row.abName());
  assetName = std::string(row.prefab1());
}

void Extensions::GetAsset(const Pellon::TDHero& row, bool isEmamy, std::string& abName, std::string& assetName) {
  auto pro = Pellon::TDHeroProTable::GetData(row.prototype());
  // The hero row only points to its prototype, which holds the model names. Without one the
  // outputs stay untouched, which is why GetAvatarPrefab empties them first.
  if (!pro) return;
  abName = "characters/" + std::string(pro->abName());
  assetName = std::string(isEmamy ? pro->prefab2() : pro->prefab1());
}

void Extensions::GetAsset(const Pellon::TDArmy& row, bool isEmamy, std::string& abName, std::string& assetName) {
  auto pro = Pellon::TDArmyProTable::GetData(row.prototype());
  if (!pro) return;
  abName = "characters/" + std::string(pro->abName());
  // As with heroes, the prototype has two models in one bundle, and an enemy gets the second.
  assetName = std::string(isEmamy ? pro->prefab2() : pro->prefab1());
}

void Extensions::GetAsset(const Pellon::TDKingdomResource& row, bool, std::string& abName, std::string& assetName) {
  // One column serves for both names: "props/mine.prefab" is the bundle as it stands, and "mine"
  // the asset in it.
  abName = std::string(row.shape());
  assetName = FileNameWithoutExtension(row.shape());
}

void RegisterAvatarShowTypes(engine::TypeRegistry& registry) {
  // The portrait pages author their sets' lights by name.
  registry.Add<engine::Light>();
  registry.Add<GrayscaleEffect>();
  registry.Add<AvatarShowManager>();
  registry.Add<AvatarRenderTarget>();
  registry.Add<AvatarShowSet>();
  registry.Add<AvatarShow>();
  registry.Add<AvatarBattleShow>();
  registry.Add<AvatarGroupShow>();
}
