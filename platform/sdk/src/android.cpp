/*
 * Routes static calls, constructions and instance calls on platform classes to the one installed
 * layer, after appending each to a call log that tests can query. Layer, log and instance counter
 * share one mutex-guarded state. Each route copies the layer pointer under the lock and uses the
 * copy after releasing it, so a concurrent Install or reset cannot destroy the layer in mid-call.
 * Without a layer, calls are still logged and yield an empty value.
 */
#include "platform_sdk/android.h"

#include "engine/world.h"

namespace sdk {
namespace {

struct State {
  std::mutex mutex;
  std::shared_ptr<NativeLayer> layer;
  std::vector<PlatformCall> calls;
  int64_t lastInstance = 0;
};

// A function-local static is built on first use, so code that runs during another unit's static
// initialisation still finds it constructed.
State& S() {
  static State s;
  return s;
}

}  // namespace

ENGINE_RESET_HOOK(&AndroidPlatform::ResetClassState);

void AndroidPlatform::Install(std::shared_ptr<NativeLayer> layer) {
  std::lock_guard lock(S().mutex);
  S().layer = std::move(layer);
}

std::shared_ptr<NativeLayer> AndroidPlatform::Installed() {
  std::lock_guard lock(S().mutex);
  return S().layer;
}

engine::Value AndroidPlatform::CallStatic(std::string_view className, std::string_view method,
                                          engine::ValueList args) {
  std::shared_ptr<NativeLayer> layer;
  {
    std::lock_guard lock(S().mutex);
    S().calls.push_back({std::string(className), std::string(method), args});
    layer = S().layer;
  }
  // Called outside the lock: a layer may answer by calling back into the platform.
  if (!layer) return {};
  return layer->CallStatic(std::string(className), std::string(method), args);
}

int64_t AndroidPlatform::Construct(std::string_view className, engine::ValueList args) {
  std::shared_ptr<NativeLayer> layer;
  int64_t id = 0;
  {
    std::lock_guard lock(S().mutex);
    // Incrementing first makes the first id 1, which leaves 0 unused. An id is taken even with no
    // layer installed, so the log can still tie later instance calls to their constructor entry.
    id = ++S().lastInstance;
    S().calls.push_back({std::string(className), kConstructor, args, id});
    layer = S().layer;
  }
  if (layer) layer->Constructed(id, std::string(className), args);
  return id;
}

engine::Value AndroidPlatform::Call(int64_t instance, std::string_view className, std::string_view method,
                                    engine::ValueList args) {
  std::shared_ptr<NativeLayer> layer;
  {
    std::lock_guard lock(S().mutex);
    S().calls.push_back({std::string(className), std::string(method), args, instance});
    layer = S().layer;
  }
  if (!layer) return {};
  return layer->Call(instance, std::string(className), std::string(method), args);
}

std::vector<PlatformCall> AndroidPlatform::Calls() {
  std::lock_guard lock(S().mutex);
  return S().calls;
}

size_t AndroidPlatform::CountCalls(std::string_view className, std::string_view method) {
  std::lock_guard lock(S().mutex);
  size_t n = 0;
  for (auto& c : S().calls)
    if (c.className == className && c.method == method) ++n;
  return n;
}

void AndroidPlatform::ClearCalls() {
  std::lock_guard lock(S().mutex);
  S().calls.clear();
}

std::string AndroidPlatform::InternalFilesDir() {
  return AndroidJavaClass("com.tolvane.core.MainActivity").CallStaticString("getFilesDir");
}

// The counter restarts too: the next object is number 1 again, so an id kept from before a reset
// can match a new object.
void AndroidPlatform::ResetClassState() {
  std::lock_guard lock(S().mutex);
  S().layer.reset();
  S().calls.clear();
  S().lastInstance = 0;
}

bool AndroidJavaClass::CallStaticBool(std::string_view method, engine::ValueList args) const {
  engine::Value v = CallStatic(method, std::move(args));
  // A result that holds no bool reads as false, so a caller cannot tell a missing layer from a
  // real false.
  const bool* b = v.TryGet<bool>();
  return b && *b;
}

std::string AndroidJavaClass::CallStaticString(std::string_view method, engine::ValueList args) const {
  engine::Value v = CallStatic(method, std::move(args));
  const std::string* s = v.TryGet<std::string>();
  return s ? *s : std::string();
}

}  // namespace sdk
