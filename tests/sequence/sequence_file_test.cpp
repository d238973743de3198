/*
 * Feeds JSON text to sequence::ReadSequence and checks both outcomes: a good text gives a sequence
 * with left-out values filled in, a broken one gives no asset and a single exact error. Errors
 * begin with the name passed as the first argument, followed where possible by the path of the
 * offending field, so whole strings are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine_testing/testing.h"
#include "platform_sequence/sequence_file.h"

namespace {

// Built on the first call and then shared by both tests. The messages saying "expected Animation"
// depend on this set, so another built-in kind would change them.
const sequence::TrackKinds& Kinds() {
  static const sequence::TrackKinds kinds = sequence::BuiltinTrackKinds();
  return kinds;
}

TEST(SequenceFile, ReadsTracksClipsAndDefaults) {
  auto r = sequence::ReadSequence("plot_1", R"({"format": 1, "tracks": [
      {"kind": "Animation", "name": "hero", "binding": "hero",
       "clips": [{"start": 0, "clip": "idle", "length": 1.5}, {"start": 2, "end": 4, "clip": "wave"}]}]})",
                                  Kinds());
  // Stops the test on a refusal, since the lines below dereference the asset, and prints the
  // reader's own reason.
  ASSERT_TRUE(r.asset) << r.error;
  EXPECT_EQ(r.asset->name, "plot_1");
  ASSERT_EQ(r.asset->tracks.size(), 1u);
  const auto& t = *r.asset->tracks[0];
  EXPECT_EQ(t.bindingName, "hero");
  ASSERT_EQ(t.clips.size(), 2u);
  EXPECT_DOUBLE_EQ(t.clips[0].end, 1.5);  // no end: the clip's own length
  EXPECT_DOUBLE_EQ(t.clips[1].end, 4);
  // The text gives no duration, so it follows from the latest clip end: 4, not 1.5.
  EXPECT_DOUBLE_EQ(r.asset->duration(), 4);
}

TEST(SequenceFile, BrokenFilesGiveOneLineNamingTheFieldAndNoSequence) {
  // Supplies the required clip field, so that each row using it fails on the one thing it is
  // about.
  const std::string clip = R"("clip": "idle")";
  // Each row breaks one rule and pins the full message. Bounds are tried from outside: 40 nested
  // lists against a limit of 32, and 1e300, which is a finite number but far above 36000. The
  // nested row must report its depth, although a plain list such as "[1]" is refused for its type.
  struct Case {
    std::string text, error;
  } cases[] = {
      {R"({"format": 1, "tracks": [{"kind": "Animation", "clips": [{"start": 2, "end": 1, )" + clip + "}]}]}",
       "plot_3: tracks[0].clips[0].end: expected a number ≥ start"},
      {R"({"format": 1, "tracks": [{"kind": "Animation", "clips": [{"start": -1, )" + clip + "}]}]}",
       "plot_3: tracks[0].clips[0].start: expected a number from 0 to 36000"},
      {R"({"format": 1, "tracks": [{"kind": "Animation", "clips": [{"start": 3, )" + clip + R"(}, {"start": 1, )" + clip +
           "}]}]}",
       "plot_3: tracks[0].clips[1].start: expected a number ≥ the previous clip's start (3)"},
      {R"({"format": 1, "tracks": [{"kind": "Animation", "clips": [{"start": "0", )" + clip + "}]}]}",
       "plot_3: tracks[0].clips[0].start: expected a number from 0 to 36000, got a text"},
      {R"({"format": 1, "tracks": [{"kind": "Animation", "clips": [{"start": 0, )" + clip + R"(, "speed": 2}]}]})",
       "plot_3: tracks[0].clips[0].speed: unknown key"},
      {R"({"format": 1, "tracks": [{"kind": "Nope"}]})", "plot_3: tracks[0].kind: expected Animation, got \"Nope\""},
      // Names from the file stay on one line.
      {R"({"format": 1, "tracks": [{"kind": "No\npe"}]})", R"(plot_3: tracks[0].kind: expected Animation, got "No\x0ape")"},
      {R"({"format": 1, "tracks": [], "a\u0000b": 1})", R"(plot_3: a\x00b: unknown key)"},
      {R"({"format": 1, "tracks": [{"kind": "Animation", "clips": {}}]})", "plot_3: tracks[0].clips: expected a list of clips"},
      {R"({"format": 1, "tracks": [{"kind": "Animation", "clips": [{"start": 0}]}]})",
       "plot_3: tracks[0].clips[0].clip: expected a text"},
      {R"({"format": 1, "tracks": [{"kind": "Animation", "muted": 1}]})",
       "plot_3: tracks[0].muted: expected true or false, got a number"},
      {R"({"format": 2, "tracks": []})", "plot_3: format: expected a whole number from 1 to 1"},
      {R"({"format": 1})", "plot_3: tracks: expected a list of tracks"},
      {R"({"format": 1, "tracks": [3]})", "plot_3: tracks[0]: expected a track object, got a number"},
      {R"({"format": 1, "tracks": [{"kind": "Animation", "clips": [{"start": 0, )",
       "plot_3: expected a JSON object (the text is cut short or malformed)"},
      {"[1]", "plot_3: expected a JSON object, got a list"},
      {std::string(40, '[') + std::string(40, ']'), "plot_3: expected a sequence nested at most 32 levels deep"},
      {R"({"format": 1, "tracks": [], "duration": 1e300})", "plot_3: duration: expected a number from 0 to 36000"},
  };
  // The input is printed with a failure because the rows carry no names.
  for (const auto& c : cases) {
    auto r = sequence::ReadSequence("plot_3", c.text, Kinds());
    // Checked apart from the message, so a reader that reports an error yet still hands out a
    // half-read sequence fails.
    EXPECT_EQ(r.asset, nullptr) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

}  // namespace
