/*
 * Backs the native types with shared state: one encoder, one decoder and a list of recorded picker
 * requests. Answers travel the other way, posted through the engine's current World to a named
 * object. ResetNativeState, run as a reset hook, clears that shared state.
 */
#include "platform_native/native.h"

#include "engine/world.h"

namespace native {

namespace {
std::unique_ptr<AudioEncoder> g_encoder;
std::unique_ptr<AudioDecoder> g_decoder;
}  // namespace

int AudioEncoder::instancesMade = 0;
int AudioDecoder::instancesMade = 0;
std::vector<ImagePickerNative::Open> ImagePickerNative::opened;

// A size set on the view wins; zero or less falls back to the app's screen.
int WebView::screenWidth() const {
  return nativeWidth > 0 ? nativeWidth : engine::World::Current().app().screenWidth;
}
int WebView::screenHeight() const {
  return nativeHeight > 0 ? nativeHeight : engine::World::Current().app().screenHeight;
}

void WebView::CompleteLoad(bool success, int statusCode) {
  loading = false;
  const std::string url = loadedUrls.empty() ? std::string() : loadedUrls.back();
  // The loop runs over a copy, so a handler may add or remove handlers; loading is already false
  // when they run.
  auto handlers = onLoadComplete;
  for (auto& h : handlers)
    if (h) h(success, statusCode, url);
}

void WebView::ReceiveMessage(const std::string& message) {
  auto handlers = onMessage;
  for (auto& h : handlers)
    if (h) h(message);
}

// Made at the first call and counted; the reference dangles once ResetNativeState has run.
AudioEncoder& AudioEncoder::getInstance() {
  if (!g_encoder) {
    g_encoder = std::make_unique<AudioEncoder>();
    ++instancesMade;
  }
  return *g_encoder;
}

AudioDecoder& AudioDecoder::getInstance() {
  if (!g_decoder) {
    g_decoder = std::make_unique<AudioDecoder>();
    ++instancesMade;
  }
  return *g_decoder;
}

void ImagePickerNative::open(const std::string& config, const std::string& objectName) {
  opened.push_back({config, objectName});
}

void ImagePickerNative::Answer(const std::string& objectName, const std::string& result) {
  engine::World::Current().PostNativeMessage(objectName, "OnImagePickerResult", result);
}

void SoftKeyboard::Change(const std::string& heightFraction) {
  engine::World::Current().PostNativeMessage(kListenerObject, "FromNative_KeyboardChange", heightFraction);
}

void ResetNativeState() {
  g_encoder.reset();
  g_decoder.reset();
  AudioEncoder::instancesMade = 0;
  AudioDecoder::instancesMade = 0;
  ImagePickerNative::opened.clear();
}
ENGINE_RESET_HOOK(&ResetNativeState);

void RegisterNativeTypes(engine::TypeRegistry& registry) { registry.Add<WebView>(); }

}  // namespace native
