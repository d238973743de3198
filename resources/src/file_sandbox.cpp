/*
 * Confines file work to one root directory. Paths are made canonical, with links resolved, and
 * compared with the root before the file system is changed or read through them; refused changes
 * and opens are logged, while plain queries just answer as if nothing were there. Opening gives a
 * SandboxFile, which owns the descriptor, retries interrupted reads and writes, and is simply not
 * open after a failure. WriteAtomic combines these parts to replace a file in one step.
 */
#include "resources/file_sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#include "core/logger.h"

namespace fs = std::filesystem;

namespace Tolvane {
namespace {

// Must be called before anything else can change errno.
std::string ErrnoText() { return std::strerror(errno); }

std::optional<fs::path> Canonical(const fs::path& p) {
  const std::string& s = p.native();
  // System calls stop at a zero byte, so a path containing one would be opened under a different
  // name than the one checked.
  if (s.empty() || s.find('\0') != std::string::npos) return std::nullopt;
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return std::nullopt;
  // Resolves links in the part that exists and keeps the rest, so a file that is yet to be created
  // can be checked too.
  fs::path c = fs::weakly_canonical(abs, ec);
  if (ec) return std::nullopt;
  return c.lexically_normal();
}

std::vector<fs::path> Components(const fs::path& p) {
  std::vector<fs::path> out;
  for (const auto& c : p)
    if (!c.empty()) out.push_back(c);  // a trailing separator gives an empty one
  return out;
}

// Whether `inner` is `outer` or lies below it, compared component by component.
bool IsUnder(const fs::path& inner, const fs::path& outer, bool* same) {
  // A comparison of plain text would accept /data/app2 as lying below /data/app; by components,
  // app2 and app differ.
  const auto in = Components(inner), out = Components(outer);
  if (in.size() < out.size()) return false;
  for (size_t i = 0; i < out.size(); ++i)
    if (in[i] != out[i]) return false;
  *same = in.size() == out.size();
  return true;
}

}  // namespace

// ---- SandboxFile ----

SandboxFile& SandboxFile::operator=(SandboxFile&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    lastErrno_ = o.lastErrno_;
    path_ = std::move(o.path_);
    // The descriptor has changed hands; without this both objects would close it.
    o.fd_ = -1;
  }
  return *this;
}

bool SandboxFile::Write(const uint8_t* data, size_t size, std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "file not open";
    return false;
  }
  while (size > 0) {
    // The system may take fewer bytes than asked: if 60 of 100 are written, the next round offers
    // the remaining 40.
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(error, "write");
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Call it directly after the failed system call, since it reads errno. The result is always false,
// so callers can return it as their own.
bool SandboxFile::Failed(std::string* error, const char* what) {
  lastErrno_ = errno;
  if (error) *error = std::string("cannot ") + what + " " + path_.string() + ": " + ErrnoText();
  return false;
}

bool SandboxFile::LastFailureWasNoRoom() const {
  // Covers a full disk, a used-up quota and the file size limit. A later success does not reset
  // the stored error, so ask only right after a failure.
  return lastErrno_ == ENOSPC || lastErrno_ == EDQUOT || lastErrno_ == EFBIG;
}

bool SandboxFile::WriteAt(int64_t offset, const uint8_t* data, size_t size, std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "file not open";
    return false;
  }
  while (size > 0) {
    // Leaves the file position alone, so it does not disturb a Write that continues from there.
    const ssize_t n = ::pwrite(fd_, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(error, "write");
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool SandboxFile::ReadAt(int64_t offset, uint8_t* data, size_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    const ssize_t n = ::pread(fd_, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    // The end of the file counts as failure: the caller gets all the bytes asked for or false, and
    // the buffer may then be partly filled.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool SandboxFile::Allocate(int64_t length, std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "file not open";
    return false;
  }
  if (length <= 0) return true;
  for (;;) {
    // Reserves real blocks and grows a shorter file, but never shrinks a longer one.
    if (::fallocate(fd_, 0, 0, length) == 0) return true;
    if (errno == EINTR) continue;
    // Only a file system that cannot reserve space goes on to the fallback; a full disk, for
    // instance, is reported at once.
    if (errno != EOPNOTSUPP && errno != ENOSYS) return Failed(error, "reserve space for");
    break;
  }
  // The length test keeps ftruncate from cutting a longer file. Growing this way reserves nothing,
  // so a later write can still run out of room.
  if (Length() >= length || ::ftruncate(fd_, length) == 0) return true;
  return Failed(error, "extend");
}

int64_t SandboxFile::Read(uint8_t* data, size_t size) {
  if (fd_ < 0) return -1;
  for (;;) {
    const ssize_t n = ::read(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    // May be fewer bytes than asked; 0 is the end of the file and -1 a failure.
    return n;
  }
}

bool SandboxFile::CopyFrom(SandboxFile& from, int64_t fromOffset, int64_t length, std::span<uint8_t> buffer,
                           std::string* error) {
  if (fd_ < 0 || from.fd_ < 0) {
    if (error) *error = "file not open";
    return false;
  }
  // Both ways of copying advance this offset and write at the current position of this file, so a
  // switch to the buffer halfway carries on where the kernel stopped.
  loff_t in = fromOffset;
  bool kernel = true;
  while (length > 0) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(from.fd_, &in, fd_, nullptr, static_cast<size_t>(length), 0);
      if (n > 0) {
        length -= n;
        continue;
      }
      if (n == 0) break;  // the source ended early
      if (errno == EINTR) continue;
      // These errors mean that the kernel cannot copy between these two files, not that the copy
      // is impossible; any other one ends it.
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
        if (error) *error = "cannot copy " + from.path_.string() + " to " + path_.string() + ": " + ErrnoText();
        return false;
      }
      kernel = false;  // this file system cannot: copy through the buffer
    }
    // The buffer needs at least one byte, or this reads nothing and the copy ends as if the source
    // were too short.
    const ssize_t n = ::pread(from.fd_, buffer.data(), std::min<size_t>(buffer.size(), static_cast<size_t>(length)), in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!Write(buffer.data(), static_cast<size_t>(n), error)) return false;
    in += n;
    length -= n;
  }
  if (length > 0) {
    if (error) *error = from.path_.string() + " is shorter than expected";
    return false;
  }
  return true;
}

bool SandboxFile::Seek(int64_t offset) { return fd_ >= 0 && ::lseek(fd_, offset, SEEK_SET) == offset; }

bool SandboxFile::Truncate(int64_t length) { return fd_ >= 0 && ::ftruncate(fd_, length) == 0; }

int64_t SandboxFile::Length() const {
  struct stat st {};
  // Asks the open descriptor rather than the path, so a rename in the meantime makes no
  // difference.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

void SandboxFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second Close do nothing instead of closing a descriptor number that may by then belong
  // to another file.
  fd_ = -1;
}

// ---- FileSandbox ----

FileSandbox::FileSandbox(fs::path root) {
  // If the root cannot be resolved it stays empty, and Contains then refuses every path.
  if (auto c = Canonical(root)) root_ = *c;
}

bool FileSandbox::Contains(const fs::path& path, bool allowRoot) const {
  if (root_.empty()) return false;
  const auto c = Canonical(path);
  if (!c) return false;
  bool same = false;
  if (!IsUnder(*c, root_, &same)) return false;
  // The root itself passes only on request, so an ordinary delete or rename cannot hit the whole
  // directory.
  return allowRoot || !same;
}

bool FileSandbox::Check(const fs::path& path, std::string_view what, bool allowRoot) const {
  if (Contains(path, allowRoot)) return true;
  Logger::LogError("[FileSandbox] Refused to " + std::string(what) + " " + path.string() + ": outside " +
                   (root_.empty() ? std::string("(no data directory)") : root_.string()));
  return false;
}

int64_t FileSandbox::FileLength(const fs::path& path) const {
  if (!Contains(path)) return -1;
  std::error_code ec;
  // Directories, missing files and paths outside the root all give -1, which keeps them apart from
  // an empty file with length 0.
  if (!fs::is_regular_file(path, ec)) return -1;
  const auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

bool FileSandbox::Exists(const fs::path& path) const {
  std::error_code ec;
  return Contains(path, true) && fs::exists(path, ec);
}

bool FileSandbox::IsDirectory(const fs::path& path) const {
  std::error_code ec;
  return Contains(path, true) && fs::is_directory(path, ec);
}

int64_t FileSandbox::DirectoryFilesLength(const fs::path& dir) const {
  if (!IsDirectory(dir)) return 0;
  std::error_code ec;
  int64_t sum = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code lets one unreadable entry be skipped, while an error in ec ends the
    // walk with the sum so far. Subdirectories are not entered.
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    const auto n = it->file_size(e2);
    if (!e2) sum += static_cast<int64_t>(n);
  }
  return sum;
}

bool FileSandbox::CreateDirectories(const fs::path& dir) const {
  if (!Check(dir, "create directory", true)) return false;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // A directory that already exists counts as success.
  if (ec || !fs::is_directory(dir, ec)) {
    Logger::LogException(std::make_exception_ptr(
        std::runtime_error("cannot create directory " + dir.string() + ": " + ec.message())));
    return false;
  }
  return true;
}

bool FileSandbox::RemoveFile(const fs::path& path) const {
  if (!Check(path, "delete")) return false;
  std::error_code ec;
  // Looks at the entry itself without following a link, so a link to a directory can be deleted
  // but a directory cannot.
  if (fs::is_directory(fs::symlink_status(path, ec))) return false;
  // A file that is already gone sets no error, so the result is true: afterwards nothing is there.
  fs::remove(path, ec);
  if (ec) {
    Logger::LogError("[FileSandbox] Cannot delete " + path.string() + ": " + ec.message());
    return false;
  }
  return true;
}

bool FileSandbox::RemoveAll(const fs::path& path, bool allowRoot) const {
  if (!Check(path, "delete", allowRoot)) return false;
  std::error_code ec;
  // Links inside the tree are removed themselves and not followed. A missing path is no error.
  fs::remove_all(path, ec);
  if (ec) {
    Logger::LogException(
        std::make_exception_ptr(std::runtime_error("cannot delete " + path.string() + ": " + ec.message())));
    return false;
  }
  return true;
}

bool FileSandbox::Rename(const fs::path& from, const fs::path& to) const {
  // Both ends are checked, since a move could otherwise carry a file out of the root or overwrite
  // one outside it.
  if (!Check(from, "move") || !Check(to, "replace")) return false;
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    Logger::LogError("[FileSandbox] Cannot move " + from.string() + " to " + to.string() + ": " + ec.message());
    return false;
  }
  return true;
}

SandboxFile FileSandbox::Open(const fs::path& path, int flags, std::string_view what) const {
  if (!Check(path, what)) return {};
  int fd = -1;
  do {
    // O_CLOEXEC keeps the descriptor from programs started later. The mode matters only when the
    // flags create the file.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {};
  struct stat st {};
  // Only regular files are handed out. Asking the descriptor tests the very file that was opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};
  }
  return SandboxFile(fd, path);
}

SandboxFile FileSandbox::OpenRead(const fs::path& path) const { return Open(path, O_RDONLY, "read"); }

SandboxFile FileSandbox::OpenAppend(const fs::path& path) const {
  SandboxFile f = Open(path, O_WRONLY | O_CREAT, "write");
  // Moves to the end once instead of using O_APPEND, with which Linux would ignore the offset
  // given to pwrite in WriteAt.
  if (f.IsOpen() && ::lseek(f.fd_, 0, SEEK_END) < 0) f.Close();
  return f;
}

// Existing content is kept, as there is no O_TRUNC.
SandboxFile FileSandbox::OpenReadWrite(const fs::path& path) const { return Open(path, O_RDWR | O_CREAT, "write"); }

std::optional<std::string> FileSandbox::ReadText(const fs::path& path, uint64_t limit) const {
  SandboxFile f = OpenRead(path);
  if (!f.IsOpen()) return std::nullopt;
  const int64_t len = f.Length();
  // Tested before the memory is allocated, so the limit also bounds that.
  if (len < 0 || static_cast<uint64_t>(len) > limit) return std::nullopt;
  std::string out(static_cast<size_t>(len), '\0');
  size_t got = 0;
  while (got < out.size()) {
    const int64_t n = f.Read(reinterpret_cast<uint8_t*>(out.data()) + got, out.size() - got);
    // A file that became shorter while being read gives no text rather than a partial one.
    if (n <= 0) return std::nullopt;
    got += static_cast<size_t>(n);
  }
  return out;
}

bool FileSandbox::WriteAtomic(const fs::path& path, std::span<const uint8_t> bytes) const {
  if (!Check(path, "write")) return false;
  // One generator per thread needs no lock, and the random number keeps writers of the same path
  // from sharing a temporary file.
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  // The temporary file lies beside the target, so the rename stays within one directory.
  fs::path tmp = path;
  tmp += ".w" + std::to_string(gen() % 1000000000ull) + ".tmp";
  SandboxFile f = Open(tmp, O_WRONLY | O_CREAT | O_TRUNC, "write");
  std::string error;
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete content.
  bool ok = f.IsOpen() && f.Write(bytes.data(), bytes.size(), &error) && ::fsync(f.fd_) == 0;
  f.Close();
  if (ok) ok = Rename(tmp, path);
  if (!ok) {
    std::error_code ec;
    // After a failed write or rename the target is as it was before, and only the temporary file
    // has to go.
    fs::remove(tmp, ec);
    Logger::LogException(std::make_exception_ptr(std::runtime_error(
        "cannot write " + path.string() + (error.empty() ? std::string() : ": " + error))));
  }
  return ok;
}

bool FileSandbox::WriteAtomic(const fs::path& path, std::string_view text) const {
  return WriteAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<int64_t> FileSandbox::LastWriteNanos(const fs::path& path) const {
  if (!Contains(path)) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace Tolvane
