// Any bytes either give a clip with a sample rate, channels and a finite length, or a refusal
// naming the file; read as a mixer, either groups each below a listed parent, or a refusal
// naming the file and field. Never a crash or hang.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  std::string error;
  if (auto clip = engine::AudioClip::FromBytes("fuzz", bytes, &error)) {
    Check(clip->sampleRate() > 0 && clip->channels() > 0 && clip->frames() >= 0);
    Check(std::isfinite(clip->length()) && clip->length() >= 0);
  } else {
    Check(error.rfind("[AudioClip] fuzz: ", 0) == 0);
  }
  error.clear();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto mixer = engine::AudioMixer::FromJson("fuzz", text, &error)) {
    Check(mixer->GroupsMatching("").size() == mixer->groups().size());
    for (const auto& g : mixer->groups()) {
      Check(!g.path.empty() && !g.name.empty());
      Check(!mixer->GroupsMatching(g.path).empty());
    }
  } else {
    Check(error.rfind("[AudioMixer] fuzz.mixer.json: ", 0) == 0);
  }
  return 0;
}
