#pragma once
// The updater's listener for scripts: a Lua table of callbacks named after the listener's
// operations, called as its methods ({OnNoPatch = function(self) ... end, ...}). An operation the table does not answer does
// nothing; a callback that fails is logged with its traceback and the updater goes on. Once the
// domain is gone every operation does nothing.
//
// Answers of OnShouldStartDownload: a function is asked once per frame until it returns true;
// anything else lets the download start at once.
//
// Main thread only. The updater keeps the listener (UpdateManager::Settings::OwnedListener).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform_script/types.h"
#include "resources/update_manager.h"

namespace Tolvane::Script {

class AppDomain;

class ScriptUpdateListener final : public IUpdateListener,
                                   public std::enable_shared_from_this<ScriptUpdateListener> {
 public:
  ScriptUpdateListener(const std::shared_ptr<AppDomain>& domain, script::ScriptObject callbacks);

  const script::ScriptObject& callbacks() const { return callbacks_; }

  void OnCheckPatches() override;
  void OnCheckPatchesError(const std::string& error) override;
  void OnUpdateLocalResVersion(int32_t version) override;
  void OnUpdateMaxResVersion(int32_t version) override;
  std::function<bool()> OnShouldStartDownload(int64_t packageBytes, int64_t patchBytes) override;
  void OnPkgStartUpdate() override;
  void OnPkgCompleteUpdate() override;
  void OnNoPatch() override;
  void OnPatchReceiveData(const std::string& patch, int64_t size) override;
  void OnPatchDownloadStart(const std::string& patch, const std::string& url) override;
  void OnPatchDownloadFromBreakPoint(const std::string& patch, int64_t startBytes) override;
  void OnPatchDownloadProgress(const std::string& patch, int64_t curBytes, int64_t totalBytes,
                               int64_t speed) override;
  void OnPatchDownloadError(const std::string& patch, bool notifyUser, UpdateError error,
                            const std::string& errorDesc) override;
  void OnPatchDownloadFinish(const std::string& patch, int64_t size) override;
  void OnPatchCrcInvalid(const std::string& patch, uint32_t crc) override;
  void OnPatchCrcFinish(const std::string& patch) override;
  void OnPatchUpdateSuccess(const std::vector<ResPkgPtr>& pathes) override;
  void OnUpdateStop() override;

  void OnNodePkgDownloadStart(const std::string& pkg) override;
  void OnNodePkgDownloadProgress(const std::string& pkg, int64_t curBytes, int64_t totalBytes, int64_t speed) override;
  void OnNodePkgDownloadError(const std::string& pkg, SegmentedDownloader::ErrorType type, int64_t code,
                              const std::string& error) override;
  void OnNodePkgDownloadFinish(const std::string& pkg, int64_t size) override;

 private:
  // Calls the table's function of that name; false when there is none or it failed. `out`, when
  // given, receives its first result.
  bool Tell(std::string_view name, std::vector<engine::Value> args, engine::Value* out = nullptr);

  std::weak_ptr<AppDomain> domain_;
  script::ScriptObject callbacks_;
};

}  // namespace Tolvane::Script
