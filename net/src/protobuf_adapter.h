#pragma once
// The frame codec between the socket and the message layer.
//
// A frame, both directions: a signed 32-bit little-endian length (1 + body bytes), one opcode
// byte, then the body in Protocol Buffers encoding; server frames with an opcode above 200
// carry the body as one QuickLZ block (level 1 or 3). Each received message is raised on the
// game-event bus as the event its type maps to, with the message (a payload of its exact
// generated type, shared) as the only argument.
//
// Hostile input: a length below 1 or above the configured maximum, and a compressed body that
// does not decode to at most the configured size, are protocol errors: OnReceive returns false,
// the caller stops receiving and reports the connection lost, and the codec takes no more input
// until Reset. Frames of opcodes without a parser are skipped without being buffered or
// decompressed; a body that does not parse is logged and dropped.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/game_event_types.h"
#include "engine/value.h"
#include "game_event_sink.h"
#include "net/protocol.h"

namespace google::protobuf {
class Descriptor;
class Message;
}  // namespace google::protobuf

// The seam between socket and message layer.
class IProtocolAdapter {
 public:
  virtual ~IProtocolAdapter() = default;
  // One received chunk; every frame it completes is handled before the call returns. False on a
  // protocol error.
  virtual bool OnReceive(const uint8_t* data, int32_t offset, int32_t length) = 0;
  // Writes one whole frame for `message` at the start of `buffer`; returns the bytes written.
  virtual int32_t Serialize(std::span<uint8_t> buffer, const google::protobuf::Message& message) = 0;
  // Forgets any frame half received. The socket calls it on every connect and disconnect, so a
  // new connection never continues a frame of the old one.
  virtual void Reset() = 0;
};

struct ProtobufAdapterSettings {
  int32_t maxFrameLength = 16 * 1024 * 1024;          // the length field's largest accepted value
  uint32_t maxDecompressedSize = 64 * 1024 * 1024;     // largest accepted decompressed body
};

class ProtobufAdapter final : public IProtocolAdapter {
 public:
  using ParseFn = bool (*)(const uint8_t* data, size_t size, engine::Value* message);

  // One row of the server-message table.
  struct HandlerInfo {
    QVEngineProtocol::Opcodes opcode;
    GameEventTypes gameEvent;
    const google::protobuf::Descriptor* (*argType)();
    ParseFn parse;
  };

  static constexpr int32_t DEFAULT_RECV_BUF_SIZE = 4096;
  static constexpr int32_t kHeaderSize = 5;

  explicit ProtobufAdapter(IGameEventSink& events, ProtobufAdapterSettings settings = {});

  bool OnReceive(const uint8_t* data, int32_t offset, int32_t length) override;
  // An unmapped message type is a NotSupportedError "Message type {0} is not supported." and a
  // buffer smaller than the frame a std::length_error; nothing is written then.
  int32_t Serialize(std::span<uint8_t> buffer, const google::protobuf::Message& message) override;
  void Reset() override;
  // Ends the receive thread's wait for the declarations, and the decoding of the rest of its
  // chunk, once requested (the socket hands over its connection's token on connect).
  void SetSyncCancel(std::stop_token cancel) { syncCancel = std::move(cancel); }

  // The frame for `message` as a new byte vector.
  std::vector<uint8_t> Frame(const google::protobuf::Message& message);

  // The server-message table, in its order.
  static std::span<const HandlerInfo> HandlerTable();
  std::optional<QVEngineProtocol::Opcodes> OpcodeOf(const google::protobuf::Descriptor* type) const;
  std::optional<GameEventTypes> EventOf(const google::protobuf::Descriptor* type) const;
  bool HasParser(uint8_t opcode) const { return parsers[opcode] != nullptr; }

  bool Failed() const { return failed; }
  // Bytes held for frames in progress (assembly and decompression), for diagnostics.
  size_t BufferedCapacity() const { return recvBuf.capacity() + decompressBuf.capacity(); }

 private:
  void InitMsgHandlers();
  void InitSender();
  bool ParseMessage(const uint8_t* body, size_t size);
  bool DecompressMsg(const uint8_t* body, size_t size, std::span<const uint8_t>* out);
  void DispatchMsg(uint8_t opcode, const uint8_t* body, size_t size);
  void DispatchMsg(const engine::Value& message, const google::protobuf::Descriptor* type);
  bool Fail(const std::string& reason);
  void ResetFrame();

  IGameEventSink& events;
  ProtobufAdapterSettings settings;

  std::vector<uint8_t> recvBuf;        // body of the frame being assembled
  std::vector<uint8_t> decompressBuf;  // scratch for a decompressed body
  std::array<uint8_t, kHeaderSize> header{};
  int32_t headerFill = 0;
  uint8_t msgID = 0;
  bool msgLen = false;  // the header of the current frame is complete
  bool skipBody = false;
  int32_t msgRemain = 0;
  bool failed = false;
  std::stop_token syncCancel;

  std::array<ParseFn, 256> parsers{};
  std::array<const google::protobuf::Descriptor*, 256> parserTypes{};
  std::unordered_map<const google::protobuf::Descriptor*, GameEventTypes> msg2event;
  std::unordered_map<const google::protobuf::Descriptor*, QVEngineProtocol::Opcodes> msg2opcode;
};
