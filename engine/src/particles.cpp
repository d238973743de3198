#include "engine/particles.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

// Each registered system or trail knows its place in its list, so leaving is one store however
// many there are (effects come and go by the hundred a frame among tens of thousands); the
// holes close at the next Animate phase, keeping registration order.
struct ParticleStageSlots {
  template <class T>
  struct List {
    std::vector<T*> items;
    size_t holes = 0;

    void Add(T* item) {
      // Without Animate phases (a world not stepped) the holes would only pile up.
      if (holes > 64 && holes > items.size() / 2) Compact();
      item->stageSlot_ = items.size();
      items.push_back(item);
    }
    void Remove(T* item) {
      const size_t slot = item->stageSlot_;
      item->stageSlot_ = kNoParticleSlot;
      // Only its own entry: an object made under another world is not in this list.
      if (slot >= items.size() || items[slot] != item) return;
      items[slot] = nullptr;
      ++holes;
    }
    void Compact() {
      if (holes == 0) return;
      size_t w = 0;
      for (T* item : items) {
        if (!item) continue;
        item->stageSlot_ = w;
        items[w++] = item;
      }
      items.resize(w);
      holes = 0;
    }
  };
};

namespace {

// Particle clocks and trail points advance at the Animate phase, in registration order.
class ParticleStage final : public WorldSubsystem {
 public:
  ParticleStageSlots::List<ParticleSystem> systems;
  ParticleStageSlots::List<TrailRenderer> trails;

  void OnPhase(Phase phase, World& w) override {
    if (phase != Phase::Animate) return;
    float dt = w.time().frameTime();
    systems.Compact();
    trails.Compact();
    for (ParticleSystem* p : systems.items)
      if (p->activeAndEnabled()) p->Advance(dt);
    for (TrailRenderer* t : trails.items)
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
  if (auto* s = Stage(true)) s->systems.Add(this);
  if (playOnStart) PlaySelf();
}
void ParticleSystem::OnDestroyed() {
  if (auto* s = Stage(false)) s->systems.Remove(this);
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
  if (auto* s = Stage(true)) s->trails.Add(this);
}
void TrailRenderer::OnDestroyed() {
  if (auto* s = Stage(false)) s->trails.Remove(this);
}

void TrailRenderer::Advance(float dt) {
  for (Point& p : points_) p.age += dt;
  // A length of the largest float keeps every point (a paused effect's trail stops fading).
  std::erase_if(points_, [this](const Point& p) { return p.age > static_cast<double>(time); });
  if (emitting) points_.push_back({transform().position(), 0});
}

}  // namespace engine
