#pragma once
// GameSocket: the client's one TCP connection to the game server.
//
// Connect resolves the host to all its addresses and tries them one after the other in the
// resolver's order; once connected, one receive of up to 4096 bytes is outstanding at a time
// and every chunk goes to the frame codec, which decodes and raises its messages before the
// next receive starts. Send frames a message on the caller's thread and queues it: one write
// is outstanding per connection, so frames never interleave on the wire, and a short write
// sends its rest before the next frame starts.
//
// Threads: Connect, Reconnect, Disconnect and Send are called on the main thread; every
// completion runs on the socket's pool threads, one at a time (a strand). The socket tells the
// rest of the client what happened only through game events on its sink (the game-event bus
// by default), which hands them to the main thread:
//   ConnectedToServer (1), DisconnectedFromServer (2, once per connection, not on Disconnect),
//   ConnectServerFailed (3), NetworkReconnect (52, one boxed int32: 100000 when the server
//   closed the connection, otherwise the socket error in the Windows Sockets numbering;
//   not raised for 10053 and 995).
//
// Every attempt (Connect, Reconnect) carries a token; completions of an attempt whose token is
// no longer current do nothing. Disconnect always clears the token, cancels a resolution in
// progress and sets Disconnected, so a Connect right after it reaches the new host.
// Disconnect (or a replaced attempt) also releases a receive thread waiting for the main thread
// to apply a declaration, and the rest of that chunk is dropped. Sockets
// left behind by a failed address, a failed connection or a replaced attempt are closed, and so
// is a connection whose receiving ended (a socket or frame-codec error, the server's close) at
// once: nothing reads it any more, and the server sees the end instead of filling its buffers.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include <asio/ip/address.hpp>

#include "game_event_sink.h"
#include "host_resolver.h"
#include "net/network_manager.h"
#include "protobuf_adapter.h"

namespace google::protobuf {
class Message;
}

enum class GameSocketStates : int32_t { Disconnected = 0, Connecting = 1, Connected = 2 };

const char* GameSocketStateName(GameSocketStates state);

// The Windows Sockets number of a platform socket error (10054 connection reset, 10060 timed
// out, 10061 refused, 10053 aborted, 995 operation aborted ...); -1 for an error outside that
// numbering.
int32_t ToSocketErrorCode(const std::error_code& error);

struct GameSocketSettings {
  int32_t threads = 2;            // pool threads running the completions
  int32_t sendBufferSize = 0;     // SO_SNDBUF of each connection; 0 keeps the system's
  int32_t receiveBufferSize = 0;  // SO_RCVBUF of each connection; 0 keeps the system's
  ProtobufAdapterSettings codec;
  // Tests: sees the error of every receive completion and may replace it, standing in for
  // socket errors a loopback peer cannot cause.
  std::function<std::error_code(const std::error_code&)> receiveFault;
};

// Also the network manager's way out for client messages (NetworkManager::SetMessageSink).
class GameSocket final : public IClientMessageSink {
 public:
  static constexpr int32_t RECV_BUF_SIZE = 4096;
  static constexpr int32_t SEND_BUF_POOL_SIZE = 20;
  // NetworkReconnect's code for a connection the server closed in an orderly way.
  static constexpr int32_t SERVER_CLOSED = 100000;

  // Events go to `events` (the game-event bus when null); names resolve through `resolver`
  // (the system's when null).
  explicit GameSocket(std::shared_ptr<IGameEventSink> events = nullptr,
                      std::shared_ptr<IHostResolver> resolver = nullptr, GameSocketSettings settings = {});
  ~GameSocket() override;
  GameSocket(const GameSocket&) = delete;
  GameSocket& operator=(const GameSocket&) = delete;

  // Only from Disconnected; otherwise the error "GameSocket.Connect Incorrect State: {0}".
  void Connect(const std::string& host, int32_t port);
  // Disconnect, then connect again to the remembered host and port. The state stays
  // Disconnected until the connection is made.
  void Reconnect();
  // Closes the connection (or abandons the attempt) without raising an event.
  void Disconnect();
  // Frames `message` and queues it for sending. A message type without an opcode is a
  // NotSupportedError to the caller, before anything is sent; while not connected the frame is
  // dropped with a warning naming its opcode.
  void Send(const google::protobuf::Message& message) override;

  GameSocketStates State() const;
  // Remote address of the current connection (unspecified before the first).
  asio::ip::address ConnectedIPAddr() const;

  IProtocolAdapter& protocolAdapter();
  // Spare send buffers held for reuse.
  size_t PooledSendBufs() const;
  // Size of a new send buffer for a frame of `frameBytes`: steps of 512, at least 1024.
  static int32_t SendBufSizeFor(int32_t frameBytes);

  // Waits until the completions queued so far have run; false on time-out (diagnostics and
  // tests).
  bool WaitForPendingWork(std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};
