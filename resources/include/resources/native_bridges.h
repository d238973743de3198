#pragma once
// Thin bridges to the device's voice recorder and player, image picker and soft keyboard.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace Tolvane {

class Voice {
 public:
  Voice() = delete;
  static void RecordEnableSoundTouch(bool enable);
  // 0 tempo, 1 pitch in semitones, 2 speed; any other parameter does nothing.
  static void RecordSetParam(int32_t param, double value);
  static int32_t RecordStart(const std::string& filePath);
  static void RecordCancel();
  static int32_t RecordStop();
  static int32_t RecordGetVolume();
  // `mode` is not passed on.
  static int32_t PlayStart(const std::string& filePath, int32_t mode);
  static void PlayStop();
  static int32_t PlayGetVolume();
  static bool IsPlaying();
};

class ImagePicker final : public engine::Component {
  ENGINE_COMPONENT(ImagePicker, "Tolvane.ImagePicker", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<ImagePicker>& t) {
    t.Method("OnImagePickerResult", &ImagePicker::OnImagePickerResult);
  }
  std::function<void(const std::string&)> onResult;
  void Open(const std::string& config);
  // The picker's answer, delivered to the object by name.
  void OnImagePickerResult(std::string result);

  static int32_t NextId() { return S().NEXT_ID; }

 protected:
  void OnCreated() override;

 private:

 public:
  // One client's picker count.
  struct State {
    int32_t NEXT_ID = 0;
  };

 private:
  static State& S();
};

class NativeEditBoxGlobalListener final : public engine::Component {
  ENGINE_COMPONENT(NativeEditBoxGlobalListener, "Tolvane.NativeEditBoxGlobalListener", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<NativeEditBoxGlobalListener>& t) {
    t.Method("FromNative_KeyboardChange", &NativeEditBoxGlobalListener::FromNative_KeyboardChange);
  }
  // The height as a fraction of the screen height; empty: 0; not a number: unchanged.
  void FromNative_KeyboardChange(std::string height);
  static float KeyboardHeight() { return S().keyboardHeight; }

  // One client's keyboard.
  struct State {
    float keyboardHeight = 0;
  };

 private:
  static State& S();
};

void RegisterNativeBridgeTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
