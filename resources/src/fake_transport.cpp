/*
 * Plays prepared responses through the same sink calls as a real transfer, without a network. The
 * response is chosen when a request is made, first by the handler and then by the scripts, and
 * Step plays it piece by piece. Pump gives each asynchronous transfer one step, while Perform
 * steps until the end. Requests are recorded in the order they were made.
 */
#include "resources/fake_transport.h"

#include <algorithm>

namespace Tolvane {

std::string FakeTransport::ReasonPhrase(int64_t status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "";
  }
}

void FakeTransport::Script(std::string urlPart, Response response, int32_t times) {
  scripts_.push_back({std::move(urlPart), std::move(response), times});
}

void FakeTransport::SetHandler(std::function<std::optional<Response>(const HttpRequestParams&)> handler) {
  handler_ = std::move(handler);
}

void FakeTransport::ClearScripts() {
  scripts_.clear();
  handler_ = nullptr;
}

FakeTransport::Response FakeTransport::Resolve(const HttpRequestParams& params) {
  if (handler_) {
    // An empty result from the handler passes the request on to the scripts.
    if (auto r = handler_(params)) return *r;
  }
  for (auto& e : scripts_) {
    // The first script in order of adding that matches and has uses left wins. With times 2 it
    // serves two requests and is then passed over; a negative count never runs out.
    if (e.remaining == 0 || params.url.find(e.urlPart) == std::string::npos) continue;
    if (e.remaining > 0) --e.remaining;
    return e.response;
  }
  Response refused;
  refused.failWith = "Cannot connect to destination host";
  return refused;
}

TransferId FakeTransport::Start(HttpRequestParams params, std::shared_ptr<HttpTransferSink> sink) {
  const TransferId id = nextId_++;
  Transfer t;
  t.response = Resolve(params);
  t.sink = std::move(sink);
  requests_.push_back(std::move(params));
  transfers_.emplace(id, std::move(t));
  return id;
}

void FakeTransport::Cancel(TransferId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  it->second.cancelled = true;
  it->second.sink.reset();
  // During Pump the entry is only marked, because Step may still be working on it; the sweep at
  // the end removes it.
  if (!pumping_) transfers_.erase(it);
}

bool FakeTransport::Step(Transfer& t, HttpTransferSink& sink) {
  Response& r = t.response;
  if (r.hang) return false;
  // With delaySteps 2, two calls do nothing and the third begins the answer.
  if (r.delaySteps > 0) {
    --r.delaySteps;
    return false;
  }
  // A negative failAfterBytes fails before any headers. Zero or more sends the headers and up to
  // that many body bytes first.
  if (r.failWith && r.failAfterBytes < 0) {
    sink.OnFinished({TransferStatus::NetworkError, *r.failWith});
    return true;
  }
  if (!t.headersSent) {
    t.headersSent = true;
    HttpHeaders headers = r.headers;
    // States the full body size even when the transfer is scripted to break off earlier.
    if (!r.omitContentLength && !headers.Has("Content-Length"))
      headers.Add("Content-Length", std::to_string(r.body.size()));
    const std::string reason = r.reason.empty() ? ReasonPhrase(r.status) : r.reason;
    std::string line = "HTTP/1.1 " + std::to_string(r.status);
    if (!reason.empty()) line += " " + reason;
    sink.OnHeaders(r.status, std::move(line), std::move(headers));
    if (t.cancelled) return true;
  }
  size_t end = r.body.size();
  if (r.failWith) end = std::min(end, static_cast<size_t>(r.failAfterBytes));
  if (t.offset < end) {
    size_t n = end - t.offset;
    if (!r.chunkSizes.empty()) {
      // The last size repeats: sizes 4 and 2 split ten bytes into 4, 2, 2 and 2. The clamp turns a
      // size of 0 into 1, so each step makes progress.
      n = r.chunkSizes[std::min(t.chunkIndex, r.chunkSizes.size() - 1)];
      ++t.chunkIndex;
      n = std::clamp<size_t>(n, 1, end - t.offset);
    }
    const bool goOn = sink.OnBody(reinterpret_cast<const uint8_t*>(r.body.data()) + t.offset, n);
    t.offset += n;
    // Comes before the check of goOn, so a sink that cancelled gets no OnFinished.
    if (t.cancelled) return true;
    if (!goOn) {
      sink.OnFinished({TransferStatus::AbortedByReceiver, {}});
      return true;
    }
  }
  // Also true at once for an empty body, which then finishes in the same step as its headers.
  if (t.offset >= end) {
    if (r.failWith) sink.OnFinished({TransferStatus::NetworkError, *r.failWith});
    else sink.OnFinished({TransferStatus::Completed, {}});
    return true;
  }
  return false;
}

void FakeTransport::Pump() {
  if (pumping_) return;
  pumping_ = true;
  std::vector<TransferId> ids;
  ids.reserve(transfers_.size());
  // Callbacks may start or cancel transfers, so the loop runs over a copy of the ids; a transfer
  // started meanwhile waits for the next Pump.
  for (const auto& [id, t] : transfers_) ids.push_back(id);
  for (TransferId id : ids) {
    auto it = transfers_.find(id);
    if (it == transfers_.end() || it->second.cancelled) continue;
    auto sink = it->second.sink;  // kept through its own callbacks
    // A finished transfer gets the same mark as a cancelled one, and both are swept below.
    if (Step(it->second, *sink)) it->second.cancelled = true;
  }
  std::erase_if(transfers_, [](const auto& kv) { return kv.second.cancelled; });
  pumping_ = false;
}

void FakeTransport::Perform(HttpRequestParams params, HttpTransferSink& sink) {
  Transfer t;
  t.response = Resolve(params);
  const int32_t timeout = params.timeoutSeconds;
  requests_.push_back(std::move(params));
  // A hanging response never completes a step, so the loop below would not end; it is reported as
  // a timeout or a failure instead.
  if (t.response.hang) {
    if (timeout > 0) sink.OnFinished({TransferStatus::TimedOut, "Request timeout"});
    else sink.OnFinished({TransferStatus::NetworkError, "No answer"});
    return;
  }
  while (!Step(t, sink)) {
  }
}

std::vector<std::string> FakeTransport::TakeRequestHosts() {
  std::vector<std::string> out;
  for (const auto& r : requests_) {
    auto start = r.url.find("://") + 3;
    // Takes what lies between "://" and the next slash, so a port stays part of the host.
    out.push_back(r.url.substr(start, r.url.find('/', start) - start));
  }
  requests_.clear();
  return out;
}

}  // namespace Tolvane
