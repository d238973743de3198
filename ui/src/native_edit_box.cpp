#include "ui/native_edit_box.h"

#include "engine/scene_object.h"

namespace Tolvane {

engine::SceneObject* NativeEditBox::SetupGlobalListener() {
  if (auto* existing = engine::SceneObject::FindByName(GlobalListenerName)) return existing;
  auto& go = engine::SceneObject::Create(GlobalListenerName);
  engine::MarkPersistent(go);
  go.AddComponentByName(GlobalListenerType);
  return &go;
}

}  // namespace Tolvane
