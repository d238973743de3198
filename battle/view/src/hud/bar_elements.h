#pragma once
// The bars' shared element look-ups and their object maker.
#include <string>

#include "battle_view/hud/hp_bar.h"
#include "engine/scene_object.h"
#include "engine/ui_graphics.h"
#include "ui/ui_bind.h"

namespace battle_view::bar_elements {
// Through the bar's UIBind; a copy of a template whose bind lists were not carried over finds
// the element by name below the bar.
template <class T>
inline T* FindElement(engine::SceneObject& bar, const char* name) {
  if (auto* bind = bar.GetComponent<UIBind>())
    if (auto* c = bind->Find<T>(name)) return c;
  auto* t = bar.transform().FindDescendant(name);
  return t ? t->owner().GetComponent<T>() : nullptr;
}
inline engine::Image* FindImage(engine::SceneObject& bar, const char* name) { return FindElement<engine::Image>(bar, name); }

inline void SetElementActive(engine::SceneObject& bar, const char* name, bool on) {
  if (auto* t = bar.transform().FindDescendant(name)) t->owner().SetActive(on);
}

// A copy of the template (or a bare widget) under the parent, keeping its local placement.
inline engine::SceneObject& NewBarObject(const BarPlace& at, const char* name) {
  engine::SceneObject* go = nullptr;
  if (at.prefab) go = engine::Instantiate(*at.prefab, at.parent, false).get();
  if (!go) {
    go = &engine::SceneObject::CreateWithRect(name);
    if (at.parent) go->transform().SetParent(at.parent, false);
  }
  go->SetActive(true);
  return *go;
}

// The sprite on an image through the sprite lists on it; the name is kept either way.
inline void SetSpriteByName(engine::Image* img, const std::string& name) {
  if (!img) return;
  if (auto* sprites = img->owner().GetComponent<UISpritesData>()) sprites->SetSprite(img, name);
}

}  // namespace battle_view::bar_elements
