#pragma once
// Stand-ins for the device's native pieces the game drives directly: the embedded web view,
// the audio encoder and decoder of voice chat, the image picker and the soft keyboard. Each
// records what the game asked and offers the device's answers as test triggers; answers that
// the device sends to named objects go through the engine's native messages. Main thread
// unless noted.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/type_registry.h"

namespace native {

// The embedded web view of the web-view package.
class WebView final : public engine::Component {
  ENGINE_COMPONENT(WebView, "native.WebView", engine::Component)

 public:
  // Navigations to this scheme ("<scheme>://<message>") are messages to the game.
  static constexpr const char* kMessageScheme = "tolvanewebview";

  struct Insets {
    int top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
  };
  struct Transition {
    bool show = false;
    bool fade = false;
    int edge = 0;  // 0: no sliding edge
    float duration = 0;
  };

  void SetBackgroundColor(engine::Color c) { backgroundColor = c; }
  void SetOpenLinksExternally(bool on) { openLinksExternally = on; }
  void SetBackButtonEnabled(bool on) { backButtonEnabled = on; }
  void SetZoomEnabled(bool on) { zoomEnabled = on; }
  void SetShowToolbar(bool on) { toolbarShown = on; }
  void SetHeaderField(const std::string& key, const std::string& value) { headers[key] = value; }
  void SetInsets(Insets i) {
    insets = i;
    ++insetUpdates;
  }
  void Load(const std::string& url) {
    loadedUrls.push_back(url);
    loading = true;
  }
  void Stop() {
    ++stops;
    loading = false;
  }
  void Show(bool fade, int edge, float duration) { Move(true, fade, edge, duration); }
  void Hide(bool fade, int edge, float duration) { Move(false, fade, edge, duration); }

  // The native view's pixel size (the device screen by default).
  int screenWidth() const;
  int screenHeight() const;
  int nativeWidth = 0, nativeHeight = 0;  // 0: the application's screen size

  // Load-complete listeners (success, status code, address) and message listeners.
  std::vector<std::function<void(bool, int, const std::string&)>> onLoadComplete;
  std::vector<std::function<void(const std::string&)>> onMessage;

  // Triggers: the current page finished loading; the page navigated to the message scheme.
  void CompleteLoad(bool success, int statusCode = 200);
  void ReceiveMessage(const std::string& message);

  // Recorded state.
  engine::Color backgroundColor{1, 1, 1, 1};
  bool openLinksExternally = true, backButtonEnabled = true, zoomEnabled = true, toolbarShown = true;
  bool visible = false, loading = false;
  std::map<std::string, std::string> headers;
  std::vector<std::string> loadedUrls;
  std::vector<Transition> transitions;
  Insets insets;
  int insetUpdates = 0;
  int stops = 0;

 private:
  void Move(bool show, bool fade, int edge, float duration) {
    visible = show;
    transitions.push_back({show, fade, edge, duration});
  }
};

// The voice encoder (recording) and decoder (playback); one each per process.
class AudioEncoder {
 public:
  static AudioEncoder& getInstance();
  void enableSoundTouch(bool enable) { calls.push_back(enable ? "enableSoundTouch(true)" : "enableSoundTouch(false)"); }
  void setTempo(double v) { calls.push_back("setTempo(" + std::to_string(v) + ")"); }
  void setPitchSemiTones(double v) { calls.push_back("setPitchSemiTones(" + std::to_string(v) + ")"); }
  void setSpeed(double v) { calls.push_back("setSpeed(" + std::to_string(v) + ")"); }
  void start(const std::string& path) { calls.push_back("start(" + path + ")"); }
  int stop() {
    calls.push_back("stop()");
    return stopResult;
  }
  int getVolume() { return volume; }

  std::vector<std::string> calls;
  int stopResult = 0;
  int volume = 0;
  static int instancesMade;
};

class AudioDecoder {
 public:
  static AudioDecoder& getInstance();
  void start(const std::string& path) {
    calls.push_back("start(" + path + ")");
    running = true;
  }
  void stop() {
    calls.push_back("stop()");
    running = false;
  }
  int getVolume() { return volume; }
  bool isRunning() { return running; }

  std::vector<std::string> calls;
  int volume = 0;
  bool running = false;
  static int instancesMade;
};

// The platform's image picker: opened with a configuration and the name of the object that
// gets its answer (method "OnImagePickerResult").
class ImagePickerNative {
 public:
  struct Open {
    std::string config;
    std::string objectName;
  };
  static void open(const std::string& config, const std::string& objectName);
  static std::vector<Open> opened;
  // Trigger, any thread: the picker's answer to the object.
  static void Answer(const std::string& objectName, const std::string& result);
};

// The native text input: keyboard height messages to its listener object.
class SoftKeyboard {
 public:
  static constexpr const char* kListenerObject = "NativeEditBoxGlobalListener_1000";
  // Trigger, any thread: the keyboard height as a fraction of the screen height (decimal text).
  static void Change(const std::string& heightFraction);
};

// Forgets the recorders (world teardown).
void ResetNativeState();
void RegisterNativeTypes(engine::TypeRegistry& registry);

}  // namespace native
