#pragma once
// The seam between framework requests and the wire. `CurlTransport` speaks HTTP through libcurl;
// `FakeTransport` answers from a script for tests. A transport calls its sinks only on the thread
// that drives it, from inside Pump() (or inside Perform() for the blocking form), never from a
// thread of its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tolvane {

// Header fields in arrival order; names compare case-insensitively.
class HttpHeaders {
 public:
  void Add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
  // Replaces every field of that name with one.
  void Set(std::string name, std::string value);
  void Remove(std::string_view name);
  // The first field of that name.
  std::optional<std::string> Get(std::string_view name) const;
  bool Has(std::string_view name) const { return Get(name).has_value(); }
  void Clear() { fields_.clear(); }
  bool empty() const { return fields_.empty(); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

  static bool NameEquals(std::string_view a, std::string_view b);

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

struct HttpRequestParams {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;       // an empty value is sent as an empty field, not dropped
  std::vector<uint8_t> body;  // sent when not empty or when the method is POST or PUT
  // Whole-transfer limit in seconds, 0 for none. The asynchronous path enforces it in the
  // client (on its clock); transports honour it in Perform().
  int32_t timeoutSeconds = 0;
  // Largest chunk the receiver wants at once (a hint; 0 for no preference).
  size_t chunkHint = 0;
};

enum class TransferStatus : int32_t {
  Completed = 0,        // the exchange finished (any HTTP status)
  NetworkError = 1,     // no complete response: refused, reset, cut short, TLS failure ...
  AbortedByReceiver = 2,  // the sink's OnBody returned false
  TimedOut = 3,         // only from Perform()
};

struct TransferOutcome {
  TransferStatus status = TransferStatus::Completed;
  std::string errorText;  // empty for Completed
};

// Receives one transfer's events, in this order: OnHeaders once (before any body), OnBody zero or
// more times, OnFinished once. OnHeaders may be skipped when no response arrived.
class HttpTransferSink {
 public:
  virtual ~HttpTransferSink() = default;
  // `statusLine` is the response's first line without the line break ("HTTP/1.1 200 OK").
  virtual void OnHeaders(int64_t status, std::string statusLine, HttpHeaders headers) = 0;
  // False aborts the transfer; it then finishes with AbortedByReceiver.
  virtual bool OnBody(const uint8_t* data, size_t size) = 0;
  virtual void OnFinished(TransferOutcome outcome) = 0;
};

using TransferId = uint64_t;

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Queues a transfer; nothing is sent or called before the next Pump(). The transport keeps the
  // sink alive until it has called OnFinished or the transfer was cancelled.
  virtual TransferId Start(HttpRequestParams params, std::shared_ptr<HttpTransferSink> sink) = 0;
  // Drops a transfer. The sink hears nothing more once this returns, even when it is called from
  // inside one of that sink's callbacks.
  virtual void Cancel(TransferId id) = 0;
  // Moves every transfer on as far as it can without blocking and delivers what arrived.
  virtual void Pump() = 0;
  // Blocks up to `timeoutMs` until a transfer has something to do (for loops that pump a peer).
  virtual void Wait(int32_t timeoutMs) = 0;
  // Runs one transfer to its end on the calling thread; callbacks happen before it returns.
  virtual void Perform(HttpRequestParams params, HttpTransferSink& sink) = 0;
  virtual size_t ActiveCount() const = 0;
};

}  // namespace Tolvane
