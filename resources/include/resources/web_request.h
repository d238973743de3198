#pragma once
// The set-up every framework request gets, the streaming download handlers of the patch and
// package downloads, and the size probe.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/value.h"
#include "resources/http_client.h"

namespace Tolvane {

class WebRequestUtil {
 public:
  WebRequestUtil() = delete;

  // Called on every framework request after it is built and before it is sent: the locale
  // header when a locale is set, and standard certificate validation (chain to the system's
  // trusted roots and a matching host name; a failure ends the request with a network error).
  static void BasicSetup(WebRequest& request);

  // Sent as "X-QV-Locale" with every framework request; empty until the start-up sets it.
  // Main thread only.
  static std::optional<std::string>& Locale() { return S().Locale; }

  // One client's request set-up.
  struct State {
    std::optional<std::string> Locale;
  };

 private:
  static State& S();
};

// Hands every chunk of a response body to `ReceiveDataAction` instead of keeping it, so a large
// file goes straight to disk. The buffer is the owner's and bounds each chunk.
class StreamingDownloadHandler : public DownloadHandler {
 public:
  explicit StreamingDownloadHandler(std::span<uint8_t> buffer) : buffer_(buffer) {}

  // Gets the chunk (inside the owner's buffer) and its length; true goes on, false aborts the
  // transfer. Set before the request is sent.
  std::function<bool(const uint8_t* data, int32_t length)> ReceiveDataAction;

  std::span<uint8_t> ChunkBuffer() override { return buffer_; }
  bool ReceiveData(const uint8_t* data, int32_t length) override;

 private:
  std::span<uint8_t> buffer_;
};

// The patch updater's handler (1 MiB buffer).
class PatchDownloadHandler final : public StreamingDownloadHandler {
 public:
  static constexpr int32_t kBufferSize = 1048576;
  using StreamingDownloadHandler::StreamingDownloadHandler;
};

// Learns the byte length of a remote file from the Content-Length of a GET and abandons the
// transfer after at most 16 bytes of body. Building it sends the probe; a per-frame task waits on
// it as an enumerator (MoveNext) and then reads ContentLength().
class HeadRequestHandler final : public DownloadHandler {
 public:
  static constexpr int32_t kTimeoutSeconds = 10;

  explicit HeadRequestHandler(const std::string& url, std::shared_ptr<HttpClient> client = nullptr);
  ~HeadRequestHandler() override;
  HeadRequestHandler(const HeadRequestHandler&) = delete;
  HeadRequestHandler& operator=(const HeadRequestHandler&) = delete;

  // True while the caller must keep waiting.
  bool MoveNext();
  engine::Value Current() const { return {}; }
  void Reset() {}

  // The Content-Length text as received; empty when the probe failed, timed out, was answered
  // with an error status, or the header was missing.
  const std::optional<std::string>& ContentLength() const { return contentLength; }
  bool ReceivedContentLength() const { return receiveContentLength; }
  WebRequest& Request() { return *www; }

  std::span<uint8_t> ChunkBuffer() override { return buffer_; }
  bool ReceiveData(const uint8_t* data, int32_t length) override;

 private:
  void TakeContentLength();

  bool receiveContentLength = false;
  std::optional<std::string> contentLength;
  std::array<uint8_t, 16> buffer_{};
  std::unique_ptr<WebRequest> www;
};

}  // namespace Tolvane
