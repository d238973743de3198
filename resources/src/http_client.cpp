/*
 * Sends HTTP requests through an exchangeable transport and builds multipart bodies for them. The
 * state behind a request is both the sink that receives headers, body and outcome and the entry in
 * the client's active list. Send registers that state and returns, after which the client must be
 * pumped so that the transport advances and overdue requests expire; SendBlocking goes through the
 * transport's Perform instead. Completion takes the state off the list and may run the callback. A
 * request can be sent once, so headers, body and handler must be set before that.
 */
#include "resources/http_client.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>

#include "core/logger.h"
#include "core/world_owned.h"
#include "resources/curl_transport.h"
#include "resources/resource_services.h"

namespace Tolvane {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
// would end before it.
bool HasControlBreak(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A steady clock keeps deadlines from moving when the system time is changed.
int64_t SteadyMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One client's default HTTP client: pumped by that client's frames, on its thread.
std::shared_ptr<HttpClient>& DefaultSlot() { return CurrentOrWorld<ResourceServices>().httpClient; }

// Data() returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<uint8_t> kNoBytes;

// Query strings carry tokens and signatures; log lines get the address without them.
std::string UrlForLog(std::string_view url) { return std::string(url.substr(0, url.find('?'))); }

}  // namespace

// ---- HttpHeaders ----

bool HttpHeaders::NameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

void HttpHeaders::Set(std::string name, std::string value) {
  // Removal ignores case, so setting "content-type" replaces an existing "Content-Type". It has to
  // run before name is moved from.
  Remove(name);
  Add(std::move(name), std::move(value));
}

void HttpHeaders::Remove(std::string_view name) {
  std::erase_if(fields_, [&](const auto& f) { return NameEquals(f.first, name); });
}

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
  // With repeated fields of one name, the first one is returned.
  for (const auto& f : fields_)
    if (NameEquals(f.first, name)) return f.second;
  return std::nullopt;
}

// ---- DownloadHandlerBuffer ----

bool DownloadHandlerBuffer::ReceiveData(const uint8_t* data, int32_t length) {
  // An empty chunk counts as success. Returning here also keeps a negative length from becoming a
  // huge unsigned number in the limit check.
  if (length <= 0) return true;
  // The check comes before the insert, so a chunk is stored whole or not at all. With a limit of
  // 10 and 8 bytes stored, 2 more fit, while 3 are refused.
  if (static_cast<uint64_t>(data_.size()) + static_cast<uint64_t>(length) > limit_) {
    overLimit_ = true;
    return false;
  }
  data_.insert(data_.end(), data, data + length);
  return true;
}

std::string DownloadHandlerBuffer::AbortReason() const {
  return overLimit_ ? "Response body larger than " + std::to_string(limit_) + " bytes" : std::string();
}

// ---- WebRequest state ----

struct WebRequest::State final : HttpTransferSink, HttpClient::Active, std::enable_shared_from_this<State> {
  // Cleared by the WebRequest destructor, because the shared state can outlive the request object;
  // Complete checks it before calling back.
  WebRequest* owner = nullptr;
  // Weak because the client's active list already holds the state strongly; a strong pointer here
  // would form a cycle.
  std::weak_ptr<HttpClient> client;
  HttpRequestParams params;
  std::string contentType;
  // Points either into ownedHandler or at a handler the caller owns. Body delivery goes through
  // this pointer, whichever it is.
  DownloadHandler* handler = nullptr;
  std::unique_ptr<DownloadHandler> ownedHandler;
  std::function<void(WebRequest&)> onCompleted;

  bool sent = false;
  bool done = false;
  bool disposed = false;
  bool inFlight = false;
  TransferId id = 0;
  // Milliseconds on the client's clock; -1 means no deadline.
  int64_t deadline = -1;

  WebRequestResult result = WebRequestResult::InProgress;
  int64_t status = 0;
  std::string statusLine;
  HttpHeaders responseHeaders;
  std::string error;
  std::string abortReason;
  uint64_t downloaded = 0;
  bool passBody = true;

  TransferId Id() const override { return id; }
  int64_t DeadlineMillis() const override { return inFlight ? deadline : -1; }

  void OnHeaders(int64_t code, std::string line, HttpHeaders headers) override {
    status = code;
    statusLine = std::move(line);
    responseHeaders = std::move(headers);
    // Outside 200 to 299 the body reaches the handler only if it asks for error bodies. Otherwise
    // the bytes are still counted in downloaded but dropped.
    passBody = (code >= 200 && code < 300) || (handler != nullptr && handler->WantsErrorBodies());
  }

  bool OnBody(const uint8_t* data, size_t size) override {
    if (done || disposed) return false;
    downloaded += size;
    if (!passBody || handler == nullptr) return true;
    auto keep = shared_from_this();  // a hook may drop its own request
    const std::span<uint8_t> buffer = handler->ChunkBuffer();
    while (size > 0) {
      // ReceiveData takes a 32-bit length, so a larger block has to be split.
      size_t n = std::min<size_t>(size, std::numeric_limits<int32_t>::max());
      const uint8_t* chunk = data;
      if (!buffer.empty()) {
        // With a 4-byte chunk buffer, 10 bytes arrive as 4, 4 and 2. Each copy overwrites the one
        // before, so a handler must use or copy the data before it returns.
        n = std::min(n, buffer.size());
        std::memcpy(buffer.data(), data, n);
        chunk = buffer.data();
      }
      const bool goOn = handler->ReceiveData(chunk, static_cast<int32_t>(n));
      // This test must come before the one on goOn: disposing the request inside the hook sets
      // handler to null, and AbortReason would then be called through it.
      if (done || disposed) return false;
      if (!goOn) {
        abortReason = handler->AbortReason();
        return false;
      }
      data += n;
      size -= n;
    }
    return true;
  }

  void OnFinished(TransferOutcome outcome) override {
    // An outcome that arrives after a timeout or abort is ignored, so the first result stands and
    // the callback cannot run again.
    if (done) return;
    inFlight = false;
    switch (outcome.status) {
      case TransferStatus::Completed:
        // Statuses below 400 count as success, so a 304 gives Success even when its body was not
        // passed on.
        if (status >= 400) {
          result = WebRequestResult::ProtocolError;
          error = statusLine.empty() ? "HTTP/1.1 " + std::to_string(status) : statusLine;
        } else {
          result = WebRequestResult::Success;
        }
        // A handler that was not given the body is not told that the content is complete.
        if (passBody && handler != nullptr) handler->CompleteContent();
        break;
      case TransferStatus::NetworkError:
        result = WebRequestResult::ConnectionError;
        error = outcome.errorText.empty() ? "Cannot connect to destination host" : outcome.errorText;
        break;
      case TransferStatus::AbortedByReceiver:
        result = WebRequestResult::DataProcessingError;
        error = abortReason.empty() ? "Request aborted" : abortReason;
        break;
      case TransferStatus::TimedOut:
        result = WebRequestResult::ConnectionError;
        error = "Request timeout";
        break;
    }
    Complete(true);
  }

  void Expire() override {
    if (done) return;
    if (auto c = client.lock(); c && inFlight) c->transport().Cancel(id);
    inFlight = false;
    result = WebRequestResult::ConnectionError;
    error = "Request timeout";
    Complete(true);
  }

  // Used by the client's destructor, which has already emptied its list. It records the failure
  // directly instead of going through Complete, so no callback runs.
  void Orphan() override {
    if (done) return;
    inFlight = false;
    result = WebRequestResult::ConnectionError;
    error = "Request aborted";
    done = true;
  }

  // Does nothing before sending or after completion. The callback is not run, which lets Dispose
  // and the destructor use this without calling back into user code.
  void Abort() {
    if (done || !sent) return;
    if (auto c = client.lock(); c && inFlight) c->transport().Cancel(id);
    inFlight = false;
    result = WebRequestResult::ConnectionError;
    error = "Request aborted";
    Complete(false);
  }

  void Complete(bool notify) {
    // The active list may hold the last strong reference, so erasing the entry could otherwise
    // destroy this object halfway through the method.
    auto keep = shared_from_this();
    // Set before the callback, which therefore sees a finished request; an Abort from inside it
    // returns at once.
    done = true;
    if (auto c = client.lock()) {
      std::erase_if(c->active_, [this](const std::shared_ptr<HttpClient::Active>& a) { return a.get() == this; });
    }
    // Moved to a local so that it runs at most once, and so that a callback which disposes of its
    // request does not destroy the function being executed.
    auto callback = std::move(onCompleted);
    onCompleted = nullptr;
    if (notify && callback && owner != nullptr) callback(*owner);
  }

  // Common part of both send forms; false when the request cannot go.
  std::shared_ptr<HttpClient> Prepare() {
    if (sent || disposed) {
      Logger::LogError("[WebRequest] Send refused: the request was already sent or disposed: " + UrlForLog(params.url));
      return nullptr;
    }
    auto c = client.lock();
    if (!c) {
      Logger::LogError("[WebRequest] Send refused: no HTTP client: " + UrlForLog(params.url));
      return nullptr;
    }
    sent = true;
    // Without a handler from the caller, an owned buffer collects the body for Data() and Text().
    if (handler == nullptr) {
      ownedHandler = std::make_unique<DownloadHandlerBuffer>();
      handler = ownedHandler.get();
    }
    params.chunkHint = handler->ChunkBuffer().size();
    // A Content-Type header set explicitly wins over the type given with the body.
    if (!contentType.empty() && !params.headers.Has("Content-Type")) params.headers.Add("Content-Type", contentType);
    return c;
  }

  // The body is moved out to spare a copy. The other parameters are copied, so Url(), Method() and
  // GetRequestHeader() still answer after sending.
  HttpRequestParams TakeParams() {
    HttpRequestParams out;
    out.method = params.method;
    out.url = params.url;
    out.headers = params.headers;
    out.body = std::move(params.body);
    out.timeoutSeconds = params.timeoutSeconds;
    out.chunkHint = params.chunkHint;
    return out;
  }
};

// ---- HttpClient ----

HttpClient::HttpClient(std::shared_ptr<HttpTransport> transport, MonotonicMillis clock)
    : transport_(std::move(transport)),
      clock_(clock ? std::move(clock) : MonotonicMillis(SteadyMillis)),
      owner_(std::this_thread::get_id()) {}

std::shared_ptr<HttpClient> HttpClient::Create(std::shared_ptr<HttpTransport> transport, MonotonicMillis clock) {
  if (!transport) throw std::invalid_argument("HttpClient needs a transport");
  return std::shared_ptr<HttpClient>(new HttpClient(std::move(transport), std::move(clock)));
}

HttpClient::~HttpClient() {
  // The list is moved out first, so nothing called from the loop can change the container being
  // walked.
  auto active = std::move(active_);
  for (auto& a : active) {
    transport_->Cancel(a->Id());
    a->Orphan();
  }
}

// Creates the client on first use, and again after the slot has been reset.
std::shared_ptr<HttpClient> HttpClient::Default() {
  auto& slot = DefaultSlot();
  if (!slot) slot = Create(std::make_shared<CurlTransport>());
  return slot;
}

void HttpClient::SetDefault(std::shared_ptr<HttpClient> client) { DefaultSlot() = std::move(client); }

void HttpClient::ResetClassState() {
  if (auto* services = FindCurrentOrWorld<ResourceServices>()) services->httpClient.reset();
}

void HttpClient::Pump() {
  if (std::this_thread::get_id() != owner_) {
    Logger::LogError("[HttpClient] Pump called from a thread other than the one that made the client");
    return;
  }
  if (pumping_) return;  // a callback pumped again; the outer pass goes on
  pumping_ = true;
  // A callback may release the last outside reference to the client; this one keeps it alive until
  // pumping_ has been written back.
  auto keep = shared_from_this();
  // The transport goes first, so a transfer that finishes in this pass keeps its real result
  // instead of being timed out below.
  transport_->Pump();
  const int64_t now = clock_();
  // Expire removes entries from active_ and callbacks may add new ones, so the loop walks a copy.
  // The copy also keeps the states alive.
  const auto snapshot = active_;
  for (const auto& a : snapshot) {
    const int64_t deadline = a->DeadlineMillis();
    // The deadline itself counts as late. An entry finished earlier in this loop reports -1 and is
    // passed over.
    if (deadline >= 0 && now >= deadline) a->Expire();
  }
  pumping_ = false;
}

void HttpClient::Wait(int32_t timeoutMs) { transport_->Wait(timeoutMs); }

// ---- WebRequest ----

WebRequest::WebRequest(std::string url, std::string method, std::shared_ptr<HttpClient> client)
    : state_(std::make_shared<State>()) {
  state_->owner = this;
  // State keeps just a weak reference, so a client passed in must be owned elsewhere until the
  // send, which fails without it.
  state_->client = client ? client : HttpClient::Default();
  state_->params.url = std::move(url);
  state_->params.method = std::move(method);
}

WebRequest::~WebRequest() {
  Dispose();
  state_->owner = nullptr;
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url, std::shared_ptr<HttpClient> client) {
  return std::make_unique<WebRequest>(std::move(url), "GET", std::move(client));
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body, std::string contentType,
                                             std::shared_ptr<HttpClient> client) {
  auto r = std::make_unique<WebRequest>(std::move(url), "POST", std::move(client));
  r->SetBody(std::move(body), std::move(contentType));
  return r;
}

std::unique_ptr<WebRequest> WebRequest::PostJson(std::string url, std::string_view json,
                                                 std::shared_ptr<HttpClient> client) {
  return Post(std::move(url), std::vector<uint8_t>(json.begin(), json.end()), "application/json",
              std::move(client));
}

const std::string& WebRequest::Url() const { return state_->params.url; }
const std::string& WebRequest::Method() const { return state_->params.method; }

bool WebRequest::SetRequestHeader(std::string name, std::string value) {
  if (state_->sent) {
    Logger::LogError("[WebRequest] Header " + name + " set after the request was sent");
    return false;
  }
  // A line break in either part would start a new header line, and a colon would end the name
  // early.
  if (name.empty() || HasControlBreak(name) || HasControlBreak(value) || name.find(':') != std::string::npos) {
    Logger::LogError("[WebRequest] Refused a malformed header field for " + UrlForLog(state_->params.url));
    return false;
  }
  state_->params.headers.Set(std::move(name), std::move(value));
  return true;
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
  return state_->params.headers.Get(name);
}

// Negative values become 0, which Send treats as no deadline.
void WebRequest::SetTimeout(int32_t seconds) { state_->params.timeoutSeconds = std::max<int32_t>(0, seconds); }
int32_t WebRequest::Timeout() const { return state_->params.timeoutSeconds; }

void WebRequest::SetBody(std::vector<uint8_t> body, std::string contentType) {
  if (state_->sent) return;
  state_->params.body = std::move(body);
  state_->contentType = std::move(contentType);
}

// Ownership stays with the caller, who must keep the handler alive until the request is done or
// disposed.
void WebRequest::SetDownloadHandler(DownloadHandler* handler) {
  if (state_->sent) return;
  state_->ownedHandler.reset();
  state_->handler = handler;
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
  if (state_->sent) return;
  state_->ownedHandler = std::move(handler);
  state_->handler = state_->ownedHandler.get();
}

DownloadHandler* WebRequest::GetDownloadHandler() const { return state_->handler; }

void WebRequest::OnCompleted(std::function<void(WebRequest&)> callback) { state_->onCompleted = std::move(callback); }

bool WebRequest::Send() {
  auto client = state_->Prepare();
  if (!client) return false;
  const int32_t timeout = state_->params.timeoutSeconds;
  // A timeout of 30 seconds at clock 1000 gives a deadline of 31000. Widening before the
  // multiplication avoids 32-bit overflow for large values.
  state_->deadline = timeout > 0 ? client->NowMillis() + static_cast<int64_t>(timeout) * 1000 : -1;
  state_->inFlight = true;
  // Listed before Start, so that a finish reported from inside Start finds the entry and removes
  // it.
  client->active_.push_back(state_);
  state_->id = client->transport().Start(state_->TakeParams(), state_);
  return true;
}

bool WebRequest::SendBlocking() {
  auto client = state_->Prepare();
  if (!client) return false;
  // The state is not added to the active list and its deadline stays -1, so Pump does not expire
  // it; the timeout travels with the parameters.
  state_->inFlight = true;
  client->transport().Perform(state_->TakeParams(), *state_);
  // Makes sure the request is done on return, even when the transport reported no outcome.
  if (!state_->done) state_->OnFinished({TransferStatus::NetworkError, "Transfer ended without a result"});
  return true;
}

void WebRequest::Abort() { state_->Abort(); }

// Drops the handler pointer and callback but keeps the owned handler, so results already received
// can still be read.
void WebRequest::Dispose() {
  state_->Abort();
  state_->disposed = true;
  state_->handler = nullptr;
  state_->onCompleted = nullptr;
}

bool WebRequest::IsDone() const { return state_->done; }
WebRequestResult WebRequest::Result() const { return state_->result; }
// An HTTP error status is not counted here, since the server did answer; IsHttpError covers that
// case.
bool WebRequest::IsNetworkError() const {
  return state_->result == WebRequestResult::ConnectionError || state_->result == WebRequestResult::DataProcessingError;
}
bool WebRequest::IsHttpError() const { return state_->result == WebRequestResult::ProtocolError; }
int64_t WebRequest::ResponseCode() const { return state_->status; }
const std::string& WebRequest::Error() const { return state_->error; }
std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  return state_->responseHeaders.Get(name);
}
const HttpHeaders& WebRequest::ResponseHeaders() const { return state_->responseHeaders; }
uint64_t WebRequest::DownloadedBytes() const { return state_->downloaded; }

const std::vector<uint8_t>& WebRequest::Data() const {
  // Looks at the owned handler alone, so a buffer the caller owns yields an empty result here and
  // has to be read directly.
  if (auto* buffer = dynamic_cast<DownloadHandlerBuffer*>(state_->ownedHandler.get())) return buffer->data();
  return kNoBytes;
}

std::string WebRequest::Text() const {
  const auto& d = Data();
  return std::string(d.begin(), d.end());
}

// ---- MultipartForm ----

namespace {

// Quotes, CR and LF in part names become percent escapes, as browsers send them.
std::string EscapePartName(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

void Append(std::vector<uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

MultipartForm::MultipartForm() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  static const char kHex[] = "0123456789abcdef";
  boundary_ = "----GameClientBoundary";
  // The low four bits give an index from 0 to 15, one hex digit per step and 24 in all.
  for (int i = 0; i < 24; ++i) boundary_ += kHex[gen() & 15u];
}

MultipartForm::MultipartForm(std::string boundary) : boundary_(std::move(boundary)) {}

void MultipartForm::AddField(std::string_view name, std::string_view value) {
  // A part is the delimiter line, its headers, a blank line, then the value. The line break added
  // after the value separates it from the next delimiter.
  Append(body_, "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + EscapePartName(name) +
                    "\"\r\n\r\n");
  Append(body_, value);
  Append(body_, "\r\n");
}

void MultipartForm::AddFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                            std::span<const uint8_t> data) {
  std::string type(contentType.empty() ? std::string_view("application/octet-stream") : contentType);
  // A line break in the type would inject extra header lines, so the generic type replaces it.
  if (HasControlBreak(type)) type = "application/octet-stream";
  Append(body_, "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + EscapePartName(name) +
                    "\"; filename=\"" + EscapePartName(fileName) + "\"\r\nContent-Type: " + type + "\r\n\r\n");
  body_.insert(body_.end(), data.begin(), data.end());
  Append(body_, "\r\n");
}

std::string MultipartForm::ContentType() const { return "multipart/form-data; boundary=" + boundary_; }

std::vector<uint8_t> MultipartForm::Finish() const {
  // Works on a copy, so more parts can be added and Finish called again. With boundary B the
  // closing line is --B--.
  std::vector<uint8_t> out = body_;
  Append(out, "--" + boundary_ + "--\r\n");
  return out;
}

}  // namespace Tolvane
