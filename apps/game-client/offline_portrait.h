#pragma once
// game-client --offline --sample portrait: what the runner itself reports about the sample's
// portraits (the scripts log what they ask for): each set's texture size and height once it
// stands, the avatar root shown and hidden, and the lights on around each portrait camera's
// render.
#include <cstdint>
#include <string>
#include <vector>

#include "city/avatar_show.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

class PortraitLog {
 public:
  // The constant container whose avatar root the sets go under.
  void SetUp();
  // Once a frame, after the world's step.
  void Frame(uint64_t frame);
  // The lines of the lights' watch, once the run ends.
  void Summary();

 private:
  struct Watched {
    std::string name;  // the page object holding the portrait component
    engine::Ref<AvatarShowSet> set;
    bool reported = false;
  };
  void OnRender(RenderNotice notice, engine::Camera& camera);
  std::string Lights() const;

  std::vector<Watched> watched_{{"RoleImage", {}, false}, {"GroupImage", {}, false}};
  std::vector<engine::Ref<engine::Light>> lights_;
  std::vector<std::string> lightNames_;
  engine::Ref<engine::SceneObject> avatarRoot_;
  bool rootShown_ = false;
  bool rootSeen_ = false;
  int loggedFrames_ = 0;
  uint64_t lastLoggedFrame_ = 0;
  int renders_ = 0;
  int strayLights_ = 0;
  RenderNoticeToken notices_;
};
