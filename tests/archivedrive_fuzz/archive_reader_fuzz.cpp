// Any bytes either give a validated index whose every entry reads back within its bounds, or a
// refusal with a reason: never a crash, hang or unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform_archivedrive/zip_index.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto source = std::make_shared<archivedrive::MemorySource>(data, size);
  std::string error;
  auto index = archivedrive::ZipIndex::Build(source, &error);
  if (!index) {
    Check(!error.empty());
    return 0;
  }
  Check(index->Children("") != nullptr);
  std::vector<char> buf(16384);
  size_t opened = 0;
  for (const auto& e : index->entries()) {
    Check(index->Find(e.name) == &e);
    Check(!index->IsDirectory(e.name));
    Check(archivedrive::ValidateEntryName(e.name, false, nullptr));
    Check(e.dataOffset <= size && e.compressedSize <= size - e.dataOffset);
    if (++opened > 16) continue;
    auto reader = index->Open(e, &error);
    if (!reader) continue;
    Check(reader->Length() == e.size);
    // Forward through at most 256 KiB, then once backwards (a restart for deflated data).
    uint64_t pos = 0;
    while (pos < e.size && pos < (256u << 10)) {
      const int64_t got = reader->ReadAt(pos, buf.data(), buf.size(), &error);
      if (got < 0) break;
      Check(got > 0 && static_cast<uint64_t>(got) <= buf.size());
      pos += static_cast<uint64_t>(got);
    }
    if (e.size > 0) reader->ReadAt(0, buf.data(), 1, &error);
    Check(reader->ReadAt(e.size, buf.data(), 1, &error) <= 0);
  }
  return 0;
}
