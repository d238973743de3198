/*
 * Wraps the ARCHIVEDRIVE_ C interface in C++ types: archive search-path calls, file queries and a
 * byte stream over one open file. The path and query calls turn native integers into bools and
 * native text into owned strings, and report failure through their return value, leaving
 * GetLastError to explain it. The stream instead throws, in most cases with that same native error
 * text. It owns its handle from construction until Close or destruction, and its native operations
 * reach the handle through a check that the stream is still open.
 */
#include "resources/archive_drive.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform_archivedrive/archivedrive.h"

namespace Tolvane {

namespace {
constexpr size_t kMaxChunk = size_t{1} << 30;  // one native call moves at most this much
}  // namespace

// Takes its message from the native last error at the moment of construction, so build it right
// after the failing call, before another native call can replace that text.
ArchiveDriveException::ArchiveDriveException() : std::runtime_error(ArchiveDrive::GetLastError()) {}

// Copies entries up to the terminating null pointer, then releases the native list, so the caller
// must not use or free it afterwards. A null list gives an empty vector.
std::vector<std::string> ArchiveDriveNative::BytePPToArray(char** list) {
  std::vector<std::string> out;
  for (char** p = list; p && *p; ++p) out.emplace_back(*p);
  ARCHIVEDRIVE_freeList(list);
  return out;
}

std::optional<std::string> ArchiveDriveNative::PtrToStringUTF8(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

// Initialises only when needed, so a repeated call returns true without a second native init.
bool ArchiveDrive::Initialize() { return ARCHIVEDRIVE_isInit() != 0 || ARCHIVEDRIVE_init("") != 0; }

bool ArchiveDrive::Deinitialize() { return ARCHIVEDRIVE_isInit() == 0 || ARCHIVEDRIVE_deinit() != 0; }

bool ArchiveDrive::IsInitialized() { return ARCHIVEDRIVE_isInit() != 0; }

bool ArchiveDrive::AddToSearchPath(const std::string& NewDir, bool Append, uint32_t offset, uint32_t length,
                                   const std::string& alias) {
  return ARCHIVEDRIVE_addToSearchPath(NewDir.c_str(), Append ? 1 : 0, offset, length, alias.c_str()) != 0;
}

bool ArchiveDrive::RemoveFromSearchPath(const std::string& OldDir, const std::string& alias) {
  return ARCHIVEDRIVE_removeFromSearchPath(OldDir.c_str(), alias.c_str()) != 0;
}

// Asks once with the buffer's current capacity. A positive answer is taken as the capacity needed,
// and the question is repeated once: with capacity 16 and an answer of 300, the second call offers
// 300. The larger capacity stays in RealFile for later calls. On any result but direct access the
// text is left empty.
ArchiveDriveFileState ArchiveDrive::GetDirectFile(const std::string& Filename, TextBuffer& RealFile, uint64_t& Offset) {
  std::string& text = RealFile.text_;
  auto ask = [&] {
    // At least one byte is offered, and the upper bound keeps the cast to int32_t from
    // overflowing.
    size_t capacity = std::clamp<size_t>(RealFile.capacity_, 1, INT32_MAX);
    text.assign(capacity, '\0');
    return ARCHIVEDRIVE_getDirectFile(Filename.c_str(), text.data(), static_cast<int32_t>(capacity), &Offset);
  };
  text.clear();
  int32_t answer = ask();
  if (answer > 0) {
    RealFile.capacity_ = static_cast<size_t>(answer);
    answer = ask();
  }
  if (answer != 0) {
    text.clear();
    return static_cast<ArchiveDriveFileState>(answer);
  }
  // The string still has its full capacity of zero-filled bytes; cut it at the terminator.
  text.resize(std::strlen(text.c_str()));
  return ArchiveDriveFileState::DirectAccess;
}

bool ArchiveDrive::Exists(const std::string& Filename) { return ARCHIVEDRIVE_exists(Filename.c_str()) != 0; }

std::optional<std::string> ArchiveDrive::GetRealDir(const std::string& Filename) {
  return ArchiveDriveNative::PtrToStringUTF8(ARCHIVEDRIVE_getRealDir(Filename.c_str()));
}

std::vector<std::string> ArchiveDrive::EnumerateFiles(const std::string& Dirname) {
  return ArchiveDriveNative::BytePPToArray(ARCHIVEDRIVE_enumerateFiles(Dirname.c_str()));
}

std::vector<std::string> ArchiveDrive::GetSearchPath() {
  return ArchiveDriveNative::BytePPToArray(ARCHIVEDRIVE_getSearchPath());
}

bool ArchiveDrive::IsDirectory(const std::string& Filename) { return ARCHIVEDRIVE_isDirectory(Filename.c_str()) != 0; }

std::string ArchiveDrive::GetLastError() {
  return ArchiveDriveNative::PtrToStringUTF8(ARCHIVEDRIVE_getLastError()).value_or(std::string());
}

// ---------------------------------------------------------------------------------------------

ArchiveDriveFileStream::ArchiveDriveFileStream(const std::string& FileName, ArchiveDriveFileMode mode,
                                               uint64_t BufferSize) {
  switch (mode) {
    case ArchiveDriveFileMode::Read: pHandle = ARCHIVEDRIVE_openRead(FileName.c_str()); break;
    case ArchiveDriveFileMode::Write: pHandle = ARCHIVEDRIVE_openWrite(FileName.c_str()); break;
    case ArchiveDriveFileMode::Append: pHandle = ARCHIVEDRIVE_openAppend(FileName.c_str()); break;
    default: throw ArchiveDriveException("Invalid FileMode specified");
  }
  if (!pHandle) throw ArchiveDriveException();
  if (!ARCHIVEDRIVE_setBuffer(pHandle, BufferSize)) {
    // The error is captured before closing, since the close may change it. The destructor does not
    // run when a constructor throws, so the handle must be released here.
    ArchiveDriveException failure;
    ARCHIVEDRIVE_close(pHandle);
    pHandle = nullptr;
    throw failure;
  }
}

ArchiveDriveFileStream::~ArchiveDriveFileStream() {
  if (pHandle && !closed_) ARCHIVEDRIVE_close(pHandle);
}

ARCHIVEDRIVE_File* ArchiveDriveFileStream::Handle() const {
  if (closed_ || !pHandle) throw ArchiveDriveException("The stream is closed");
  return pHandle;
}

int64_t ArchiveDriveFileStream::Length() const {
  int64_t n = ARCHIVEDRIVE_fileLength(Handle());
  if (n == -1) throw ArchiveDriveException();
  return n;
}

int64_t ArchiveDriveFileStream::Position() const {
  int64_t n = ARCHIVEDRIVE_tell(Handle());
  if (n == -1) throw ArchiveDriveException();
  return n;
}

int64_t ArchiveDriveFileStream::Seek(int64_t offset, SeekOrigin origin) {
  if (origin != SeekOrigin::Begin) throw ArchiveDriveException("Only seek origin of \"Begin\" is supported");
  // The sign is tested first because a negative offset would become a huge unsigned position in
  // the cast.
  if (offset < 0 || !ARCHIVEDRIVE_seek(Handle(), static_cast<uint64_t>(offset))) throw ArchiveDriveException();
  return offset;
}

int64_t ArchiveDriveFileStream::Read(std::span<uint8_t> buffer, size_t offset, size_t count) {
  // Subtracting instead of adding offset and count avoids overflow, and the first test keeps the
  // subtraction from wrapping. With 10 bytes and offset 8, a count of 3 exceeds the 2 left and
  // throws.
  if (offset > buffer.size() || count > buffer.size() - offset)
    throw std::out_of_range("ArchiveDriveFileStream::Read past the buffer");
  ARCHIVEDRIVE_File* h = Handle();
  int64_t total = 0;
  while (count > 0) {
    const auto n = static_cast<uint32_t>(std::min(count, kMaxChunk));
    int64_t got = ARCHIVEDRIVE_read(h, buffer.data() + offset, 1, n);
    if (got == -1) throw ArchiveDriveException();
    total += got;
    // A short chunk ends the read, so the result may be less than count; callers must use the
    // returned length.
    if (got < n) break;
    offset += n;
    count -= n;
  }
  return total;
}

void ArchiveDriveFileStream::Write(std::span<const uint8_t> buffer, size_t offset, size_t count) {
  if (offset > buffer.size() || count > buffer.size() - offset)
    throw std::out_of_range("ArchiveDriveFileStream::Write past the buffer");
  ARCHIVEDRIVE_File* h = Handle();
  while (count > 0) {
    const auto n = static_cast<uint32_t>(std::min(count, kMaxChunk));
    if (ARCHIVEDRIVE_write(h, buffer.data() + offset, 1, n) == -1) throw ArchiveDriveException();
    offset += n;
    count -= n;
  }
}

void ArchiveDriveFileStream::Flush() {
  if (!ARCHIVEDRIVE_flush(Handle())) throw ArchiveDriveException();
}

void ArchiveDriveFileStream::SetLength(int64_t) {
  throw std::logic_error("SetLength method not supported in ArchiveDriveFileStream objects.");
}

void ArchiveDriveFileStream::Close() {
  if (closed_ || !pHandle) return;
  if (!ARCHIVEDRIVE_close(pHandle)) throw ArchiveDriveException();
  // Set only after a successful close, so after a failure a later Close or the destructor tries
  // again.
  closed_ = true;
}

}  // namespace Tolvane
