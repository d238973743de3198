/*
 * Runs HTTP transfers on libcurl in two ways: Start queues an asynchronous transfer that advances
 * only while Pump is called, and Perform runs one to its end before returning. Both share the same
 * per-transfer state, options and callbacks, so a sink gets the headers at most once, then body
 * pieces, then the outcome. A cancelled transfer gets no more calls. Cancels made during Pump are
 * collected and carried out at its end, because a handle must not be removed inside curl's own
 * callbacks.
 */
#include "resources/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "core/logger.h"

namespace Tolvane {
namespace {

// The global set-up has to come before other use of curl, and call_once keeps it to a single run
// even when transports are constructed on several threads at once.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Cuts the CR LF that curl leaves on each header line. The result points into the argument, so it
// is valid only as long as that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// curl reads at most this much per socket read; chunks handed on are cut to the handler's buffer.
constexpr size_t kMaxReadSize = 512 * 1024;

}  // namespace

// State of one request. Configure gives curl raw pointers to this object and its buffers, so it
// must not move or be copied while the easy handle lives; the map therefore holds it by
// unique_ptr. A blocking transfer sets only sink and leaves keep empty.
struct CurlTransport::Transfer {
  TransferId id = 0;
  CURL* easy = nullptr;
  HttpRequestParams params;
  std::shared_ptr<HttpTransferSink> keep;  // asynchronous transfers own their sink
  HttpTransferSink* sink = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::string statusLine;
  HttpHeaders headers;
  bool headersDelivered = false;
  bool cancelled = false;
  bool abortedByReceiver = false;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    // The easy handle goes first because it still refers to the header list, which curl does not
    // copy.
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headerList != nullptr) curl_slist_free_all(headerList);
  }

  void DeliverHeaders() {
    // Called for the first body piece and again at the end, so the flag keeps it to one delivery.
    // Waiting this long means that after redirects the sink sees the headers of the last response
    // only.
    if (headersDelivered || sink == nullptr) return;
    headersDelivered = true;
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    // A sink that cancels its own transfer in OnHeaders makes Cancel drop keep; this copy holds
    // the sink alive until the call returns.
    auto hold = keep;
    sink->OnHeaders(code, statusLine, headers);
  }

  // Headers of a response that arrived without a body (or before a failure).
  void DeliverHeadersIfAnswered() {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    // The code stays 0 when no response came, as with a refused connection, and the sink then gets
    // only OnFinished.
    if (code > 0) DeliverHeaders();
  }

  TransferOutcome Outcome(CURLcode code) const {
    if (code == CURLE_OK) return {TransferStatus::Completed, {}};
    // Has to come before the error codes: when OnBody returns false, OnBodyData returns 0 and curl
    // reports a write error, which would otherwise pass for a network failure.
    if (abortedByReceiver) return {TransferStatus::AbortedByReceiver, {}};
    std::string text = errorBuffer[0] != '\0' ? std::string(Trim(errorBuffer)) : curl_easy_strerror(code);
    if (code == CURLE_OPERATION_TIMEDOUT) return {TransferStatus::TimedOut, text};
    return {TransferStatus::NetworkError, text};
  }

  static size_t OnHeaderLine(char* ptr, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line = Trim(std::string_view(ptr, n));
    if (line.starts_with("HTTP/")) {
      // Every response of a redirect chain starts a fresh header block.
      t->statusLine = std::string(line);
      t->headers.Clear();
    } else if (!line.empty()) {
      // Splits at the first colon, so a value may contain further colons. Lines without a colon or
      // without a name are ignored.
      const size_t colon = line.find(':');
      if (colon != std::string_view::npos && colon > 0)
        t->headers.Add(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
    // Ignored lines are accepted too, since any other count would make curl abort the transfer.
    return n;
  }

  static size_t OnBodyData(char* ptr, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->cancelled || t->sink == nullptr) return 0;
    t->DeliverHeaders();
    // Tested again because OnHeaders may just have cancelled the transfer. Returning 0 for a piece
    // that has bytes makes curl stop.
    if (t->cancelled || t->sink == nullptr) return 0;
    if (n == 0) return 0;
    auto hold = t->keep;  // the sink outlives its own callback even when it cancels itself
    if (!t->sink->OnBody(reinterpret_cast<const uint8_t*>(ptr), n)) {
      t->abortedByReceiver = true;
      return 0;
    }
    // The sink may have cancelled during OnBody and still returned true.
    return t->cancelled ? 0 : n;
  }
};

namespace {

void Configure(CurlTransport::Transfer& t, const CurlTransport::Options& options, bool blocking) {
  CURL* e = t.easy;
  const HttpRequestParams& params = t.params;
  curl_easy_setopt(e, CURLOPT_URL, params.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  // Keeps curl from using signals for its timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects need their own limit, so that a server cannot send the transfer on to another
  // scheme.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
  // Loopback never goes through a proxy of the environment.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransport::Transfer::OnHeaderLine);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransport::Transfer::OnBodyData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  // The hint is held between 1 KiB and 512 KiB: 100 becomes 1024 and 1048576 becomes 524288. Zero
  // leaves curl's own size.
  if (params.chunkHint > 0)
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(std::clamp<size_t>(params.chunkHint, 1024, kMaxReadSize)));
  // Only Perform applies the time limit, 5 seconds becoming 5000 ms; a transfer from Start does
  // not get one here.
  if (blocking && params.timeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(params.timeoutSeconds) * 1000L);

  const bool sendsBody = !params.body.empty() || params.method == "POST" || params.method == "PUT";
  if (params.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (params.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    // Replaces only the method word of the request line; a body is set up separately below.
    if (params.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, params.method.c_str());
  }
  if (sendsBody && params.method != "HEAD") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The explicit size lets a body contain zero bytes, and an empty one is sent with length 0.
    // Curl keeps the body pointer without copying, so params must already be in the Transfer.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(params.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, params.body.empty() ? "" : reinterpret_cast<const char*>(params.body.data()));
  }

  bool hasExpect = false;
  for (const auto& [name, value] : params.headers.fields()) {
    if (HttpHeaders::NameEquals(name, "Expect")) hasExpect = true;
    // "Name;" is curl's way to send a field with an empty value ("Name:" would drop it).
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    t.headerList = curl_slist_append(t.headerList, line.c_str());
  }
  // A field name with nothing after the colon removes curl's own Expect header, and with it the
  // wait for a "100 Continue" answer. An Expect field from the caller is respected.
  if (sendsBody && !hasExpect) t.headerList = curl_slist_append(t.headerList, "Expect:");
  if (t.headerList != nullptr) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
}

}  // namespace

CurlTransport::CurlTransport() : CurlTransport(Options{}) {}

CurlTransport::CurlTransport(Options options) : options_(std::move(options)) {
  GlobalInit();
  multi_ = curl_multi_init();
}

CurlTransport::~CurlTransport() {
  // Every easy handle must leave the multi handle before it is cleaned up, and the multi handle
  // itself goes last.
  for (auto& [id, t] : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

TransferId CurlTransport::Start(HttpRequestParams params, std::shared_ptr<HttpTransferSink> sink) {
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  t->params = std::move(params);
  t->keep = std::move(sink);
  t->sink = t->keep.get();
  t->easy = curl_easy_init();
  // Only sets the options; no data moves before the next Pump.
  Configure(*t, options_, false);
  const TransferId id = t->id;
  CURLMcode mc = curl_multi_add_handle(static_cast<CURLM*>(multi_), t->easy);
  if (mc != CURLM_OK) Logger::LogError(std::string("[CurlTransport] Failed to add a transfer: ") + curl_multi_strerror(mc));
  transfers_.emplace(id, std::move(t));
  return id;
}

void CurlTransport::Release(TransferId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  transfers_.erase(it);
}

void CurlTransport::Cancel(TransferId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  Transfer& t = *it->second;
  if (t.cancelled) return;
  // From here on the sink hears nothing more, not even OnFinished, and this transfer's share in it
  // is given up at once even if the handle has to wait.
  t.cancelled = true;
  t.sink = nullptr;
  t.keep.reset();
  // curl forbids removing a handle from inside its callbacks; inside Pump() it waits for the end.
  if (pumping_) cancelled_.push_back(id);
  else Release(id);
}

void CurlTransport::Pump() {
  // A sink that calls Pump from one of its callbacks comes back at once instead of re-entering
  // curl.
  if (pumping_) return;
  pumping_ = true;
  CURLM* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  const CURLMcode mc = curl_multi_perform(multi, &running);
  if (mc != CURLM_OK) Logger::LogError(std::string("[CurlTransport] ") + curl_multi_strerror(mc));
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Copied out now because curl invalidates msg once its handle is removed.
    CURL* easy = msg->easy_handle;
    const CURLcode code = msg->data.result;
    Transfer* t = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
    if (t == nullptr || t->cancelled) continue;
    curl_multi_remove_handle(multi, easy);
    t->DeliverHeadersIfAnswered();
    if (t->cancelled) continue;  // the header hook dropped it; Release follows below
    const TransferOutcome outcome = t->Outcome(code);
    // The sink is taken out and the entry erased before the last callback, so OnFinished can start
    // new transfers, and cancelling this id finds nothing.
    auto sink = std::move(t->keep);
    transfers_.erase(t->id);
    if (sink) sink->OnFinished(outcome);
  }
  pumping_ = false;
  // Curl's callbacks are over, so the handles cancelled during this run can now be removed.
  auto cancelled = std::move(cancelled_);
  cancelled_.clear();
  for (TransferId id : cancelled) Release(id);
}

void CurlTransport::Wait(int32_t timeoutMs) {
  // Without transfers there is nothing to wait for, and polling could sleep through the whole
  // timeout.
  if (transfers_.empty()) return;
  curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, std::max<int32_t>(0, timeoutMs), nullptr);
}

// The sink is borrowed and must outlive the call. The transfer has no id, so Cancel cannot reach
// it; the sink stops it by returning false from OnBody.
void CurlTransport::Perform(HttpRequestParams params, HttpTransferSink& sink) {
  Transfer t;
  t.params = std::move(params);
  t.sink = &sink;
  t.easy = curl_easy_init();
  Configure(t, options_, true);
  const CURLcode code = curl_easy_perform(t.easy);
  t.DeliverHeadersIfAnswered();
  sink.OnFinished(t.Outcome(code));
}

}  // namespace Tolvane
