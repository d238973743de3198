/*
 * Runs a game server inside the test process and gives tests a connected client, the kept log, the
 * connection list and ready-made messages to drive it with. StartServer has to come first, because
 * Client and Connection use the server without checking that it exists. Log lines arrive through a
 * callback while the test may be searching them, so both sides take the same mutex. The free
 * functions build client messages in the shape the scripts of the scenario tests expect.
 */
#pragma once
// Fixtures shared by the game-server tests.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "C2S.pb.h"
#include "S2C.pb.h"
#include "VarList.pb.h"
#include "gameserver/game_server.h"
#include "raw_client.h"

namespace qv = QVEngineProtocol;
using namespace std::chrono_literals;

// A server on a free port whose log lines are kept for the test.
class ServerFixture : public ::testing::Test {
 protected:
  // The assertions here return only from this helper, so after a failed start the calling test
  // still runs on.
  void StartServer(gameserver::Scenario scenario = {}) {
    gameserver::GameServer::Options o;
    o.scenario = std::move(scenario);
    o.verbosity = 1;
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_.push_back(line);
    };
    server_ = std::make_unique<gameserver::GameServer>(std::move(o));
    ASSERT_TRUE(server_->Start());
    ASSERT_GT(server_->Port(), 0);
  }

  // A script that does not parse is recorded as a failure, and the test goes on with the default
  // scenario.
  gameserver::Scenario Script(const std::string& json) {
    std::string error;
    auto s = gameserver::Scenario::Parse(json, &error);
    EXPECT_TRUE(s) << error;
    return s ? *s : gameserver::Scenario();
  }

  std::unique_ptr<RawClient> Client() {
    auto c = std::make_unique<RawClient>();
    EXPECT_TRUE(c->Connect(server_->Port()));
    return c;
  }

  bool Logged(const std::string& text) {
    std::lock_guard lock(logMutex_);
    for (const auto& l : log_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  // An unknown id gives a default-constructed entry, so a check on it fails by its content.
  gameserver::ConnectionInfo Connection(uint64_t id) {
    for (const auto& c : server_->Connections())
      if (c.id == id) return c;
    return {};
  }

  // Members are destroyed in reverse order, log and mutex before the server. Stopping it here
  // keeps its callback from reaching them afterwards.
  void TearDown() override {
    if (server_) server_->Stop();
  }

  std::unique_ptr<gameserver::GameServer> server_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

inline qv::LoginRequestWithSessionMsg Login(const std::string& account, const std::string& session,
                                            const std::string& token = {}) {
  qv::LoginRequestWithSessionMsg m;
  m.set_account(account);
  m.set_distinctsrvid(3);
  m.set_oprid(9);
  m.set_sessionid(session);
  m.set_reconnecttoken(token);
  return m;
}

// The command travels as the first argument, a DWORD, so the caller's own arguments start at index
// 1.
inline qv::ClientCustomMsg Custom(int32_t command, std::initializer_list<qv::VarListItem> args) {
  qv::ClientCustomMsg m;
  auto* id = m.mutable_customargs()->add_args();
  id->set_type(qv::DWORD);
  id->set_intval(command);
  for (const auto& a : args) *m.mutable_customargs()->add_args() = a;
  return m;
}

inline qv::VarListItem Qword(int64_t v) {
  qv::VarListItem i;
  i.set_type(qv::QWORD);
  i.set_int64val(v);
  return i;
}

inline qv::VarListItem Text(const std::string& v) {
  qv::VarListItem i;
  i.set_type(qv::STRING);
  i.set_stringval(v);
  return i;
}

inline int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
