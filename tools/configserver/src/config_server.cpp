/*
 * Puts scripted failures in front of a CdnPeer that serves the configuration tree. The peer asks a
 * handler about a request; the handler calls Faults::Take, which returns a failure answer or
 * nullopt to let the file be served. The Fail methods and ResetBehaviour change the same Faults
 * under its mutex, so they can be called while requests are being answered.
 */
#include "configserver/config_server.h"

#include <atomic>
#include <mutex>

namespace configserver {

struct ConfigServer::Faults {
  struct Fault {
    int status = 0;
    // Zero means no failure, a positive number counts the failures still to come, and a negative
    // one never runs out.
    int32_t left = 0;
  };
  std::mutex mutex;
  Fault config, serverList, patchList;

  // The scripted failure for a path, taken once; nullopt to serve the file.
  std::optional<cdn::Answer> Take(const std::string& path) {
    std::lock_guard lock(mutex);
    auto ends = [&](std::string_view s) { return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0; };
    // Only the end of the path decides, so a fault covers every product, channel, version and
    // locale of its kind.
    Fault* f = ends("/cc.pkg") ? &config : ends("/server_list.pkg") ? &serverList : ends("/Patches.json") ? &patchList : nullptr;
    if (!f || f->left == 0) return std::nullopt;
    // After FailConfig(503, 2) left goes 2, 1, 0 and the third request gets the file; -1 is not
    // counted down.
    if (f->left > 0) --f->left;
    cdn::Answer a;
    a.status = f->status;
    a.body = "scripted failure";
    a.contentType = "text/plain";
    return a;
  }
};

ConfigServer::ConfigServer(Options options)
    : peer_(cdn::CdnPeer::Options{options.root, options.host, options.port, std::nullopt}),
      faults_(std::make_shared<Faults>()) {
  // The handler holds its own shared_ptr and not `this`, so the Faults live as long as the handler
  // does.
  peer_.SetHandler([faults = faults_](const cdn::RequestRecord& r) { return faults->Take(r.path); });
}

ConfigServer::~ConfigServer() { Stop(); }

bool ConfigServer::Start() { return peer_.Start(); }
void ConfigServer::Stop() { peer_.Stop(); }

std::string ConfigServer::Host() const { return "127.0.0.1:" + std::to_string(peer_.Port()); }

void ConfigServer::FailConfig(int status, int32_t times) {
  std::lock_guard lock(faults_->mutex);
  // Replaces what was left of an earlier call; the counts do not add up.
  faults_->config = {status, times};
}
void ConfigServer::FailServerList(int status, int32_t times) {
  std::lock_guard lock(faults_->mutex);
  faults_->serverList = {status, times};
}
void ConfigServer::FailPatchList(int status, int32_t times) {
  std::lock_guard lock(faults_->mutex);
  faults_->patchList = {status, times};
}
void ConfigServer::ResetBehaviour() {
  std::lock_guard lock(faults_->mutex);
  faults_->config = faults_->serverList = faults_->patchList = {};
}

size_t ConfigServer::CountRequests(const std::string& suffix) const {
  // An empty suffix matches every path and so counts all requests.
  size_t n = 0;
  for (const auto& r : peer_.Requests())
    if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
  return n;
}

}  // namespace configserver
