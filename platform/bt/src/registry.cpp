/*
 * Keeps the agent types and enums that tree files refer to by name. Types form a chain through
 * base_, which Find and IsA climb from the most derived type. Entries are held by unique_ptr, so
 * the references and pointers handed out stay valid as the maps grow.
 */
#include "platform_bt/registry.h"

namespace bt {

// The nearest definition wins, so a derived type's member hides one of the same name in its base.
const Member* AgentType::Find(std::string_view member) const {
  for (const AgentType* t = this; t; t = t->base_) {
    auto it = t->members_.find(member);
    if (it != t->members_.end()) return &it->second;
  }
  return nullptr;
}

bool AgentType::IsA(const AgentType& other) const {
  for (const AgentType* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

// Adding a known name returns the existing type and ignores the new isInstance.
AgentType& Registry::AddType(std::string name, std::function<bool(const Agent&)> isInstance) {
  if (name.empty()) throw std::logic_error("bt: empty agent type name");
  auto& slot = types_[name];
  if (!slot) {
    slot = std::make_unique<AgentType>();
    slot->name_ = std::move(name);
    slot->isInstance_ = std::move(isInstance);
  }
  return *slot;
}

const EnumInfo& Registry::AddEnum(std::string name, std::type_index type,
                                  std::vector<std::pair<std::string, int64_t>> items) {
  if (name.empty() || enums_.count(name)) throw std::logic_error("bt: enum registered twice or unnamed: " + name);
  auto info = std::make_unique<EnumInfo>();
  info->name = name;
  info->items = std::move(items);
  // Taken before the move below; moving the unique_ptr leaves the EnumInfo where it is.
  const EnumInfo& ref = *info;
  enums_.emplace(std::move(name), std::move(info));
  enumByType_[type] = &ref;
  return ref;
}

const AgentType* Registry::FindType(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

const EnumInfo* Registry::FindEnum(std::string_view name) const {
  auto it = enums_.find(name);
  return it == enums_.end() ? nullptr : it->second.get();
}

const EnumInfo* Registry::EnumOf(std::type_index type) const {
  auto it = enumByType_.find(type);
  return it == enumByType_.end() ? nullptr : it->second;
}

const AgentType* Registry::TypeOrThrow(std::string_view name) const {
  const AgentType* t = FindType(name);
  if (!t) throw std::logic_error("bt: base type not registered: " + std::string(name));
  return t;
}

}  // namespace bt
