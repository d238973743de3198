#pragma once
// The default flow: answers each client message as a small game server would. Runs on the
// server's thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "gameserver/game_server.h"
#include "gameserver/scenario.h"

namespace gameserver {

struct Role {
  int32_t index = 0;
  std::string name;
  int32_t configId = 0;
  int64_t guid = 0;
  bool deleted = false;
  double deleteTime = 0;
};

struct Account {
  std::vector<Role> roles;
  std::string token;  // of the last login; a reconnect login presents it
};

// Accounts and roles outlive connections, so a client that reconnects finds its roles again.
class Accounts {
 public:
  Account& Get(const std::string& name, const World& world);
  Account* Find(const std::string& name);
  int64_t NextGuid() { return nextGuid_++; }
  bool NameTaken(const std::string& name) const;
  std::string NewToken();

 private:
  std::map<std::string, Account> accounts_;
  int64_t nextGuid_ = 100001;
  std::mt19937_64 random_{std::random_device{}()};
};

class Flow {
 public:
  using Send = std::function<void(uint8_t opcode, const google::protobuf::Message& message)>;
  using Log = std::function<void(int level, const std::string& line)>;
  enum class After { Continue, Close };

  Flow(const World& world, Accounts& accounts, Send send, Log log);

  After Handle(const ClientMessage& message);
  // A login that a script consumed: later role requests on the connection act for its account.
  void NoteLogin(const google::protobuf::Message& login);
  // A login token a script sent: a later reconnect login of the same account may present it.
  void NoteToken(const std::string& token);
  const std::string& account() const { return account_; }

 private:
  After Login(const google::protobuf::Message& m);
  void CreateRole(const google::protobuf::Message& m);
  void DeleteRole(const google::protobuf::Message& m);
  void ChooseRole(const google::protobuf::Message& m);
  void Custom(const google::protobuf::Message& m);
  void EnterScene(const Role& role);
  void Error(int32_t code, const std::string& text);
  // Plain opcode, or the compressed twin when the body reaches the world's threshold.
  void SendSized(uint8_t plain, uint8_t compressed, const google::protobuf::Message& m);

  const World& world_;
  Accounts& accounts_;
  Send send_;
  Log log_;
  std::string account_;
  bool inScene_ = false;
  bool timeCheckSent_ = false;
};

int64_t NowMs();

}  // namespace gameserver
