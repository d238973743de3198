/*
 * Gives kinds and types their text for messages, looks up enum items by name, and maps a stored
 * Value to its kind.
 */
#include "platform_bt/value.h"

#include "tree.h"

namespace bt {

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Void: return "nothing";
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Float: return "float";
    case Kind::String: return "string";
    case Kind::Agent: return "agent";
    case Kind::Status: return "status";
    case Kind::AgentList: return "agent list";
  }
  return "?";
}

// Accepts "Color.Red" as well as "Red" for an enum named Color. The result points into items, and
// null means no such item.
const int64_t* EnumInfo::Find(std::string_view item) const {
  if (item.size() > name.size() + 1 && item.substr(0, name.size()) == name && item[name.size()] == '.')
    item.remove_prefix(name.size() + 1);
  for (const auto& [n, v] : items)
    if (n == item) return &v;
  return nullptr;
}

std::string ValueType::Describe() const {
  if (kind == Kind::Int && enumInfo) return "enum " + enumInfo->name;
  if (kind == Kind::Int && (min != std::numeric_limits<int64_t>::min() || max != std::numeric_limits<int64_t>::max()))
    return "int (" + std::to_string(min) + ".." + std::to_string(max) + ")";
  return KindName(kind);
}

// The numbers follow the order of Value's alternatives. A status held as an integer reports Int.
Kind KindOf(const Value& v) {
  switch (v.index()) {
    case 1: return Kind::Bool;
    case 2: return Kind::Int;
    case 3: return Kind::Float;
    case 4: return Kind::String;
    case 5: return Kind::Agent;
    default: return Kind::Void;
  }
}

}  // namespace bt
