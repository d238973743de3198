#pragma once
// A local configuration server for tests and for trying the client out: serves the tree that
// "packer site" writes under <out>/config on 127.0.0.1: the client configuration archive
// ("/version/<product>/client/<channel>/1/cc.pkg"), the server list archive beside it, the
// bulletin pages ("/GameConfig/<product>/bulletin/start/<locale>/<channel>.html") and the patch
// lists ("/res/<version>/<locale>/Patches.json"). Queries are ignored. Failure switches make
// the next answers of a kind fail, for the client's retry and fallback paths.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cdn/cdn_peer.h"

namespace configserver {

class ConfigServer {
 public:
  struct Options {
    std::filesystem::path root;  // <out>/config
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
  };

  explicit ConfigServer(Options options);
  ~ConfigServer();
  ConfigServer(const ConfigServer&) = delete;
  ConfigServer& operator=(const ConfigServer&) = delete;

  // False when the port cannot be had or the root is missing, with the reason in StartError().
  bool Start();
  const std::string& StartError() const { return peer_.StartError(); }
  void Stop();
  int Port() const { return peer_.Port(); }
  // "127.0.0.1:<port>", as the client's settings list configuration servers.
  std::string Host() const;
  std::string BaseUrl() const { return peer_.BaseUrl(); }

  // The next `times` requests for any configuration archive, server list or patch list answer
  // with `status` (-1 times: all of them).
  void FailConfig(int status, int32_t times = 1);
  void FailServerList(int status, int32_t times = 1);
  void FailPatchList(int status, int32_t times = 1);
  void ResetBehaviour();

  std::vector<cdn::RequestRecord> Requests() const { return peer_.Requests(); }
  // Requests whose path ends with `suffix`.
  size_t CountRequests(const std::string& suffix) const;
  cdn::CdnPeer& peer() { return peer_; }

 private:
  struct Faults;
  cdn::CdnPeer peer_;
  std::shared_ptr<Faults> faults_;
};

}  // namespace configserver
