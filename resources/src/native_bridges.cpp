/*
 * Connects engine code with the native voice, image picker and keyboard layers. Voice calls go
 * straight to the process-wide encoder and decoder, while picker and keyboard state is looked up
 * in the current world's ResourceServices at each use. Picker results and keyboard heights come
 * back as strings from the native side.
 */
#include "resources/native_bridges.h"

#include <charconv>
#include <cmath>

#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform_native/native.h"
#include "resources/resource_services.h"

namespace Tolvane {
namespace {
native::AudioEncoder& Recorder() { return native::AudioEncoder::getInstance(); }
native::AudioDecoder& Player() { return native::AudioDecoder::getInstance(); }
}  // namespace

ImagePicker::State& ImagePicker::S() { return CurrentOrWorld<ResourceServices>().imagePicker; }
NativeEditBoxGlobalListener::State& NativeEditBoxGlobalListener::S() {
  return CurrentOrWorld<ResourceServices>().keyboard;
}

void Voice::RecordEnableSoundTouch(bool enable) { Recorder().enableSoundTouch(enable); }
// A param other than 0, 1 or 2 is dropped without a report.
void Voice::RecordSetParam(int32_t param, double value) {
  if (param == 0) Recorder().setTempo(value);
  else if (param == 1) Recorder().setPitchSemiTones(value);
  else if (param == 2) Recorder().setSpeed(value);
}
int32_t Voice::RecordStart(const std::string& filePath) {
  Recorder().start(filePath);
  return 0;
}
void Voice::RecordCancel() { (void)Recorder().stop(); }
int32_t Voice::RecordStop() { return Recorder().stop(); }
int32_t Voice::RecordGetVolume() { return Recorder().getVolume(); }
int32_t Voice::PlayStart(const std::string& filePath, int32_t) {
  Player().start(filePath);
  return 0;
}
void Voice::PlayStop() { Player().stop(); }
int32_t Voice::PlayGetVolume() { return Player().getVolume(); }
bool Voice::IsPlaying() { return Player().isRunning(); }

void ImagePicker::OnCreated() {
  // The counter rises before it is used, so with a count of 4 an owner named "Picker" becomes
  // "Picker5". Open hands this name to the native side, so pickers sharing a base name must end up
  // with different ones.
  ++S().NEXT_ID;
  owner().SetName(owner().name() + std::to_string(S().NEXT_ID));
}

void ImagePicker::Open(const std::string& config) { native::ImagePickerNative::open(config, owner().name()); }

void ImagePicker::OnImagePickerResult(std::string result) {
  if (onResult) onResult(result);
}

void NativeEditBoxGlobalListener::FromNative_KeyboardChange(std::string height) {
  if (height.empty()) {
    S().keyboardHeight = 0;
    return;
  }
  double fraction = 0;
  auto [end, ec] = std::from_chars(height.data(), height.data() + height.size(), fraction);
  // The whole text has to be a number: "0.4px" stops early and is refused, and the finite check is
  // needed because from_chars also accepts "inf" and "nan". A refused value leaves the last height
  // in place.
  if (ec != std::errc() || end != height.data() + height.size() || !std::isfinite(fraction)) {
    engine::Console::Current().Write(engine::Channel::Warning,
                                     "[NativeEditBox] FromNative_KeyboardChange: not a number: \"" + height + "\"; ignored");
    return;
  }
  // The native side sends a share of the screen height: 0.4 on a screen 2000 high is stored as
  // 800.
  S().keyboardHeight = static_cast<float>(fraction * engine::World::Current().app().screenHeight);
}

void RegisterNativeBridgeTypes(engine::TypeRegistry& registry) {
  registry.Add<ImagePicker>();
  registry.Add<NativeEditBoxGlobalListener>();
}

}  // namespace Tolvane
