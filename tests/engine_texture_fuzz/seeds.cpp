// Writes the seed PNGs of the texture fuzz target into the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/texture.h"

namespace {
// Empty bytes count as a failure even when the file opens, so a seed without content fails the
// run.
bool Write(const std::filesystem::path& file, const std::vector<std::byte>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes.size() > 0 && bool(out);
}
// Gives a repeatable pattern, wrapping at 256: byte 7 is 259, stored as 3. Every fourth byte is
// alpha, forced to 255 when opaque.
std::vector<uint8_t> Pixels(uint32_t w, uint32_t h, bool opaque) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 == 3 && opaque) ? 255 : uint8_t(i * 37);
  return px;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_texture_fuzz_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  bool ok = true;
  // Using &= keeps going after a failure, so the remaining seeds are still attempted and the exit
  // code reports the failure at the end.
  ok &= Write(dir / "one.png", engine::WritePng(1, 1, Pixels(1, 1, true)));
  ok &= Write(dir / "icons.png", engine::WritePng(16, 8, Pixels(16, 8, false)));
  ok &= Write(dir / "strip.png", engine::WritePng(64, 2, Pixels(64, 2, true)));
  auto cut = engine::WritePng(8, 8, Pixels(8, 8, false));
  // Half a file gives the fuzz target a PNG that ends early.
  cut.resize(cut.size() / 2);
  ok &= Write(dir / "cut.png", cut);
  if (!ok) {
    std::fprintf(stderr, "seeds: cannot write the seeds to %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
