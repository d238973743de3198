// Any text gives either a sequence whose clips are in order, with finite spans within the
// limits, or one refusal naming the file. Never a crash, hang or unbounded nesting.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "city/cutscene_tracks.h"

#include <cstdio>

namespace {
// Names the broken rule before stopping, so a finding says what it broke.
#define Check(ok) CheckAt((ok), __LINE__)
void CheckAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "sequence_fuzz: the rule at line %d does not hold\n", line);
  std::abort();
}
const sequence::TrackKinds& Kinds() {
  static const sequence::TrackKinds kinds = CutsceneTrackKinds();
  return kinds;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = sequence::ReadSequence("fuzz", text, Kinds());
  if (!r.asset) {
    Check(r.error.rfind("fuzz: ", 0) == 0 && r.error.find('\n') == std::string::npos);
    return 0;
  }
  Check(r.error.empty());
  const double d = r.asset->duration();
  Check(std::isfinite(d) && d >= 0 && d <= sequence::kMaxSequenceSeconds);
  for (const auto& t : r.asset->tracks) {
    Check(t != nullptr && !t->kind.empty());
    for (size_t i = 0; i < t->clips.size(); ++i) {
      const auto& c = t->clips[i];
      Check(std::isfinite(c.start) && std::isfinite(c.end) && c.start >= 0 && c.end >= c.start &&
            c.end <= sequence::kMaxSequenceSeconds);
      if (i > 0) Check(c.start >= t->clips[i - 1].start);
      Check(c.asset != nullptr || t->kind == "Replace");
    }
  }
  return 0;
}
