/*
 * Runs the small moving things of the city scene: a figure that walks a curved path and back, an
 * outline that grows from its centre, a coloured line, a tree's night flag and a marker switched
 * by animator states. The walker is a chain of steps from InitModel through Walk, WalkEnd,
 * WalkBack and WalkBackEnd, linked by delayed calls and path tweens. The outline and the tree
 * subscribe to the Updater under a key of object and number. Their callbacks hold a plain pointer,
 * so OnDestroyed must unsubscribe them.
 */
#include "city/city_props.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/delegate.h"
#include "core/logger.h"
#include "core/updater.h"
#include "engine/animation.h"
#include "engine/line_renderer.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "net/server_time_manager.h"
#include "resources/resource_manager.h"
#include "tables/td_buildings.h"
#include "platform_tween/tween.h"

namespace {

// The default decimal text of a float, as marker names carry it ("1", "2.5", "-0.25").
std::string FloatText(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The walker's path is groups of four: start, control near the end, control near the start,
// end. The tween library takes a chain p0, c0a, c0b, p1, ...
std::vector<engine::Vector3> ToChain(const std::vector<engine::Vector3>& path) {
  std::vector<engine::Vector3> chain;
  // A path shorter than one group gives an empty chain. Eight points give 8 / 4 * 3 + 1 = 7, since
  // a group's end also serves as the next group's start.
  if (path.size() < 4) return chain;
  chain.reserve(path.size() / 4 * 3 + 1);
  chain.push_back(path[0]);
  // The next group's own start is not copied, so it must equal this group's end or the curve
  // misses it. Points 0 to 3 go out as 0, 2, 1, 3; a trailing incomplete group is left out.
  for (size_t i = 0; i + 3 < path.size(); i += 4) {
    chain.push_back(path[i + 2]);
    chain.push_back(path[i + 1]);
    chain.push_back(path[i + 3]);
  }
  return chain;
}

// One value into the line's own property block, read first so that its other values stay.
template <class Set>
void WriteLineBlock(engine::LineRenderer* r, engine::MaterialPropertyBlock& block, Set&& set) {
  if (!r) return;
  r->GetPropertyBlock(block);
  set(block);
  r->SetPropertyBlock(block);
}

}  // namespace

// ---- walker ----

void MainCityAnimation::Describe(engine::TypeBuilder<MainCityAnimation>& t) {
  t.Field("isStaticAnimation", &MainCityAnimation::isStaticAnimation)
      .Field("animationModel", &MainCityAnimation::animationModel)
      .Field("delayedPlayTime", &MainCityAnimation::delayedPlayTime)
      .Field("resetDelayedPlayTime", &MainCityAnimation::resetDelayedPlayTime)
      .Field("moveTime", &MainCityAnimation::moveTime)
      .Field("isReverse", &MainCityAnimation::isReverse)
      .Field("reverseDelayedPlayTime", &MainCityAnimation::reverseDelayedPlayTime)
      .Field("isLoop", &MainCityAnimation::isLoop)
      .Method("InitModel", &MainCityAnimation::InitModel);
}

// Loads the model named by animationModel, puts it in place of the current one and, for a walker
// with a usable path, lays the markers and starts the first walk. A failed load returns before
// anything is changed, so the old model and its bundle stay.
void MainCityAnimation::InitModel() {
  const std::string name = std::to_string(animationModel);
  const std::string bundle = modelResPath + name;
  // The new bundle is loaded before the old one is given back, so reloading the same model does
  // not drop the walker's reference in between.
  auto asset = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundle, name, engine::AssetKind::Template);
  if (!asset) return;
  // One reference per walker: given back when the walker goes.
  if (!m_Bundle.empty()) Tolvane::ResourceManager::UnloadSyncLoadedBundle(m_Bundle);
  m_Bundle = bundle;
  float s = 1;
  if (auto row = Pellon::TDHallAnimationTable::GetDataAtPrefabId(name)) s = static_cast<float>(row->scale());
  if (m_Model) engine::Destroy(*m_Model);
  engine::SceneObject* source = asset->root();
  if (!source) return;
  engine::Ref<engine::SceneObject> model = engine::Instantiate(*source, &transform(), false);
  if (!model) return;
  m_Model = model;
  model->transform().SetLocalScale({s, s, s});
  model->transform().SetLocalPosition({0, 0, 0});
  model->transform().SetLocalRotation(engine::Quaternion::identity);

  // A path must consist of whole groups of four; one of 6 points leaves a model that stands still.
  if (isStaticAnimation || !hasPath || movePathList.empty() || movePathList.size() % 4 != 0) return;

  // The walker and the markers carry trigger boxes so that reaching a marker arrives as
  // OnContactBegin, which moves the index on. The body is kinematic because the tween moves the
  // walker.
  if (!owner().GetComponent<engine::RigidBody>()) owner().AddComponent<engine::RigidBody>().kinematic = true;
  if (!owner().GetComponent<engine::BoxCollider>()) owner().AddComponent<engine::BoxCollider>().trigger = true;
  auto& pathObj = engine::SceneObject::Create("movePath");
  if (auto* root = mainCityAnimationRoot.get()) pathObj.transform().SetParent(&root->transform(), true);
  movePathGamoeObjectList.clear();
  for (const engine::Vector3& p : movePathList) {
    auto& marker = engine::SceneObject::Create(FloatText(p.x) + "_" + FloatText(p.y) + "_" + FloatText(p.z));
    marker.transform().SetParent(&pathObj.transform(), false);
    marker.transform().SetPosition(p);
    auto& box = marker.AddComponent<engine::BoxCollider>();
    box.trigger = true;
    box.size = {2, 2, 2};
    movePathGamoeObjectList.emplace_back(&marker);
  }
  m_CurIndex = 0;
  m_Animator = model->GetComponentBelow<engine::Animator>(true);
  ForwardStart(false);
}

// An index outside the list leaves the heading as it is. That is the normal case at the last
// marker, where m_CurIndex + 1 equals the list's size.
void MainCityAnimation::LookAtMarker(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= movePathGamoeObjectList.size()) return;
  if (engine::SceneObject* m = movePathGamoeObjectList[static_cast<size_t>(index)].get())
    transform().FaceTowards(m->transform().position(), engine::Vector3::up);
}

void MainCityAnimation::PlayState(const char* state) {
  m_LastState = state;
  if (auto* a = m_Animator.get()) a->Play(state);
}

void MainCityAnimation::CancelDelay() {
  if (m_DelayCallHandler && Updater::Instance()) Updater::Instance()->CancelDelayCall(m_DelayCallHandler);
}

void MainCityAnimation::Delay(float seconds, void (MainCityAnimation::*step)()) {
  // The call holds a weak reference: a walker destroyed meanwhile is found gone.
  engine::Ref<MainCityAnimation> self(this);
  m_DelayCallHandler = Updater::Instance()->DelayCall(seconds, [self, step] {
    if (MainCityAnimation* w = self.get()) (w->*step)();
  });
}

// delayedPlayTime alone decides whether to wait: at 0 or below a repeated round also starts at
// once, and resetDelayedPlayTime is not read.
void MainCityAnimation::ForwardStart(bool isReset) {
  LookAtMarker(m_CurIndex + 1);
  if (delayedPlayTime <= 0) return Walk();
  Delay(isReset ? resetDelayedPlayTime : delayedPlayTime, &MainCityAnimation::Walk);
}

void MainCityAnimation::MoveAlong(std::vector<engine::Vector3> path, void (MainCityAnimation::*done)()) {
  auto& runner = tween::TweenRunner::Of(engine::World::Current());
  if (m_PathTween) runner.Cancel(m_PathTween);
  engine::Ref<MainCityAnimation> self(this);
  tween::Tween& tw = runner.MoveBezier(owner(), ToChain(path), moveTime);
  tw.SetOnComplete([self, done] {
    if (MainCityAnimation* w = self.get()) {
      // Cleared before done runs, because done may start the next path: WalkEnd can go straight
      // into WalkBack, which stores a new id here. Clearing afterwards would lose that id, and
      // OnDestroyed could not cancel the tween.
      w->m_PathTween = 0;
      (w->*done)();
    }
  });
  m_PathTween = tw.id();
}

void MainCityAnimation::Walk() {
  CancelDelay();
  PlayState("walk");
  ++m_Walks;
  MoveAlong(movePathList, &MainCityAnimation::WalkEnd);
}

// Without isReverse the walker stays here in idle. isLoop is read in WalkBackEnd, so it takes
// effect only together with isReverse.
void MainCityAnimation::WalkEnd() {
  PlayState("idle");
  if (!isReverse) return;
  if (reverseDelayedPlayTime <= 0) return WalkBack();
  Delay(reverseDelayedPlayTime, &MainCityAnimation::WalkBack);
}

void MainCityAnimation::WalkBack() {
  CancelDelay();
  PlayState("walk");
  ++m_Walks;
  // The markers are reversed in place so that m_CurIndex + 1 still means the next one ahead.
  // WalkBackEnd reverses them again before a new round.
  std::reverse(movePathGamoeObjectList.begin(), movePathGamoeObjectList.end());
  m_CurIndex = 0;
  LookAtMarker(1);
  // A reversed group keeps the layout ToChain expects. Start, near end, near start, end becomes
  // end, near start, near end, start, which seen from the other side is again start, control near
  // the end, control near the start, end.
  std::vector<engine::Vector3> back(movePathList.rbegin(), movePathList.rend());
  MoveAlong(std::move(back), &MainCityAnimation::WalkBackEnd);
}

void MainCityAnimation::WalkBackEnd() {
  CancelDelay();
  if (reverseDelayedPlayTime > 0) PlayState("idle");
  if (!isLoop) return;
  std::reverse(movePathGamoeObjectList.begin(), movePathGamoeObjectList.end());
  m_CurIndex = 0;
  ForwardStart(true);
}

void MainCityAnimation::OnContactBegin(engine::Collider&) {
  // The bound keeps the sum on the next line from overflowing: m_CurIndex stops at INT32_MAX - 1,
  // and adding 1 gives INT32_MAX.
  if (m_CurIndex < INT32_MAX - 1) ++m_CurIndex;
  LookAtMarker(m_CurIndex + 1);
}

void MainCityAnimation::OnDestroyed() {
  CancelDelay();
  m_DelayCallHandler = {};
  if (m_PathTween) {
    if (auto* w = engine::World::TryCurrent()) tween::TweenRunner::Of(*w).Cancel(m_PathTween);
    m_PathTween = 0;
  }
  if (!m_Bundle.empty()) {
    // A manager already shut down has dropped every reference itself.
    if (Tolvane::ResourceManager::IsInitialized()) Tolvane::ResourceManager::UnloadSyncLoadedBundle(m_Bundle);
    m_Bundle.clear();
  }
}

// ---- region outline ----

void CityRegion::Describe(engine::TypeBuilder<CityRegion>& t) {
  t.Field("m_Min", &CityRegion::m_Min).Field("m_Max", &CityRegion::m_Max).Field("_speed", &CityRegion::_speed);
}

void CityRegion::OnCreated() {
  _renderer = owner().GetComponent<engine::LineRenderer>();
  shaderColorId = engine::ShaderIds::Of("_TintColor");
  block.SetColor(shaderColorId, _color);
  if (auto* r = _renderer.get()) r->SetPropertyBlock(block);
}

// The corners go round the rectangle so that its sides do not cross: a = (0, 0, 0) and b = (4, 0,
// 2) give (0, 0, 0), (0, 0, 2), (4, 0, 2), (4, 0, 0).
void CityRegion::ShowOutline(engine::Vector3 a, engine::Vector3 b) {
  points[0] = {a.x, a.y, a.z};
  points[1] = {a.x, a.y, b.z};
  points[2] = {b.x, b.y, b.z};
  points[3] = {b.x, a.y, a.z};
  engine::LineRenderer* r = _renderer.get();
  if (!r) return;
  r->SetPositionCount(4);
  for (int i = 0; i < 4; ++i) r->SetPosition(i, points[i]);
}

// The time a corner needs at _speed from the centre to its place, which is half the diagonal.
// Corners (0, 0, 0) and (6, 0, 8) lie 10 apart; at speed 5 that is 10 / 5 * 0.5 = 1 second.
void CityRegion::ComputeTime() {
  m_Center = (m_Min + m_Max) * 0.5f;
  // A speed of 0 or below (or NaN) has no reveal: a 0 time shows nothing new.
  const float t = _speed > 0 ? (m_Min - m_Max).magnitude() / _speed * 0.5f : 0.0f;
  m_TotalTime = std::isfinite(t) ? t : 0.0f;
}

void CityRegion::SetSpeed(float v) {
  _speed = v;
  ComputeTime();
}

void CityRegion::SetRegion(engine::Vector3 min, engine::Vector3 max, float offsetY) {
  m_Min = {min.x, min.y + offsetY, min.z};
  m_Max = {max.x, max.y + offsetY, max.z};
  ComputeTime();
  ShowOutline(m_Min, m_Max);
}

void CityRegion::PlayAnimation() {
  Updater* u = Updater::Instance();
  if (!u) return;
  // An empty delegate with the same key stands for the one added earlier. Removing it first keeps
  // a second call from subscribing twice.
  if (m_Subscription) u->OnUpdate.Remove(Tolvane::Delegate<void(float)>::WithKey({}, this, 76));
  u->OnUpdate.Add(Tolvane::Delegate<void(float)>::WithKey(
      [this](float) { RevealAt(engine::World::Current().time().realTime()); }, this, 76));
  m_Subscription = 1;
  ComputeTime();
}

void CityRegion::RevealAt(double realTime) {
  if (!(m_TotalTime > 0)) return;
  // The fraction comes from the clock and not from a counter, so regions with the same total time
  // grow in step. With a total of 2 seconds, real time 12.5 gives 0.5 / 2 = 0.25, a quarter of the
  // way out from the centre; at 14 the growth starts again.
  const float f = static_cast<float>(std::fmod(realTime, static_cast<double>(m_TotalTime)) / m_TotalTime);
  ShowOutline(engine::Vector3::LerpUnclamped(m_Center, m_Min, f), engine::Vector3::LerpUnclamped(m_Center, m_Max, f));
}

void CityRegion::SetColor(engine::Color c) {
  if (c == _color) return;
  _color = c;
  WriteLineBlock(_renderer.get(), block, [&](engine::MaterialPropertyBlock& b) { b.SetColor(shaderColorId, c); });
}

void CityRegion::OnDestroyed() {
  if (!m_Subscription) return;
  if (Updater* u = Updater::Instance()) u->OnUpdate.Remove(Tolvane::Delegate<void(float)>::WithKey({}, this, 76));
  m_Subscription = 0;
}

// ---- scrolling line ----

void MovingLine::Describe(engine::TypeBuilder<MovingLine>& t) { t.Field("OffsetY", &MovingLine::OffsetY); }

void MovingLine::OnCreated() {
  _renderer = owner().GetComponent<engine::LineRenderer>();
  shaderColorId = engine::ShaderIds::Of("_TintColor");
  shaderSpeedId = engine::ShaderIds::Of("_Speed");
}

void MovingLine::SetSpeed(float v) {
  _speed = v;
  WriteLineBlock(_renderer.get(), block, [&](engine::MaterialPropertyBlock& b) { b.SetFloat(shaderSpeedId, v); });
}

void MovingLine::SetColor(engine::Color c) {
  if (c == _color) return;
  _color = c;
  WriteLineBlock(_renderer.get(), block, [&](engine::MaterialPropertyBlock& b) { b.SetColor(shaderColorId, c); });
}

void MovingLine::SetPositions(const std::vector<engine::Vector3>& pts) {
  engine::LineRenderer* r = _renderer.get();
  if (!r) return;
  r->SetPositionCount(static_cast<int>(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) r->SetPosition(static_cast<int>(i), pts[i]);
}

// ---- fruit tree ----

void FruitTreeBuildModel::OnCreated() {
  engine::Ref<FruitTreeBuildModel> self(this);
  // Holds a weak reference, since a copy of this function may be called after the tree is gone.
  OnMatureAct = [self](bool mature) {
    FruitTreeBuildModel* t = self.get();
    if (!t) return;
    if (engine::SceneObject* big = t->BigFruit.get()) big->SetActive(mature);
  };
}

void FruitTreeBuildModel::OnStarted() {
  const Tolvane::DateTime now = ServerTimeManager::LocalDateTime();
  m_StartTime = now.ToCivil().hour;
  // Night is 18 to 23 and 0 to 6 by the hour; 17 and 7 still count as day.
  isNight = m_StartTime > 17 || m_StartTime < 7;
  if (Updater* u = Updater::Instance()) {
    u->OnSecondUpdate.Add(Tolvane::Delegate<void()>::WithKey(
        [this] { isNight = m_StartTime > 17 || m_StartTime < 7; }, this, 77));
    m_Subscription = 1;
  }
}

void FruitTreeBuildModel::OnDestroyed() {
  if (!m_Subscription) return;
  if (Updater* u = Updater::Instance()) u->OnSecondUpdate.Remove(Tolvane::Delegate<void()>::WithKey({}, this, 77));
  m_Subscription = 0;
}

// ---- building markers ----

namespace {
void SetMarker(engine::Animator& animator, bool active) {
  if (engine::Transform* dummy = animator.transform().FindChild("Dummy001")) dummy->owner().SetActive(active);
}
}  // namespace

void MaincityShowBuildAnimator::OnStateEnter(engine::Animator& animator, int, int32_t) { SetMarker(animator, true); }
void MaincityHideBuildAnimator::OnStateExit(engine::Animator& animator, int, int32_t) { SetMarker(animator, false); }

void RegisterCityPropTypes(engine::TypeRegistry& registry) {
  registry.Add<MainCityAnimation>();
  registry.Add<CityRegion>();
  registry.Add<MovingLine>();
  registry.Add<FruitTreeBuildModel>();
  registry.Add<MaincitySceneRecorder>();
}
