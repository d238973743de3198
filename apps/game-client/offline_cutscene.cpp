/*
 * Plays one cutscene over two models and logs what can be observed from outside, then judges
 * whether it ran to its end. RunOfflineCutscene() sets up a recording sound engine, reads the
 * sequence, places the models and binds the tracks to them by name. Clip, dialogue and end events
 * arrive through callbacks, while animation states, fog and sound calls are polled by `report`
 * after each step and compared with the last values seen. The callbacks must be set before Play(),
 * or the events of the start would be lost.
 */
#include "offline_cutscene.h"

#include "sample_world.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle_view/units/sample_models.h"
#include "city/cutscene_tracks.h"
#include "city/gpu_animator.h"
#include "city/head_ik.h"
#include "city/plot_reel.h"
#include "engine/clock.h"
#include "engine/render_phase.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "fx/audio.h"
#include "fx/audio_banks.h"
#include "fx/fx_types.h"
#include "platform_sequence/sequence_file.h"
#include "resources/resource_manager.h"
#include "sound/sound_engine.h"

namespace {

constexpr const char* kCutsceneBundle = "cutscene/plot_1";
constexpr const char* kModelBundle = "characters/soldier";
constexpr float kDt = 1.0f / 30;

std::string Seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f s", t);
  return buf;
}

void Line(double t, const std::string& text) { std::fprintf(stderr, "[cutscene] %s: %s\n", Seconds(t).c_str(), text.c_str()); }

// Half-open: the clip's end time no longer belongs to it.
std::string Span(const sequence::Clip& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "[%g, %g)", c.start, c.end);
  return buf;
}

std::string Turns(const HeadIK& ik) {
  const auto& t = ik.lastTurns();
  char buf[160];
  // Without a target the last turns mean nothing for the line, so they are left out.
  if (!ik.Target) return "look-at idle";
  std::snprintf(buf, sizeof buf, "look-at %s: waist yaw %.1f, neck yaw %.1f pitch %.1f", t.out ? "out of range" : "in range",
                t.waistYaw, t.neckYaw, t.neckPitch);
  return buf;
}

// A baked model from the sample package, with a neck bone and a head point added for the look-at.
engine::SceneObject* Model(const char* name, engine::Vector3 at, float yaw) {
  auto tmpl = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(kModelBundle, "soldier", engine::AssetKind::Template);
  // `tmpl` still holds the template, which is copied further down.
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(kModelBundle);
  if (!tmpl || !tmpl->root()) {
    std::fprintf(stderr, "game-client: %s: missing template \"soldier\"\n", kModelBundle);
    return nullptr;
  }
  engine::SceneObject* model = engine::Instantiate(*tmpl->root()).get();
  if (!model) return nullptr;
  model->SetName(name);
  model->transform().SetPosition(at);
  model->transform().SetEulerAngles({0, yaw, 0});
  model->SetActive(true);
  battle_view::PrepareBakedModel(*model);
  // The node names are built from the model's, "hero_neck" and "hero_head" for the hero, so the
  // two models don't clash. Both hang below the model and follow its place and yaw.
  auto& neck = engine::SceneObject::Create(std::string(name) + "_neck");
  neck.transform().SetParent(&model->transform(), false);
  neck.transform().SetLocalPosition({0, 1.5f, 0});
  auto& head = engine::SceneObject::Create(std::string(name) + "_head");
  head.transform().SetParent(&model->transform(), false);
  head.transform().SetLocalPosition({0, 1.65f, 0});
  return model;
}

}  // namespace

int RunOfflineCutscene(const char* package, bool stepped) {
  game_client::SampleWorld sample(stepped);
  engine::World& world = sample.world();
  Tolvane::RegisterResourcesTypes(world.types());
  RegisterFxTypes(world.types());
  RegisterCityTypes(world.types());
  if (!game_client::MountSamplePackage(package)) return 1;
  // Placed after the mount, so every return from here on shuts the resource manager down.
  struct Cleanup {
    ~Cleanup() { Tolvane::ResourceManager::Deinitialize(); }
  } cleanup;

  // The sound layer over the fake engine, whose calls the run reports.
  using namespace Tolvane::Audio;
  SoundLayer::Get().downloadedPackages = [] { return std::vector<std::string>{}; };
  // Shared with the audio manager, and kept here so that `report` can read the recorded calls.
  auto sound = std::make_shared<FakeSoundEngine>();
  AudioManager::Initialize(sound);
  // Event ids are computed from the names. `named` below uses the same function to find the name
  // again, so the two must agree.
  VelmoEventPlayable::SetGetSoundEvent([](const std::string& name) { return AudioUtilities::ShortIDGenerator::Compute(name); });
  // Drops the calls made by the set-up, so that counting from 0 below covers the cutscene alone.
  sound->Clear();

  auto text = Tolvane::ResourceManager::LoadAsset<engine::TextAsset>(kCutsceneBundle, "plot_1", engine::AssetKind::Text);
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(kCutsceneBundle);
  if (!text) {
    std::fprintf(stderr, "game-client: %s: missing asset \"plot_1\"\n", kCutsceneBundle);
    return 1;
  }
  sequence::SequenceRead read = sequence::ReadSequence("plot_1", text->text(), CutsceneTrackKinds());
  if (!read.asset) {
    std::fprintf(stderr, "game-client: %s\n", read.error.c_str());
    return 1;
  }

  engine::SceneObject* hero = Model("hero", {0, 0, 0}, 0);
  engine::SceneObject* npc = Model("npc", {3, 0, 4}, -90);
  if (!hero || !npc) return 1;
  // Added only once Model() has made the neck and head nodes.
  HeadIK& ik = hero->AddComponent<HeadIK>();
  // May be null when no animator lies below the model; `report` then skips that model.
  GpuAnimator* heroBody = hero->GetComponentBelow<GpuAnimator>(true);
  GpuAnimator* npcBody = npc->GetComponentBelow<GpuAnimator>(true);

  auto& plot = engine::SceneObject::Create("plot_1");
  auto& director = plot.AddComponent<sequence::Director>();
  director.asset = read.asset;
  auto& reel = plot.AddComponent<Tolvane::PlotReel>();
  // Binding goes by object name, so the hero, the npc and the plot have to exist by now.
  director.BindByName(nullptr);
  std::fprintf(stderr, "[cutscene] plot_1: %zu tracks, %g s, replace tracks:", read.asset->tracks.size(), reel.duration());
  for (ReplaceTrack* t : reel.GetReplaceTracks()) std::fprintf(stderr, " %s (%s)", t->name.c_str(), t->roleType.c_str());
  std::fprintf(stderr, "\n");

  bool ended = false, nearEnd = false;
  director.SubscribeClips([&](sequence::Director& d, const sequence::TrackAsset& track, const sequence::Clip& clip, sequence::ClipHook hook) {
    std::string what = (hook == sequence::ClipHook::Start ? "start " : "end ") + track.name + " " + Span(clip);
    // Look-at turns are logged at a clip's start only, with the values last computed.
    if (hook == sequence::ClipHook::Start) what += "; " + Turns(ik);
    Line(d.time(), what);
  });
  reel.onStart = [&](Tolvane::PlotReel* r) { Line(r->reel->time(), "started, " + Seconds(r->duration()) + " long"); };
  reel.willComplate = [&](Tolvane::PlotReel* r) {
    nearEnd = true;
    Line(r->reel->time(), "about to end");
  };
  reel.onComplate = [&](Tolvane::PlotReel* r) {
    ended = true;
    Line(r->reel->time(), "ended");
  };
  reel.showDialog = [&](int32_t id, bool typer) {
    Line(director.time(), "dialogue " + std::to_string(id) + (typer ? " shown, typed out" : " shown"));
  };
  reel.hideDialog = [&] { Line(director.time(), "dialogue hidden"); };
  reel.SetTimeOfEnd(1.0);
  reel.Play();

  // A reference to the live settings, while `fogOn` keeps a copy. The difference between them
  // reveals a switch.
  const engine::FogSettings& fog = engine::RenderState::Current().fog;
  bool fogOn = fog.enabled;
  std::string heroState, npcState;
  size_t calls = 0;
  const std::string music = std::to_string(AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::SCENE_MUSIC)->ID());
  // "post ID on SOURCE ..." with the event's name and the source's kind.
  auto named = [&](const std::string& call) {
    std::string out = call;
    for (const char* name : {"plot_bgm", "sword_hit"}) {
      const std::string id = std::to_string(AudioUtilities::ShortIDGenerator::Compute(name));
      // If sword_hit had the id 123, "post 123 on 7" would become "post 123 (sword_hit) on 7". The
      // spaces around the id keep it from matching inside a longer number.
      if (size_t at = out.find(" " + id + " "); at != std::string::npos) out.insert(at + 1 + id.size(), std::string(" (") + name + ")");
    }
    const std::string on = " on " + music;
    if (size_t at = out.find(on); at != std::string::npos) out.replace(at, on.size(), " on the scene-music source");
    else if (size_t at2 = out.find(" on "); at2 != std::string::npos) {
      // `at2` + 4 is where the source id begins. It runs to the next space, or to the end of the
      // text if there is none.
      size_t end = out.find(' ', at2 + 4);
      out.replace(at2, (end == std::string::npos ? out.size() : end) - at2, " on a pooled source");
    }
    return out;
  };
  auto report = [&] {
    // Once stopped the director is back at 0: what its end did happened at the duration.
    const double t = ended ? reel.duration() : director.time();
    // The remembered states start empty, so the first animation is logged as a change.
    if (heroBody && heroBody->currentAnimation() != heroState) {
      heroState = heroBody->currentAnimation();
      Line(t, "hero plays " + heroState);
    }
    if (npcBody && npcBody->currentAnimation() != npcState) {
      npcState = npcBody->currentAnimation();
      Line(t, "npc plays " + npcState);
    }
    if (fog.enabled != fogOn) {
      fogOn = fog.enabled;
      char buf[96];
      std::snprintf(buf, sizeof buf, "fog %s (%s %g to %g)", fogOn ? "on" : "off",
                    fog.mode == engine::FogMode::Linear ? "linear" : "exponential", fog.startDistance, fog.endDistance);
      Line(t, buf);
    }
    const auto all = sound->calls();
    // `calls` lives outside the lambda, so each recorded call is looked at once. Calls other than
    // post and stop are counted but not logged.
    for (; calls < all.size(); ++calls)
      if (all[calls].rfind("post ", 0) == 0 || all[calls].rfind("stop ", 0) == 0) Line(t, "sound " + named(all[calls]));
  };
  // Catches what Play() itself caused, before the first step.
  report();
  // 400 frames are about 13.3 s of cutscene time; a longer plot would be reported as not ended.
  // The last step is still followed by a report, which shows what the end changed.
  for (int frame = 0; frame < 400 && !ended; ++frame) {
    world.Step(kDt);
    if (!stepped) std::this_thread::sleep_for(std::chrono::duration<float>(kDt));
    report();
  }
  std::fprintf(stderr, "[cutscene] plot_1 %s; near-end notice %s; fog %s\n", ended ? "ended" : "did not end",
               nearEnd ? "seen" : "missing", fog.enabled ? "still on" : "off");
  // Reaching the end isn't enough: a missing near-end notice gives 1 as well.
  return ended && nearEnd ? 0 : 1;
}
