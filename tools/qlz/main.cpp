// qlz: one file <-> one QuickLZ 1.5 block, the format of the network layer's compressed frames.
//   qlz c [-1|-3] <in> <out>   compress (level 1 by default)
//   qlz d <in> <out>           decompress
//   qlz i <in>                 print the block header
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quicklz/quicklz.h"

namespace {

constexpr size_t kMaxOutput = size_t{1} << 32;

constexpr const char* kUsage =
    "usage: qlz c [-1|-3] <in> <out>   compress <in> into one QuickLZ block (level 1 by default)\n"
    "       qlz d <in> <out>           decompress the block in <in>\n"
    "       qlz i <in>                 show the block header and check its sizes against the file\n"
    "       qlz --help                 this text\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Unknown(const char* what) {
  std::fprintf(stderr, "qlz: unknown %s %s\n", what[0] == '-' ? "option" : "command", what);
  return Usage();
}

bool ReadFile(const char* path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qlz: cannot open %s\n", path);
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) {
    std::fprintf(stderr, "qlz: cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const bool level = i == 2 && (std::strcmp(argv[i], "-1") == 0 || std::strcmp(argv[i], "-3") == 0);
    if (argv[i][0] == '-' && argv[i][1] != '\0' && !level) return Unknown(argv[i]);
  }
  if (argc < 3) return argc == 2 ? Unknown(argv[1]) : Usage();
  std::string cmd = argv[1];
  std::vector<uint8_t> input;
  if (cmd == "c") {
    quicklz::Level level = quicklz::Level::Fast;
    int arg = 2;
    if (std::strcmp(argv[arg], "-1") == 0 || std::strcmp(argv[arg], "-3") == 0) {
      level = argv[arg][1] == '3' ? quicklz::Level::Best : quicklz::Level::Fast;
      ++arg;
    }
    if (argc != arg + 2 || !ReadFile(argv[arg], input)) return argc != arg + 2 ? Usage() : 1;
    auto block = quicklz::Compress(input, level);
    if (block.empty()) {
      std::fprintf(stderr, "qlz: input too large for one block\n");
      return 1;
    }
    if (!WriteFile(argv[arg + 1], block)) return 1;
    std::printf("%zu -> %zu bytes\n", input.size(), block.size());
    return 0;
  }
  if (cmd == "d") {
    if (argc != 4) return Usage();
    if (!ReadFile(argv[2], input)) return 1;
    std::vector<uint8_t> out;
    quicklz::Status status = quicklz::Decompress(input, out, kMaxOutput);
    if (status != quicklz::Status::Ok) {
      std::fprintf(stderr, "qlz: %s\n", quicklz::StatusText(status));
      return 1;
    }
    if (!WriteFile(argv[3], out)) return 1;
    std::printf("%zu -> %zu bytes\n", input.size(), out.size());
    return 0;
  }
  if (cmd == "i") {
    if (argc != 3 || !ReadFile(argv[2], input)) return argc != 3 ? Usage() : 1;
    auto h = quicklz::ReadHeader(input);
    if (!h) {
      std::fprintf(stderr, "qlz: shorter than a header\n");
      return 1;
    }
    std::printf("level %u, %s, %u-byte header, block %u bytes (file %zu), data %u bytes, streaming %u\n", h->level,
                h->compressed ? "compressed" : "stored", h->headerSize, h->compressedSize, input.size(),
                h->decompressedSize, h->streaming);
    if (h->compressedSize != input.size()) {
      std::fprintf(stderr, "qlz: the header's block size %u disagrees with the file's %zu bytes\n", h->compressedSize,
                   input.size());
      return 1;
    }
    if (quicklz::Status status = quicklz::CheckHeader(*h, input.size()); status != quicklz::Status::Ok) {
      std::fprintf(stderr, "qlz: %s\n", quicklz::StatusText(status));
      return 1;
    }
    return 0;
  }
  return Unknown(argv[1]);
}
