#pragma once
// Application and device facts (from World::Options, settable by tests), and the requests the
// game makes of the device (recorded).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's platform values.
enum class Platform : int32_t {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,  // headless Linux
  LinuxEditor = 16,
};

enum class Reachability : int32_t { NotReachable = 0, ViaCarrierDataNetwork = 1, ViaLocalAreaNetwork = 2 };
// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork".
const char* ReachabilityName(Reachability r);

enum class SystemLanguage : int32_t {
  Afrikaans = 0, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
  Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian,
  Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian,
  Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
  ChineseTraditional, Unknown,
};

// 0 undetermined, 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right.
enum class ScreenOrientation : int32_t { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

struct SafeArea {
  float x = 0, y = 0, width = 0, height = 0;
};

class Application {
 public:
  Platform platform = Platform::LinuxPlayer;
  std::string version = "0.1.0";
  std::string identifier = "com.example.gameclient";
  std::filesystem::path persistentDataPath;
  std::filesystem::path dataPath;           // the application package
  std::filesystem::path temporaryCachePath;
  SystemLanguage language = SystemLanguage::English;
  std::string deviceId = "headless-0000";
  std::string deviceModel = "headless";
  std::string operatingSystem = "Linux";
  int targetFrameRate = 30;                 // -1 or 0: the platform default (30)
  bool runInBackground = false;
  int sleepTimeout = -2;                    // -1 never sleep, -2 system setting
  Reachability reachability = Reachability::ViaLocalAreaNetwork;
  bool isPlaying = true;                    // false: the editor branches (previews on the fixed step)
  bool supportsInstancing = true;
  int screenWidth = 1334;
  int screenHeight = 750;
  float screenDpi = 326;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  SafeArea safeArea{0, 0, 1334, 750};

  // Quit hooks run at the end of the frame, then the runner stops.
  void Quit(int exitCode = 0);
  bool quitRequested() const { return quitRequested_; }
  int exitCode() const { return exitCode_; }

  void OpenUrl(std::string url) { openedUrls.push_back(std::move(url)); }
  std::vector<std::string> openedUrls;      // recorded
  int gcCollections = 0;                    // recorded
  void CollectGarbage() { ++gcCollections; }

 private:
  friend class World;
  bool quitRequested_ = false;
  bool quitHooksRan_ = false;
  int exitCode_ = 0;
};

}  // namespace engine
