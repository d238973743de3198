// Any bytes as a tree file: the load either fails with a log line or gives a tree that runs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toy_agent.h"

namespace {

class Counter final : public bt::IRandom {
 public:
  int32_t Next(int32_t min, int32_t max) override { return min == max ? min : min + static_cast<int32_t>(n_++ % static_cast<uint32_t>(max - min)); }

 private:
  uint32_t n_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bt::Registry* registry = [] {
    auto* reg = new bt::Registry;
    bt_toys::RegisterToys(*reg);
    return reg;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bt::MemoryFileManager files;
  files.Put("fuzz", text);
  files.Put("misc/step", text);  // references to the sample sub-tree reach the input again
  bt::Workspace ws(*registry, files, [](std::string_view) {});
  Counter random;
  ws.SetRandom(&random);
  bt_toys::Walker friendly(&ws);
  bt_toys::Scout scout(&ws);
  scout.friends.push_back(&friendly);
  for (std::string_view name : {"fuzz", "misc/step"}) {
    if (!scout.SetCurrentTree(name)) continue;
    for (int i = 0; i < 8; ++i) scout.Exec();
  }
  return 0;
}
