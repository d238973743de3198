#include "engine/particles.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

namespace {

// Particle clocks and trail points advance at the Animate phase, in registration order.
class ParticleStage final : public WorldSubsystem {
 public:
  std::vector<ParticleSystem*> systems;
  std::vector<TrailRenderer*> trails;

  void OnPhase(Phase phase, World& w) override {
    if (phase != Phase::Animate) return;
    float dt = w.time().frameTime();
    for (ParticleSystem* p : systems)
      if (p->activeAndEnabled()) p->Advance(dt);
    for (TrailRenderer* t : trails)
      if (t->activeAndEnabled()) t->Advance(dt);
  }
};

ParticleStage* Stage(bool make) {
  World* w = World::TryCurrent();
  if (!w) return nullptr;
  if (auto* s = w->GetSubsystem<ParticleStage>()) return s;
  return make ? &w->AddSubsystem<ParticleStage>() : nullptr;
}

template <class F> void EachBelow(ParticleSystem& self, bool withChildren, F&& f) {
  if (!withChildren) return f(self);
  for (ParticleSystem* p : self.owner().GetComponentsBelow<ParticleSystem>(true)) f(*p);
}

}  // namespace

void ParticleSystem::OnCreated() {
  if (auto* s = Stage(true)) s->systems.push_back(this);
  if (playOnStart) PlaySelf();
}
void ParticleSystem::OnDestroyed() {
  if (auto* s = Stage(false)) std::erase(s->systems, this);
}

void ParticleSystem::PlaySelf() {
  if (!playing_ && !paused_) time_ = 0;
  playing_ = true;
  paused_ = false;
}

void ParticleSystem::Play(bool withChildren) {
  EachBelow(*this, withChildren, [](ParticleSystem& p) { p.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren) {
  EachBelow(*this, withChildren, [](ParticleSystem& p) { p.playing_ = false, p.paused_ = false, p.time_ = 0; });
}

void ParticleSystem::Pause(bool withChildren) {
  EachBelow(*this, withChildren, [](ParticleSystem& p) {
    if (p.playing_) p.playing_ = false, p.paused_ = true;
  });
}

void TrailRenderer::OnCreated() {
  if (auto* s = Stage(true)) s->trails.push_back(this);
}
void TrailRenderer::OnDestroyed() {
  if (auto* s = Stage(false)) std::erase(s->trails, this);
}

void TrailRenderer::Advance(float dt) {
  for (Point& p : points_) p.age += dt;
  // A length of the largest float keeps every point (a paused effect's trail stops fading).
  std::erase_if(points_, [this](const Point& p) { return p.age > static_cast<double>(time); });
  if (emitting) points_.push_back({transform().position(), 0});
}

}  // namespace engine
