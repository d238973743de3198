#pragma once
// File operations of the downloaders, confined to one directory tree. Names that reach paths come
// from the network, so every operation checks, on canonical paths (symbolic links resolved), that
// it stays under the root; a refused operation logs a line and fails. Sizes and offsets are 64-bit.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tolvane {

// An open file (POSIX descriptor); moves, closes on destruction.
class SandboxFile {
 public:
  SandboxFile() = default;
  ~SandboxFile() { Close(); }
  SandboxFile(SandboxFile&& o) noexcept : fd_(o.fd_), lastErrno_(o.lastErrno_), path_(std::move(o.path_)) {
    o.fd_ = -1;
  }
  SandboxFile& operator=(SandboxFile&& o) noexcept;
  SandboxFile(const SandboxFile&) = delete;
  SandboxFile& operator=(const SandboxFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // Writes everything at the current position; false (with `error`) on any failure.
  bool Write(const uint8_t* data, size_t size, std::string* error = nullptr);
  // The same at `offset`, leaving the position alone.
  bool WriteAt(int64_t offset, const uint8_t* data, size_t size, std::string* error = nullptr);
  // Reads up to `size` bytes at the current position; -1 on failure.
  int64_t Read(uint8_t* data, size_t size);
  // Reads exactly `size` bytes at `offset`; false on a failure or a short file.
  bool ReadAt(int64_t offset, uint8_t* data, size_t size);
  // Reserves disk space for `length` bytes (the file grows to at least that length), so a full
  // disk shows at once; where the file system cannot reserve, the file is only extended.
  bool Allocate(int64_t length, std::string* error = nullptr);
  // errno of the last failed Write, WriteAt or Allocate.
  int LastErrno() const { return lastErrno_; }
  // Whether a write failed for want of room (a full disk, a quota, a file-size limit), which
  // waiting does not mend.
  bool LastFailureWasNoRoom() const;
  bool Seek(int64_t offset);
  // Appends `length` bytes of `from`, read from `fromOffset`, at this file's position; inside the
  // kernel where it can, else through `buffer`. False (with `error`) on a failure or a short source.
  bool CopyFrom(SandboxFile& from, int64_t fromOffset, int64_t length, std::span<uint8_t> buffer,
                std::string* error = nullptr);
  bool Truncate(int64_t length);
  int64_t Length() const;  // -1 on failure
  void Close();

 private:
  friend class FileSandbox;
  SandboxFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  bool Failed(std::string* error, const char* what);
  int fd_ = -1;
  int lastErrno_ = 0;
  std::filesystem::path path_;
};

class FileSandbox {
 public:
  FileSandbox() = default;  // no root: every operation is refused
  explicit FileSandbox(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  bool HasRoot() const { return !root_.empty(); }
  // Whether `path` lies strictly inside the root (or is the root itself when `allowRoot`).
  bool Contains(const std::filesystem::path& path, bool allowRoot = false) const;

  // Length of a regular file; -1 when it does not exist, is not a regular file, or is outside.
  int64_t FileLength(const std::filesystem::path& path) const;
  bool Exists(const std::filesystem::path& path) const;
  bool IsDirectory(const std::filesystem::path& path) const;
  // Sum of the lengths of the regular files directly inside a directory (0 when absent).
  int64_t DirectoryFilesLength(const std::filesystem::path& dir) const;

  bool CreateDirectories(const std::filesystem::path& dir) const;
  // A missing file counts as removed.
  bool RemoveFile(const std::filesystem::path& path) const;
  // Removes a directory with its content; the root itself only when `allowRoot`.
  bool RemoveAll(const std::filesystem::path& path, bool allowRoot = false) const;
  // Replaces `to` when it exists.
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) const;

  SandboxFile OpenRead(const std::filesystem::path& path) const;
  // Creates when absent; the position is at the end (appends) or at 0 (read and write).
  SandboxFile OpenAppend(const std::filesystem::path& path) const;
  SandboxFile OpenReadWrite(const std::filesystem::path& path) const;

  // Whole-file forms. Writes go to a temporary file beside the target, then replace it.
  std::optional<std::string> ReadText(const std::filesystem::path& path, uint64_t limit = 64ull << 20) const;
  bool WriteAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) const;
  bool WriteAtomic(const std::filesystem::path& path, std::string_view text) const;
  // Last write time in nanoseconds since the epoch; nullopt when unknown.
  std::optional<int64_t> LastWriteNanos(const std::filesystem::path& path) const;

 private:
  bool Check(const std::filesystem::path& path, std::string_view what, bool allowRoot = false) const;
  SandboxFile Open(const std::filesystem::path& path, int flags, std::string_view what) const;

  std::filesystem::path root_;  // canonical
};

}  // namespace Tolvane
