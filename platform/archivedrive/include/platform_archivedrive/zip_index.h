#pragma once
// The archive reader under the package file system: a validated, immutable index of one zip
// archive read through minizip from a random-access byte source, and readers of its entries.
// Shared by the file system, the packer and the fuzz target. Safe to read from any thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace archivedrive {

// Random-access bytes [0, Size()). ReadAt answers the count read (short only at the end or on an
// I/O error), or -1 on an error. Must be callable from several threads at once.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  virtual int64_t ReadAt(uint64_t offset, void* dst, size_t n) const = 0;
};

// A window [offset, offset + length) of a real file, kept open for the source's lifetime.
class FileSource final : public ByteSource {
 public:
  // length 0 reaches to the end of the file. Fails (null, error set) when the file cannot be
  // opened or the window does not lie inside it.
  static std::shared_ptr<FileSource> Open(const std::filesystem::path& path, uint64_t offset,
                                          uint64_t length, std::string* error);
  ~FileSource() override;
  uint64_t Size() const override { return size_; }
  int64_t ReadAt(uint64_t offset, void* dst, size_t n) const override;
  uint64_t base() const { return base_; }

 private:
  FileSource(int fd, uint64_t base, uint64_t size) : fd_(fd), base_(base), size_(size) {}
  int fd_;
  uint64_t base_;
  uint64_t size_;
};

// Bytes in memory (not copied: the caller keeps them alive).
class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  int64_t ReadAt(uint64_t offset, void* dst, size_t n) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

enum class Method : uint16_t { Stored = 0, Deflated = 8 };

struct ZipEntry {
  std::string name;          // validated UTF-8, '/'-separated, no trailing '/'
  Method method = Method::Stored;
  uint64_t compressedSize = 0;
  uint64_t size = 0;         // uncompressed
  uint32_t crc = 0;
  uint64_t dataOffset = 0;   // first data byte, from the start of the source
  uint64_t centralPos = 0;   // where minizip finds the entry again
  uint64_t fileNumber = 0;
};

// Sequential or random reads of one entry's uncompressed bytes.
class EntryReader {
 public:
  virtual ~EntryReader() = default;
  virtual uint64_t Length() const = 0;
  // Reads up to n bytes at pos (0 at or past the end); -1 and *error on a corrupt or
  // unreadable entry.
  virtual int64_t ReadAt(uint64_t pos, void* dst, size_t n, std::string* error) = 0;
};

class ZipIndex : public std::enable_shared_from_this<ZipIndex> {
 public:
  // Limits that keep a hostile archive from costing unbounded memory or time.
  static constexpr size_t kMaxEntries = size_t{1} << 22;
  static constexpr size_t kMaxNameBytes = 4096;

  // Reads and validates the central directory, every local header and every entry range. A
  // corrupt, truncated or hostile archive gives null and a reason in *error.
  static std::shared_ptr<const ZipIndex> Build(std::shared_ptr<const ByteSource> source,
                                               std::string* error);

  const ZipEntry* Find(std::string_view name) const;
  bool IsDirectory(std::string_view name) const;  // "" is the root
  // Sorted names directly inside a directory, or null when it is none.
  const std::vector<std::string>* Children(std::string_view dir) const;
  const std::vector<ZipEntry>& entries() const { return entries_; }
  const ByteSource& source() const { return *source_; }

  std::unique_ptr<EntryReader> Open(const ZipEntry& entry, std::string* error) const;

  // minizip handles over the source, kept for reuse: opening one scans the archive's end.
  void* AcquireHandle() const;
  void ReleaseHandle(void* handle) const;
  ~ZipIndex();

 private:
  ZipIndex() = default;
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::shared_ptr<const ByteSource> source_;
  std::vector<ZipEntry> entries_;
  // Open addressing over entries_: (hash tag << 32) | (index + 1), 0 for a free slot. One
  // probe usually touches one slot and the matching entry only.
  bool Insert(size_t index);
  std::vector<uint64_t> slots_;
  uint64_t mask_ = 0;
  std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> dirs_;
  mutable std::mutex poolMutex_;
  mutable std::vector<void*> pool_;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view s);

// Checks an archive entry name: UTF-8, relative, '/'-separated, no empty, "." or ".."
// components, no '\\', no control characters, no drive prefix. A trailing '/' (directory entry)
// is allowed when allowDirectory. On failure answers false with a reason.
bool ValidateEntryName(std::string_view name, bool allowDirectory, std::string* error);

// Normalises a path asked of the file system: leading, trailing and repeated '/' are dropped;
// "." and ".." components and bad UTF-8 are refused. "" is the root.
bool NormaliseQuery(std::string_view in, std::string* out, std::string* error);

}  // namespace archivedrive
