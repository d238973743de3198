#pragma once
// What the test game server does on each connection: the default flow, or a script read from a
// small JSON description (see tools/gameserver/README.md for the format).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gameserver {

struct RoleSeed {
  int32_t index = 0;
  std::string name;
  int32_t configId = 0;
};

struct ObjectSeed {
  int64_t id = 0;
  int32_t configId = 0;
  std::string name;
  float x = 0, y = 0, z = 0, o = 0;
  std::string model;  // "ModelName", not sent when empty
};

// What one named account finds instead of the world's roles and objects.
struct AccountSeed {
  std::vector<RoleSeed> roles;
  std::vector<ObjectSeed> objects;
};

// The content the default flow serves.
struct World {
  int32_t sceneCfgId = 100;          // 101 and above make the client load that level
  int32_t serverTimeZone = 28800;    // seconds east of UTC, sent with the login answer
  int32_t playerConfigId = 0;        // config id of the main player's object
  int32_t stageId = 0;               // the main player's "StageId": a walk-around stage to load
  int32_t maxRoles = 3;              // role slots per account
  std::vector<RoleSeed> roles = {{0, "Ayla", 1}};  // every account starts with these
  std::vector<ObjectSeed> objects = {
      {9001, 2001001, "Guard", 4.0f, 0.0f, 6.0f, 0.0f, "2001001"},
      {9002, 2001002, "Merchant", -3.0f, 0.0f, 5.0f, 3.1415927f, "2001002"},
      {9003, 3001001, "Wolf", 12.0f, 0.0f, -8.0f, 1.5707964f, "3001001"},
  };
  bool timeCheckAfterReady = true;   // one idle check once the client is ready
  size_t compressFrom = 128;         // answers of at least this many body bytes go compressed
  // Accounts with roles and scene objects of their own (tests serve several clients at once).
  std::map<std::string, AccountSeed, std::less<>> accounts;

  const std::vector<RoleSeed>& RolesOf(std::string_view account) const {
    auto it = accounts.find(account);
    return it == accounts.end() ? roles : it->second.roles;
  }
  const std::vector<ObjectSeed>& ObjectsOf(std::string_view account) const {
    auto it = accounts.find(account);
    return it == accounts.end() ? objects : it->second.objects;
  }
};

class Scenario {
 public:
  struct Data;  // the parsed scripts (src/scenario_data.h)

  // The default flow on every connection.
  Scenario();
  static std::optional<Scenario> Parse(std::string_view json, std::string* error);
  static std::optional<Scenario> Load(const std::filesystem::path& path, std::string* error);

  World& world() { return world_; }
  const World& world() const { return world_; }
  bool IsDefault() const;
  size_t ScriptCount() const;
  const Data& data() const { return *data_; }

 private:
  std::shared_ptr<const Data> data_;
  World world_;
};

}  // namespace gameserver
