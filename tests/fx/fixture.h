/*
 * Builds the world each effect test starts from: types registered, two effect bundles mounted,
 * effect and bind-pos rows parsed, and the EffectManager singleton created last. Tests play the
 * row ids below, step the world and read the manager's public state through M(). Loading takes
 * frames, so they wait with Loaded() or StepUntil.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/game_event_manager.h"
#include "effect_package.h"
#include "engine/particles.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "fx/effect_manager.h"
#include "fx/fx_types.h"
#include "tables/table_set.h"

namespace fx_test {

// Ids of the rows below: a looping aura, a 2 s burst bound to "head", a raised timed effect, an
// exempt one, and one whose bundle does not exist.
constexpr int32_t kAura = 1, kBurst = 2, kRaised = 3, kExempt = 4, kMissing = 5, kLowLoop = 6, kTail = 7;

class EffectFixture : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;

  void SetUp() override {
    WorldFixture::SetUp();
    Tolvane::RegisterResourcesTypes(world().types());
    RegisterFxTypes(world().types());
    GameEventManager::CreateInstance();
    std::string error;
    ASSERT_TRUE(MountEffectBundles(dataDir(), {{"aura", SimpleTemplate("aura")}, {"burst", SimpleTemplate("burst")}},
                                   &error))
        << error;
    // "Aura" and "Burst" are mounted in lower case, so these two rows also depend on the bundle
    // path being lower-cased.
    LoadEffectRows({{kAura, "Aura", 0, 0, 0},
                    {kBurst, "Burst", 1, 2, 0},
                    {kRaised, "aura", 0, 2, 1},
                    {kExempt, "aura", 0, 0, 2},
                    {kMissing, "nothing", 0, 2, 0},
                    {kLowLoop, "aura", 0, -1, 0},
                    {kTail, "burst", 2, 2, 0}});
    LoadBindPosRows({{1, "head"}, {2, "tail"}});
    EffectManager::CreateInstance();
  }
  void TearDown() override {
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  EffectManager& M() { return *EffectManager::Instance(); }
  // Loaded does not mean shown: a clone can have its model and still be Initial for a step.
  bool Loaded(const EffectObjectPtr& e, int frames = 30) {
    return StepUntil([&] { return e->IsLoaded(); }, frames);
  }
};

}  // namespace fx_test
