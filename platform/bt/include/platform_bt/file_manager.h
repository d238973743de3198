#pragma once
// Where the runtime reads tree files from. Four overridable slots; by default a tree named N
// is the file "<root>/N.json". A file manager may be called from several threads at once.
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bt {

// A relative path of non-empty "/"-separated segments, none "." or "..", without "\" or NUL:
// tree names come from config rows and tree files, so they never leave the tree root.
bool IsSafeTreePath(std::string_view path);

class FileManager {
 public:
  explicit FileManager(std::filesystem::path root = {});
  virtual ~FileManager() = default;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // The file's bytes; empty when it is missing, unreadable or its path is not safe.
  virtual std::vector<std::byte> FileOpen(const std::string& filePath, const std::string& ext);
  // Called once after every FileOpen, with what it returned.
  virtual void FileClose(const std::string& filePath, const std::string& ext, const std::vector<std::byte>& bytes);
  // The regular files directly inside the folder, as paths relative to the root, sorted.
  virtual std::vector<std::string> DirectoryGetFiles(const std::string& folder);
  // Whether FileOpen gives bytes (opens and closes the file).
  virtual bool FileExists(const std::string& filePath, const std::string& ext);

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Tree files held in memory by name (tests, tools, generated trees).
class MemoryFileManager final : public FileManager {
 public:
  void Put(std::string name, std::string_view text);  // the file "<name>.json"
  std::vector<std::byte> FileOpen(const std::string& filePath, const std::string& ext) override;
  void FileClose(const std::string&, const std::string&, const std::vector<std::byte>&) override {}
  std::vector<std::string> DirectoryGetFiles(const std::string& folder) override;
  size_t OpenCount() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::byte>, std::less<>> files_;
  size_t opens_ = 0;
};

}  // namespace bt
