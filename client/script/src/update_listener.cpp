#include "client_script/update_listener.h"

#include <utility>

#include "client_script/app_domain.h"
#include "client_script/marshal.h"

namespace Tolvane::Script {

namespace {
engine::Value Int(int64_t v) { return engine::Value(v); }
engine::Value Text(const std::string& v) { return engine::Value(v); }
}  // namespace

ScriptUpdateListener::ScriptUpdateListener(const std::shared_ptr<AppDomain>& domain, script::ScriptObject callbacks)
    : domain_(domain), callbacks_(std::move(callbacks)) {}

bool ScriptUpdateListener::Tell(std::string_view name, std::vector<engine::Value> args, engine::Value* out) {
  std::shared_ptr<AppDomain> d = domain_.lock();
  if (!d || !callbacks_.alive()) return false;
  // A callback may replace this listener, which drops the updater's hold on it.
  const std::shared_ptr<ScriptUpdateListener> keep = weak_from_this().lock();
  script::CallResult field = d->domain().GetField(callbacks_, name);
  if (!field.ok()) {
    AppDomain::LogFailure("update listener " + std::string(name), field);
    return false;
  }
  const script::ScriptObject* fn = script::AsScriptObject(field.value);
  if (!fn || !fn->IsFunction()) return false;
  args.insert(args.begin(), script::ToValue(callbacks_));
  script::CallResult r = d->domain().Call(*fn, args);
  if (!r.ok()) {
    AppDomain::LogFailure("update listener " + std::string(name), r);
    return false;
  }
  if (out) *out = std::move(r.value);
  return true;
}

void ScriptUpdateListener::OnCheckPatches() { Tell("OnCheckPatches", {}); }
void ScriptUpdateListener::OnCheckPatchesError(const std::string& error) { Tell("OnCheckPatchesError", {Text(error)}); }
void ScriptUpdateListener::OnUpdateLocalResVersion(int32_t version) {
  Tell("OnUpdateLocalResVersion", {engine::Value(version)});
}
void ScriptUpdateListener::OnUpdateMaxResVersion(int32_t version) {
  Tell("OnUpdateMaxResVersion", {engine::Value(version)});
}

std::function<bool()> ScriptUpdateListener::OnShouldStartDownload(int64_t packageBytes, int64_t patchBytes) {
  engine::Value answer;
  if (!Tell("OnShouldStartDownload", {Int(packageBytes), Int(patchBytes)}, &answer)) return {};
  const script::ScriptObject* poll = script::AsScriptObject(answer);
  if (!poll || !poll->IsFunction()) return {};
  // A poll that fails lets the download go on: a broken answer must not hold the pass for good.
  return [weak = domain_, fn = *poll] {
    std::shared_ptr<AppDomain> d = weak.lock();
    if (!d || !fn.alive()) return true;
    script::CallResult r = d->domain().Call(fn, {});
    if (!r.ok()) {
      AppDomain::LogFailure("update listener OnShouldStartDownload answer", r);
      return true;
    }
    const bool* done = r.value.TryGet<bool>();
    return done && *done;
  };
}

void ScriptUpdateListener::OnPkgStartUpdate() { Tell("OnPkgStartUpdate", {}); }
void ScriptUpdateListener::OnPkgCompleteUpdate() { Tell("OnPkgCompleteUpdate", {}); }
void ScriptUpdateListener::OnNoPatch() { Tell("OnNoPatch", {}); }
void ScriptUpdateListener::OnPatchReceiveData(const std::string& patch, int64_t size) {
  Tell("OnPatchReceiveData", {Text(patch), Int(size)});
}
void ScriptUpdateListener::OnPatchDownloadStart(const std::string& patch, const std::string& url) {
  Tell("OnPatchDownloadStart", {Text(patch), Text(url)});
}
void ScriptUpdateListener::OnPatchDownloadFromBreakPoint(const std::string& patch, int64_t startBytes) {
  Tell("OnPatchDownloadFromBreakPoint", {Text(patch), Int(startBytes)});
}
void ScriptUpdateListener::OnPatchDownloadProgress(const std::string& patch, int64_t curBytes, int64_t totalBytes,
                                                   int64_t speed) {
  Tell("OnPatchDownloadProgress", {Text(patch), Int(curBytes), Int(totalBytes), Int(speed)});
}
void ScriptUpdateListener::OnPatchDownloadError(const std::string& patch, bool notifyUser, UpdateError error,
                                                const std::string& errorDesc) {
  Tell("OnPatchDownloadError",
       {Text(patch), engine::Value(notifyUser), engine::Value(static_cast<int32_t>(error)), Text(errorDesc)});
}
void ScriptUpdateListener::OnPatchDownloadFinish(const std::string& patch, int64_t size) {
  Tell("OnPatchDownloadFinish", {Text(patch), Int(size)});
}
void ScriptUpdateListener::OnPatchCrcInvalid(const std::string& patch, uint32_t crc) {
  Tell("OnPatchCrcInvalid", {Text(patch), Int(crc)});
}
void ScriptUpdateListener::OnPatchCrcFinish(const std::string& patch) { Tell("OnPatchCrcFinish", {Text(patch)}); }

void ScriptUpdateListener::OnPatchUpdateSuccess(const std::vector<ResPkgPtr>& pathes) {
  std::shared_ptr<AppDomain> d = domain_.lock();
  if (!d) return;
  engine::ValueList archives;
  archives.reserve(pathes.size());
  for (const auto& p : pathes) archives.push_back(Marshal<ResPkgPtr>::To(*d, p));
  Tell("OnPatchUpdateSuccess", {engine::Value(std::move(archives))});
}

void ScriptUpdateListener::OnUpdateStop() { Tell("OnUpdateStop", {}); }

void ScriptUpdateListener::OnNodePkgDownloadStart(const std::string& pkg) { Tell("OnNodePkgDownloadStart", {Text(pkg)}); }
void ScriptUpdateListener::OnNodePkgDownloadProgress(const std::string& pkg, int64_t curBytes, int64_t totalBytes,
                                                     int64_t speed) {
  Tell("OnNodePkgDownloadProgress", {Text(pkg), Int(curBytes), Int(totalBytes), Int(speed)});
}
void ScriptUpdateListener::OnNodePkgDownloadError(const std::string& pkg, SegmentedDownloader::ErrorType type,
                                                  int64_t code, const std::string& error) {
  Tell("OnNodePkgDownloadError", {Text(pkg), engine::Value(static_cast<int32_t>(type)), Int(code), Text(error)});
}
void ScriptUpdateListener::OnNodePkgDownloadFinish(const std::string& pkg, int64_t size) {
  Tell("OnNodePkgDownloadFinish", {Text(pkg), Int(size)});
}

}  // namespace Tolvane::Script
