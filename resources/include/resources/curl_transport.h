#pragma once
// HTTP over libcurl's multi interface, driven by Pump() on the caller's thread: curl does its I/O
// without blocking inside Pump(), and every sink callback happens there. Certificates are always
// validated (peer chain and host name); only the set of trusted roots can be replaced.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/http_transport.h"

namespace Tolvane {

class CurlTransport final : public HttpTransport {
 public:
  struct Options {
    // A PEM file of trusted roots used instead of the system's (a test's own authority).
    std::string caFile;
    long maxRedirects = 10;
  };

  CurlTransport();
  explicit CurlTransport(Options options);
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  TransferId Start(HttpRequestParams params, std::shared_ptr<HttpTransferSink> sink) override;
  void Cancel(TransferId id) override;
  void Pump() override;
  void Wait(int32_t timeoutMs) override;
  void Perform(HttpRequestParams params, HttpTransferSink& sink) override;
  size_t ActiveCount() const override { return transfers_.size(); }

  struct Transfer;

 private:
  void Release(TransferId id);

  Options options_;
  void* multi_ = nullptr;  // CURLM*
  TransferId nextId_ = 1;
  bool pumping_ = false;
  std::unordered_map<TransferId, std::unique_ptr<Transfer>> transfers_;
  std::vector<TransferId> cancelled_;
};

}  // namespace Tolvane
