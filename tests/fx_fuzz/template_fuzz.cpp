// Any text is an effect template or a refusal; an accepted template is instantiated, played,
// paused, resumed and stepped through its lifetime without fault, whatever its durations,
// delays, counts and lists hold. Never a crash or hang.
#include <cstdint>
#include <string_view>

#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "fx/effect_parts.h"
#include "fx/fx_types.h"
#include "fx/tween_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::World* world = [] {
    engine::World::Options o;
    o.echoConsole = false;
    auto* w = new engine::World(std::move(o));
    RegisterFxTypes(w->types());
    return w;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tmpl = engine::TemplateAsset::FromJson(text, "fuzz");
  if (!tmpl || !tmpl->root()) return 0;
  engine::Ref<engine::SceneObject> copy = engine::Instantiate(*tmpl->root());
  if (!copy) return 0;
  for (int frame = 0; frame < 12; ++frame) {
    // A template may destroy itself at its end (a zero duration ends on the first step),
    // and a dead handle reads as null.
    if (!copy) break;
    if (frame == 2)
      for (auto* r : copy->GetComponentsBelow<Tolvane::TweenReset>(true)) r->Play();
    if (frame == 4)
      for (auto* r : copy->GetComponentsBelow<Tolvane::TweenReset>(true)) r->Pause();
    if (frame == 5)
      for (auto* r : copy->GetComponentsBelow<Tolvane::TweenReset>(true)) r->Resume();
    if (frame == 7) copy->SetActive(!copy->active());
    if (frame == 8) copy->SetActive(true);
    world->Step(frame % 3 == 0 ? 0.5f : 1.0f / 30);
  }
  if (copy) engine::DestroyNow(*copy);
  world->Step(0);
  return 0;
}
