/*
 * Checks the JSON input reader from both ends: texts it must refuse, with the message it gives,
 * and a valid list played back through a world. Parse returns whether it succeeded and fills
 * either the entries or the error. Install then hands the entries to the world's input, after
 * which stepping the world is enough to make the keys and touches appear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "platform_inputfile/input_file.h"

namespace {

TEST(InputFile, MalformedEntriesNameTheEntryAndField) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The numbers in the messages count entries from 0, so the bad key in the second entry is
  // reported as entries[1]. 1e300 is well-formed JSON and is still refused as a pixel position.
  const Case cases[] = {
      {"[]", "in.json: (file): expected a JSON object"},
      {R"({"format":2,"entries":[]})", "in.json: format: expected 1"},
      {R"({"format":1})", "in.json: entries: expected a list"},
      {R"({"format":1,"entries":[],"extra":1})", "in.json: extra: unknown key"},
      {R"({"format":1,"entries":[{"frame":0,"key":"Escape","down":true}]})", "in.json: entries[0].frame: expected a whole number from 1"},
      {R"({"format":1,"entries":[{"frame":1.5,"key":"Escape","down":true}]})", "entries[0].frame: expected a whole number"},
      {R"({"format":1,"entries":[{"frame":1,"key":"Escape","down":true},{"frame":2,"key":"Esc","down":true}]})",
       "in.json: entries[1].key: expected a key name"},
      {R"({"format":1,"entries":[{"frame":1,"key":"F13","down":true}]})", "entries[0].key: expected a key name"},
      {R"({"format":1,"entries":[{"frame":1,"key":"A"}]})", "entries[0].down: expected true or false"},
      {R"({"format":1,"entries":[{"frame":1}]})", "entries[0]: expected either \"key\" or \"touch\""},
      {R"({"format":1,"entries":[{"frame":1,"touch":10,"phase":"Began","x":0,"y":0}]})", "entries[0].touch: expected a finger id"},
      {R"({"format":1,"entries":[{"frame":1,"touch":0,"phase":"Tapped","x":0,"y":0}]})", "entries[0].phase: expected Began"},
      {R"({"format":1,"entries":[{"frame":1,"touch":0,"phase":"Began","x":1e300,"y":0}]})", "entries[0].x: expected a number of pixels"},
      {R"({"format":1,"entries":[{"frame":1,"touch":0,"phase":"Began","x":1}]})", "entries[0].y: expected a number of pixels"},
      {R"({"format":1,"entries":[{"frame":1,"touch":0,"phase":"Began","x":1,"y":1,"down":true}]})", "entries[0].down: unknown key"},
  };
  for (const Case& c : cases) {
    std::vector<inputfile::Entry> entries;
    std::string error;
    EXPECT_FALSE(inputfile::Parse("in.json", c.text, &entries, &error)) << c.text;
    // Looks for a part of the message, so a case may leave out the file name in front or the
    // wording at the end.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n" << error;
  }
}

class InputFileWorldTest : public engine::testing::WorldFixture {};

TEST_F(InputFileWorldTest, EntriesApplyAtTheirFrames) {
  std::vector<inputfile::Entry> entries;
  std::string error;
  // The entry for frame 4 stands before those for frame 3 on purpose: entries take effect by frame
  // number, not by their place in the list.
  ASSERT_TRUE(inputfile::Parse("in.json", R"({"format":1,"entries":[
      {"frame":4,"touch":1,"phase":"Moved","x":110,"y":50},
      {"frame":3,"key":"Escape","down":true},
      {"frame":3,"touch":1,"phase":"Began","x":100,"y":50},
      {"frame":5,"key":"Escape","down":false},
      {"frame":5,"touch":1,"phase":"Ended","x":110,"y":50}]})",
                               &entries, &error))
      << error;
  inputfile::Install(world().input(), entries);
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    Step();
    const engine::Input& in = world().input();
    // The count is read after the step, so the first line is 1, the lowest frame an entry may
    // name.
    std::string s = std::to_string(world().frameCount()) + ":";
    if (in.GetKeyDown(engine::KeyCode::Escape)) s += " esc-down";
    if (in.GetKeyUp(engine::KeyCode::Escape)) s += " esc-up";
    for (const auto& t : in.touches())
      s += " touch" + std::to_string(t.fingerId) + "@" + std::to_string(int(t.position.x)) + "+" + std::to_string(int(t.deltaPosition.x));
    seen.push_back(s);
  }
  // Escape is still held in frame 4 but is reported only in the frames where it changes. The touch
  // moves from 100 to 110 in frame 4, giving a delta of 10, and is still listed with delta 0 in
  // the frame it ends. It is gone in frame 6.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:", "2:", "3: esc-down touch1@100+0", "4: touch1@110+10", "5: esc-up touch1@110+0", "6:"}));
}

}  // namespace
