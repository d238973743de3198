/*
 * Wraps the archive file system for one configuration archive: it mounts the archive, checks which
 * mount supplies an entry, and reads that entry whole. Callers mount first, then ask HoldsEntry
 * before ReadEntry, because ReadEntry opens whichever mount answers for the name.
 */
#include "config_archive.h"

#include "platform_archivedrive/archivedrive.h"

namespace Tolvane::config_archive {

bool Mount(const std::string& path, std::string* error) {
  if (ARCHIVEDRIVE_addToSearchPath(path.c_str(), /*appendToPath=*/1, 0, 0, "")) return true;
  if (error) *error = ARCHIVEDRIVE_getLastError();
  return false;
}

bool Unmount(const std::string& path) { return ARCHIVEDRIVE_removeFromSearchPath(path.c_str(), "") != 0; }

bool HoldsEntry(const std::string& path, const std::string& entry) {
  if (!ARCHIVEDRIVE_exists(entry.c_str()) || ARCHIVEDRIVE_isDirectory(entry.c_str())) return false;
  const char* holder = ARCHIVEDRIVE_getRealDir(entry.c_str());
  return holder && path == holder;
}

std::optional<std::vector<uint8_t>> ReadEntry(const std::string& entry, std::string* error) {
  ARCHIVEDRIVE_File* file = ARCHIVEDRIVE_openRead(entry.c_str());
  auto fail = [&](const char* what) -> std::optional<std::vector<uint8_t>> {
    // The error text is taken before the close, so closing cannot replace it.
    if (error) *error = std::string(what) + ": " + ARCHIVEDRIVE_getLastError();
    if (file) ARCHIVEDRIVE_close(file);
    return std::nullopt;
  };
  if (!file) return fail("cannot open");
  const int64_t length = ARCHIVEDRIVE_fileLength(file);
  // The configuration is a small document: a larger entry (a packed bomb) is refused unread.
  constexpr int64_t kMaxBytes = int64_t{16} << 20;
  // Rejecting negative lengths keeps the size_t cast from wrapping, and the cap keeps the length
  // within uint32_t for the read.
  if (length < 0 || length > kMaxBytes) return fail("entry too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // An empty entry yields an empty vector, which differs from nullopt.
  if (length > 0) {
    const int64_t read = ARCHIVEDRIVE_read(file, bytes.data(), 1, static_cast<uint32_t>(length));
    if (read != length) return fail("short read");
  }
  ARCHIVEDRIVE_close(file);
  return bytes;
}

}  // namespace Tolvane::config_archive
