#pragma once
// Framework HTTP requests. A `WebRequest` is built, set up, sent, and then polled once per frame
// (`IsDone`) or observed through its completion callback. Every callback (download handler, completion)
// runs on the main thread inside `HttpClient::Pump()`, which the frame calls once; nothing runs on a
// thread of the HTTP library's. `SendBlocking` is the form for the few callers that must wait.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "resources/http_transport.h"

namespace Tolvane {

// Receives a response body, chunk by chunk.
class DownloadHandler {
 public:
  virtual ~DownloadHandler() = default;
  // A buffer of the owner's whose length bounds every chunk; each chunk handed to ReceiveData lies
  // in it. Empty: chunks as the transport delivers them, in its own memory.
  virtual std::span<uint8_t> ChunkBuffer() { return {}; }
  // Whether bodies of answers other than 2xx reach ReceiveData. Streaming handlers write files,
  // so by default an error page never lands in them.
  virtual bool WantsErrorBodies() const { return false; }
  // Once per chunk; false aborts the transfer, which then ends with an error.
  virtual bool ReceiveData(const uint8_t* data, int32_t length) = 0;
  // The whole body has arrived (not called for failed or aborted transfers).
  virtual void CompleteContent() {}
  // Why the last ReceiveData refused, for the request's error text (empty: plain abort).
  virtual std::string AbortReason() const { return {}; }
};

// Keeps the whole body in memory, up to a limit that a hostile server cannot push past.
class DownloadHandlerBuffer : public DownloadHandler {
 public:
  static constexpr uint64_t kDefaultLimit = 64ull << 20;
  explicit DownloadHandlerBuffer(uint64_t limit = kDefaultLimit) : limit_(limit) {}

  bool WantsErrorBodies() const override { return true; }
  bool ReceiveData(const uint8_t* data, int32_t length) override;
  std::string AbortReason() const override;

  const std::vector<uint8_t>& data() const { return data_; }
  std::string text() const { return std::string(data_.begin(), data_.end()); }

 private:
  uint64_t limit_;
  bool overLimit_ = false;
  std::vector<uint8_t> data_;
};

enum class WebRequestResult : int32_t {
  InProgress = 0,
  Success = 1,
  ConnectionError = 2,      // no usable answer: refused, reset, cut short, certificate, time-out, abort
  ProtocolError = 3,        // the server answered with a status of 400 or above
  DataProcessingError = 4,  // the download handler refused the data
};

class WebRequest;

// Owns a transport and the requests in flight on it; enforces time-outs on its clock.
class HttpClient : public std::enable_shared_from_this<HttpClient> {
 public:
  using MonotonicMillis = std::function<int64_t()>;

  // `clock` gives monotonic milliseconds (tests pass a manual one); empty: the steady clock.
  static std::shared_ptr<HttpClient> Create(std::shared_ptr<HttpTransport> transport,
                                            MonotonicMillis clock = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client's own client over libcurl, made on first use on its main thread (kept by its
  // resource services).
  static std::shared_ptr<HttpClient> Default();
  static void SetDefault(std::shared_ptr<HttpClient> client);
  // Drops the default client; requests still in flight on it end with "Request aborted".
  static void ResetClassState();

  // Once per frame, on the thread that made the client: moves transfers on, runs their callbacks,
  // ends those past their time-out.
  void Pump();
  // Blocks up to `timeoutMs` until a transfer has work (loops that wait on a local server).
  void Wait(int32_t timeoutMs);
  size_t ActiveCount() const { return active_.size(); }
  HttpTransport& transport() { return *transport_; }
  int64_t NowMillis() const { return clock_(); }

  // A request in flight, as the client sees it (internal).
  struct Active {
    virtual ~Active() = default;
    virtual TransferId Id() const = 0;
    virtual int64_t DeadlineMillis() const = 0;  // -1: none
    virtual void Expire() = 0;                    // the time-out passed
    virtual void Orphan() = 0;                    // the client goes away
  };

 private:
  friend class WebRequest;
  HttpClient(std::shared_ptr<HttpTransport> transport, MonotonicMillis clock);

  std::shared_ptr<HttpTransport> transport_;
  MonotonicMillis clock_;
  std::thread::id owner_;
  bool pumping_ = false;
  std::vector<std::shared_ptr<Active>> active_;
};

class WebRequest {
 public:
  // `client` empty: HttpClient::Default().
  explicit WebRequest(std::string url, std::string method = "GET", std::shared_ptr<HttpClient> client = nullptr);
  ~WebRequest();  // disposes: a transfer in flight is dropped, no callback follows
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  static std::unique_ptr<WebRequest> Get(std::string url, std::shared_ptr<HttpClient> client = nullptr);
  static std::unique_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body, std::string contentType,
                                          std::shared_ptr<HttpClient> client = nullptr);
  static std::unique_ptr<WebRequest> PostJson(std::string url, std::string_view json,
                                              std::shared_ptr<HttpClient> client = nullptr);

  const std::string& Url() const;
  const std::string& Method() const;

  // An empty value sends the field with no value (e.g. "Accept-Encoding" for an uncompressed body).
  // A name or value holding CR, LF or NUL is refused with a log line (header injection), as is any
  // change after Send.
  bool SetRequestHeader(std::string name, std::string value);
  std::optional<std::string> GetRequestHeader(std::string_view name) const;
  // Seconds for the whole request; 0 for none.
  void SetTimeout(int32_t seconds);
  int32_t Timeout() const;
  void SetBody(std::vector<uint8_t> body, std::string contentType);

  // Borrowed: the handler must outlive the transfer (or the request must be disposed first).
  void SetDownloadHandler(DownloadHandler* handler);
  void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);
  // The handler in use; a request without one collects the body in a DownloadHandlerBuffer.
  DownloadHandler* GetDownloadHandler() const;
  // Runs once when the request ends by itself (not after Abort or Dispose), inside Pump().
  void OnCompleted(std::function<void(WebRequest&)> callback);

  // False when already sent or disposed.
  bool Send();
  // Sends and waits on the calling thread; the handler's callbacks run before it returns.
  bool SendBlocking();
  // Ends a request in flight at once: done, "Request aborted", no further callback.
  void Abort();
  // Abort, then forget the handler; the request can no longer be sent.
  void Dispose();

  bool IsDone() const;
  WebRequestResult Result() const;
  bool IsNetworkError() const;  // ConnectionError or DataProcessingError
  bool IsHttpError() const;     // ProtocolError
  // The final answer's status; 0 when none arrived.
  int64_t ResponseCode() const;
  // Empty on success; otherwise the reason: "HTTP/1.1 404 Not Found", "Request timeout",
  // "Request aborted", or the transport's text for network errors.
  const std::string& Error() const;
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  const HttpHeaders& ResponseHeaders() const;
  uint64_t DownloadedBytes() const;
  // The body kept by the default buffer handler; empty with another handler.
  const std::vector<uint8_t>& Data() const;
  std::string Text() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A standard multipart/form-data body.
class MultipartForm {
 public:
  MultipartForm();  // random boundary
  explicit MultipartForm(std::string boundary);
  void AddField(std::string_view name, std::string_view value);
  void AddFile(std::string_view name, std::string_view fileName, std::string_view contentType,
               std::span<const uint8_t> data);
  // "multipart/form-data; boundary=<boundary>"
  std::string ContentType() const;
  // The body with its closing delimiter.
  std::vector<uint8_t> Finish() const;
  const std::string& boundary() const { return boundary_; }

 private:
  std::string boundary_;
  std::vector<uint8_t> body_;
};

}  // namespace Tolvane
