#pragma once
// Particle systems as data: whether one is there and playing, and its emission rate. The
// particle clock comes with the animation stage.
#include "engine/component.h"

namespace engine {

class ParticleSystem : public Component {
  ENGINE_COMPONENT(ParticleSystem, "engine.ParticleSystem", Component)

 public:
  ParticleSystem() = default;

  float rate = 10;  // particles per second
  bool playOnStart = true;

  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }

  static void Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("rate", &ParticleSystem::rate).Field("playOnStart", &ParticleSystem::playOnStart);
  }

 protected:
  void OnStarted() override {
    if (playOnStart) playing_ = true;
  }

 private:
  bool playing_ = false;
};

}  // namespace engine
