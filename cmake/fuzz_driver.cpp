// Replay driver for fuzz targets in builds without libFuzzer: runs every file of the corpus
// folders given, then --runs=N seeded random mutations of them (deterministic).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// The fuzz target supplies this entry point and main calls it in two passes: first with each
// corpus input unchanged, then with mutated copies. There is no check of the result, so a failing
// input shows itself by stopping the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  long runs = 10000;
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) {
      // Text that is not a number gives 0, which replays the corpus without mutations.
      runs = std::strtol(argv[i] + 7, nullptr, 10);
      continue;
    }
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (auto& e : std::filesystem::recursive_directory_iterator(argv[i], ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  // One empty input keeps the modulo by corpus.size() below from dividing by zero.
  if (corpus.empty()) corpus.emplace_back();
  for (auto& c : corpus) LLVMFuzzerTestOneInput(c.data(), c.size());
  std::mt19937_64 rng(12345);
  for (long r = 0; r < runs; ++r) {
    std::vector<uint8_t> in = corpus[rng() % corpus.size()];
    // Between 1 and 8 edits, applied one after another to the same copy.
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < edits; ++k) {
      switch (rng() % 4) {
        case 0:
          if (!in.empty()) in[rng() % in.size()] = static_cast<uint8_t>(rng());
          break;
        case 1:
          // The position may equal the size: for 3 bytes it is 0 to 3, and 3 appends.
          in.insert(in.begin() + static_cast<long>(in.empty() ? 0 : rng() % (in.size() + 1)),
                    static_cast<uint8_t>(rng()));
          break;
        case 2:
          // Cuts at least one byte: 4 bytes become 0 to 3.
          if (!in.empty()) in.resize(rng() % in.size());
          break;
        default:
          // Flips a single bit of one byte.
          if (!in.empty()) in[rng() % in.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
      }
    }
    LLVMFuzzerTestOneInput(in.data(), in.size());
  }
  std::printf("fuzz replay: %zu corpus inputs, %ld mutations\n", corpus.size(), runs);
  return 0;
}
