// Any bytes either give a PNG whose size is within the limits and whose pixels, when they
// decode, fill exactly width x height x 4 bytes, or a refusal naming the file. Never a crash,
// hang or unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/texture.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  engine::PngImage image;
  std::string error;
  bool sized = engine::ReadPng("fuzz.png", bytes, false, &image, &error);
  if (!sized) {
    Check(error.rfind("fuzz.png: ", 0) == 0);
    return 0;
  }
  Check(image.width > 0 && image.height > 0 && image.width <= engine::kMaxTextureSide &&
        image.height <= engine::kMaxTextureSide && image.rgba.empty());
  // Keep each run small: large images are checked for size only.
  if (uint64_t(image.width) * image.height > (1u << 20)) return 0;
  error.clear();
  if (engine::ReadPng("fuzz.png", bytes, true, &image, &error))
    Check(image.rgba.size() == size_t(image.width) * image.height * 4);
  else
    Check(error.rfind("fuzz.png: ", 0) == 0);
  return 0;
}
