/*
 * Passes the updater's events on to a script object that holds callbacks by name. Forward looks up
 * the named function, calls it and reports whether that worked; the event methods convert their
 * arguments and go through it. The domain is held weakly, so after it is gone events are dropped
 * quietly.
 */
#include "client_script/update_listener.h"

#include <utility>

#include "client_script/app_domain.h"
#include "client_script/marshal.h"

namespace Tolvane::Script {

ScriptUpdateListener::ScriptUpdateListener(const std::shared_ptr<AppDomain>& domain, script::ScriptObject callbacks)
    : domain_(domain), callbacks_(std::move(callbacks)) {}

// Returns false for a dead domain, a missing callback or a failed call, and leaves out untouched
// in those cases. Only failed lookups and calls are logged.
bool ScriptUpdateListener::Forward(std::string_view name, std::vector<engine::Value> args, engine::Value* out) {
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
  // The callbacks object goes first, so the script function receives its own object ahead of the
  // event's arguments.
  args.insert(args.begin(), script::ToValue(callbacks_));
  script::CallResult r = d->domain().Call(*fn, args);
  if (!r.ok()) {
    AppDomain::LogFailure("update listener " + std::string(name), r);
    return false;
  }
  if (out) *out = std::move(r.value);
  return true;
}

std::function<bool()> ScriptUpdateListener::OnShouldStartDownload(int64_t packageBytes, int64_t patchBytes) {
  engine::Value answer;
  // Without an answer the caller gets an empty function and must test it before calling.
  if (!Forward("OnShouldStartDownload", {engine::Value(packageBytes), engine::Value(patchBytes)}, &answer)) return {};
  const script::ScriptObject* poll = script::AsScriptObject(answer);
  // The returned poll captures the weak domain and a copy of the function, not this listener, so
  // it can outlive it.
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

void ScriptUpdateListener::OnPatchUpdateSuccess(const std::vector<ResPkgPtr>& pathes) {
  std::shared_ptr<AppDomain> d = domain_.lock();
  if (!d) return;
  engine::ValueList archives;
  archives.reserve(pathes.size());
  // Marshalling needs the live domain, hence the lock before Forward takes its own.
  for (const auto& p : pathes) archives.push_back(Marshal<ResPkgPtr>::To(*d, p));
  Forward("OnPatchUpdateSuccess", {engine::Value(std::move(archives))});
}

}  // namespace Tolvane::Script
