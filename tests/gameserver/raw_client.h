#pragma once
// A small client of the tests' own: raw bytes over Asio, frames through the server's helpers.
#include <asio.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gameserver/catalogue.h"
#include "gameserver/frame.h"

class RawClient {
 public:
  using ms = std::chrono::milliseconds;

  bool Connect(int port) {
    std::error_code ec;
    socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)}, ec);
    if (!ec) socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    return !ec;
  }

  bool Send(std::span<const uint8_t> bytes) {
    std::error_code ec;
    asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ec);
    return !ec;
  }
  bool Send(uint8_t opcode, const google::protobuf::Message& m) { return Send(gameserver::EncodeMessage(opcode, m)); }

  // Ends our direction; the server then sees end of stream.
  void ShutdownSend() {
    std::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
  }

  // The next whole frame, or nullopt after `timeout` or once the server has closed.
  std::optional<gameserver::Frame> ReadFrame(ms timeout = ms(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (auto f = reader_.Pop()) return f;
      if (closed_ || reader_.error() != gameserver::FrameReader::Error::None) return std::nullopt;
      if (!ReadSome(deadline)) return std::nullopt;
    }
  }

  // The next frame decoded as the server message its opcode carries.
  template <class T>
  std::unique_ptr<T> Read(uint8_t opcode, ms timeout = ms(3000)) {
    auto f = ReadFrame(timeout);
    if (!f || f->opcode != opcode) {
      last_ = f;
      return nullptr;
    }
    last_ = f;
    auto m = std::make_unique<T>();
    if (!m->ParseFromArray(f->body.data(), static_cast<int>(f->body.size()))) return nullptr;
    return m;
  }

  // True once the server has closed the connection (end of stream or reset) within `timeout`;
  // frames that arrive first are dropped.
  bool WaitClosed(ms timeout = ms(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
      while (reader_.Pop()) {
      }
      if (!ReadSome(deadline)) break;
    }
    return closed_;
  }

  bool closed() const { return closed_; }
  std::error_code closeError() const { return closeError_; }
  size_t reads() const { return reads_; }
  const std::optional<gameserver::Frame>& last() const { return last_; }

 private:
  // One read; false on timeout or close.
  bool ReadSome(std::chrono::steady_clock::time_point deadline) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    bool done = false;
    std::error_code ec;
    size_t n = 0;
    socket_.async_read_some(asio::buffer(buffer_), [&](std::error_code e, size_t got) {
      done = true;
      ec = e;
      n = got;
    });
    io_.restart();
    io_.run_for(deadline - now);
    if (!done) {
      socket_.cancel();
      io_.restart();
      io_.run();
    }
    if (ec == asio::error::operation_aborted) return false;
    if (ec) {
      closed_ = true;
      closeError_ = ec;
      return false;
    }
    ++reads_;
    reader_.Feed(std::span<const uint8_t>(buffer_.data(), n));
    return true;
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
  std::array<uint8_t, 4096> buffer_{};
  gameserver::FrameReader reader_;
  bool closed_ = false;
  std::error_code closeError_;
  size_t reads_ = 0;
  std::optional<gameserver::Frame> last_;
};
