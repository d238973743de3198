#pragma once
// Entity-class bindings of config ids, made while tables load. The tables only name the class
// by tag; the object layer installs the binder that turns a tag into its class.
#include <cstdint>
#include <functional>

namespace Pellon {

enum class EntityClass : int32_t {
  None = 0,
  NpcEntity,
  BuildNpcEntity,
  TrapEntity,
  TriggerEntity,
  TransferEntity,
  ItemEntity,
  AirWallEntity,
  GodStoneEntity,
};

class EntityBinder {
 public:
  using Binder = std::function<void(int32_t configId, EntityClass cls)>;
  EntityBinder() = delete;
  // Replaces the binder of this thread's TableServices (null: bindings are dropped).
  static void Install(Binder binder);
  static void Bind(int32_t configId, EntityClass cls);
};

}  // namespace Pellon
