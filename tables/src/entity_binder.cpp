#include "tables/entity_binder.h"

#include "engine/world.h"

namespace Pellon {
namespace {
EntityBinder::Binder& Current() {
  static EntityBinder::Binder b;
  return b;
}
}  // namespace
ENGINE_RESET_HOOK(&EntityBinder::Reset);

void EntityBinder::Install(Binder binder) { Current() = std::move(binder); }
void EntityBinder::Bind(int32_t configId, EntityClass cls) {
  if (Current()) Current()(configId, cls);
}
void EntityBinder::Reset() { Current() = nullptr; }

}  // namespace Pellon
