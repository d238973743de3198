// Hostile patch lists: any bytes either parse into a list whose every name is a plain archive
// name, or give nothing; never a crash, a hang or a path outside the directories.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/console.h"
#include "resources/patches_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Console::Current().SetEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto cfg = Tolvane::PatchesConfig::FromJSON(text, "/d/patches/", "/d/packages/");
  if (cfg) {
    for (const auto& p : cfg->Packages)
      if (!Tolvane::PatchNaming::IsPlainArchiveName(p->Name) || p->Path != "/d/packages/" + p->Name) std::abort();
    for (const auto& [name, p] : cfg->Patches)
      if (!Tolvane::PatchNaming::IsPlainArchiveName(name) || p->Path != "/d/patches/" + name) std::abort();
  }
  (void)Tolvane::PatchNaming::Parse(text.empty() ? std::string_view("x") : text);
  return 0;
}
