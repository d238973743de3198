#pragma once

// Screen-space UI set-ups shared by the pointer and list tests.

#include <string>

#include "engine/event_system.h"
#include "engine/math/vector2.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"

namespace engine {
class RectTransform;
}  // namespace engine

namespace engine::testing {

// A rect object of `size`: under `parent` it is anchored and pivoted at its bottom-left
// corner and placed at `at`; without a parent it is centred on `at`.
RectTransform& UiRect(const std::string& name, SceneObject* parent, Vector2 at, Vector2 size);

// A 1334 × 750 canvas covering the screen with a graphic ray caster, so world units are
// screen pixels.
SceneObject& ScreenCanvas(const std::string& name = "canvas");

// A rect filling `parent` from anchor `lo` to `hi`, centred, with no margins.
RectTransform& Stretch(const std::string& name, SceneObject& parent, Vector2 lo, Vector2 hi);

// A world whose event system runs input module `Module`, over a ScreenCanvas().
template <class Module>
class PointerFixture : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    SceneObject& es = SceneObject::Create("EventSystem");
    events = &es.AddComponent<EventSystem>();
    module = &es.AddComponent<Module>();
    canvas = &ScreenCanvas();
  }

  EventSystem* events = nullptr;
  Module* module = nullptr;
  SceneObject* canvas = nullptr;
};

}  // namespace engine::testing
