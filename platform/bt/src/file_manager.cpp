/*
 * Reads tree files from disk below a root folder, or from a map in memory guarded by a mutex. Both
 * versions report a missing file as an empty byte vector, so an empty file counts as missing too.
 * The disk version puts paths through IsSafeTreePath before touching the file system and keeps no
 * state besides the root.
 */
#include "platform_bt/file_manager.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace bt {

bool IsSafeTreePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  // The <= lets a trailing slash show up as an empty last segment: for "ai/" start reaches 3, the
  // size, and the path is refused. For "ai/boss" start ends at 8, past the size of 7, and the loop
  // stops.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (seg.find('\\') != std::string_view::npos || seg.find('\0') != std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

FileManager::FileManager(std::filesystem::path root) : root_(std::move(root)) {}

std::vector<std::byte> FileManager::FileOpen(const std::string& filePath, const std::string& ext) {
  if (!IsSafeTreePath(filePath + ext)) return {};
  std::ifstream in(root_ / (filePath + ext), std::ios::binary);
  if (!in) return {};
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

void FileManager::FileClose(const std::string&, const std::string&, const std::vector<std::byte>&) {}

std::vector<std::string> FileManager::DirectoryGetFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (!folder.empty() && !IsSafeTreePath(folder)) return names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(root_ / folder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    names.push_back(folder.empty() ? e.path().filename().string() : folder + "/" + e.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

bool FileManager::FileExists(const std::string& filePath, const std::string& ext) {
  // Goes through the virtual calls, so an override of FileOpen decides the answer, and in
  // MemoryFileManager the check raises OpenCount.
  std::vector<std::byte> bytes = FileOpen(filePath, ext);
  const bool found = !bytes.empty();
  FileClose(filePath, ext, bytes);
  return found;
}

void MemoryFileManager::Put(std::string name, std::string_view text) {
  std::vector<std::byte> bytes(text.size());
  std::transform(text.begin(), text.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
  std::lock_guard lock(mutex_);
  files_[std::move(name) + ".json"] = std::move(bytes);
}

// Returns a copy made under the lock, so a later Put cannot change bytes already handed out.
// Misses are counted as opens too.
std::vector<std::byte> MemoryFileManager::FileOpen(const std::string& filePath, const std::string& ext) {
  std::lock_guard lock(mutex_);
  ++opens_;
  auto it = files_.find(filePath + ext);
  return it == files_.end() ? std::vector<std::byte>{} : it->second;
}

std::vector<std::string> MemoryFileManager::DirectoryGetFiles(const std::string& folder) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  const std::string prefix = folder.empty() ? "" : folder + "/";
  // For folder "ai", "ai/boss.json" is listed, while "ai/old/boss.json" is not because of the
  // slash after the prefix. The map's key order already sorts the names.
  for (const auto& [name, bytes] : files_)
    if (name.compare(0, prefix.size(), prefix) == 0 && name.find('/', prefix.size()) == std::string::npos)
      names.push_back(name);
  return names;
}

size_t MemoryFileManager::OpenCount() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

}  // namespace bt
