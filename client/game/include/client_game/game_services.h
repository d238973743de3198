#pragma once
// The game layer's state of one client: the scene switch, the root's camera and UI root, and the
// scene roots. Their class-wide operations reach the instance installed for the thread
// (Tolvane::Current<GameServices>), else one the current world keeps; destroying it is their
// reset. Main thread of its client.
#include "client_game/constant_container.h"
#include "client_game/root.h"
#include "client_game/scene_manager.h"

struct GameServices {
  SceneManager::State scenes;
  Root::State root;
  ConstantContainer::State constants;
};
