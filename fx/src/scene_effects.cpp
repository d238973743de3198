/*
 * Runs small scene behaviours: timed turns, hiding and destruction, camera facing, an arc flight,
 * random copies and clipping of effects. Components act from their lifecycle calls, and timed ones
 * queue a method by name after cancelling the earlier call. Two managers keep shared counts: one
 * for material copies that renderers share, the other for the global fog keyword. Parsed colours
 * and the load callback live in FxSharedState, and Parabola's OnStep works from values that Run
 * computes.
 */
#include "fx/scene_effects.h"

#include <cmath>
#include <set>

#include "core/helper_parse.h"
#include "core/logger.h"
#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/line_renderer.h"
#include "engine/particles.h"
#include "engine/scene_object.h"
#include "engine/shader_globals.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"
#include "fx/fx_state.h"

namespace Tolvane {

namespace {
bool Playing() { return engine::World::Current().app().isPlaying; }
float Dt() { return engine::World::Current().time().frameTime(); }
engine::Random& Rng() { return engine::World::Current().random(); }
}  // namespace

void TrailClear::OnDisabled() {
  if (auto* t = trail.get()) t->Clear();
}

void RotationInfinite::OnStep() { transform().Turn(engine::Vector3::forward, static_cast<float>(m_Speed)); }

// Turns in steps on unscaled time, so a changed time scale does not affect it. At most one step is
// taken per call and the remainder stays in delta: with frameTime 0.1 and delta 0.25, one step
// leaves 0.15 and the next call steps again.
void RotateByRealTime::OnStep() {
  delta += engine::World::Current().time().unscaledFrameTime();
  if (delta > frameTime) {
    delta -= frameTime;
    engine::Vector3 e = transform().localEulerAngles();
    e.z += static_cast<float>(step);
    transform().SetLocalEulerAngles(e);
  }
}

void RandomPosition::OnEnabled() {
  engine::Transform* e = effect.get();
  if (!e) return;
  const float x = Rng().Float(-range, range);
  const float z = Rng().Float(-range, range);
  e->SetPosition(transform().position() + engine::Vector3(x, 0, z));
}

// ---- timed hide and destroy ----

void AutoHide::Describe(engine::TypeBuilder<AutoHide>& t) {
  t.Field("time", &AutoHide::time).Field("isAutoPlay", &AutoHide::isAutoPlay).Method("DoHide", &AutoHide::DoHide);
}

void AutoHide::OnEnabled() {
  // Written as !(time > 0) so that a NaN time is refused along with zero and negatives. Cancelling
  // before CallLater leaves one pending hide, counted from the latest enable.
  if (!isAutoPlay || !(time > 0)) return;
  CancelCalls("DoHide");
  CallLater("DoHide", time);
}

void AutoHide::OnDisabled() {
  if (isAutoPlay && time > 0) CancelCalls("DoHide");
}

void AutoHide::DoHide() { owner().SetActive(false); }

void ResetAutoHide::OnEnabled() {
  for (AutoHide* h : owner().GetComponentsBelow<AutoHide>(true)) h->owner().SetActive(true);
}

void AutoDestroy::Describe(engine::TypeBuilder<AutoDestroy>& t) {
  t.Field("time", &AutoDestroy::time)
      .Field("isAutoPlay", &AutoDestroy::isAutoPlay)
      .Method("DoDestroy", &AutoDestroy::DoDestroy);
}

void AutoDestroy::OnStarted() {
  if (!isAutoPlay || !(time > 0)) return;
  CancelCalls("DoDestroy");
  CallLater("DoDestroy", time);
}

void AutoDestroy::OnDisabled() {
  if (!isAutoPlay || !(time > 0)) return;
  // Being disabled early counts as the end: the pending call is dropped and the object is
  // destroyed now, so an auto-playing object with a positive time cannot be switched off and
  // reused.
  CancelCalls("DoDestroy");
  DoDestroy();
}

void AutoDestroy::DoDestroy() { engine::Destroy(owner()); }

// ---- named scene effects ----

void SceneEffectObj::Describe(engine::TypeBuilder<SceneEffectObj>& t) {
  t.Field("m_ObjectName", &SceneEffectObj::m_ObjectName);
}

void SceneEffectObj::Show(bool isShow) {
  if (auto* go = m_GameObj.get()) go->SetActive(isShow);
}

void SceneEffectObj::Play(const std::string& stateName) {
  if (auto* a = m_Animator.get()) a->Play(stateName);
}

std::unique_ptr<std::vector<SceneEffectObj*>> SceneEffectObjArray::FindObj(const std::string& name) const {
  // Null means there is no array at all, an empty vector means no entry matched. Entries sharing a
  // name are all returned, in array order.
  if (!hasArray) return nullptr;
  auto out = std::make_unique<std::vector<SceneEffectObj*>>();
  for (const auto& e : m_SceneEffectObject)
    if (SceneEffectObj* o = e.get(); o && o->IsEqually(name)) out->push_back(o);
  return out;
}

void MaterialRef::OnDestroyed() {
  if (!mat || MaterialManager::IsQuitting()) return;
  if (MaterialManager* m = MaterialManager::Instance()) m->ReleaseMateral(mat);
}

// ---- effect loaded ----

void EffectComplete::SetOnEffectLoadComplete(std::function<void(const std::string*)> fn) {
  FxSharedState::Current().onEffectLoadComplete = std::move(fn);
}

void EffectComplete::OnStarted() {
  auto& cb = FxSharedState::Current().onEffectLoadComplete;
  if (!cb) return;
  engine::Transform* p = transform().parent();
  // The name reported is that of the object two levels up; with fewer ancestors the callback gets
  // null. The pointer refers to a local string, so a callback must copy a name it needs later.
  engine::Transform* gp = p ? p->parent() : nullptr;
  if (!gp) return cb(nullptr);
  const std::string name = gp->owner().name();
  cb(&name);
}

// ---- facing the camera ----

void BillBoard::Describe(engine::TypeBuilder<BillBoard>& t) {
  t.Field("m_FrontAxis", &BillBoard::m_FrontAxis).Field("isFixedStand", &BillBoard::isFixedStand);
}

void BillBoard::Face() {
  if (isHide) return;
  engine::Camera* cam = m_Camera.get();
  if (!cam) {
    cam = engine::Camera::Main();
    // Only the main camera is remembered. The tagged one below is looked up anew on each call, so
    // a main camera that appears later takes over.
    if (cam) m_Camera = cam;
  }
  if (!cam) {
    if (engine::SceneObject* so = engine::SceneObject::FindByTag("SceneCamera")) cam = so->GetComponent<engine::Camera>();
  }
  if (!cam) return;
  engine::Transform& t = transform();
  t.FaceTowards(cam->transform().position(), engine::Vector3::up);
  // FaceTowards has pointed forward at the camera; a turn now brings the named axis round to that
  // direction instead. For AXIS_RIGHT, 270 degrees about up equals -90, which carries right to
  // where forward was.
  switch (m_FrontAxis) {
    case AXIS_TYPE::AXIS_FORWARD: break;
    case AXIS_TYPE::AXIS_BACK: t.Turn(t.up(), 180, engine::Space::World); break;
    case AXIS_TYPE::AXIS_RIGHT: t.Turn(t.up(), 270, engine::Space::World); break;
    case AXIS_TYPE::AXIS_LEFT: t.Turn(t.up(), 90, engine::Space::World); break;
    case AXIS_TYPE::AXIS_UP: t.Turn(t.right(), 90, engine::Space::World); break;
    case AXIS_TYPE::AXIS_DOWN: t.Turn(t.right(), 270, engine::Space::World); break;
  }
  if (isFixedStand) {
    engine::Vector3 e = t.eulerAngles();
    t.SetEulerAngles({0, e.y, e.z});
  }
}

void BillBoard2D::Describe(engine::TypeBuilder<BillBoard2D>& t) {
  t.Field("isZeroAxisX", &BillBoard2D::isZeroAxisX)
      .Field("isZeroAxisY", &BillBoard2D::isZeroAxisY)
      .Field("isZeroAxisZ", &BillBoard2D::isZeroAxisZ);
}

void BillBoard2D::Face() {
  if (isHide) return;
  engine::Camera* cam = m_Camera.get();
  if (!cam) {
    cam = engine::Camera::Main();
    if (cam) m_Camera = cam;
  }
  if (!cam) return;
  engine::Vector3 e = cam->transform().eulerAngles();
  if (isZeroAxisX) e.x = 0;
  if (isZeroAxisY) e.y = 0;
  if (isZeroAxisZ) e.z = 0;
  transform().SetEulerAngles(e);
}

// ---- particle colour ----

void ReplaceParticleColor::SetColor(const std::string& colorStr) {
  if (!hasArray) return;
  auto& cache = FxSharedState::Current().colorDic;
  engine::Color c;
  auto it = cache.find(colorStr);
  if (it != cache.end()) {
    c = it->second;
  } else {
    if (!Helper::TryColorConvertFor16(colorStr, c)) {
      // Logged once: the bad text is remembered beside the colours (as a miss) by a NaN alpha.
      cache.emplace(colorStr, engine::Color(0, 0, 0, std::nanf("")));
      Logger::LogWarning("[ReplaceParticleColor] \"" + colorStr + "\" is not a #RRGGBB colour; colours unchanged");
      return;
    }
    cache.emplace(colorStr, c);
  }
  // A hit on remembered bad text arrives here with a NaN alpha and leaves silently, keeping the
  // particles' colours as they were.
  if (std::isnan(c.a)) return;
  for (const auto& p : m_Array)
    if (engine::ParticleSystem* ps = p.get()) ps->startColor = c;
}

// ---- arc ----

void Parabola::Run(engine::Vector3 startPos, engine::Vector3 endPos) {
  m_SelfPos = startPos;
  m_targetPos = endPos;
  time = 0;
  isRunning = true;
  // h is the time to the top, half of the flight. With distance 20, speed 10 and g 10: h = 20 / 10
  // / 2 = 1, verticalSpeed = 10, angle = atan(10 / 10) = 45 degrees and angleSpeed = 45 degrees a
  // second.
  const float h = engine::Vector3::Distance(startPos, endPos) / speed / 2;
  verticalSpeed = g * h;
  angle = std::atan(verticalSpeed / speed) * 57.29578f;
  angleSpeed = angle / h;
  // Equal start and end points give h = 0 and angleSpeed = 0 / 0, a NaN. A speed of 0 with
  // distinct points makes h infinite, and the flight is refused too.
  if (std::isnan(angleSpeed) || std::isnan(angle) || std::isinf(verticalSpeed) || !std::isfinite(angleSpeed)) {
    Logger::LogErrorFormat("Parabola 不能飞行 angleSpeed:{0} angle:{1} verticalSpeed:{2}",
                           {engine::Value(angleSpeed), engine::Value(angle), engine::Value(verticalSpeed)});
    isRunning = false;
    SetEnabled(false);
    return;
  }
  engine::Transform& t = transform();
  t.SetPosition(startPos);
  t.FaceTowards(endPos, engine::Vector3::up);
  engine::Vector3 e = t.eulerAngles();
  t.SetEulerAngles({-angle, e.y, e.z});
  // Keeps the y part of the line, so the arc is laid over a straight path between points of
  // different height.
  moveDirection = (endPos - startPos).normalized();
  SetEnabled(true);
}

void Parabola::OnStep() {
  if (!isRunning) return;
  engine::Transform& t = transform();
  // Destroyed once the descent passes the end height; a rise that starts below it flies on.
  const bool descending = verticalSpeed - g * time < 0;
  if (descending && t.position().y < m_targetPos.y) {
    isRunning = false;
    engine::Destroy(owner());
    return;
  }
  const float dt = Dt();
  // The clock moves first, so the height uses the speed at the end of the step. With verticalSpeed
  // 10, g 10 and a first dt of 0.1, the rise is (10 - 1) * 0.1 = 0.9.
  time += dt;
  t.SetPosition(t.position() + moveDirection * (speed * dt) + engine::Vector3::up * ((verticalSpeed - g * time) * dt));
  engine::Vector3 e = t.eulerAngles();
  t.SetEulerAngles({angleSpeed * time - angle, e.y, e.z});
}

// ---- random copies ----

void RandomPrefab::Describe(engine::TypeBuilder<RandomPrefab>& t) {
  t.Field("delayTime", &RandomPrefab::delayTime)
      .Field("repeatTime", &RandomPrefab::repeatTime)
      .Field("repeatCount", &RandomPrefab::repeatCount)
      .Field("isAutoPlay", &RandomPrefab::isAutoPlay)
      .Method("AddInstance", &RandomPrefab::AddInstance);
}

void RandomPrefab::OnStarted() {
  m_IsStarted = true;
  if (isAutoPlay) Play();
}

void RandomPrefab::OnEnabled() {
  if (m_IsStarted && isAutoPlay) Play();
}

void RandomPrefab::Play() {
  m_InvokeCount = 0;
  CancelCalls("AddInstance");
  if (repeatCount > 0 && prefab) CallEvery("AddInstance", delayTime, repeatTime);
}

void RandomPrefab::AddInstance() {
  // Counting and cancelling come before the early returns, so a prefab that has gone still ends
  // the repeat. With repeatCount 3 the third call cancels and then makes the last copy.
  ++m_InvokeCount;
  if (m_InvokeCount >= repeatCount) CancelCalls("AddInstance");
  engine::SceneObject* p = prefab.get();
  if (!p) return;
  engine::Ref<engine::SceneObject> copy = engine::Instantiate(*p, &transform(), false);
  if (!copy) return;
  const engine::Vector3 r = Rng().InBall();
  copy->transform().SetLocalPosition(startPos + engine::Vector3(r.x * randomRange.x, r.y * randomRange.y, r.z * randomRange.z));
}

// ---- clipping particles ----

void EffectClip::OnCreated() {
  MaskableGraphic::OnCreated();
  m_Renderers.clear();
  for (engine::Renderer* r : owner().GetComponentsBelow<engine::Renderer>(true)) m_Renderers.emplace_back(r);
  if (!m_Renderers.empty()) m_Block = std::make_unique<engine::MaterialPropertyBlock>();
}

void EffectClip::Cull(engine::Rect clipRect, bool validRect) {
  if (m_Renderers.empty() || !m_Block) return;
  engine::Vector4 clip;
  if (validRect) {
    engine::Canvas* canvas = owner().GetComponentAbove<engine::Canvas>();
    if (!canvas) return;
    engine::Transform& root = canvas->rootCanvas().transform();
    const engine::Vector3 lo = root.PointToWorld({clipRect.x, clipRect.y, 0});
    const engine::Vector3 hi = root.PointToWorld({clipRect.x + clipRect.width, clipRect.y + clipRect.height, 0});
    // Packed as low corner then high corner in world space. A rect at (10, 20) sized 100 by 50
    // uses the corners (10, 20) and (110, 70) before the root canvas transform is applied.
    clip = {lo.x, lo.y, hi.x, hi.y};
  }
  m_Block->SetVector(engine::ShaderIds::Of("_ClipRect"), clip);
  for (const auto& r : m_Renderers)
    if (engine::Renderer* rr = r.get()) rr->SetPropertyBlock(*m_Block);
}

void CameraDepthTexture::OnStarted() {
  if (auto* cam = owner().GetComponent<engine::Camera>()) cam->depthTextureMode = mode;
}

// ---- material swapper ----

void MaterialManager::ReplaceMaterial(engine::Renderer* renderer, const std::string& shaderName) {
  if (!renderer) return;
  std::shared_ptr<engine::Material> source = renderer->sharedMaterial();
  if (!source) return;
  std::shared_ptr<engine::Material> copy;
  auto it = oldMatMap.find(source.get());
  if (it != oldMatMap.end()) {
    copy = it->second;
  } else {
    auto shader = engine::Shaders::Find(shaderName);
    if (!shader) {
      Logger::LogError(engine::Value("找不到sharder:" + shaderName));
      return;
    }
    copy = engine::Material::Copy(*source);
    copy->SetShader(shader);
    copy->enableInstancing = true;
    // The maps are keyed by address, so newMatMap holding the source, and oldMatMap holding the
    // copy, keeps both alive while their addresses are keys. A later renderer with the same source
    // reuses this copy.
    oldMatMap[source.get()] = copy;
    newMatMap[copy.get()] = source;
  }
  renderer->SetSharedMaterial(copy);
  ++refCountMap[copy.get()];
}

void MaterialManager::ReleaseMateral(const std::shared_ptr<engine::Material>& newMat) {
  if (!newMat) return;
  auto count = refCountMap.find(newMat.get());
  if (count == refCountMap.end()) return;
  // Two renderers on one copy give a count of 2: the first release leaves 1, the second removes
  // the entries from all three maps. Materials that were never counted are ignored above.
  if (count->second > 1) {
    --count->second;
    return;
  }
  refCountMap.erase(count);
  auto src = newMatMap.find(newMat.get());
  if (src != newMatMap.end()) {
    // The source's address is read from the newMatMap entry, so that entry has to be erased
    // second.
    oldMatMap.erase(src->second.get());
    newMatMap.erase(src);
  }
}

// ---- fog keyword ----

void FogManager::InitManager() {
  // Fog begins switched on with a count of 0, so a single disable is enough to turn it off.
  EnableFog();
  m_FogCount = 0;
}

void FogManager::OnDestroyed() {
  ManagerTemplate<FogManager>::OnDestroyed();
  DisableFog();
}

void FogManager::EnableFog() { engine::ShaderGlobals::EnableKeyword(FOG_KEY); }
void FogManager::DisableFog() { engine::ShaderGlobals::DisableKeyword(FOG_KEY); }

void FogManager::TryEnableFog() {
  if (!Playing()) return EnableFog();
  if (FogManager* m = Instance()) m->_TryEnableFog();
}

void FogManager::TryDisableFog() {
  if (!Playing()) return DisableFog();
  if (IsQuitting()) return;
  // Nothing to count down without an instance: none is made for it.
  if (FogManager* m = Instance()) m->_TryDisableFog();
}

void FogManager::_TryEnableFog() {
  if (m_FogCount < 1) EnableFog();
  ++m_FogCount;
}

void FogManager::_TryDisableFog() {
  --m_FogCount;
  // Clamping keeps surplus disables from upsetting later counts. If the count stayed at -1, two
  // new enables would reach only 1, and one disable would turn fog off under the other user.
  if (m_FogCount <= 0) {
    m_FogCount = 0;
    DisableFog();
  }
}

}  // namespace Tolvane
