#include "tables/entity_binder.h"

#include "tables/table_services.h"

namespace Pellon {

void EntityBinder::Install(Binder binder) {
  // Plugging in needs an owner; unplugging where there is none has nothing to do.
  if (binder) TableServices::Ensure().entityBinder = std::move(binder);
  else if (TableServices* services = TableServices::Find()) services->entityBinder = nullptr;
}

void EntityBinder::Bind(int32_t configId, EntityClass cls) {
  TableServices* services = TableServices::Find();
  if (services && services->entityBinder) services->entityBinder(configId, cls);
}

}  // namespace Pellon
