#pragma once
// The device's platform classes, reached by static calls by class and method name with boxed
// arguments. Off the device there is no native layer: every call is recorded and answers none
// (a probe such as "hasSDKProxyManager" then reads false), unless a test installs a layer that
// answers (FakeSdkProxy). Calls may come from any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"

namespace sdk {

struct PlatformCall {
  std::string className;  // "com.QV.framework.SDKProxyManager"
  std::string method;     // "SendToSDKProxy"
  engine::ValueList args;
  int64_t instance = 0;   // the object called; 0 for a static call
};

// The method name a construction is recorded under.
inline constexpr const char* kConstructor = "<init>";

// What answers the platform classes' static calls.
class NativeLayer {
 public:
  virtual ~NativeLayer() = default;
  // None when the layer does not know the call.
  virtual engine::Value CallStatic(const std::string& className, const std::string& method,
                                   const engine::ValueList& args) = 0;
  // An object of a platform class was made, and a call on one; the defaults know nothing.
  virtual void Constructed(int64_t /*instance*/, const std::string& /*className*/, const engine::ValueList& /*args*/) {}
  virtual engine::Value Call(int64_t /*instance*/, const std::string& /*className*/, const std::string& /*method*/,
                             const engine::ValueList& /*args*/) {
    return {};
  }
};

class AndroidPlatform {
 public:
  AndroidPlatform() = delete;

  // The layer behind every call; null: none (off the device).
  static void Install(std::shared_ptr<NativeLayer> layer);
  static std::shared_ptr<NativeLayer> Installed();

  // Recorded, then answered by the installed layer (none without one).
  static engine::Value CallStatic(std::string_view className, std::string_view method, engine::ValueList args);

  // Objects of platform classes: a construction gives a fresh instance number (from 1); both
  // are recorded like static calls.
  static int64_t Construct(std::string_view className, engine::ValueList args);
  static engine::Value Call(int64_t instance, std::string_view className, std::string_view method, engine::ValueList args);

  // Every call so far, in order.
  static std::vector<PlatformCall> Calls();
  static size_t CountCalls(std::string_view className, std::string_view method);
  static void ClearCalls();

  // The app's internal files directory of the current activity; empty when there is none (no
  // native layer, or it does not answer).
  static std::string InternalFilesDir();

  // Drops the layer and the record (world teardown).
  static void ResetClassState();
};

// A handle on one platform class.
class AndroidJavaClass {
 public:
  explicit AndroidJavaClass(std::string className) : className_(std::move(className)) {}
  const std::string& className() const { return className_; }

  engine::Value CallStatic(std::string_view method, engine::ValueList args = {}) const {
    return AndroidPlatform::CallStatic(className_, method, std::move(args));
  }
  // Typed answers: a missing or differently typed answer reads as false or "".
  bool CallStaticBool(std::string_view method, engine::ValueList args = {}) const;
  std::string CallStaticString(std::string_view method, engine::ValueList args = {}) const;

 private:
  std::string className_;
};

// A handle on one object of a platform class, made when the handle is.
class AndroidJavaObject {
 public:
  explicit AndroidJavaObject(std::string className, engine::ValueList args = {})
      : className_(std::move(className)), instance_(AndroidPlatform::Construct(className_, std::move(args))) {}
  const std::string& className() const { return className_; }
  int64_t instance() const { return instance_; }
  engine::Value Call(std::string_view method, engine::ValueList args = {}) const {
    return AndroidPlatform::Call(instance_, className_, method, std::move(args));
  }

 private:
  std::string className_;
  int64_t instance_;
};

}  // namespace sdk
