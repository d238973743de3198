/*
 * Answers which entity class a config id stands for and which default properties and record rows
 * belong to an id. The tables live in the engineData of ObjectServices: writers go through
 * Ensure(), readers through Find(), which may give null and then yields an empty answer.
 * InitManager binds the player's id and installs the callback through which config rows bind
 * theirs. Entity bindings keep the first class given for an id without a word, while a duplicate
 * default record is logged and refused.
 */
#include "objects/server_engine_data_manager.h"

#include "engine/world.h"
#include "objects/object_services.h"
#include "objects_log.h"
#include "tables/entity_binder.h"

namespace {

// The config tables name entity kinds by tag; the kinds go by their type names here.
void InstallEntityBindings() {
  // Translates the table's tag to the class of the same name, except that BuildNpcEntity becomes
  // BuildEntity, then binds it to the row's id.
  Pellon::EntityBinder::Install([](int32_t configId, Pellon::EntityClass cls) {
    using C = Pellon::EntityClass;
    EntityClass kind;
    switch (cls) {
      case C::NpcEntity: kind = EntityClasses::NpcEntity; break;
      case C::BuildNpcEntity: kind = EntityClasses::BuildEntity; break;
      case C::TrapEntity: kind = EntityClasses::TrapEntity; break;
      case C::TriggerEntity: kind = EntityClasses::TriggerEntity; break;
      case C::TransferEntity: kind = EntityClasses::TransferEntity; break;
      case C::ItemEntity: kind = EntityClasses::ItemEntity; break;
      case C::AirWallEntity: kind = EntityClasses::AirWallEntity; break;
      case C::GodStoneEntity: kind = EntityClasses::GodStoneEntity; break;
      // A row without an entity kind leaves its id unbound.
      case C::None: return;
    }
    ServerEngineDataManager::BindEntityType(configId, kind);
  });
}

}  // namespace

void objects_detail::DuplicateBinding(const std::string& what) {
  objects_log::Error("[ServerEngineDataManager] Duplicate key: " + what + " is already bound");
}

ServerEngineDataManager::State& ServerEngineDataManager::Ensure() { return ObjectServices::Ensure().engineData; }

// Goes through Get(), which can answer null, so a look-up on a thread without services finds
// nothing instead of failing.
const ServerEngineDataManager::State* ServerEngineDataManager::Find() {
  ObjectServices* services = ObjectServices::Get();
  return services ? &services->engineData : nullptr;
}

void ServerEngineDataManager::InitManager() {
  // Bound before the callback is installed, so a config row with id 0 cannot take the player's
  // place: the first binding wins.
  BindEntityType(0, EntityClasses::PlayerEntity);
  // The config tables bind the kinds of their rows while they load.
  InstallEntityBindings();
}

void ServerEngineDataManager::BindEntityType(int32_t configId, EntityClass entityClass) {
  if (!entityClass) return;
  // try_emplace leaves an existing binding as it is, so binding an id twice is harmless and
  // silent.
  Ensure().entityTypeMap.try_emplace(configId, entityClass);
}

void ServerEngineDataManager::BindEntityTypeName(int32_t configId, std::string_view typeName) {
  if (typeName.empty()) return;
  State& state = Ensure();
  // Checked first, so that a name which would not be used is not added to typeNames.
  if (state.entityTypeMap.count(configId)) return;
  auto name = state.typeNames.find(typeName);
  // Each distinct name is stored once in typeNames, and the class is made from that stored string
  // instead of the caller's view.
  if (name == state.typeNames.end()) name = state.typeNames.emplace(typeName).first;
  state.entityTypeMap.emplace(configId, EntityClass{*name});
}

EntityClass ServerEngineDataManager::GetEntityTypeByConfigID(int32_t configId) {
  const State* state = Find();
  if (!state) return {};
  auto it = state->entityTypeMap.find(configId);
  return it == state->entityTypeMap.end() ? EntityClass{} : it->second;
}

EntityClass ServerEngineDataManager::BuildNpcEntityClass(int32_t type) {
  switch (type) {
    case 2: return EntityClasses::TrapEntity;
    case 1: return EntityClasses::GodStoneEntity;
    default: return EntityClasses::BuildEntity;
  }
}

// Checks and reports but reserves nothing: the id counts as taken once propReaders holds it.
bool ServerEngineDataManager::ClaimConfigId(int32_t configId) {
  const State* state = Find();
  if (!state || !state->propReaders.count(configId)) return true;
  objects_detail::DuplicateBinding("default row of config id " + std::to_string(configId));
  return false;
}

NetValue ServerEngineDataManager::GetDefaultProperty(int32_t configId, std::string_view name) {
  const State* state = Find();
  if (!state || state->propReaders.empty()) return {};
  auto it = state->propReaders.find(configId);
  return it == state->propReaders.end() ? NetValue() : it->second->ReadProperty(configId, name);
}

bool ServerEngineDataManager::BindDefaultRecord(std::string_view name, int32_t referenceId,
                                                std::shared_ptr<const RecordRows> rows) {
  auto& recordTables = Ensure().recordTables;
  auto it = recordTables.find(name);
  if (it == recordTables.end()) it = recordTables.try_emplace(std::string(name)).first;
  // On a duplicate reference id the rows bound first stay in place.
  if (!it->second.try_emplace(referenceId, std::move(rows)).second) {
    objects_detail::DuplicateBinding("default rows of record " + std::string(name) + " for reference id " +
                                     std::to_string(referenceId));
    return false;
  }
  return true;
}

// The pointer belongs to the shared rows in the table; the caller must not delete it.
const RecordRows* ServerEngineDataManager::GetDefaultRecord(std::string_view name, int32_t referenceId) {
  const State* state = Find();
  if (!state || state->recordTables.empty()) return nullptr;
  auto it = state->recordTables.find(name);
  if (it == state->recordTables.end()) return nullptr;
  auto r = it->second.find(referenceId);
  return r == it->second.end() ? nullptr : r->second.get();
}

// Finds the row by id, then the getter by field name, and runs the getter on the row. A missing or
// null row, or an unknown field, gives an empty value.
NetValue DefaultPropertyReader::ReadProperty(int32_t configId, std::string_view name) const {
  auto row = dataTable.find(configId);
  if (row == dataTable.end() || !row->second) return {};
  auto field = fieldInfo.find(name);
  if (field == fieldInfo.end()) return {};
  return field->second(row->second.get());
}
