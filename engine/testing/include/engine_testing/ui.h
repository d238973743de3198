#pragma once

// Screen-space UI set-ups shared by the pointer and list tests.

#include <string>

#include "engine/math/vector2.h"

namespace engine {
class RectTransform;
class SceneObject;
}  // namespace engine

namespace engine::testing {

// A rect object of `size`: under `parent` it is anchored and pivoted at its bottom-left
// corner and placed at `at`; without a parent it is centred on `at`.
RectTransform& UiRect(const std::string& name, SceneObject* parent, Vector2 at, Vector2 size);

// A 1334 × 750 canvas covering the screen with a graphic ray caster, so world units are
// screen pixels.
SceneObject& ScreenCanvas(const std::string& name = "canvas");

}  // namespace engine::testing
