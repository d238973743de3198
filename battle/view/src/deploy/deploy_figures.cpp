/*
 * Moves and animates the figures shown during deployment, and declares the fields and methods that
 * the engine reaches by name. The idle components play an entry clip once and go over to idle
 * through a call delayed by that clip's length. SoliderPatrol walks a shared list of points in a
 * loop once SetData has supplied it. EditorDeployGroup rebuilds its cells when its row or column
 * count changes. RegisterDeployTypes adds these components to the registry along with the grid
 * types and two army groups.
 */
#include "battle_view/deploy/deploy_figures.h"

#include <string>

#include "city/gpu_animator.h"
#include "engine/format.h"
#include "engine/input.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"

using engine::Vector3;

namespace {

// The engine's point equality: squared difference below 1e-10.
bool Same(Vector3 a, Vector3 b) {
  const Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// ---- entry then idle ----

void HeroDeployIdle::Describe(engine::TypeBuilder<HeroDeployIdle>& t) { t.Method("PlayIdle", &HeroDeployIdle::PlayIdle); }

void HeroDeployIdle::OnStarted() {
  animator = owner().GetComponentBelow<engine::Animator>();
  engine::Animator* a = animator.get();
  if (!a) return;
  a->Play("enter");
  StartRoutine(WaitEntry());
}

// The clip length is read at the end of the frame, not straight after Play in OnStarted. The
// animator is fetched again after the wait because it may be gone by then.
engine::Routine HeroDeployIdle::WaitEntry() {
  co_await engine::EndOfFrame{};
  if (engine::Animator* a = animator.get()) CallLater("PlayIdle", a->CurrentState(0).length);
}

void HeroDeployIdle::PlayIdle() {
  if (engine::Animator* a = animator.get()) a->Play("idle");
}

// CallLater in OnStarted passes the same string, so the name registered here and the one used
// there must change together.
void ArmyDeployIdle::Describe(engine::TypeBuilder<ArmyDeployIdle>& t) { t.Method("PlayIdle", &ArmyDeployIdle::PlayIdle); }

void ArmyDeployIdle::OnStarted() {
  animator = owner().GetComponentBelow<GpuAnimator>();
  GpuAnimator* a = animator.get();
  if (!a) return;
  a->Play("enter", 1);
  // Without an entry state the soldier stays as it is.
  if (const GpuAnimatorState* s = a->GetState("enter")) CallLater("PlayIdle", s->time);
}

void ArmyDeployIdle::PlayIdle() {
  if (GpuAnimator* a = animator.get()) a->Play("idle", 1);
}

// ---- patrol ----

void SoliderPatrol::Describe(engine::TypeBuilder<SoliderPatrol>& t) {
  t.Field("speed", &SoliderPatrol::speed).Method("StopRun", &SoliderPatrol::StopRun);
}

void SoliderPatrol::Face() {
  // A zero direction, as between two equal points, has no facing, so the figure keeps its present
  // rotation.
  if (dir.x != 0 || dir.y != 0 || dir.z != 0) transform().SetLocalRotation(engine::Quaternion::LookRotation(dir));
}

void SoliderPatrol::SetData(std::shared_ptr<std::vector<Vector3>> points) {
  // A null list or one with fewer than two points changes nothing: a patrol already under way goes
  // on with its old list.
  if (!points || points->size() < 2) return;
  // The list is shared, not copied, so later edits by its other holders show up in OnStep.
  m_PointsList = std::move(points);
  const auto& p = *m_PointsList;
  count = static_cast<int32_t>(std::min<size_t>(p.size(), 0x7fffffff));
  StartRun = true;
  prePoint = p[0];
  nextPoint = p[1];
  preIndex = 0;
  nextIndex = 1;
  transform().SetLocalPosition(prePoint);
  dir = (nextPoint - prePoint).normalized();
  Face();
}

void SoliderPatrol::StopRun() {
  StartRun = false;
  if (m_PointsList && m_PointsList->size() >= 2) {
    prePoint = (*m_PointsList)[0];
    nextPoint = (*m_PointsList)[1];
  }
}

void SoliderPatrol::OnStep() {
  if (engine::World::Current().input().GetKeyDown(engine::KeyCode::Alpha1)) StartRun = true;
  if (!StartRun) return;
  const auto& p = *m_PointsList;
  // The scripts may have shortened their list since SetData.
  if (p.size() < 2) return;
  // Taken anew at each step, so that the modulo below brings both indices back into range after
  // the list has shrunk.
  count = static_cast<int32_t>(std::min<size_t>(p.size(), 0x7fffffff));
  const Vector3 pos = transform().localPosition();
  const Vector3 a = pos - prePoint, b = nextPoint - pos;
  // The figure turns once it has gone beyond nextPoint, where the vectors from prePoint and to
  // nextPoint oppose each other. From x = 0 to x = 10 at speed 3 it reaches 3, 6, 9 and 12; at 12
  // the product is 12 * -2, so it turns. A position exactly one step from prePoint is exempt: on a
  // segment of length 2 it turns at 6, not at 3.
  const bool oneStepPast = Same(a, a.normalized() * speed);
  if (!Same(pos, prePoint) && !oneStepPast && Dot(a, b) < 0) {
    // The modulo closes the path: three points give the segments 0-1, 1-2, 2-0 and then 0-1 again.
    preIndex = (preIndex + 1) % count;
    nextIndex = (nextIndex + 1) % count;
    prePoint = p[static_cast<size_t>(preIndex)];
    nextPoint = p[static_cast<size_t>(nextIndex)];
    // Snapping to the corner drops the overshoot, so errors do not add up from segment to segment.
    transform().SetLocalPosition(prePoint);
    dir = (nextPoint - prePoint).normalized();
    Face();
  }
  // speed is a distance per step and is not scaled by elapsed time.
  transform().SetLocalPosition(transform().localPosition() + dir * speed);
}

// ---- animation event relays ----

void SoliderAnimationEvent::Describe(engine::TypeBuilder<SoliderAnimationEvent>& t) {
  using S = SoliderAnimationEvent;
  t.Method("OnStandHandle", &S::OnStandHandle)
      .Method("OnTalkHandle", &S::OnTalkHandle)
      .Method("OnFormationChangeHandle", &S::OnFormationChangeHandle)
      .Method("OnSkillHandle", &S::OnSkillHandle)
      .Method("OnCrossHandle", &S::OnCrossHandle)
      .Method("OnEnterWallHandle", &S::OnEnterWallHandle)
      .Method("OnEnterWallCompleteHandle", &S::OnEnterWallCompleteHandle);
}

void CityBattleEvent::Describe(engine::TypeBuilder<CityBattleEvent>& t) {
  using S = CityBattleEvent;
  t.Method("OnTalkHandle", &S::OnTalkHandle)
      .Method("OnLevelTalkHandle", &S::OnLevelTalkHandle)
      .Method("OnFormationChangeHandle", &S::OnFormationChangeHandle)
      .Method("OnSkillHandle", &S::OnSkillHandle)
      .Method("OnCrossHandle", &S::OnCrossHandle)
      .Method("OnChaosHandle", &S::OnChaosHandle)
      .Method("OnLeaveHandle", &S::OnLeaveHandle)
      .Method("OnCompleteHandle", &S::OnCompleteHandle)
      .Method("DefenseNoArmyTalkHandle", &S::DefenseNoArmyTalkHandle)
      .Method("DefenseNoArmySkillHandle", &S::DefenseNoArmySkillHandle)
      .Method("DefenseNoArmyCrossHandle", &S::DefenseNoArmyCrossHandle)
      .Method("DefenseNoArmyBackHandle", &S::DefenseNoArmyBackHandle)
      .Method("DefenseNoArmyCompleteHandle", &S::DefenseNoArmyCompleteHandle);
}

// ---- anchors and markers ----

void CityBattleArmyCache::Describe(engine::TypeBuilder<CityBattleArmyCache>& t) {
  t.Field("Hero", &CityBattleArmyCache::Hero)
      .Field("TopList", &CityBattleArmyCache::TopList)
      .Field("MidList", &CityBattleArmyCache::MidList)
      .Field("BottomList", &CityBattleArmyCache::BottomList);
}

void EditorWall::Describe(engine::TypeBuilder<EditorWall>& t) { t.Field("allPos", &EditorWall::allPos); }

void EditorDeployUnit::Describe(engine::TypeBuilder<EditorDeployUnit>& t) {
  t.Field("width", &EditorDeployUnit::width).Field("height", &EditorDeployUnit::height);
}

void EditorDeployUnit::Apply() { transform().SetLocalScale({width, height, 1}); }

void EditorDeployGroup::Describe(engine::TypeBuilder<EditorDeployGroup>& t) {
  t.Field("rowNum", &EditorDeployGroup::rowNum)
      .Field("columnNum", &EditorDeployGroup::columnNum)
      .Field("gridWidth", &EditorDeployGroup::gridWidth)
      .Field("gridHeight", &EditorDeployGroup::gridHeight)
      .Field("gridPrefab", &EditorDeployGroup::gridPrefab);
}

void EditorDeployGroup::OnStep() {
  // Only the two counts trigger a rebuild; a new gridWidth or gridHeight shows at the next change
  // of a count.
  if (gridPrefab && (rowNum != m_LastRowNum || columnNum != m_lastColumnNum)) Refresh();
}

void EditorDeployGroup::Refresh() {
  for (EditorDeployGrid* g : owner().GetComponentsBelow<EditorDeployGrid>(true)) engine::DestroyNow(g->owner());
  // Recorded before the checks below can return, so a rebuild that is turned down is not tried
  // again at every step.
  m_LastRowNum = rowNum;
  m_lastColumnNum = columnNum;
  engine::Transform* grids = nullptr;
  for (engine::Transform* c : transform().children())
    if (c->owner().name() == "grids") {
      grids = c;
      break;
    }
  engine::SceneObject* tmpl = gridPrefab.get();
  // The old cells are already gone here, so a missing "grids" child or a rowNum of 0 leaves the
  // group empty. A columnNum below 1 needs no test, as the inner loop then does not run.
  if (!grids || !tmpl || rowNum < 1 || columnNum > 4096 || rowNum > 4096) return;
  for (int32_t i = 0; i < rowNum; ++i)
    for (int32_t j = 0; j < columnNum; ++j) {
      engine::SceneObject* cell = engine::Instantiate(*tmpl, grids).get();
      if (!cell) continue;
      cell->transform().SetLocalPosition({gridWidth * static_cast<float>(j), 0, gridHeight * static_cast<float>(i)});
      cell->transform().SetLocalScale({gridWidth, gridHeight, 1});
      // This component is what the next Refresh looks for when it removes old cells; a cell
      // without it would stay behind.
      cell->AddComponent<EditorDeployGrid>();
      cell->SetName(std::to_string(i) + "," + std::to_string(j));
    }
}

#include "battle_view/deploy/deploy_grids.h"
#include "battle_view/rpg_army_group.h"
#include "battle_view/deploy/seige_army_group.h"

void RegisterDeployTypes(engine::TypeRegistry& registry) {
  registry.Add<RpgDeployGrid>();
  registry.Add<RpgDeploySelectGrid>();
  registry.Add<RpgDeployGridGroup>();
  registry.Add<RpgDeployDefenderGridGroup>();
  registry.Add<VehiclesPlatform>();
  registry.Add<RpgGridGroupCreator>();
  registry.Add<DeployGrid>();
  registry.Add<DeployGrids>();
  registry.Add<RpgArmyGroup>();
  registry.Add<SeigeArmyGroup>();
  registry.Add<HeroDeployIdle>();
  registry.Add<ArmyDeployIdle>();
  registry.Add<SoliderPatrol>();
  registry.Add<SoliderAnimationEvent>();
  registry.Add<CityBattleEvent>();
  registry.Add<CityBattleArmyCache>();
  registry.Add<EditorDeployGrid>();
  registry.Add<EditorDeployGroup>();
  registry.Add<EditorDeployUnit>();
  registry.Add<EditorWall>();
}
