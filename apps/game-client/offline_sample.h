#pragma once
// game-client --offline --sample NAME: a sample of the client's own content, run without peers
// from the built-in package.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform_inputfile/input_file.h"

struct OfflineSampleArgs {
  std::string name;                   // "pages" or "chat"
  std::filesystem::path package;      // the built-in package (main.pkg)
  std::filesystem::path resources;    // the built-in resources
  std::filesystem::path dataDir;
  bool stepped = false;               // the world steps 1/fps a frame on a manual clock
  int fps = -1;                       // -1: 30; 0: unpaced
  uint64_t frames = 0;                // 0: until the sample is done (at most kMaxFrames)
  std::vector<inputfile::Entry> input;
};

// The sample names that exist.
bool IsSampleName(const std::string& name);

// Exit 0 when the sample ran to its end, 1 when it failed or did not end in time.
int RunOfflineSample(OfflineSampleArgs args);
