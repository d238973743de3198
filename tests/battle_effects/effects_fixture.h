/*
 * Sets up what the effect tests share: small templates in mounted bundles, effect rows that name
 * them, the effect manager, a tagged camera and the factory. TestView is simulation unit and
 * visible unit in one, so a test can hand it to the factory and read the results from its fields.
 * For projectiles, Flight plays the part of the simulation and fills in the record that the
 * spawned object flies by. State that outlives a world is reset in TearDown, so tests don't affect
 * one another.
 */
#pragma once
// A stepped world with the effect player, effect rows and templates, the factory on its pool,
// and unit views with a model (renderer with two materials, "WeaponNode", "CenterNode").
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_sim/battle/battle_effect.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "battle_view/hud/damage_text.h"
#include "core/game_event_manager.h"
#include "effect_package.h"
#include "engine/camera.h"
#include "engine/line_renderer.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "fx/effect_manager.h"
#include "fx/fx_types.h"
#include "platform_pool/pool.h"
#include "tables/table_set.h"

namespace effects_test {

using engine::Vector3;
using Quarrin::Fix;

// Effect rows: projectiles, a beam with and without a lifetime, an aura, a timed hit, one
// whose template is missing.
constexpr int32_t kArrow = 101, kBeam = 102, kLongBeam = 103, kAura = 104, kHit = 105, kNoTemplate = 106,
                  kBlade = 107, kLoopHit = 108;

// The name goes into the JSON as it is, so it must not hold quotes or backslashes. The line
// renderer sits on a child, not on the root.
inline std::string BeamTemplate(const std::string& name) {
  return R"({"format":"engine-scene/1","kind":"template","objects":[
    {"id":1,"parent":0,"name":")" + name + R"("},
    {"id":2,"parent":1,"name":"line","components":[{"type":"engine.LineRenderer"}]}]})";
}

// Cuts toward zero, so a fraction with no exact fixed-point form comes out slightly smaller in
// size. Comparisons with such values need a tolerance.
inline Fix F(double v) { return Fix::FromDoubleTowardZero(v); }

// A unit view with a model.
class TestView final : public Quarrin::Unit, public IGameUnit {
 public:
  // Without a model the pointers stay null, and obj, render and both node getters return null.
  explicit TestView(bool withModel = true) : Quarrin::Unit(nullptr) {
    if (!withModel) return;
    model = &engine::SceneObject::Create("model");
    auto& body = engine::SceneObject::Create("body");
    body.transform().SetParent(&model->transform(), false);
    renderer = &body.AddComponent<engine::MeshRenderer>();
    auto shader = engine::Shaders::Add("Test/Unit");
    auto m0 = std::make_shared<engine::Material>(shader, "skin");
    m0->SetColor("_Color", engine::Color(1, 0.5f, 0.25f, 1));
    auto m1 = std::make_shared<engine::Material>(shader, "cloth");
    // Slot 0 is "skin", the one with a colour set, and slot 1 is "cloth"; an index of 2 or more is
    // out of range.
    renderer->SetSharedMaterials({m0, m1});
    for (const char* n : {"WeaponNode", "CenterNode"}) {
      // Both nodes are children of the model and move with it, the weapon node 1.5 above its
      // origin and the centre node 1.0.
      auto& c = engine::SceneObject::Create(n);
      c.transform().SetParent(&model->transform(), false);
      c.transform().SetLocalPosition({0, std::string(n) == "WeaponNode" ? 1.5f : 1.0f, 0});
    }
  }
  // Keeps the simulated position and the model in step. The simulation holds x and z in pos and
  // the height in y, so Place(2, 3, 5) puts the model at (2, 5, 3).
  void Place(float x, float z, float h = 0) {
    pos = Quarrin::Vector2(F(x), F(z));
    y = F(h);
    if (model) model->transform().SetPosition({x, h, z});
  }
  void SceneObjectUpdate() override {}
  void doActions() override {}
  engine::SceneObject* obj() override { return model; }
  // The model always has the node, but it is reported only when a test sets withWeapon, so both
  // cases can be tried with the same model.
  engine::Transform* weaponNode() override {
    return model && withWeapon ? model->transform().FindChild("WeaponNode") : nullptr;
  }
  engine::Transform* middleNode() override { return model ? model->transform().FindChild("CenterNode") : nullptr; }
  void Play(std::string_view) override {}
  void BattleOver() override {}
  Quarrin::Unit* GetUnit() override { return this; }
  // Adds to the list and replaces nothing, so several effects can wait for the same unit's death.
  void SetDieCallBack(std::function<void()> cb) override { dieCB.push_back(std::move(cb)); }
  // Runs the callbacks without changing the alive flag. The list is kept, so a second call runs
  // old callbacks again, as the late-callback tests need. A callback must not register another one
  // during the loop, since the vector could move.
  void RunDie() {
    for (auto& cb : dieCB) cb();
  }
  int buffInfoCount() const override { return infoCount; }
  void SetBuffInfoCount(int n) override { infoCount = n; }
  // Hands out the vector itself, so tests see in buffs what was written through this pointer.
  std::vector<int>* floatBuffs() override { return &buffs; }
  float Height() const override { return 2; }
  engine::Renderer* render() const override { return renderer; }
  std::shared_ptr<engine::Material> oldMaterial() const override { return own; }

  engine::SceneObject* model = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  std::shared_ptr<engine::Material> own;
  std::vector<std::function<void()>> dieCB;
  std::vector<int> buffs;
  int infoCount = 0;
  bool withWeapon = false;
};

class EffectsFixture : public engine::testing::WorldFixture {
 protected:
  // As a member it is there before SetUp and goes only after TearDown, so the rows loaded below
  // last for the whole test.
  Pellon::ScopedTableSet tableSet_;

  void SetUp() override {
    WorldFixture::SetUp();
    Tolvane::RegisterResourcesTypes(world().types());
    RegisterFxTypes(world().types());
    GameEventManager::CreateInstance();
    std::string error;
    ASSERT_TRUE(fx_test::MountEffectBundles(dataDir(),
                                            {{"arrow", fx_test::SimpleTemplate("Arrow")},
                                             {"beam", BeamTemplate("Beam")},
                                             {"aura", fx_test::SimpleTemplate("aura")},
                                             {"spark", fx_test::SimpleTemplate("spark")}},
                                            &error))
        << error;
    // The fourth value is the lifetime in seconds, as in 0.5 for kHit. kLoopHit plays the same
    // template with 0, and the template "Nothing" is in no bundle.
    fx_test::LoadEffectRows({{kArrow, "Arrow", 0, 0, 0},
                             {kBeam, "Beam", 0, 0, 0},
                             {kLongBeam, "Beam", 0, 1.2f, 0},
                             {kAura, "aura", 0, 0, 0},
                             {kHit, "spark", 0, 0.5f, 0},
                             {kNoTemplate, "Nothing", 0, 1, 0},
                             {kBlade, "Arrow", 0, 0, 0},
                             {kLoopHit, "spark", 0, 0, 0}});
    fx_test::LoadBindPosRows({});
    EffectManager::CreateInstance();
    // The camera exists and carries its tag before the factory is created, since the factory's
    // shake works on the main camera.
    auto& cam = engine::SceneObject::Create("MainCamera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<engine::Camera>();
    factory = BattleEffectFactory::Create();
  }
  void TearDown() override {
    // The pools are kept per class and not per world, so they would otherwise carry over into the
    // next test.
    pool::PoolManager::ResetClassState();
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  // A flight record as the simulation fills it, started on `view`.
  std::unique_ptr<Quarrin::BallisticEffect> Flight(Quarrin::IEffectObject* view, TestView& from, Vector3 to,
                                                   double speed, double gravity, double seconds) {
    // The caller owns the record and the view is given only a bare pointer, so the result must be
    // kept for as long as the flight runs.
    auto e = std::make_unique<Quarrin::BallisticEffect>();
    e->performer = &from;
    e->effectObject = view;
    e->speed = F(speed);
    e->gravity = F(gravity);
    e->offset = Quarrin::Vector3(Fix::Zero, Fix::Two, Fix::Zero);
    e->targetPos = Quarrin::Vector3(F(to.x), F(to.y), F(to.z));
    view->totalTime(F(seconds));
    view->SetEffect(e.get());
    return e;
  }
  // Counts log entries, not occurrences: an entry that holds the text twice counts once.
  int Lines(std::string_view text) {
    int n = 0;
    for (auto& e : console().entries()) n += e.text.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // The instances of the projectile pool now out.
  int Spawned(const std::string& name) { return factory->pool ? factory->pool->spawnedCount(name) : 0; }

  // Borrowed. Once a test has called Clear on the factory, it must not use this pointer again.
  BattleEffectFactory* factory = nullptr;
  engine::Camera* camera = nullptr;
};

}  // namespace effects_test
