// Any text gives a controller whose every state and transition index is inside its layer and
// whose clips have a positive length, or a refusal; the clip reader likewise. An animator over
// an accepted controller steps and plays without fault. Never a crash or hang.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/animation.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::World* world = [] {
    engine::World::Options o;
    o.echoConsole = false;
    return new engine::World(std::move(o));
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto clip = engine::AnimationClip::FromJson(text, "fuzz")) Check(clip->length > 0 && std::isfinite(clip->length));
  auto c = engine::AnimatorController::FromJson(text, "fuzz");
  if (!c) return 0;
  Check(!c->layers.empty());
  for (const auto& layer : c->layers) {
    const int n = static_cast<int>(layer.states.size());
    Check(n > 0 && layer.defaultState >= 0 && layer.defaultState < n);
    for (const auto& t : layer.transitions) Check(t.from >= -1 && t.from < n && t.to >= 0 && t.to < n);
    for (const auto& s : layer.states) Check(!s.clip || s.clip->length > 0);
  }
  auto& go = engine::SceneObject::Create("fuzz");
  auto& animator = go.AddComponent<engine::Animator>();
  animator.SetController(c);
  for (const auto& p : c->params) animator.SetFloat(p.hash, 1);
  for (int i = 0; i < 4; ++i) animator.Advance(0.25f);
  animator.Play(c->layers[0].states.back().hash, 0, 0.5f);
  animator.CrossFade(c->layers[0].states.front().name, 0.5f);
  animator.Advance(0.5f);
  engine::DestroyNow(go);
  world->Step(0);
  return 0;
}
