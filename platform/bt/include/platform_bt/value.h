#pragma once
// Values that tree files pass to, and read from, agent members.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bt {

class Agent;

// The answer of a tree run or a tree action.
enum class Status : int32_t { Invalid = 0, Success = 1, Failure = 2, Running = 3 };

enum class Kind : uint8_t { Void, Bool, Int, Float, String, Agent, Status, AgentList };

const char* KindName(Kind kind);

// A registered enumeration: trees name its items ("Busy" or "Mode.Busy") or give the number.
struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> items;  // registration order

  // The item's value for "Item" or "<name>.Item"; nullptr when unknown.
  const int64_t* Find(std::string_view item) const;
};

struct ValueType {
  Kind kind = Kind::Void;
  const EnumInfo* enumInfo = nullptr;  // Int only: the enumeration the value belongs to
  int64_t min = std::numeric_limits<int64_t>::min();  // Int only: the C++ type's range
  int64_t max = std::numeric_limits<int64_t>::max();

  std::string Describe() const;
};

// Int holds every integer and enumeration, Status its code; Agent* may be null. Lists are never
// values: a tree reads a list property only by element.
using Value = std::variant<std::monostate, bool, int64_t, double, std::string, Agent*>;

}  // namespace bt
