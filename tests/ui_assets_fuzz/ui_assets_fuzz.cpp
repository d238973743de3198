// Any bytes as a page asset: refused (no template, a line on the console), or a template whose
// copy is made, whose bindings are all looked up, which runs a few frames (scroll views, lists
// and their bars with whatever values the file gave them) and is destroyed again. Never a crash
// or a hang; bad fields keep their defaults.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui/input.h"
#include "ui/ui_bind.h"
#include "ui/ui_root.h"

namespace {

engine::World& TheWorld() {
  static engine::World world([] {
    engine::World::Options o;
    o.echoConsole = false;
    return o;
  }());
  static bool registered = [] {
    RegisterUiRootTypes(world.types());
    RegisterInputTypes(world.types());
    return true;
  }();
  (void)registered;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::World& world = TheWorld();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto asset = engine::TemplateAsset::FromJson(text, "fuzz.prefab");
  if (asset && asset->root()) {
    engine::Ref<engine::SceneObject> copy = engine::Instantiate(*asset->root());
    if (engine::SceneObject* root = copy.get()) {
      for (UIBind* bind : root->GetComponentsBelow<UIBind>(true)) {
        std::vector<std::string> names;
        for (const BindVariable& v : bind->bindVariables) names.push_back(v.name);
        for (const std::string& name : names) (void)bind->Find(name);
        (void)bind->Find("");
      }
      for (int f = 0; f < 3 && copy; ++f) world.Step(1.0f / 30);
      if (copy) engine::DestroyNow(*copy);
    }
  }
  asset.reset();
  world.Step(1.0f / 30);  // frees what was destroyed
  return 0;
}
