// The voice, image picker and keyboard bridges against the platform's recorders: which platform
// call each operation makes and what comes back.
#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "platform_native/native.h"
#include "resources/native_bridges.h"

namespace Tolvane {
namespace {

// Calls the voice, image picker and keyboard bridges and compares them with what the platform's
// recorders saw. Voice functions go straight to the encoder and decoder singletons, which log each
// operation as text. Picker and keyboard results come back to scene objects found by name, and are
// checked after a Step. The recorders live outside the world, so TearDown resets them separately
// and tests clear the lists they compare.
class NativeBridgesTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    native::RegisterNativeTypes(world().types());
    RegisterNativeBridgeTypes(world().types());
  }
  void TearDown() override {
    native::ResetNativeState();
    WorldFixture::TearDown();
  }
};

TEST_F(NativeBridgesTest, VoiceCallsReachTheEncoderAndDecoder) {
  auto& encoder = native::AudioEncoder::getInstance();
  auto& decoder = native::AudioDecoder::getInstance();
  encoder.calls.clear();
  decoder.calls.clear();
  encoder.stopResult = 1234;
  encoder.volume = 7;
  decoder.volume = 9;

  Voice::RecordEnableSoundTouch(true);
  // The first argument picks the setting: 0 is tempo, 1 pitch in semitones, 2 speed.
  Voice::RecordSetParam(0, 1.5);
  Voice::RecordSetParam(1, -2.0);
  Voice::RecordSetParam(2, 0.75);
  Voice::RecordSetParam(3, 9.0);  // no such parameter: nothing
  EXPECT_EQ(Voice::RecordStart("a.amr"), 0);
  Voice::RecordCancel();
  EXPECT_EQ(Voice::RecordStop(), 1234);  // the same call as the cancel; only the stop answers
  EXPECT_EQ(Voice::RecordGetVolume(), 7);
  // The numbers are formatted with std::to_string, which writes six decimals, so the expected text
  // for 1.5 is "setTempo(1.500000)". Reading the volume leaves no entry.
  EXPECT_EQ(encoder.calls,
            (std::vector<std::string>{"enableSoundTouch(true)", "setTempo(" + std::to_string(1.5) + ")",
                                      "setPitchSemiTones(" + std::to_string(-2.0) + ")",
                                      "setSpeed(" + std::to_string(0.75) + ")", "start(a.amr)", "stop()", "stop()"}));

  EXPECT_FALSE(Voice::IsPlaying());
  // The second argument does not appear in the decoder's log, which holds only the path.
  EXPECT_EQ(Voice::PlayStart("b.amr", 5), 0);
  EXPECT_TRUE(Voice::IsPlaying());
  EXPECT_EQ(Voice::PlayGetVolume(), 9);
  Voice::PlayStop();
  EXPECT_FALSE(Voice::IsPlaying());
  EXPECT_EQ(decoder.calls, (std::vector<std::string>{"start(b.amr)", "stop()"}));
}

TEST_F(NativeBridgesTest, EachPickerHasItsOwnNameAndGetsItsAnswer) {
  // Both objects ask for the same name. The component numbers them, as answers are addressed by
  // object name and two equal names could not be told apart.
  auto& first = engine::SceneObject::Create("Picker").AddComponent<ImagePicker>();
  auto& second = engine::SceneObject::Create("Picker").AddComponent<ImagePicker>();
  EXPECT_EQ(first.owner().name(), "Picker1");
  EXPECT_EQ(second.owner().name(), "Picker2");

  native::ImagePickerNative::opened.clear();
  second.Open("{\"max\":1}");
  ASSERT_EQ(native::ImagePickerNative::opened.size(), 1u);
  EXPECT_EQ(native::ImagePickerNative::opened[0].config, "{\"max\":1}");
  EXPECT_EQ(native::ImagePickerNative::opened[0].objectName, "Picker2");

  // Only the second picker gets a callback, so the answer to Picker1 has nowhere to go and must
  // not turn up in results.
  std::vector<std::string> results;
  second.onResult = [&](const std::string& r) { results.push_back(r); };
  native::ImagePickerNative::Answer("Picker2", "/sdcard/a.png");
  native::ImagePickerNative::Answer("Picker1", "/sdcard/b.png");  // no callback: dropped
  Step();
  EXPECT_EQ(results, std::vector<std::string>{"/sdcard/a.png"});
}

TEST_F(NativeBridgesTest, KeyboardHeightIsTheFractionOfTheScreen) {
  // A height of 1000 makes the results easy to check: "0.4" gives 400.
  world().app().screenHeight = 1000;
  auto& listener = engine::SceneObject::Create(native::SoftKeyboard::kListenerObject);
  listener.AddComponent<NativeEditBoxGlobalListener>();
  struct Case {
    const char* text;
    float height;
  };
  // The order of the cases matters. The unreadable text keeps the 400 left by the case before it,
  // while empty text sets 0, so the two are handled differently.
  for (const Case& c : {Case{"0.4", 400.0f}, Case{"not a number", 400.0f}, Case{"", 0.0f}, Case{"0.25", 250.0f}}) {
    native::SoftKeyboard::Change(c.text);
    Step();
    EXPECT_FLOAT_EQ(NativeEditBoxGlobalListener::KeyboardHeight(), c.height) << c.text;
  }
  // Class-wide: readable when the listener object is gone.
  engine::Destroy(listener);
  Step();
  EXPECT_FLOAT_EQ(NativeEditBoxGlobalListener::KeyboardHeight(), 250.0f);
}

}  // namespace
}  // namespace Tolvane
