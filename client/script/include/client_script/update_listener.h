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
#include "resources/forwarding_update_listener.h"

namespace Tolvane::Script {

class AppDomain;

class ScriptUpdateListener final : public ForwardingUpdateListener,
                                   public std::enable_shared_from_this<ScriptUpdateListener> {
 public:
  ScriptUpdateListener(const std::shared_ptr<AppDomain>& domain, script::ScriptObject callbacks);

  const script::ScriptObject& callbacks() const { return callbacks_; }

  std::function<bool()> OnShouldStartDownload(int64_t packageBytes, int64_t patchBytes) override;
  void OnPatchUpdateSuccess(const std::vector<ResPkgPtr>& pathes) override;

 private:
  // Calls the table's function of that name; false when there is none or it failed. `out`, when
  // given, receives its first result.
  bool Forward(std::string_view name, std::vector<engine::Value> args, engine::Value* out = nullptr) override;

  std::weak_ptr<AppDomain> domain_;
  script::ScriptObject callbacks_;
};

}  // namespace Tolvane::Script
