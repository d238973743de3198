#pragma once
// The scene component that owns four shared, empty parent objects under which other parts of
// the game place markers, avatars and effects. The game root makes one with the main camera;
// whenever a container comes alive its new roots replace the published ones. The path root is
// also the one the main player's path markers go under.
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/transform.h"

class ConstantContainer : public engine::Component {
  ENGINE_COMPONENT(ConstantContainer, "ConstantContainer", engine::Component)

 public:
  static engine::Transform* selectionRoot() { return S().s_selectionRoot.get(); }
  static engine::Transform* pathRoot() { return S().s_pathRoot.get(); }
  static engine::Transform* avatarRoot() { return S().s_avatarRoot.get(); }
  static engine::Transform* sceneEffectRoot() { return S().s_sceneEffectRoot.get(); }
  static void SetSelectionRoot(engine::Transform* t) { S().s_selectionRoot = t; }
  static void SetPathRoot(engine::Transform* t);
  static void SetAvatarRoot(engine::Transform* t);
  static void SetSceneEffectRoot(engine::Transform* t) { S().s_sceneEffectRoot = t; }

  // An empty object of that name under this container, its local placement reset.
  engine::Transform* CreateRoot(const std::string& name);


 protected:
  void OnCreated() override;

 private:

 public:
  // One client's scene roots.
  struct State {
    engine::Ref<engine::Transform> s_selectionRoot;
    engine::Ref<engine::Transform> s_pathRoot;
    engine::Ref<engine::Transform> s_avatarRoot;
    engine::Ref<engine::Transform> s_sceneEffectRoot;
  };

 private:
  static State& S();
};
