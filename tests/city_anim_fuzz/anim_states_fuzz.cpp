// Any text gives a state list whose names are unique and whose frame counts are 0 or more, or
// one refusal line naming the asset. An animator over it plays every state (and its transition)
// and steps through them without fault. Never a crash or hang.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "city/gpu_animator.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/world.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
// One world for the run, reachable from a static until exit.
engine::World& FuzzWorld() {
  static engine::World* world = [] {
    engine::World::Options o;
    o.echoConsole = false;
    return new engine::World(std::move(o));
  }();
  return *world;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::World& world = FuzzWorld();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = ReadGpuAnimatorStates(text, "fuzz");
  if (!read.states) {
    Check(read.error.rfind("fuzz: ", 0) == 0);
    return 0;
  }
  std::set<std::string> names;
  for (const auto& s : read.states->states) {
    Check(s.frameCount >= 0);
    Check(names.insert(s.name).second);
  }
  auto& go = engine::SceneObject::Create("fuzz");
  go.SetActive(false);
  auto& r = go.AddComponent<engine::MeshRenderer>();
  auto& a = go.AddComponent<GpuAnimator>();
  a.SetConfig(engine::TextAsset::FromText(text));
  a.AddAnimation("t", engine::Texture2D::Create("t", 1, 1));
  a.render = &r;
  go.SetActive(true);
  Check(a.usable());
  a.Init();
  int steps = 0;
  for (const auto& s : read.states->states) {
    a.Play(s.name, 1.5f);
    Check(a.GetState(s.name) != nullptr);
    for (int i = 0; i < 8 && steps < 4096; ++i, ++steps) {
      a.FrameUpdate(0.05f);
      a.FrameUpdate();
    }
    a.UpdateTime(s.time);
    a.Pause();
    a.Resume();
  }
  engine::DestroyNow(go);
  world.Step(1.0f / 30);
  return 0;
}
