#pragma once
// Frames of the game-server connection, written and read without the client's codec so that the
// test server checks the client rather than mirroring it.
//
//   bytes 0-3  signed 32-bit little-endian length L = 1 + body length
//   byte 4     opcode
//   bytes 5..  body: Protocol Buffers; for opcodes above 200 one QuickLZ block holding it
//
// The reader treats its input as hostile: a length below 1 or above its limit, or a compressed
// body that does not decode within the limit, stops it for good with an error.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Opcodes.pb.h"
#include "quicklz/quicklz.h"

namespace google::protobuf {
class Message;
}

namespace gameserver {

inline constexpr size_t kOpcodeOffset = 4;  // after the length field
inline constexpr size_t kFrameHeaderSize = kOpcodeOffset + 1;
// Largest length field accepted by default: client frames are small, server frames rarely
// exceed a few kilobytes.
inline constexpr size_t kDefaultMaxFrameLength = 1u << 20;
inline constexpr size_t kDefaultMaxBodySize = 4u << 20;

inline bool IsCompressedOpcode(uint8_t opcode) { return opcode > QVEngineProtocol::STOC_COMPRESSED_MSG_BEGIN; }
// An opcode as the frame's byte (every opcode in use fits one).
constexpr uint8_t Op(QVEngineProtocol::Opcodes opcode) { return static_cast<uint8_t>(opcode); }
// The opcode byte of an encoded frame, 0 for bytes too short to be one.
inline uint8_t OpcodeOf(std::span<const uint8_t> frame) {
  return frame.size() >= kFrameHeaderSize ? frame[kOpcodeOffset] : uint8_t{0};
}

// One whole frame with an uncompressed body.
std::vector<uint8_t> EncodeFrame(uint8_t opcode, std::span<const uint8_t> body);
// A frame carrying `message`; for opcodes above 200 the body is compressed at `level`.
std::vector<uint8_t> EncodeMessage(uint8_t opcode, const google::protobuf::Message& message,
                                   quicklz::Level level = quicklz::Level::Fast);

struct Frame {
  uint8_t opcode = 0;
  std::vector<uint8_t> body;  // decompressed for opcodes above 200
  size_t wireBodySize = 0;    // body bytes as they travelled
};

class FrameReader {
 public:
  enum class Error { None, LengthBelowOne, LengthTooLarge, BadCompressedBody };

  explicit FrameReader(size_t maxFrameLength = kDefaultMaxFrameLength, size_t maxBodySize = kDefaultMaxBodySize);

  // Takes the next received bytes; every frame they complete is queued for Pop. False once an
  // error has been met (the bytes after it are not looked at).
  bool Feed(std::span<const uint8_t> bytes);
  std::optional<Frame> Pop();

  Error error() const { return error_; }
  const std::string& ErrorText() const { return errorText_; }
  // True while part of a frame has arrived and the rest has not.
  bool InsideFrame() const { return !partial_.empty(); }
  size_t PartialBytes() const { return partial_.size(); }
  // Bytes the frame being read announces (header included), 0 before its header is complete.
  size_t ExpectedBytes() const { return expected_; }

 private:
  bool Fail(Error error, std::string text);
  bool Complete();

  size_t maxFrameLength_;
  size_t maxBodySize_;
  std::vector<uint8_t> partial_;
  size_t expected_ = 0;
  std::deque<Frame> ready_;
  Error error_ = Error::None;
  std::string errorText_;
};

// "0a 06 ..." for logs; at most `limit` bytes, then "...".
std::string HexBytes(std::span<const uint8_t> bytes, size_t limit = 64);
// Reads "01 00 00 00 05", "0100000005" or with any blanks; nullopt on other characters or an
// odd digit count.
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text);

}  // namespace gameserver
