#pragma once
// The instance a class-wide operation works on: the one installed on this thread (a game
// context's, or a test's scope), else the one the current world keeps for code that runs
// without a context (tests of one class, tools). The world destroys its own with its objects,
// so a world's end resets what ran without a context.
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "core/current.h"
#include "engine/world.h"

namespace Tolvane {

namespace detail {
template <class T>
struct WorldOwned final : engine::WorldSubsystem {
  T value;
  void OnPhase(engine::Phase, engine::World&) override {}
};
}  // namespace detail

// Null when nothing is installed and no world runs on (or is served by) this thread.
template <class T>
T* TryCurrentOrWorld() {
  if (T* t = Current<T>::Get()) return t;
  engine::World* world = engine::World::TryCurrent();
  if (!world) return nullptr;
  if (auto* owned = world->GetSubsystem<detail::WorldOwned<T>>()) return &owned->value;
  // Made on the world's own thread only: its subsystem list is main-thread state.
  if (!engine::World::IsMainThread()) return nullptr;
  return &world->AddSubsystem<detail::WorldOwned<T>>().value;
}

// As TryCurrentOrWorld, but never makes one: for tear-down paths that only unplug.
template <class T>
T* FindCurrentOrWorld() {
  if (T* t = Current<T>::Get()) return t;
  engine::World* world = engine::World::TryCurrent();
  if (!world) return nullptr;
  auto* owned = world->GetSubsystem<detail::WorldOwned<T>>();
  return owned ? &owned->value : nullptr;
}

// A programming error (logic_error) when there is neither.
template <class T>
T& CurrentOrWorld() {
  if (T* t = TryCurrentOrWorld<T>()) return *t;
  throw std::logic_error(std::string("no current ") + typeid(T).name() + " and no world on this thread");
}

}  // namespace Tolvane
