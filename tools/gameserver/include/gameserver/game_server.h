#pragma once
// A local game server for tests and for running the client: a real peer on 127.0.0.1 that
// speaks the game-server protocol. By default it serves the standard flow (login, role list,
// role choice or creation, scene entry with the main player, a few objects, a record and a
// view, clock answers and custom-message echoes); a Scenario can script any connection instead.
//
// The server runs on a thread of its own. Everything it received is kept in a log that any
// thread may read or wait on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/message.h>

#include "gameserver/frame.h"
#include "gameserver/scenario.h"

namespace gameserver {

// One frame a client sent, decoded.
struct ClientMessage {
  uint64_t connection = 0;  // connections are numbered from 1 in accept order
  uint8_t opcode = 0;
  std::string type;  // message type, empty for an opcode that carries none
  std::string text;  // JSON text form, or the body in hex when there is no message
  std::optional<int32_t> command;  // command id of a custom message
  std::shared_ptr<const google::protobuf::Message> message;  // nullptr when there is none
  std::vector<uint8_t> body;
};

// One frame the server wrote.
struct SentFrame {
  uint64_t connection = 0;
  uint8_t opcode = 0;
  std::string type;   // empty for raw bytes
  size_t bytes = 0;   // on the wire, header included
};

struct ConnectionInfo {
  uint64_t id = 0;
  bool open = true;
  std::string closeReason;  // why it closed: "closed by client", "frame length ... above the limit", ...
  std::string account;      // once logged in
};

class GameServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    Scenario scenario;
    // 0: errors only; 1: connections and one line per message; 2: messages in full.
    int verbosity = 0;
    size_t maxFrameLength = kDefaultMaxFrameLength;
    // Received and sent frames kept in the logs; later ones are counted out, not kept.
    size_t logLimit = 1'000'000;
    // Where log lines go (each begins with "[GameServer] "); stderr when empty.
    std::function<void(const std::string&)> log;
  };

  GameServer();
  explicit GameServer(Options options);
  ~GameServer();  // stops
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds and starts serving; false (with a log line) when the address cannot be bound.
  bool Start();
  // Closes the listener and every connection and joins the server's thread.
  void Stop();
  bool Running() const;
  int Port() const;

  // Connections accepted from now on run this scenario (counting their scripts from the first).
  void SetScenario(Scenario scenario);

  std::vector<ClientMessage> Received() const;
  size_t ReceivedCount() const;
  void ClearReceived();
  // The first message from index `from` of the log on that satisfies `match`, waiting up to
  // `timeout` for it to arrive.
  std::optional<ClientMessage> WaitFor(const std::function<bool(const ClientMessage&)>& match,
                                       std::chrono::milliseconds timeout, size_t from = 0) const;
  std::optional<ClientMessage> WaitForType(std::string_view type, std::chrono::milliseconds timeout,
                                           size_t from = 0) const;
  std::optional<ClientMessage> WaitForCustom(int32_t command, std::chrono::milliseconds timeout,
                                             size_t from = 0) const;

  std::vector<SentFrame> Sent() const;
  std::vector<ConnectionInfo> Connections() const;
  // Waits until `count` connections have been accepted, or connection `id` has closed.
  bool WaitForConnections(size_t count, std::chrono::milliseconds timeout) const;
  bool WaitForClosed(uint64_t id, std::chrono::milliseconds timeout) const;
  // Script failures ("script 1 step 2: LoginRequestWithSessionMsg Account is ...").
  std::vector<std::string> Failures() const;

  // Writes a message to every open connection, after what each has queued already.
  void Broadcast(uint8_t opcode, const google::protobuf::Message& message);
  // Resets every open connection at once.
  void DropAll();

 private:
  friend class Connection;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gameserver
