/*
 * Picks an answer by class name, then method name; whatever it does not know gets an empty value.
 * The mutex guards the counters, stored values and sent messages, while the public settings and
 * the handler are read without it, so set those before calls can arrive from another thread.
 */
#include "platform_sdk/fake_sdk_proxy.h"

#include "engine/world.h"

namespace sdk {
namespace {

std::string TextArg(const engine::ValueList& args, size_t i) {
  if (i >= args.size()) return {};
  const std::string* s = args[i].TryGet<std::string>();
  return s ? *s : std::string();
}

}  // namespace

engine::Value FakeSdkProxy::CallStatic(const std::string& className, const std::string& method,
                                       const engine::ValueList& args) {
  if (className == kMainActivity) {
    if (method == "hasSDKProxyManager") return hasProxy;
    if (method == "getFilesDir") return filesDir.empty() ? engine::Value() : engine::Value(filesDir);
    return {};
  }
  if (className != kProxyClass) return {};
  if (method == "InitSDKProxy") {
    std::lock_guard lock(mutex_);
    ++initCalls_;
    return initResult;
  }
  if (method == "CloseSDKProxy") {
    std::lock_guard lock(mutex_);
    ++closeCalls_;
    return {};
  }
  if (method == "GetSDKValue") {
    std::string key = TextArg(args, 0);
    // Key "a" with parameter "b" looks up "a\nb", so a test must store the value under that joined
    // key.
    if (args.size() > 1) key += "\n" + TextArg(args, 1);
    // ValueOf takes the mutex itself; locking here as well would deadlock, since it is not
    // recursive.
    return ValueOf(key);
  }
  if (method == "SetSDKValue") {
    SetValue(TextArg(args, 0), TextArg(args, 1));
    return {};
  }
  if (method == "SendToSDKProxy") {
    std::string json = TextArg(args, 0);
    {
      // The inner scope frees the mutex before the handler runs, so the handler may call Sent() or
      // SetValue() without deadlocking.
      std::lock_guard lock(mutex_);
      sent_.push_back(json);
    }
    if (onSend) onSend(json);
    return {};
  }
  return {};
}

void FakeSdkProxy::SetValue(const std::string& key, std::string value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
}

std::string FakeSdkProxy::ValueOf(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // An unknown key and a value stored as empty text give the same answer.
  return it == values_.end() ? std::string() : it->second;
}

std::vector<std::string> FakeSdkProxy::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

int FakeSdkProxy::InitCalls() const {
  std::lock_guard lock(mutex_);
  return initCalls_;
}

int FakeSdkProxy::CloseCalls() const {
  std::lock_guard lock(mutex_);
  return closeCalls_;
}

void FakeSdkProxy::Answer(std::string json) {
  engine::World::Current().PostNativeMessage("SDKProxyManager", "OnMsgFromSDKProxy", std::move(json));
}

}  // namespace sdk
