/*
 * Turns the byte stream from the socket into typed game events and turns outgoing messages into
 * frames. Compile-time tables tie each server opcode to a message type, a parser and an event, and
 * the constructor spreads them into lookup arrays and maps. Received chunks pass through a small
 * state machine that gathers header and body, decompresses where the opcode asks for it, parses,
 * then raises the event. The frame state lives in members, so a frame may span several calls.
 * After a protocol error input is refused until Reset.
 */
#include "protobuf_adapter.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/console_lines.h"
#include "engine/console.h"
#include "net/net_errors.h"
#include "net/server_object_messages.h"
#include "quicklz/quicklz.h"

namespace {

namespace pb = google::protobuf;
namespace qv = QVEngineProtocol;
using HandlerInfo = ProtobufAdapter::HandlerInfo;

// The parser for one message type, stored as a plain function pointer. The payload holds a
// shared_ptr to exactly M; on a parse failure `out` is left as it was.
template <class M>
bool ParseAs(const uint8_t* data, size_t size, engine::Value* out) {
  auto msg = std::make_shared<M>();
  if (!msg->ParseFromArray(data, static_cast<int>(size))) return false;
  *out = engine::Value::Payload(std::move(msg));
  return true;
}

// The table keeps this function's address rather than the descriptor itself, because descriptor()
// can't be evaluated at compile time and the tables are constexpr.
template <class M>
const pb::Descriptor* TypeOf() {
  return M::descriptor();
}

// Taking both function pointers from the same M keeps a row's reported type and its parser in
// step.
template <class M>
constexpr HandlerInfo Row(qv::Opcodes opcode, GameEventTypes gameEvent) {
  return HandlerInfo{opcode, gameEvent, &TypeOf<M>, &ParseAs<M>};
}

using E = GameEventTypes;

// Server opcode -> message type -> game event. The compressed opcodes (201 to 206) carry the
// same types as their plain twins and raise the same events. The server-object messages come
// from their list; these are the others.
constexpr std::array kOtherRows = {
    Row<qv::LoginSuccessMsg>(qv::STOC_LOGIN_SUCCEED, E::EngineLoginSuccess),
    Row<qv::ServerCustomMsg>(qv::STOC_CUSTOM, E::EngineServerCustom),
    Row<qv::LocateObjMsg>(qv::STOC_LOCATE_OBJ, E::EngineRelocate),
    Row<qv::ServerErrorCodeMsg>(qv::STOC_ERROR_CODE, E::EngineServerErrorCode),
    Row<qv::TimeChkMsg>(qv::STOC_TIME_CHK, E::EngineIdle),
    Row<qv::LoginQueueMsg>(qv::STOC_QUEUE, E::EngineLoginQueue),
    Row<qv::LoginTokenMsg>(qv::STOC_LOGIN_TOKEN, E::EngineSetLoginString),
    Row<qv::ServerCustomMsg>(qv::STOC_CP_CUSTOM, E::EngineServerCustom),
    Row<qv::QueryRandomNameMsg>(qv::STOC_QUERY_RANDOM_NAME, E::EngineRandomName),
    Row<qv::SyncPlayerDataEndMsg>(qv::STOC_SYNC_PLAYER_DATA_END, E::EngineSyncPlayerDataEnd),
    Row<qv::CreateRoleAckMsg>(qv::STOC_CREATE_ROLE, E::EngineCreateRoleACK),
    Row<qv::ChooseRoleAckMsg>(qv::STOC_CHOOSE_ROLE, E::EngineChooseRoleACK),
};

// The opcodes of the list's message kinds; NoOpcode marks a kind without (such) an opcode.
namespace object_opcodes {
using namespace QVEngineProtocol;
// Lives beside the using-directive so that the row macro can write object_opcodes::X for real
// opcodes and for this marker alike.
constexpr int NoOpcode = -1;
}  // namespace object_opcodes

// The opcode is held as an int next to the row because -1 has to be representable; the opcode
// inside `info` is a placeholder until kHandlerTable is built.
struct ObjectRow {
  int opcode;
  HandlerInfo info;
};

// Each list entry expands to two rows with the same message and event, one for the plain opcode
// and one for the compressed one.
constexpr ObjectRow kObjectRows[] = {
#define GC_OBJECT_ROWS(Handler, Message, Event, Id, Opcode, CompressedOpcode)                           \
  {int{object_opcodes::Opcode}, Row<qv::Message>(qv::Opcodes{}, E::Event)},                        \
      {int{object_opcodes::CompressedOpcode}, Row<qv::Message>(qv::Opcodes{}, E::Event)},
    GC_SERVER_OBJECT_MESSAGES(GC_OBJECT_ROWS)
#undef GC_OBJECT_ROWS
};

// Counted at compile time because it sizes kHandlerTable. A kind with both opcodes adds 2, a kind
// with one NoOpcode adds 1.
constexpr size_t kObjectOpcodes = [] {
  size_t n = 0;
  for (const ObjectRow& r : kObjectRows) n += r.opcode >= 0 ? 1 : 0;
  return n;
}();

constexpr std::array<HandlerInfo, kOtherRows.size() + kObjectOpcodes> kHandlerTable = [] {
  std::array<HandlerInfo, kOtherRows.size() + kObjectOpcodes> table{};
  size_t i = 0;
  for (const HandlerInfo& row : kOtherRows) table[i++] = row;
  for (const ObjectRow& r : kObjectRows) {
    // Must drop exactly the rows that kObjectOpcodes left out, or the number of rows filled in
    // would no longer match the array's size.
    if (r.opcode < 0) continue;
    table[i] = r.info;
    // Replaces the placeholder opcode, and only now moves on to the next slot.
    table[i++].opcode = static_cast<qv::Opcodes>(r.opcode);
  }
  return table;
}();

void LogError(const std::string& text) { Tolvane::ConsoleLines::Error(text); }

// Built byte by byte, so the result doesn't depend on the host's byte order. Widening before the
// shift keeps a high top byte out of a signed int.
uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void WriteLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

ProtobufAdapter::ProtobufAdapter(IGameEventSink& eventSink, ProtobufAdapterSettings adapterSettings)
    : events(eventSink), settings(adapterSettings) {
  // Reserving only sets capacity. recvBuf must stay empty here, since OnReceive takes an empty
  // buffer to mean that no part of the body has been stored.
  recvBuf.reserve(DEFAULT_RECV_BUF_SIZE);
  decompressBuf.reserve(DEFAULT_RECV_BUF_SIZE);
  InitMsgHandlers();
  InitSender();
}

std::span<const HandlerInfo> ProtobufAdapter::HandlerTable() { return kHandlerTable; }

void ProtobufAdapter::InitMsgHandlers() {
  parsers.fill(nullptr);
  parserTypes.fill(nullptr);
  msg2event.clear();
  for (const HandlerInfo& row : kHandlerTable) {
    const pb::Descriptor* type = row.argType();
    // Narrowing to a byte keeps the index inside the 256-entry arrays, which are addressed by the
    // opcode byte of the frame.
    auto opcode = static_cast<uint8_t>(row.opcode);
    parsers[opcode] = row.parse;
    parserTypes[opcode] = type;
    // A type listed under both a plain and a compressed opcode arrives here twice with the same
    // event, which is fine. If the events differ, the first one stays and the clash is logged.
    auto [it, added] = msg2event.emplace(type, row.gameEvent);
    if (!added && it->second != row.gameEvent) {
      LogError("Message (" + type->full_name() + ")mapped to multiple event type");
    }
  }
}

// The outgoing direction: Serialize throws for any type that has no entry here. Generated types
// have one descriptor each, so the pointer serves as the key.
void ProtobufAdapter::InitSender() {
  msg2opcode = {
      {qv::CreateRoleRequestMsg::descriptor(), qv::CTOS_CLI_CREATE_ROLE},
      {qv::DeleteRoleRequestMsg::descriptor(), qv::CTOS_CLI_DELETE_ROLE},
      {qv::ChooseRoleRequestMsg::descriptor(), qv::CTOS_CLI_CHOOSE_ROLE},
      {qv::ClientReadyMsg::descriptor(), qv::CTOS_CLI_READY},
      {qv::ClientCustomMsg::descriptor(), qv::CTOS_CLI_CUSTOM},
      {qv::LoginRequestWithSessionMsg::descriptor(), qv::CTOS_CLI_LOGIN_WITH_SESSION},
      {qv::ClientQueryRandomNameMsg::descriptor(), qv::CTOS_CLI_QUERY_RANDOM_NAME},
      {qv::AckSrvTimeChkMsg::descriptor(), qv::CTOS_ACK_SRV_TIME_CHK},
      {qv::UseTransferCodeRequestMsg::descriptor(), qv::CTOS_USE_TRANSFER_CODE_REQ_MSG},
  };
}

std::optional<QVEngineProtocol::Opcodes> ProtobufAdapter::OpcodeOf(const pb::Descriptor* type) const {
  auto it = msg2opcode.find(type);
  if (it == msg2opcode.end()) return std::nullopt;
  return it->second;
}

std::optional<GameEventTypes> ProtobufAdapter::EventOf(const pb::Descriptor* type) const {
  auto it = msg2event.find(type);
  if (it == msg2event.end()) return std::nullopt;
  return it->second;
}

// Leaves `failed` alone, so clearing a frame doesn't reopen a stream that has failed. clear()
// keeps the buffer's capacity for the next frame.
void ProtobufAdapter::ResetFrame() {
  headerFill = 0;
  msgLen = false;
  msgID = 0;
  msgRemain = 0;
  skipBody = false;
  recvBuf.clear();
}

void ProtobufAdapter::Reset() {
  ResetFrame();
  failed = false;
}

// Returns false so that callers can write `return Fail(...)`. Their reason text is complete before
// ResetFrame sets msgID to 0.
bool ProtobufAdapter::Fail(const std::string& reason) {
  LogError("[ProtobufAdapter] " + reason);
  ResetFrame();
  failed = true;
  return false;
}

bool ProtobufAdapter::OnReceive(const uint8_t* data, int32_t offset, int32_t length) {
  if (failed) return false;
  // Tested before the pointer, so an empty chunk with null data is accepted and changes nothing.
  if (length <= 0) return true;
  if (data == nullptr || offset < 0) return Fail("Receive called without data");
  const uint8_t* p = data + offset;
  auto n = static_cast<size_t>(length);
  for (;;) {
    if (!msgLen) {
      // Running out of input ends the loop only while a header is due. A frame of length 1 has no
      // body and must still be dispatched when its header was the chunk's last bytes.
      if (n == 0) return true;
      // The header itself may be split: if 3 of its 5 bytes came earlier, at most 2 are taken now.
      size_t take = std::min(static_cast<size_t>(kHeaderSize - headerFill), n);
      std::memcpy(header.data() + headerFill, p, take);
      headerFill += static_cast<int32_t>(take);
      p += take;
      n -= take;
      if (headerFill < kHeaderSize) return true;
      // Read as signed, so a length with the top bit set turns negative and fails the check below.
      auto len = static_cast<int32_t>(ReadLE32(header.data()));
      msgID = header[4];
      if (len < 1 || len > settings.maxFrameLength) {
        return Fail("Frame length " + std::to_string(len) + " of opcode " + std::to_string(msgID) +
                    " outside 1 to " + std::to_string(settings.maxFrameLength));
      }
      // The length also counts the opcode byte, which is already in the header: a length of 6
      // leaves 5 body bytes.
      msgRemain = len - 1;
      msgLen = true;
      // Frames nobody parses are skipped as they arrive: neither kept nor decompressed.
      skipBody = parsers[msgID] == nullptr;
    }
    size_t take = std::min(static_cast<size_t>(msgRemain), n);
    const uint8_t* bodyStart = p;
    bool inChunk = false;
    if (!skipBody) {
      // An empty recvBuf shows that no earlier chunk held part of this body. Otherwise the pieces
      // must be joined first, as the parser needs contiguous bytes.
      if (recvBuf.empty() && take == static_cast<size_t>(msgRemain)) {
        inChunk = true;  // the whole body is in this chunk: parse it where it lies
      } else {
        recvBuf.insert(recvBuf.end(), p, p + take);
      }
    }
    p += take;
    n -= take;
    msgRemain -= static_cast<int32_t>(take);
    if (msgRemain > 0) return true;
    bool ok = true;
    if (!skipBody) ok = inChunk ? ParseMessage(bodyStart, take) : ParseMessage(recvBuf.data(), recvBuf.size());
    if (!ok) return false;
    // Has to follow ParseMessage, which still reads msgID and may be reading recvBuf.
    ResetFrame();
    // The connection was given up while a declaration waited: what follows belongs to no one.
    if (syncCancel.stop_requested()) return true;
  }
}

// Returns false only when decompression fails. A body that doesn't parse is logged in DispatchMsg
// and the stream goes on, since the frame's borders are still known.
bool ProtobufAdapter::ParseMessage(const uint8_t* body, size_t size) {
  if (msgID > qv::STOC_COMPRESSED_MSG_BEGIN) {
    std::span<const uint8_t> plain;
    if (!DecompressMsg(body, size, &plain)) return false;
    DispatchMsg(msgID, plain.data(), plain.size());
  } else {
    DispatchMsg(msgID, body, size);
  }
  return true;
}

bool ProtobufAdapter::DecompressMsg(const uint8_t* body, size_t size, std::span<const uint8_t>* out) {
  // A compressed body always holds at least a QuickLZ header, also for an empty message.
  if (size == 0) return Fail("Compressed body of opcode " + std::to_string(msgID) + " is empty");
  auto h = quicklz::ReadHeader(std::span<const uint8_t>(body, size));
  if (!h) return Fail("Compressed body of opcode " + std::to_string(msgID) + " shorter than its header");
  // With a body of 80 bytes, a header claiming 100 is refused; with a body of 100, a header
  // claiming 80 gives a block of the first 80.
  if (h->compressedSize > size) {
    return Fail("Compressed size " + std::to_string(h->compressedSize) + " of opcode " + std::to_string(msgID) +
                " exceeds its body of " + std::to_string(size) + " bytes");
  }
  // The block is read by its own sizes: bytes after it in the body are not part of it.
  std::span<const uint8_t> block(body, h->compressedSize);
  size = h->compressedSize;
  if (quicklz::Status s = quicklz::CheckHeader(*h, size); s != quicklz::Status::Ok) {
    return Fail("Failed to decompress opcode " + std::to_string(msgID) + ": " + quicklz::StatusText(s));
  }
  // Checked before the resize below, so the size claimed by the header can't force a larger
  // allocation.
  if (h->decompressedSize > settings.maxDecompressedSize) {
    return Fail("Decompressed size " + std::to_string(h->decompressedSize) + " of opcode " + std::to_string(msgID) +
                " above " + std::to_string(settings.maxDecompressedSize));
  }
  // Grows but doesn't shrink, so later bodies reuse the space. `out` points into this buffer and
  // is valid until the next decompression.
  if (decompressBuf.size() < h->decompressedSize) decompressBuf.resize(h->decompressedSize);
  size_t written = 0;
  quicklz::Status status =
      quicklz::Decompress(block, std::span<uint8_t>(decompressBuf.data(), h->decompressedSize), &written);
  if (status != quicklz::Status::Ok) {
    return Fail("Failed to decompress opcode " + std::to_string(msgID) + ": " + quicklz::StatusText(status));
  }
  *out = std::span<const uint8_t>(decompressBuf.data(), written);
  return true;
}

void ProtobufAdapter::DispatchMsg(uint8_t opcode, const uint8_t* body, size_t size) {
  ParseFn parse = parsers[opcode];
  if (parse == nullptr) return;
  const pb::Descriptor* type = parserTypes[opcode];
  engine::Value message;
  if (!parse(body, size, &message)) {
    LogError("[ProtobufAdapter] Failed to parse " + type->full_name() + " of opcode " + std::to_string(opcode) +
             " (" + std::to_string(size) + " bytes)");
    return;
  }
  // A std::exception thrown while the event is raised is logged here, so the frame counts as
  // handled and the next one is still decoded.
  try {
    DispatchMsg(message, type);
  } catch (const std::exception& e) {
    LogError("[ProtobufAdapter] Dispatch of " + type->full_name() + " failed: " + e.what());
  }
}

void ProtobufAdapter::DispatchMsg(const engine::Value& message, const pb::Descriptor* type) {
  if (message.IsNone()) return;
  auto it = msg2event.find(type);
  if (it == msg2event.end()) {
    LogError("Msg redirecting not defined " + type->full_name());
    return;
  }
  GameEventTypes gameEvent = it->second;
  engine::ValueList args{message};
  // The declarations must be applied before any later frame is decoded.
  if (gameEvent == GameEventTypes::EngineDeclarePropertyTable || gameEvent == GameEventTypes::EngineDeclareRecordTable) {
    // Waits until the event is handled or syncCancel is triggered. OnReceive checks the same token
    // afterwards and drops the rest of the chunk.
    events.RaiseEventSyncCancellable(gameEvent, std::move(args), syncCancel);
  } else {
    events.RaiseEvent(gameEvent, std::move(args));
  }
}

int32_t ProtobufAdapter::Serialize(std::span<uint8_t> buffer, const pb::Message& message) {
  auto it = msg2opcode.find(message.GetDescriptor());
  if (it == msg2opcode.end()) throw NotSupportedError("Message type " + message.GetTypeName() + " is not supported.");
  size_t body = message.ByteSizeLong();
  // The limit is compared without adding to `body`, which rules out overflow. Both checks come
  // before the first write, so a throw leaves the buffer unchanged.
  if (body > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - kHeaderSize ||
      buffer.size() < body + kHeaderSize) {
    throw std::length_error("[ProtobufAdapter] Buffer of " + std::to_string(buffer.size()) +
                            " bytes too small for a frame of " + std::to_string(body + kHeaderSize));
  }
  std::memset(buffer.data(), 0, 4);
  buffer[4] = static_cast<uint8_t>(it->second);
  // Relies on the sizes cached by ByteSizeLong above, so the message must not change between the
  // two calls.
  uint8_t* end = message.SerializeWithCachedSizesToArray(buffer.data() + kHeaderSize);
  auto written = static_cast<uint32_t>(end - buffer.data());
  // The length leaves out its own four bytes: a 10-byte body gives 15 bytes written and a length
  // of 11.
  WriteLE32(buffer.data(), written - 4);
  return static_cast<int32_t>(written);
}

// Sized for the header plus the body, then cut to the count Serialize reports. An unmapped type
// throws from there.
std::vector<uint8_t> ProtobufAdapter::Frame(const pb::Message& message) {
  std::vector<uint8_t> out(message.ByteSizeLong() + kHeaderSize);
  out.resize(static_cast<size_t>(Serialize(out, message)));
  return out;
}
