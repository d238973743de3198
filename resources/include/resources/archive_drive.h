#pragma once
// The front to the package file system (platform/archivedrive): mounts, look-ups, the
// direct-file query and a byte stream over one entry. Main thread only.
//
// Names are UTF-8 throughout: single texts and name lists alike come back as the component's
// bytes, unchanged.
//
// Stream errors are exceptions of this layer (ArchiveDriveException); the readers built on it
// (bundle manager, configuration reader) catch them around their whole read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct ARCHIVEDRIVE_File;

namespace Tolvane {

enum class ArchiveDriveFileState : int32_t {
  DirectAccess = 0,  // stored uncompressed inside a real file: path and data offset returned
  NotExists = -1,
  Compressed = -2,   // readable through a stream only
};

enum class ArchiveDriveFileMode : int32_t { Read = 0, Write = 1, Append = 2 };

enum class SeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

class ArchiveDriveException : public std::runtime_error {
 public:
  // Carries the component's last error text (empty when it has none).
  ArchiveDriveException();
  explicit ArchiveDriveException(const std::string& message) : std::runtime_error(message) {}
};

// The growable text buffer that receives the real path of a direct-file query.
class TextBuffer {
 public:
  explicit TextBuffer(size_t capacity = 256) : capacity_(capacity) {}
  size_t Capacity() const { return capacity_; }
  void SetCapacity(size_t capacity) { capacity_ = capacity; }
  size_t Length() const { return text_.size(); }
  void Clear() { text_.clear(); }
  const std::string& ToString() const { return text_; }

 private:
  friend class ArchiveDrive;
  std::string text_;
  size_t capacity_;
};

// The native entry points' conversions.
class ArchiveDriveNative {
 public:
  ArchiveDriveNative() = delete;
  static constexpr const char* ARCHIVEDRIVE_DLLNAME = "archivedrive";
  // A native name list as strings in the native order (UTF-8 bytes kept), released at once.
  static std::vector<std::string> BytePPToArray(char** list);
  // The native text up to its terminating zero; nothing for a null pointer.
  static std::optional<std::string> PtrToStringUTF8(const char* text);
};

class ArchiveDrive {
 public:
  ArchiveDrive() = delete;

  // No caller reads these results.
  static bool Initialize();
  static bool Deinitialize();
  static bool IsInitialized();

  // Mounts a file, a byte range of one (offset, length; 0, 0: the whole file) or a directory.
  // Append false puts it in front of the search path.
  static bool AddToSearchPath(const std::string& NewDir, bool Append, uint32_t offset, uint32_t length,
                              const std::string& alias);
  static bool RemoveFromSearchPath(const std::string& OldDir, const std::string& alias);
  // The direct-file query: asks with RealFile's capacity, grows it once when the component needs
  // more, and leaves RealFile empty on any answer but DirectAccess. A second "too small" answer
  // comes back as its (positive) value.
  static ArchiveDriveFileState GetDirectFile(const std::string& Filename, TextBuffer& RealFile, uint64_t& Offset);
  static bool Exists(const std::string& Filename);
  static std::optional<std::string> GetRealDir(const std::string& Filename);
  static std::vector<std::string> EnumerateFiles(const std::string& Dirname);
  static std::vector<std::string> GetSearchPath();
  static bool IsDirectory(const std::string& Filename);
  static std::string GetLastError();
};

// A byte stream over one entry of the package file system.
class ArchiveDriveFileStream {
 public:
  // Opens the entry in the mode's way and sets the native buffer (0: unbuffered). Throws
  // ArchiveDriveException with the component's text when either fails.
  ArchiveDriveFileStream(const std::string& FileName, ArchiveDriveFileMode mode, uint64_t BufferSize = 0);
  ~ArchiveDriveFileStream();  // closes a handle still open; never throws
  ArchiveDriveFileStream(const ArchiveDriveFileStream&) = delete;
  ArchiveDriveFileStream& operator=(const ArchiveDriveFileStream&) = delete;

  bool CanRead() const { return true; }
  bool CanSeek() const { return true; }
  bool CanWrite() const { return true; }
  int64_t Length() const;
  int64_t Position() const;
  void SetPosition(int64_t value) { Seek(value, SeekOrigin::Begin); }
  // Only SeekOrigin::Begin; anything else throws before the component is asked.
  int64_t Seek(int64_t offset, SeekOrigin origin);
  // Reads up to `count` bytes into buffer[offset...]: fewer at the end of the entry, 0 there.
  int64_t Read(std::span<uint8_t> buffer, size_t offset, size_t count);
  void Write(std::span<const uint8_t> buffer, size_t offset, size_t count);
  void Flush();
  [[noreturn]] void SetLength(int64_t value);
  // A failing close throws and leaves the stream open.
  void Close();
  void Dispose() { Close(); }
  bool Closed() const { return closed_; }

 private:
  ARCHIVEDRIVE_File* Handle() const;
  ARCHIVEDRIVE_File* pHandle = nullptr;
  bool closed_ = false;
};

}  // namespace Tolvane
