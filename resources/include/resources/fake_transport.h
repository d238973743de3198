#pragma once
// A transport that answers from a script, for tests of code that sends framework requests. Each
// Pump() moves every transfer by one step: the headers and first chunk arrive at the first step
// after any delay, then one chunk per step, then the end.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "resources/http_transport.h"

namespace Tolvane {

class FakeTransport final : public HttpTransport {
 public:
  struct Response {
    int64_t status = 200;
    std::string reason;  // empty: the standard phrase of the status
    HttpHeaders headers;
    std::string body;
    bool omitContentLength = false;  // otherwise Content-Length is added when absent
    // The body goes over in pieces of these sizes, one per step (the last size repeats); empty:
    // all of it at the first step.
    std::vector<size_t> chunkSizes;
    int32_t delaySteps = 0;  // steps before anything arrives
    // A network failure with this text: before any response when failAfterBytes < 0, otherwise
    // after the headers and that many body bytes.
    std::optional<std::string> failWith;
    int64_t failAfterBytes = -1;
    bool hang = false;  // nothing ever arrives (time-outs)
  };

  // Answers requests whose URL contains `urlPart`. Scripts are tried in the order given; one with a
  // count serves that many requests and then steps aside, -1 serves for ever.
  void Script(std::string urlPart, Response response, int32_t times = -1);
  // Consulted before the scripts; nullopt falls through to them.
  void SetHandler(std::function<std::optional<Response>(const HttpRequestParams&)> handler);
  // Without a matching script a request fails as if nothing listened.
  void ClearScripts();

  // Every request started or performed, in order.
  const std::vector<HttpRequestParams>& Requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  // The host of each request so far, in order; the requests are then cleared.
  std::vector<std::string> TakeRequestHosts();

  TransferId Start(HttpRequestParams params, std::shared_ptr<HttpTransferSink> sink) override;
  void Cancel(TransferId id) override;
  void Pump() override;
  void Wait(int32_t) override {}
  void Perform(HttpRequestParams params, HttpTransferSink& sink) override;
  size_t ActiveCount() const override { return transfers_.size(); }

  static std::string ReasonPhrase(int64_t status);

 private:
  struct Entry {
    std::string urlPart;
    Response response;
    int32_t remaining;
  };
  struct Transfer {
    Response response;
    std::shared_ptr<HttpTransferSink> sink;
    bool headersSent = false;
    size_t offset = 0;
    size_t chunkIndex = 0;
    bool cancelled = false;
  };

  Response Resolve(const HttpRequestParams& params);
  // One step; true when the transfer ended.
  bool Step(Transfer& t, HttpTransferSink& sink);

  std::vector<Entry> scripts_;
  std::function<std::optional<Response>(const HttpRequestParams&)> handler_;
  std::vector<HttpRequestParams> requests_;
  std::map<TransferId, Transfer> transfers_;
  TransferId nextId_ = 1;
  bool pumping_ = false;
};

}  // namespace Tolvane
