#pragma once
// Short silent clips encoded by the decoder library itself, so tests need no binary fixtures.
#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace audio_test {

// Writes `seconds` of silence at `rate` Hz; SF_FORMAT_WAV | SF_FORMAT_PCM_16 or
// SF_FORMAT_OGG | SF_FORMAT_VORBIS. Empty when the library cannot write the format.
inline std::vector<std::byte> Encode(const std::filesystem::path& file, int format, int rate, int channels,
                                     double seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return {};
  const auto frames = static_cast<sf_count_t>(seconds * rate);
  std::vector<float> zeros(static_cast<size_t>(frames * channels), 0.0f);
  sf_writef_float(f, zeros.data(), frames);
  sf_close(f);
  std::ifstream in(file, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> out(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) out[i] = static_cast<std::byte>(raw[i]);
  return out;
}

}  // namespace audio_test
