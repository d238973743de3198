// The effect player: admission under the cap, loads and clones, binding, pooling, clearing.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"

namespace fx_test {
namespace {

using State = EffectObject::EffectStates;

// Fills the cap with `n` counted objects of `id` by lowering the cap to n (a table of 7000
// loads would only slow the test; the rule reads the count against the cap either way).
std::vector<EffectObjectPtr> Fill(int32_t id, int32_t n) {
  std::vector<EffectObjectPtr> out;
  for (int32_t i = 0; i < n; ++i) out.push_back(EffectManager::Play(id, engine::Vector3(0, 0, 0)));
  return out;
}

class ManagerTest : public EffectFixture {};

TEST_F(ManagerTest, AdmissionAtTheCap) {
  struct Case {
    const char* name;
    int32_t filler;  // what holds the counted places
    int32_t request;
    bool admitted;
    int32_t countAfter;  // before the next step
  };
  const Case cases[] = {
      {"priority 0 is refused", kBurst, kBurst, false, 7000},
      {"priority 1 stops the first timed priority 0", kBurst, kRaised, true, 7001},
      {"priority 2 is admitted and not counted", kBurst, kExempt, true, 7000},
      {"priority 1 with only looping priority 0 is refused", kLowLoop, kRaised, false, 7000},
  };
  for (const Case& c : cases) {
    EffectManager::Clear();
    ASSERT_EQ(M().EFFECT_PLAY_MAX, 7000);
    auto held = Fill(c.filler, 7000);
    ASSERT_EQ(M().unimportantEffectsCount, 7000) << c.name;
    auto e = EffectManager::Play(c.request, engine::Vector3(1, 0, 0));
    EXPECT_EQ(e != nullptr, c.admitted) << c.name;
    EXPECT_EQ(M().unimportantEffectsCount, c.countAfter) << c.name;
    if (c.request == kRaised && c.admitted) {
      EXPECT_TRUE(held.front()->Expired()) << c.name;
      EXPECT_FALSE(held[1]->Expired()) << c.name;
      // A second raised request in the same frame takes the next one, not the stopped one again.
      ASSERT_NE(EffectManager::Play(kRaised, engine::Vector3()), nullptr);
      EXPECT_TRUE(held[1]->Expired()) << c.name;
      M().Step(0);
      EXPECT_EQ(M().unimportantEffectsCount, 7000) << c.name;
    }
  }
}

TEST_F(ManagerTest, AnUnknownIdIsRefusedWithBothLines) {
  EXPECT_EQ(EffectManager::Play(999, engine::Vector3()), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Failed to find config of effect 999"));
  EXPECT_TRUE(console().Has("Can't find key 999 in TDEffect"));
}

TEST_F(ManagerTest, LoadsShowsAndExpiresOnItsLifetime) {
  auto loop = EffectManager::Play(kAura, engine::Vector3(1, 2, 3));
  auto timed = EffectManager::Play(kRaised, engine::Vector3(4, 0, 0));
  ASSERT_TRUE(loop && timed);
  EXPECT_EQ(loop->sceneObject->name(), "1");
  EXPECT_FALSE(loop->sceneObject->active());
  EXPECT_EQ(loop->AssetBundlePath(), "effect/aura");
  ASSERT_TRUE(StepUntil([&] { return loop->IsLoaded() && timed->IsLoaded(); }, 30));
  Step();
  EXPECT_EQ(loop->State(), State::Playing);
  EXPECT_TRUE(loop->sceneObject->active());
  EXPECT_EQ(loop->sceneObject->transform().position(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(loop->ParticleSystems().size(), 2u);
  // Lifetime 2: playing while the time since it showed stays below 2 s, expired on the step
  // that reaches it.
  ASSERT_EQ(timed->State(), State::Playing);
  for (int i = 0; i < 3; ++i) Step(1, 0.5f);
  EXPECT_EQ(timed->State(), State::Playing);
  Step(1, 0.5f);
  EXPECT_TRUE(timed->Expired());
  EXPECT_EQ(M().pool.size(), 1u);
  Step(1, 10);
  EXPECT_EQ(loop->State(), State::Playing) << "lifetime 0 plays until stopped";
  loop->Stop();
  EXPECT_TRUE(loop->Expired());
  EXPECT_FALSE(loop->sceneObject->active());
}

TEST_F(ManagerTest, AMissingAssetExpiresAndTheLoadIsTriedAgainOnReuse) {
  auto e = EffectManager::Play(kMissing, engine::Vector3());
  ASSERT_TRUE(StepUntil([&] { return e->Expired(); }, 30));
  EXPECT_FALSE(e->IsLoaded());
  Step();
  EXPECT_EQ(M().pool.size(), 1u);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "effect 5: no template nothing in bundle effect/nothing"));
}

TEST_F(ManagerTest, ASecondPlayClonesTheLoadedOneWithoutALoad) {
  auto first = EffectManager::Play(kAura, engine::Vector3());
  ASSERT_TRUE(Loaded(first));
  const int loads = Tolvane::ResourceManager::AsyncLoadingOperationsCount();
  auto second = EffectManager::Play(kAura, engine::Vector3(5, 0, 0));
  Step();
  EXPECT_TRUE(second->IsLoaded()) << "cloned on its first step";
  EXPECT_EQ(second->State(), State::Initial);
  EXPECT_EQ(Tolvane::ResourceManager::AsyncLoadingOperationsCount(), loads);
  Step();
  EXPECT_EQ(second->State(), State::Playing) << "shown on its second";
  EXPECT_NE(second->Model.get(), first->Model.get());

  // A first instance still loading does not lend its model: the second loads by itself.
  auto a = EffectManager::Play(kBurst, engine::Vector3());
  auto b = EffectManager::Play(kBurst, engine::Vector3());
  ASSERT_TRUE(StepUntil([&] { return a->IsLoaded() && b->IsLoaded(); }, 30));
}

TEST_F(ManagerTest, BindsToTheBoneOrFallsBackToTheTarget) {
  auto& root = engine::SceneObject::Create("unit");
  auto& body = engine::SceneObject::Create("body");
  auto& head = engine::SceneObject::Create("head");
  body.transform().SetParent(&root.transform(), false);
  head.transform().SetParent(&body.transform(), false);
  head.transform().SetLocalPosition({0, 2, 0});
  auto onHead = EffectManager::Play(kBurst, root.transform());
  auto noBone = EffectManager::Play(kTail, root.transform());
  ASSERT_TRUE(StepUntil([&] { return onHead->State() == State::Playing && noBone->State() == State::Playing; }, 30));
  EXPECT_EQ(onHead->sceneObject->transform().parent(), &head.transform());
  EXPECT_EQ(onHead->sceneObject->transform().position(), engine::Vector3(0, 2, 0));
  EXPECT_EQ(noBone->sceneObject->transform().parent(), &root.transform());
  // The bone goes (with the holder under it): the effect ends on its next step and is not
  // pooled, having nothing left to show.
  const int32_t counted = M().unimportantEffectsCount;
  engine::DestroyNow(head);
  Step();
  EXPECT_TRUE(onHead->Expired());
  EXPECT_TRUE(M().pool.empty());
  EXPECT_EQ(M().unimportantEffectsCount, counted - 1);
  // A bound target that is destroyed while the holder is elsewhere stops the effect.
  auto& other = engine::SceneObject::Create("other");
  auto near = EffectManager::Play(kBurst, other.transform());
  ASSERT_TRUE(StepUntil([&] { return near->State() == State::Playing; }, 30));
  near->sceneObject->transform().SetParent(&M().transform(), true);
  engine::DestroyNow(other);
  Step();
  EXPECT_TRUE(near->Expired());
  EXPECT_EQ(near->sceneObject->transform().parent(), &M().transform());
}

TEST_F(ManagerTest, PlaysFromLoadCallbacksJoinAfterTheStepInReverse) {
  std::vector<EffectObjectPtr> joined;
  auto cb = [&](EffectObject*) {
    joined.push_back(EffectManager::Play(kExempt, engine::Vector3(1, 0, 0)));
    joined.push_back(EffectManager::Play(kExempt, engine::Vector3(2, 0, 0)));
  };
  auto e = EffectManager::Play(kAura, engine::Vector3(), EffectLoadCallback(cb));
  ASSERT_TRUE(StepUntil([&] { return joined.size() == 2; }, 30));
  ASSERT_EQ(M().activeEffects.size(), 3u);
  auto it = M().activeEffects.begin();
  EXPECT_EQ(*it++, e);
  EXPECT_EQ(*it++, joined[1]);
  EXPECT_EQ(*it++, joined[0]);
  EXPECT_TRUE(M().pending.empty());
}

TEST_F(ManagerTest, AClearFromALoadCallbackWaitsForTheWalk) {
  auto other = EffectManager::Play(kRaised, engine::Vector3());
  EffectObjectPtr after;
  auto cb = [&](EffectObject*) {
    EffectManager::Play(kRaised, engine::Vector3());  // requested before the clear: cleared too
    GameEventManager::RaiseEvent(GameEventTypes::ClearEffectAll, {});
    after = EffectManager::Play(kRaised, engine::Vector3());
  };
  auto e = EffectManager::Play(kAura, engine::Vector3(), EffectLoadCallback(cb));
  ASSERT_TRUE(StepUntil([&] { return after != nullptr; }, 30));
  EXPECT_FALSE(e->sceneObject);
  EXPECT_FALSE(other->sceneObject);
  ASSERT_EQ(M().activeEffects.size(), 1u);
  EXPECT_EQ(M().activeEffects.front(), after);
  EXPECT_EQ(M().unimportantEffectsCount, 1);
  EXPECT_TRUE(M().pool.empty());
}

TEST_F(ManagerTest, ThePoolKeepsFiveHundredAndDestroysTheOldest) {
  std::vector<EffectObjectPtr> all;
  for (int i = 0; i < 501; ++i) all.push_back(EffectManager::Play(kExempt, engine::Vector3()));
  for (auto& e : all) e->StopImmediate();
  M().Step(0);
  EXPECT_EQ(M().pool.size(), 500u);
  EXPECT_FALSE(all.front()->sceneObject) << "the oldest is destroyed";
  EXPECT_TRUE(all[1]->sceneObject);
  EXPECT_EQ(M().pool.front(), all[1]);
}

TEST_F(ManagerTest, AReusedObjectLeavesTheEarlierHandleStale) {
  auto first = EffectManager::Play(kAura, engine::Vector3());
  ASSERT_TRUE(Loaded(first));
  first->SetScale(3);
  first->StopImmediate();
  Step();
  auto second = EffectManager::Play(kAura, engine::Vector3(2, 0, 0));
  ASSERT_NE(second, first);
  EXPECT_EQ(second->Generation(), first->Generation() + 1);
  EXPECT_TRUE(second->IsLoaded()) << "reused with its model";
  EXPECT_EQ(second->ScaleValue, 3) << "a reused object keeps the scale set on it";
  Step();
  ASSERT_EQ(second->State(), State::Playing);
  // The earlier caller's calls reach nothing.
  first->StopImmediate();
  first->SetPos({9, 9, 9});
  first->SetScale(5);
  EXPECT_EQ(second->State(), State::Playing);
  EXPECT_EQ(second->sceneObject->transform().position(), engine::Vector3(2, 0, 0));
  EXPECT_EQ(second->ScaleValue, 3);
  EXPECT_FALSE(first->Model);
}

// One pooled object played in turn bound and at a position, with and without a load
// callback: each play's own target decides whether a lost target stops it, and only the
// callback given to that play runs, once.
TEST_F(ManagerTest, EachPlayOfAPooledObjectKeepsItsOwnTargetAndCallback) {
  struct Case {
    bool bound;
    bool callback;
  };
  const Case cases[] = {{true, true}, {false, false}, {true, false}, {false, true}, {true, true}};
  int calls = 0;
  EffectObjectPtr previous;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    auto& target = engine::SceneObject::Create("target");
    EffectLoadCallback cb;
    if (c.callback) cb = EffectLoadCallback([&](EffectObject*) { ++calls; });
    const int before = calls;
    auto e = c.bound ? EffectManager::Play(kAura, target.transform(), cb)
                     : EffectManager::Play(kAura, engine::Vector3(1, 0, 0), cb);
    ASSERT_TRUE(e);
    if (previous) {
      EXPECT_EQ(e->Generation(), previous->Generation() + 1) << "taken from the pool";
    }
    ASSERT_TRUE(StepUntil([&] { return e->State() == State::Playing; }, 30));
    Step();
    EXPECT_EQ(calls, before + (c.callback ? 1 : 0));
    // The holder leaves the target first, so losing the target does not destroy it.
    e->sceneObject->transform().SetParent(&M().transform(), true);
    engine::DestroyNow(target);
    Step();
    EXPECT_EQ(e->Expired(), c.bound);
    if (!c.bound) e->StopImmediate();
    Step();
    ASSERT_EQ(M().pool.size(), 1u);
    previous = e;
  }
}

TEST_F(ManagerTest, ClearSpecialEffectSparesAPlayingOne) {
  auto playing = EffectManager::Play(kAura, engine::Vector3());
  ASSERT_TRUE(StepUntil([&] { return playing->State() == State::Playing; }, 30));
  auto loading = EffectManager::Play(kAura, engine::Vector3());
  auto pooled = EffectManager::Play(kAura, engine::Vector3());
  pooled->StopImmediate();
  M().Step(0);
  ASSERT_EQ(M().pool.size(), 1u);
  EffectManager::ClearSpecialEffect(kAura);
  EXPECT_TRUE(playing->sceneObject);
  EXPECT_FALSE(loading->sceneObject);
  EXPECT_FALSE(pooled->sceneObject);
  EXPECT_TRUE(M().pool.empty());
  EXPECT_EQ(M().activeEffects.size(), 1u);
}

TEST_F(ManagerTest, TheParticleBudget) {
  auto& a = engine::SceneObject::Create("a");
  std::vector<engine::ParticleSystem*> systems = {&a.AddComponent<engine::ParticleSystem>(),
                                                   &a.AddComponent<engine::ParticleSystem>()};
  for (auto lookup : {EffectManager::Lookup::Indexed, EffectManager::Lookup::Linear}) {
    M().lookup = lookup;
    EffectManager::AddParticleSystems(systems);
    EffectManager::AddParticleSystems(systems);
    EXPECT_EQ(M().particleSystemCount, 2) << "an array counts once";
    EffectManager::RemoveParticleSystem(systems);
    EffectManager::RemoveParticleSystem(systems);
    EXPECT_EQ(M().particleSystemCount, 0);
  }
  // Over the budget an effect shows with its particles stopped.
  M().PARTICLE_SYSTEM_COUNT = 1;
  auto first = EffectManager::Play(kAura, engine::Vector3());
  auto second = EffectManager::Play(kAura, engine::Vector3());
  ASSERT_TRUE(StepUntil([&] { return second->State() == State::Playing; }, 30));
  EXPECT_EQ(M().particleSystemCount, 2) << "the first registers both of its systems";
  for (auto* p : second->ParticleSystems()) EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(second->sceneObject->active());
  first->StopImmediate();
  EXPECT_EQ(M().particleSystemCount, 0);
}

// A pooled object played again, and a playing one started again, are in the budget exactly
// while shown, in both budget forms.
TEST_F(ManagerTest, AReplayedOrRestartedEffectIsBudgetedOnlyWhileShown) {
  for (auto lookup : {EffectManager::Lookup::Indexed, EffectManager::Lookup::Linear}) {
    SCOPED_TRACE(lookup == EffectManager::Lookup::Indexed ? "indexed" : "linear");
    M().lookup = lookup;
    auto e = EffectManager::Play(kAura, engine::Vector3());
    auto shown = [&] {
      return StepUntil([&] { return e->State() == State::Playing; }, 30);
    };
    ASSERT_TRUE(shown());
    engine::SceneObject* holder = e->sceneObject.get();
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(M().particleSystemCount, 2);
      EXPECT_TRUE(M().IsRegistered(e->ParticleSystems()));
      if (round == 1) {
        e->Start(engine::Vector3(1, 0, 0), engine::Quaternion::identity);
        EXPECT_EQ(M().particleSystemCount, 0) << "a restart hides it until its next step";
        EXPECT_FALSE(holder->active());
        ASSERT_TRUE(shown());
        continue;
      }
      e->StopImmediate();
      EXPECT_EQ(M().particleSystemCount, 0);
      EXPECT_FALSE(holder->active());
      Step();
      ASSERT_EQ(M().pool.size(), 1u);
      auto again = EffectManager::Play(kAura, engine::Vector3(2, 0, 0));
      ASSERT_NE(again, e);
      EXPECT_EQ(again->sceneObject.get(), holder) << "the pooled holder is reused";
      EXPECT_EQ(M().particleSystemCount, 0);
      EXPECT_FALSE(holder->active());
      e = again;
      ASSERT_TRUE(shown());
      EXPECT_TRUE(holder->active());
      EXPECT_EQ(holder->transform().position(), engine::Vector3(2, 0, 0));
    }
    EffectManager::Clear();
    EXPECT_EQ(M().particleSystemCount, 0);
  }
}

TEST_F(ManagerTest, TheBudgetKeepsManyArraysThroughRemovalsInAnyOrder) {
  // Arrays of one to three systems, registered and removed in a scrambled order with re-adds;
  // the budget must know each exactly as a plain set does (the keys are never read through).
  alignas(16) static char storage[16 * 3 * 600];
  auto array = [](int i) {
    std::vector<engine::ParticleSystem*> a;
    for (int k = 0; k <= i % 3; ++k) a.push_back(reinterpret_cast<engine::ParticleSystem*>(storage + 16 * (3 * i + k)));
    return a;
  };
  std::map<int, int32_t> model;
  auto check = [&](const char* when) {
    int32_t total = 0;
    for (int i = 0; i < 600; ++i) {
      ASSERT_EQ(M().IsRegistered(array(i)), model.count(i) != 0) << when << " " << i;
      if (model.count(i)) total += model[i];
    }
    ASSERT_EQ(M().particleSystemCount, total) << when;
  };
  for (int i = 0; i < 600; ++i) {
    EffectManager::AddParticleSystems(array(i));
    model[i] = static_cast<int32_t>(array(i).size());
  }
  check("all added");
  for (int step = 0; step < 600; ++step) {
    const int i = (step * 379) % 600;  // 379 is prime to 600: every index once
    EffectManager::RemoveParticleSystem(array(i));
    model.erase(i);
    if (step % 5 == 0) {  // some come back at once
      EffectManager::AddParticleSystems(array(i));
      model[i] = static_cast<int32_t>(array(i).size());
    }
    if (step % 97 == 0) check("removing");
  }
  check("removed");
}

TEST_F(ManagerTest, FindGivesTheEarliestActiveObjectOfTheId) {
  // Both forms must agree as objects of one id come and go around others.
  for (auto lookup : {EffectManager::Lookup::Indexed, EffectManager::Lookup::Linear}) {
    SCOPED_TRACE(lookup == EffectManager::Lookup::Indexed ? "indexed" : "linear");
    M().lookup = lookup;
    auto a1 = EffectManager::Play(kAura, engine::Vector3());
    auto b1 = EffectManager::Play(kBurst, engine::Vector3());
    auto a2 = EffectManager::Play(kAura, engine::Vector3());
    auto a3 = EffectManager::Play(kAura, engine::Vector3());
    EXPECT_EQ(EffectManager::Find(kAura), a1);
    EXPECT_EQ(EffectManager::Find(kBurst), b1);
    a2->StopImmediate();  // from the middle
    Step();
    EXPECT_EQ(EffectManager::Find(kAura), a1);
    a1->StopImmediate();
    Step();
    EXPECT_EQ(EffectManager::Find(kAura), a3);
    a3->StopImmediate();
    Step();
    EXPECT_EQ(EffectManager::Find(kAura), nullptr);
    EXPECT_EQ(EffectManager::Find(kBurst), b1);
    auto again = EffectManager::Play(kAura, engine::Vector3());  // a pooled one, a new handle
    EXPECT_EQ(EffectManager::Find(kAura), again);
    EffectManager::Clear();
    EXPECT_EQ(EffectManager::Find(kAura), nullptr);
    EXPECT_EQ(EffectManager::Find(kBurst), nullptr);
  }
}

TEST_F(ManagerTest, OutsideEditsOfTheActiveListLeaveFindAndTheWalkSound) {
  // Callers may erase an entry of the public list (dropping its last owner) or move one to the
  // end; the index must follow the list, never an object it no longer holds.
  struct Case {
    const char* name;
    int edited;  // which of the three aura objects
    bool movedToEnd;
  };
  const Case cases[] = {
      {"the first erased", 0, false}, {"a middle one erased", 1, false}, {"the last erased", 2, false},
      {"the first moved to the end", 0, true}, {"the last moved to the end", 2, true},
  };
  auto firstListed = [this] {
    for (auto& e : M().activeEffects)
      if (e->EffectID == kAura) return e;
    return EffectObjectPtr();
  };
  for (auto lookup : {EffectManager::Lookup::Indexed, EffectManager::Lookup::Linear})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(lookup == EffectManager::Lookup::Indexed ? "indexed: " : "linear: ") + c.name);
      EffectManager::Clear();
      M().lookup = lookup;
      std::vector<EffectObjectPtr> auras;
      for (int i = 0; i < 3; ++i) {
        auras.push_back(EffectManager::Play(kAura, engine::Vector3()));
        EffectManager::Play(kBurst, engine::Vector3());
      }
      ASSERT_EQ(EffectManager::Find(kAura), auras[0]);
      auto& list = M().activeEffects;
      auto it = std::find(list.begin(), list.end(), auras[c.edited]);
      ASSERT_NE(it, list.end());
      std::weak_ptr<EffectObject> edited = auras[c.edited];
      EffectObjectPtr moved = c.movedToEnd ? *it : nullptr;
      list.erase(it);
      std::erase(auras, edited.lock());
      if (moved) list.push_back(moved);
      moved.reset();
      EXPECT_EQ(EffectManager::Find(kAura), firstListed());
      auto added = EffectManager::Play(kAura, engine::Vector3());
      EXPECT_EQ(EffectManager::Find(kAura), firstListed());
      // The manager lets go of an erased object once it has seen the edit.
      EXPECT_EQ(edited.expired(), !c.movedToEnd);
      // Stop the auras one at a time, earliest listed first: each step unlinks next to where the
      // edited one stood.
      for (int n = 0; n < 4 && firstListed(); ++n) {
        firstListed()->StopImmediate();
        Step();
        EXPECT_EQ(EffectManager::Find(kAura), firstListed()) << n;
      }
      EXPECT_EQ(EffectManager::Find(kAura), nullptr);
      ASSERT_NE(EffectManager::Find(kBurst), nullptr);
    }
}

TEST_F(ManagerTest, ALoadCallbackErasingItsOwnEntryEndsTheWalkSafely) {
  std::weak_ptr<EffectObject> self;
  bool called = false;
  auto cb = [&](EffectObject* e) {
    called = true;
    auto& list = M().activeEffects;
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == e) {
        list.erase(it);  // its last owner
        break;
      }
  };
  self = EffectManager::Play(kAura, engine::Vector3(), EffectLoadCallback(cb));
  auto later = EffectManager::Play(kBurst, engine::Vector3());
  ASSERT_TRUE(StepUntil([&] { return called; }, 30));
  EXPECT_TRUE(self.expired());
  ASSERT_EQ(M().activeEffects.size(), 1u);
  EXPECT_EQ(EffectManager::Find(kAura), nullptr);
  EXPECT_EQ(EffectManager::Find(kBurst), later);
  ASSERT_TRUE(StepUntil([&] { return later->State() == State::Playing; }, 30));
}

TEST_F(ManagerTest, SceneExitClearsAlsoAfterARestart) {
  auto a = EffectManager::Play(kAura, engine::Vector3());
  auto b = EffectManager::Play(kBurst, engine::Vector3());
  b->StopImmediate();
  M().Step(0);
  GameEventManager::RaiseEvent(GameEventTypes::ExitScene, {});
  EXPECT_TRUE(M().activeEffects.empty());
  EXPECT_TRUE(M().pool.empty());
  EXPECT_EQ(M().unimportantEffectsCount, 0);
  EXPECT_FALSE(a->sceneObject);

  GameEventManager::Instance()->ClearOldGameEvent();  // a restart drops the game-level handlers
  GameEventManager::RaiseEvent(GameEventTypes::GameRestart, {});
  auto c = EffectManager::Play(kAura, engine::Vector3());
  GameEventManager::RaiseEvent(GameEventTypes::ClearEffectAll, {});
  EXPECT_TRUE(M().activeEffects.empty());
  EXPECT_FALSE(c->sceneObject);
}

TEST_F(ManagerTest, CachedEffectsLoadAndWaitInThePool) {
  EffectManager::CacheEffect(kAura, 2);
  EXPECT_EQ(M().unimportantEffectsCount, 2);
  ASSERT_TRUE(StepUntil([&] { return M().pool.size() == 2; }, 30));
  EXPECT_EQ(M().unimportantEffectsCount, 0);
  EXPECT_TRUE(M().pool.front()->IsLoaded());
  auto e = EffectManager::Play(kAura, engine::Vector3());
  EXPECT_TRUE(e->IsLoaded());
  EXPECT_FALSE(e->IsCache());
}

}  // namespace
}  // namespace fx_test
