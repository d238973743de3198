#pragma once
// An updater listener that answers by name: every operation goes to Forward with its name and
// its arguments as values (texts, 64-bit sizes, enums as their numbers), for listeners that look
// their answers up by name (a script's table of callbacks). The two operations whose arguments or
// answer need the listener's own forms stay for it to give: the download-start answer and the
// patched archives.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"
#include "resources/update_manager.h"

namespace Tolvane {

class ForwardingUpdateListener : public IUpdateListener {
 public:
  void OnCheckPatches() final;
  void OnCheckPatchesError(const std::string& error) final;
  void OnUpdateLocalResVersion(int32_t version) final;
  void OnUpdateMaxResVersion(int32_t version) final;
  void OnPkgStartUpdate() final;
  void OnPkgCompleteUpdate() final;
  void OnNoPatch() final;
  void OnPatchReceiveData(const std::string& patch, int64_t size) final;
  void OnPatchDownloadStart(const std::string& patch, const std::string& url) final;
  void OnPatchDownloadFromBreakPoint(const std::string& patch, int64_t startBytes) final;
  void OnPatchDownloadProgress(const std::string& patch, int64_t curBytes, int64_t totalBytes, int64_t speed) final;
  void OnPatchDownloadError(const std::string& patch, bool notifyUser, UpdateError error,
                            const std::string& errorDesc) final;
  void OnPatchDownloadFinish(const std::string& patch, int64_t size) final;
  void OnPatchCrcInvalid(const std::string& patch, uint32_t crc) final;
  void OnPatchCrcFinish(const std::string& patch) final;
  void OnUpdateStop() final;
  void OnNodePkgDownloadStart(const std::string& pkg) final;
  void OnNodePkgDownloadProgress(const std::string& pkg, int64_t curBytes, int64_t totalBytes, int64_t speed) final;
  void OnNodePkgDownloadError(const std::string& pkg, SegmentedDownloader::ErrorType type, int64_t code,
                              const std::string& error) final;
  void OnNodePkgDownloadFinish(const std::string& pkg, int64_t size) final;

 protected:
  // Hands the operation on; false when nothing answered it. `out`, when given, receives the answer.
  virtual bool Forward(std::string_view name, std::vector<engine::Value> args, engine::Value* out = nullptr) = 0;
};

}  // namespace Tolvane
