// Any bytes either give a validated bundle index whose every item lies inside the payload and the
// payload inside the bytes, or a refusal with a reason; the manifest reader likewise. Never a
// crash, hang or unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle_format.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  engine::BundleIndex index;
  std::string error;
  if (engine::ReadBundleIndex(bytes, size, &index, &error)) {
    Check(index.payloadOffset % 16 == 0 && index.totalSize() <= size && index.payloadOffset <= size);
    Check(!index.name.empty());
    for (const auto* items : {&index.assets, &index.scenes})
      for (const auto& i : *items) {
        Check(!i.path.empty() && i.offset <= index.payloadSize && i.size <= index.payloadSize - i.offset);
        Check(i.kind != engine::AssetKind::Any);
      }
  } else {
    Check(!error.empty());
  }
  std::vector<engine::ManifestEntry> entries;
  error.clear();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (engine::ParseManifest(text, &entries, &error)) {
    std::vector<engine::ManifestEntry> again;
    Check(engine::ParseManifest(engine::WriteManifest(entries), &again, &error) && again.size() == entries.size());
  } else {
    Check(!error.empty());
  }
  return 0;
}
