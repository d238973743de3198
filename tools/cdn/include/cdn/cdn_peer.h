#pragma once
// A local CDN for tests and for trying the client out: serves a directory over HTTP (or HTTPS)
// on 127.0.0.1 with single byte ranges (206 and Content-Range), weak ETags and 304, and can be
// told to misbehave: cut bodies short, ignore Range, answer slowly, corrupt one mirror's bytes,
// or give scripted answers (any status, body, headers, delay) for chosen paths.
//
// Mirrors: a path "/mirror/<k>/<rest>" serves "<rest>" from the same root as mirror k, so one
// peer stands for several CDN nodes. Every switch may be flipped from any thread while the peer
// runs; a request reads them once, when it arrives.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cdn {

struct Answer {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string contentType = "application/octet-stream";
  std::chrono::milliseconds delay{0};  // before anything is sent
  int64_t cutAfterBytes = -1;          // close the connection after this many body bytes
};

struct FormPart {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string content;
};

struct RequestRecord {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent, query included
  // Fields without a value ("Accept-Encoding:") are not kept: the HTTP library drops them.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::vector<FormPart> formParts;  // of a multipart/form-data body, as the peer parsed it
  int mirror = -1;  // from a "/mirror/<k>/" prefix, -1 without

  std::optional<std::string> Header(std::string_view name) const;
};

// A self-signed certificate and its key, both PEM, valid for the given subject alternative names
// ("IP:127.0.0.1", "DNS:localhost").
struct Certificate {
  std::string certPem;
  std::string keyPem;
};
Certificate MakeSelfSignedCertificate(const std::vector<std::string>& subjectAltNames);

class CdnPeer {
 public:
  struct Options {
    std::filesystem::path root;  // may be empty: only scripted answers
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::optional<Certificate> tls;
  };

  explicit CdnPeer(Options options);
  ~CdnPeer();  // stops
  CdnPeer(const CdnPeer&) = delete;
  CdnPeer& operator=(const CdnPeer&) = delete;

  // Binds and starts serving on a thread of its own; false when the port cannot be bound (also
  // when another server holds it) or the root is missing, with the reason in StartError():
  // "cannot listen on 127.0.0.1:8871: Address already in use", "the root DIR is missing: ...".
  bool Start();
  const std::string& StartError() const;
  // Wakes every delayed answer, closes the listener and waits for the workers (up to 2 s for a
  // client that still holds an idle kept-alive connection; drop clients first).
  void Stop();
  bool Running() const;

  int Port() const;
  std::string BaseUrl() const;           // "http://127.0.0.1:<port>"
  std::string MirrorUrl(int k) const;    // BaseUrl() + "/mirror/<k>"

  // The next `count` file answers (-1: all) stop after `bytes` body bytes and drop the connection.
  void CutBodies(int64_t bytes, int32_t count = 1);
  // Range headers are ignored: whole files with 200.
  void SetIgnoreRange(bool on);
  // Every answer waits this long before its headers.
  void SetDelay(std::chrono::milliseconds delay);
  // File bodies are sent at about this many bytes per second (0: as fast as possible).
  void SetThrottle(int64_t bytesPerSecond);
  // Answers through mirror k have the first byte of every body flipped (-1: none).
  void SetCorruptMirror(int k);
  // Weak ETags and 304 answers to a matching If-None-Match (on by default).
  void SetEtags(bool on);

  // Answers requests for exactly `path` (query ignored, mirror prefix included) with `answer`,
  // for `times` requests (-1: for ever). Scripts are tried in the order given, before files.
  void Script(std::string path, Answer answer, int32_t times = -1);
  // Consulted first, on the peer's own threads; nullopt goes on to the scripts and files.
  void SetHandler(std::function<std::optional<Answer>(const RequestRecord&)> handler);
  // Forgets scripts, handler and every fault switch.
  void ResetBehaviour();

  std::vector<RequestRecord> Requests() const;
  size_t RequestCount() const;
  void ClearRequests();
  // Waits until at least `n` requests have arrived; false after `timeout`.
  bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cdn
