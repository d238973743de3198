/*
 * Turns messages into length-prefixed frames and rebuilds frames from a byte stream that may be
 * cut anywhere. Outgoing data passes through EncodeMessage, which serializes, compresses where the
 * opcode asks for it, and hands the body to EncodeFrame. Incoming bytes collect in partial_ until
 * expected_ is reached; Complete then decodes the frame into ready_, where Pop takes it. An error
 * sticks: Feed refuses further bytes, while frames finished earlier can still be popped.
 */
#include "gameserver/frame.h"

#include <google/protobuf/message.h>

#include <cstring>
#include <limits>

namespace gameserver {

// The length is little-endian and counts the opcode but not its own four bytes. A 3-byte body
// gives length 4, so the frame starts 04 00 00 00 and takes 8 bytes in all.
std::vector<uint8_t> EncodeFrame(uint8_t opcode, std::span<const uint8_t> body) {
  std::vector<uint8_t> out(kFrameHeaderSize + body.size());
  const uint32_t length = static_cast<uint32_t>(body.size() + 1);
  out[0] = static_cast<uint8_t>(length);
  out[1] = static_cast<uint8_t>(length >> 8);
  out[2] = static_cast<uint8_t>(length >> 16);
  out[3] = static_cast<uint8_t>(length >> 24);
  out[kOpcodeOffset] = opcode;
  if (!body.empty()) std::memcpy(out.data() + kFrameHeaderSize, body.data(), body.size());
  return out;
}

std::vector<uint8_t> EncodeMessage(uint8_t opcode, const google::protobuf::Message& message, quicklz::Level level) {
  // ByteSizeLong also caches the nested sizes that SerializeWithCachedSizesToArray relies on, so
  // it has to run first and the message must not change in between.
  std::vector<uint8_t> body(message.ByteSizeLong());
  if (!body.empty()) message.SerializeWithCachedSizesToArray(body.data());
  if (IsCompressedOpcode(opcode)) body = quicklz::Compress(body, level);
  return EncodeFrame(opcode, body);
}

FrameReader::FrameReader(size_t maxFrameLength, size_t maxBodySize)
    : maxFrameLength_(maxFrameLength), maxBodySize_(maxBodySize) {}

bool FrameReader::Fail(Error error, std::string text) {
  error_ = error;
  errorText_ = std::move(text);
  return false;
}

bool FrameReader::Feed(std::span<const uint8_t> bytes) {
  if (error_ != Error::None) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    // Zero means the header is still incomplete, so the length is not known yet.
    if (expected_ == 0) {
      const size_t need = kFrameHeaderSize - partial_.size();
      const size_t take = std::min(need, bytes.size() - at);
      partial_.insert(partial_.end(), bytes.begin() + at, bytes.begin() + at + take);
      at += take;
      if (partial_.size() < kFrameHeaderSize) return true;
      const uint32_t raw = static_cast<uint32_t>(partial_[0]) | static_cast<uint32_t>(partial_[1]) << 8 |
                           static_cast<uint32_t>(partial_[2]) << 16 | static_cast<uint32_t>(partial_[3]) << 24;
      const int32_t length = static_cast<int32_t>(raw);
      // A length with the top bit set turns negative as int32_t and is refused here, before the
      // cast to size_t could make it huge.
      if (length < 1) return Fail(Error::LengthBelowOne, "frame length " + std::to_string(length) + " below 1");
      if (static_cast<size_t>(length) > maxFrameLength_)
        return Fail(Error::LengthTooLarge, "frame length " + std::to_string(length) + " above the limit of " +
                                               std::to_string(maxFrameLength_));
      expected_ = 4 + static_cast<size_t>(length);
      // A frame of length 1 has no body and is complete with its header. Without this check it
      // would sit unfinished until more bytes arrived.
      if (partial_.size() == expected_ && !Complete()) return false;
      continue;
    }
    const size_t take = std::min(expected_ - partial_.size(), bytes.size() - at);
    partial_.insert(partial_.end(), bytes.begin() + at, bytes.begin() + at + take);
    at += take;
    if (partial_.size() == expected_ && !Complete()) return false;
  }
  return true;
}

bool FrameReader::Complete() {
  Frame frame;
  frame.opcode = partial_[kOpcodeOffset];
  frame.wireBodySize = partial_.size() - kFrameHeaderSize;
  const std::span<const uint8_t> body(partial_.data() + kFrameHeaderSize, frame.wireBodySize);
  if (IsCompressedOpcode(frame.opcode)) {
    const auto header = quicklz::ReadHeader(body);
    if (!header) return Fail(Error::BadCompressedBody, "compressed body shorter than its header");
    // The block must fill the body exactly; a size that disagrees in either direction fails the
    // stream.
    if (header->compressedSize != body.size())
      return Fail(Error::BadCompressedBody, "compressed block of " + std::to_string(header->compressedSize) +
                                                " bytes in a body of " + std::to_string(body.size()));
    const quicklz::Status status = quicklz::Decompress(body, frame.body, maxBodySize_);
    if (status != quicklz::Status::Ok)
      return Fail(Error::BadCompressedBody, std::string("compressed body does not decode: ") + quicklz::StatusText(status));
  } else {
    frame.body.assign(body.begin(), body.end());
  }
  ready_.push_back(std::move(frame));
  // Emptying both fields makes the next byte count as the start of a new header.
  partial_.clear();
  expected_ = 0;
  return true;
}

std::optional<Frame> FrameReader::Pop() {
  if (ready_.empty()) return std::nullopt;
  Frame f = std::move(ready_.front());
  ready_.pop_front();
  return f;
}

std::string HexBytes(std::span<const uint8_t> bytes, size_t limit) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // Bytes past the limit show only as a trailing mark: 0a ff with limit 1 gives "0a ...".
  const size_t n = std::min(bytes.size(), limit);
  out.reserve(n * 3 + 4);
  for (size_t i = 0; i < n; ++i) {
    if (i != 0) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  if (bytes.size() > n) out += " ...";
  return out;
}

// Separators are skipped even between the two digits of a byte, so "a b" gives the single byte ab.
// Odd digit counts and other characters give nullopt; empty text gives an empty vector.
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text) {
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':' || c == ',') continue;
    else return std::nullopt;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return out;
}

}  // namespace gameserver
