#pragma once
// What the default flow declares and sends, for tests that check what the client made of it.
#include <cstdint>
#include <span>

namespace gameserver::flow {

// Property wire indexes of the declaration sent after login (types are VarListDataTypes).
enum Property : int32_t {
  kName = 0,             // STRING
  kLevel = 1,            // DWORD
  kStageId = 2,          // DWORD, 0: no stage to load
  kFirstRoundState = 3,  // DWORD, 0: the main player's entity is made
  kGold = 4,             // QWORD
  kSpeed = 5,            // FLOAT
  kRoleConfigId = 6,     // DWORD, the config id the role was created with
  kVip = 7,              // BYTE
  kCamp = 8,             // WORD
  kPower = 9,            // DOUBLE
  kModelName = 10,       // STRING, a scene object's model ("characters/{name}")
  kRoleKey = 11,         // DWORD, the main player's role (its config id)
  kRoleIcon = 12,        // DWORD, whose looks it wears: its own role
};

// Record wire indexes.
enum Record : int32_t {
  kItems = 0,   // 2 columns: DWORD item id, STRING item name
  kHeroes = 1,  // 3 columns: DWORD hero id, QWORD experience, FLOAT rating
};

struct Declaration {
  const char* name;
  int type;  // VarListDataTypes
};
std::span<const Declaration> Properties();

struct RecordDeclaration {
  const char* name;
  std::span<const int> columns;
};
std::span<const RecordDeclaration> Records();

inline constexpr int32_t kBagViewId = 2;
inline constexpr int32_t kBagCapacity = 8;
inline constexpr int32_t kSceneDomain = 0;

// The main player's "Items" rows: two with the object, a third added afterwards.
inline constexpr int32_t kItemIds[] = {1001, 1002, 1003};

// Custom commands the flow answers: the clock query gets the server time; every other client
// command comes back unchanged.
inline constexpr int32_t kQueryServerTime = 4;
inline constexpr int32_t kSendServerTime = 302;

// Error codes of ServerErrorCodeMsg.
inline constexpr int32_t kErrorLoginRefused = 1;
inline constexpr int32_t kErrorNotLoggedIn = 2;
inline constexpr int32_t kErrorNoSuchRole = 4;
inline constexpr int32_t kErrorBadCustom = 5;

// Result codes of CreateRoleAckMsg (ChooseRoleAckMsg: 0 chosen, 1 no such role).
inline constexpr int32_t kCreateOk = 0;
inline constexpr int32_t kCreateBadSlot = 1;
inline constexpr int32_t kCreateBadName = 2;
inline constexpr int32_t kCreateBadArgs = 3;

}  // namespace gameserver::flow
