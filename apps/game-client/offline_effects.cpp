/*
 * Plays three sample effects and a set of tweens in a world of its own for 150 frames and returns
 * 0 or 1. The tables are parsed, the package mounted and the two managers created before the first
 * effect starts. After each world step Watch compares the effects it holds, and the manager's
 * pool, with the state it last printed. TweenSample builds separate objects whose figures are
 * printed but do not affect the result. Once the package is mounted, two refusals expected at
 * frame 30 and the loading check at the end decide the return value.
 */
#include "offline_effects.h"

#include "offline_startup.h"
#include "sample_world.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/current.h"
#include "core/game_event_manager.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "fx/effect_manager.h"
#include "fx/fx_types.h"
#include "fx/tween_base.h"
#include "engine/camera.h"
#include "engine/render.h"
#include "engine/shader_globals.h"
#include "fx/bezier.h"
#include "fx/qv_fog.h"
#include "fx/tween_kinds.h"
#include "fx/weapon_trail.h"
#include "resources/resource_manager.h"
#include "tables/gen/buff.h"
#include "tables/table_set.h"

namespace {

constexpr int32_t kAura = 700001, kBurst = 700002, kTrail = 700003, kLow = 700004;

// A file that cannot be opened gives an empty string rather than an error, so a wrong content path
// is not reported here.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The "?" after the switch is reached only by a value outside the three listed states.
const char* Name(EffectObject::EffectStates s) {
  switch (s) {
    case EffectObject::EffectStates::Initial: return "loading";
    case EffectObject::EffectStates::Playing: return "playing";
    case EffectObject::EffectStates::Expired: return "expired";
  }
  return "?";
}

// Prints each watched effect's state when it changes, and when it reaches the pool.
struct Watch {
  struct Entry {
    std::string label;
    EffectObjectPtr e;
    // Starts empty, which no state text equals, so the first Check prints the effect whatever
    // state it is in.
    std::string last;
  };
  std::vector<Entry> entries;
  // A null effect is reported and not stored, so Check, Print and the final test can follow e
  // without testing it.
  void Add(std::string label, EffectObjectPtr e) {
    if (!e) {
      std::fprintf(stderr, "[effects] %s refused\n", label.c_str());
      return;
    }
    entries.push_back({std::move(label), std::move(e), ""});
  }
  static void Print(uint64_t frame, const Entry& x, const std::string& state) {
    std::fprintf(stderr, "[effects] frame %llu: %s (effect %d) %s\n", static_cast<unsigned long long>(frame),
                 x.label.c_str(), x.e->EffectID, state.c_str());
  }
  // Must run after the world step, once a frame: it sees only the state left at the end of the
  // step, so states passed through in between are not seen, apart from the expiry filled in below.
  void Check(uint64_t frame) {
    auto& pool = EffectManager::Instance()->pool;
    for (auto& x : entries) {
      std::string now = Name(x.e->State());
      // Being in the pool outranks the object's own state, which would otherwise go on being
      // printed instead of "pooled".
      for (auto& p : pool)
        if (p == x.e) now = "pooled";
      if (now == x.last) continue;
      // An object that expires in the manager's walk reaches the pool in the same step.
      if (now == "pooled" && x.last != "expired") Print(frame, x, "expired");
      x.last = now;
      // The parent's name is added only while the effect plays, and shows what a bound effect
      // really hangs under.
      std::string where;
      if (now == "playing" && x.e->sceneObject && x.e->sceneObject->transform().parent())
        where = " under " + x.e->sceneObject->transform().parent()->owner().name();
      Print(frame, x, now + where);
    }
  }
};

// A template of four tweens under one root: a node rising 2 units and back (PingPong), a sprite
// sheet of 4 x 2 frames at 10 a second, a rider on a Bezier curve and a blade swinging with a
// weapon trail; and a camera at height 9 whose height fog publishes its globals.
struct TweenSample {
  engine::Transform* mover = nullptr;
  Tolvane::TweenSprite* sheet = nullptr;
  engine::Transform* rider = nullptr;
  Tolvane::TweenWeaponTrailController* trail = nullptr;

  void Build() {
    auto& root = engine::SceneObject::Create("tween_template");
    root.transform().SetPosition({0, 0, -6});
    auto child = [&](const char* name) -> engine::SceneObject& {
      auto& go = engine::SceneObject::Create(name);
      go.transform().SetParent(&root.transform(), false);
      return go;
    };
    auto& moverObj = child("mover");
    auto& rise = moverObj.AddComponent<Tolvane::TweenTransform>();
    rise._style = Tolvane::TweenBase::PlayTypes::PingPong;
    rise._usePos = true;
    rise._posEnd = {0, 2, 0};
    mover = &moverObj.transform();

    auto& sheetObj = child("sheet");
    auto& r = sheetObj.AddComponent<engine::MeshRenderer>();
    auto mat = std::make_shared<engine::Material>(engine::Shaders::Add("Effect/Sheet"), "sheet");
    mat->SetVector("_MainTex_ST", {1, 1, 0, 0});
    r.SetSharedMaterial(mat);
    sheet = &sheetObj.AddComponent<Tolvane::TweenSprite>();
    sheet->_style = Tolvane::TweenBase::PlayTypes::Loop;
    // 4 x 2 gives the 8 frames, and at 10 a second one pass takes 0.8 s, or 24 steps of 1/30 s.
    sheet->cols = 4, sheet->rows = 2, sheet->totalFrames = 8, sheet->fps = 10;

    auto& pathObj = child("path");
    auto& riderObj = child("rider");
    auto& curve = pathObj.AddComponent<Tolvane::TweenBezier>();
    curve._style = Tolvane::TweenBase::PlayTypes::Loop;
    // One lap takes 2 s, or 60 steps, so the prints 15 frames apart are a quarter of a lap from
    // each other.
    curve.duration = 2;
    curve.targetObj = &riderObj.transform();
    rider = &riderObj.transform();

    auto& bladeObj = child("blade");
    // Print fetches this filter from the trail's owner and follows it without a null test, so the
    // blade must keep it.
    bladeObj.AddComponent<engine::MeshFilter>();
    auto& swing = bladeObj.AddComponent<Tolvane::TweenTransform>();
    swing._style = Tolvane::TweenBase::PlayTypes::PingPong;
    swing.duration = 0.5f;
    swing._usePos = true;
    swing._posEnd = {3, 0, 0};
    trail = &bladeObj.AddComponent<Tolvane::TweenWeaponTrailController>();
    trail->_style = Tolvane::TweenBase::PlayTypes::Loop;
    trail->duration = 10;

    auto& camObj = engine::SceneObject::Create("FogCamera");
    camObj.transform().SetPosition({0, 9, -20});
    camObj.AddComponent<engine::Camera>();
    camObj.AddComponent<Tolvane::QVFog>();
  }

  // The mover is read in local space, so its height excludes the root's, while the rider is read
  // in world space and includes the root's offset of -6 in z. A trail that has no mesh yet counts
  // as 0 vertices.
  void Print(uint64_t frame) const {
    const engine::Vector3 m = mover->localPosition(), p = rider->position();
    auto mesh = trail->owner().GetComponent<engine::MeshFilter>()->mesh();
    std::fprintf(stderr,
                 "[effects] frame %llu: tween template: mover y %.2f, sheet frame %d, rider (%.2f, %.2f, %.2f), "
                 "trail %zu sections %zu vertices\n",
                 static_cast<unsigned long long>(frame), m.y, sheet->_curIdx, p.x, p.y, p.z,
                 trail->weaponTrail().sectionCount(), mesh ? mesh->vertices.size() : size_t(0));
  }

  // Reads back what was published to the shader globals, so it needs a world step first; the
  // caller prints it after frame 1.
  static void PrintFog() {
    auto& g = engine::ShaderGlobals::Current();
    const engine::Vector4 f = g.GetVector(engine::ShaderIds::Of("QV_FogParams0"));
    const bool lut = g.GetTexture(engine::ShaderIds::Of("QV_FogDensityLUT")) != nullptr;
    std::fprintf(stderr, "[effects] height fog: QV_FogParams0 (%.4f, %.2f, %.2f, %.2f), density lookup %s, %s %s\n",
                 f.x, f.y, f.z, f.w, lut ? "published" : "missing", "QV_ENABLE_FOG",
                 g.IsEnabled("QV_ENABLE_FOG") ? "on" : "off");
  }
};

}  // namespace

int RunOfflineEffects(const char* content, const char* package, bool stepped) {
  game_client::SampleWorld sample(stepped);
  engine::World& world = sample.world();
  Tolvane::RegisterResourcesTypes(world.types());
  RegisterFxTypes(world.types());
  Pellon::ScopedTableSet tables;
  Pellon::TDEffectTable::ParseText(Read(std::string(content) + "/config/effect/effect.txt"));
  Pellon::TDBindPosTable::ParseText(Read(std::string(content) + "/config/bindpos/bindpos.txt"));
  if (!MountBuiltinPackage(package)) {
    std::fprintf(stderr, "game-client: the sample package %s could not be mounted\n", package);
    return 1;
  }
  GameEventManager::CreateInstance();
  EffectManager::CreateInstance();

  // A unit with a head bone to bind the burst to.
  auto& unit = engine::SceneObject::Create("unit");
  auto& head = engine::SceneObject::Create("head");
  head.transform().SetParent(&unit.transform(), false);
  head.transform().SetLocalPosition({0, 1.8f, 0});
  // The head is already a child, so it moves along and ends at (4, 1.8, 2).
  unit.transform().SetPosition({4, 0, 2});

  TweenSample tweens;
  tweens.Build();

  Watch watch;
  watch.Add("aura at (1, 0, 1)", EffectManager::Play(kAura, engine::Vector3(1, 0, 1)));
  // Play gets the unit's transform, not the head's; the parent name printed by Watch tells where
  // the burst was attached.
  watch.Add("burst on the head", EffectManager::Play(kBurst, unit.transform()));
  watch.Add("trail at (0, 0, 3)", EffectManager::Play(kTrail, engine::Vector3(0, 0, 3)));

  const float dt = 1.0f / 30;
  bool ok = true;
  bool pastCap = false;
  // 150 steps of 1/30 s make 5 s of world time.
  for (uint64_t frame = 1; frame <= 150; ++frame) {
    world.Step(dt);
    // The sleep comes on top of the time the step took, so a real-time run lasts somewhat longer
    // than 5 s.
    if (!stepped) std::this_thread::sleep_for(std::chrono::duration<float>(dt));
    watch.Check(frame);
    if (frame == 1) TweenSample::PrintFog();
    if (frame % 15 == 0 && frame <= 60) tweens.Print(frame);
    if (frame == 30 && !pastCap) {
      pastCap = true;
      // Past the cap (lowered to the two counted effects now playing, the looping aura and the
      // burst): a low effect is refused, and so is a raised one, as no timed low effect is there
      // to give way.
      EffectManager::SetMaxEffectCount(2);
      auto low = EffectManager::Play(kLow, engine::Vector3());
      std::fprintf(stderr, "[effects] at the cap of 2: a priority-0 effect is %s\n", low ? "admitted" : "refused");
      auto raised = EffectManager::Play(kBurst, engine::Vector3(2, 0, 0));
      std::fprintf(stderr, "[effects] at the cap of 2: a priority-1 effect is %s\n", raised ? "admitted" : "refused");
      // Both refusals are required: one admitted effect makes the whole run return 1.
      ok = ok && !low && !raised;
      // The cap must go up before the next Play, which would otherwise meet the same limit of 2 as
      // the refused ones.
      EffectManager::SetMaxEffectCount(7000);
      // This plays kLow, the same id that was refused above, so the only difference is the cap.
      watch.Add("burst past the cap, after the cap is raised", EffectManager::Play(kLow, engine::Vector3(3, 0, 0)));
    }
  }
  EffectManager& m = *EffectManager::Instance();
  std::fprintf(stderr, "[effects] after 150 frames: %zu active, %zu pooled, %d counted, %d particle systems\n",
               m.activeEffects.size(), m.pool.size(), m.unimportantEffectsCount, m.particleSystemCount);
  // The log goes to stderr and this one JSON line to stdout, so a caller can read the result
  // without filtering the log.
  std::printf("{\"active\":%zu,\"pooled\":%zu,\"counted\":%d,\"particleSystems\":%d}\n", m.activeEffects.size(),
              m.pool.size(), m.unimportantEffectsCount, m.particleSystemCount);
  // Started at frame 30 or not, kLow is exempt; the other watched effects must have loaded by now.
  for (auto& x : watch.entries)
    if (!x.e->IsLoaded() && x.e->EffectID != kLow) ok = false;
  return ok ? 0 : 1;
}
