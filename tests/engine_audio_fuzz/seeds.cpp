// Writes the seed clips and mixers of the audio fuzz target into the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../engine_audio/sound_files.h"

// Encodes three short silent clips and writes one list of mixer groups into the folder named by
// the single argument, creating that folder first. A clip that cannot be encoded does not stop the
// later ones, but it turns the exit code to 1; a wrong argument count gives 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_audio_fuzz_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  bool ok = !audio_test::Encode(dir / "mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.05).empty();
  ok &= !audio_test::Encode(dir / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 11025, 2, 0.02).empty();
  ok &= !audio_test::Encode(dir / "short.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1, 0.1).empty();
  std::ofstream(dir / "mixer.json") << R"({"groups":["Master","Master/Music","Master/Sound","Master/Sound/Voice"]})";
  if (!ok) {
    std::fprintf(stderr, "seeds: cannot write the seeds to %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
