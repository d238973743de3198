// The package file systems behind the C API in archivedrive.h: one per world, and one for code
// that runs without a world.
#include "platform_archivedrive/archivedrive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/console.h"
#include "engine/world.h"
#include "platform_archivedrive/zip_index.h"

namespace fs = std::filesystem;
using archivedrive::EntryReader;
using archivedrive::ZipEntry;
using archivedrive::ZipIndex;

namespace {

// 64 MiB, or 67108864 bytes; the largest buffer SetBuffer accepts for one handle.
constexpr uint64_t kMaxBuffer = uint64_t{64} << 20;

// Kept per thread, so a failure on one thread does not replace the text another is about to read.
// A successful call does not clear it.
thread_local std::string t_lastError;
thread_local std::string t_realDir;

// Returns false so that a failure is recorded and returned in one statement: the false becomes 0
// in the int functions, and a following ", nullptr" or ", -1" gives the other failure values.
bool SetError(std::string text) {
  t_lastError = std::move(text);
  return false;
}

// Path key that names the same file however it was spelled (relative, "./", trailing '/').
std::string PathKey(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(fs::path(path), ec);
  if (ec) abs = fs::path(path);
  // Works on the text alone and does not resolve symbolic links. With /srv as the current
  // directory, "data/./packs/" becomes "/srv/data/packs/" here, and the loop below drops the last
  // slash.
  std::string key = abs.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// Shared as const once it is in a search path, so a look-up result or a copied list can go on
// using a mount after it was removed.
struct Mount {
  std::string path;   // as given
  std::string key;    // PathKey(path)
  std::string alias;
  // The range as the caller asked for it, with 0 and 0 for the whole file. Repeat mounts are
  // compared with it, and getDirectFile adds the offset to an entry's own.
  uint32_t offset = 0;
  uint32_t length = 0;
  std::shared_ptr<const ZipIndex> archive;  // null for a directory
};

// What a look-up found: a zip entry, a real file of a directory mount, or a directory.
struct Found {
  // Must be held as long as entry is used, because entry points into the index this mount owns.
  std::shared_ptr<const Mount> mount;
  const ZipEntry* entry = nullptr;
  bool directory = false;
  std::string realFile;  // for a directory mount
};

// State of one open file: a zip entry read through reader, or a real file behind fd. The methods
// take no lock themselves; the caller holds mutex around each call. Reads pass an absolute
// position to the source, while writes go to the descriptor's own offset, which is why only the
// write side has to keep the two in step.
class FileHandle {
 public:
  std::mutex mutex;
  // Read side.
  std::unique_ptr<EntryReader> reader;
  int fd = -1;  // a real file: read side of a directory mount, or the write side
  bool writing = false;
  // The position the caller sees. While writing it counts the pending bytes too, so the
  // descriptor's offset lags behind it by buf.size().
  uint64_t pos = 0;
  uint64_t bufCap = 0;
  std::vector<char> buf;  // read: cached bytes from bufStart; write: pending bytes at pos - size
  uint64_t bufStart = 0;

  // Closes without flushing, so pending writes must be flushed before the last reference goes;
  // ARCHIVEDRIVE_close and CloseAll do so. A call still running holds a reference and keeps the
  // descriptor open until it returns.
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }

  int64_t Length() {
    if (reader) return static_cast<int64_t>(reader->Length());
    // Pending bytes are not in the file yet, and fstat would miss them.
    if (writing && !Flush()) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return SetError(std::string("cannot stat file: ") + std::strerror(errno)), -1;
    return static_cast<int64_t>(st.st_size);
  }

  // Raw read at an absolute position, no buffering.
  int64_t RawRead(uint64_t at, char* dst, size_t n) {
    if (reader) {
      std::string why;
      int64_t r = reader->ReadAt(at, dst, n, &why);
      if (r < 0) SetError(why);
      return r;
    }
    size_t done = 0;
    // pread may deliver less than asked, so the loop goes on until n bytes are read or a 0 marks
    // the end of the file. A read interrupted by a signal is tried again.
    while (done < n) {
      ssize_t r = ::pread(fd, dst + done, n - done, static_cast<off_t>(at + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        SetError(std::string("read failed: ") + std::strerror(errno));
        return -1;
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
  }

  // Each round either copies from the cache, reads directly into dst, or refills the cache and
  // goes round again. With a 4096-byte buffer, a first read of 100 bytes at 0 caches up to 4096
  // and copies 100; the next 100 come from memory.
  int64_t Read(char* dst, uint64_t n) {
    if (writing) return SetError("file is open for writing"), -1;
    uint64_t done = 0;
    while (done < n) {
      const uint64_t at = pos + done;
      // The window test is what makes a cached block usable after a seek: a position inside it is
      // served from memory, one outside leads to a new read.
      if (!buf.empty() && at >= bufStart && at < bufStart + buf.size()) {
        const uint64_t take = std::min<uint64_t>(n - done, bufStart + buf.size() - at);
        std::memcpy(dst + done, buf.data() + (at - bufStart), take);
        done += take;
        continue;
      }
      const uint64_t want = n - done;
      // A request at least as large as the buffer gains nothing from it and goes straight to dst,
      // at most 1 GiB per call; the loop fetches the rest.
      if (bufCap == 0 || want >= bufCap) {
        int64_t r = RawRead(at, dst + done, static_cast<size_t>(std::min<uint64_t>(want, size_t{1} << 30)));
        if (r < 0) return -1;
        if (r == 0) break;
        done += static_cast<uint64_t>(r);
        continue;
      }
      buf.resize(static_cast<size_t>(bufCap));
      int64_t r = RawRead(at, buf.data(), buf.size());
      if (r < 0) {
        // The buffer was already resized for the read, so its contents must not pass for cached
        // data.
        buf.clear();
        return -1;
      }
      // Cut down to the bytes really read, so the window test does not serve the unused tail at
      // the end of the file.
      buf.resize(static_cast<size_t>(r));
      bufStart = at;
      if (r == 0) break;
    }
    // Moved only on success: a read that fails part way leaves the position where it was.
    pos += done;
    return static_cast<int64_t>(done);
  }

  // Writes at the descriptor's current offset, carrying on after short writes and after
  // interruption by a signal.
  bool WriteAll(const char* src, size_t n) {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::write(fd, src + done, n - done);
      if (r < 0) {
        if (errno == EINTR) continue;
        return SetError(std::string("write failed: ") + std::strerror(errno));
      }
      done += static_cast<size_t>(r);
    }
    return true;
  }

  bool Flush() {
    // Nothing to do counts as success, so callers may flush a read handle as well.
    if (!writing || buf.empty()) return true;
    if (!WriteAll(buf.data(), buf.size())) return false;
    buf.clear();
    return true;
  }

  int64_t Write(const char* src, uint64_t n) {
    if (!writing) return SetError("file is open for reading"), -1;
    // Large writes skip the buffer, but what is pending goes out first to keep the bytes in order.
    if (bufCap == 0 || n >= bufCap) {
      if (!Flush() || !WriteAll(src, static_cast<size_t>(n))) return -1;
    } else {
      // Keeps pending bytes within bufCap. With a buffer of 8 and 6 bytes pending, a write of 4
      // would make 10, so the 6 are flushed and the 4 become the new contents.
      if (buf.size() + n > bufCap && !Flush()) return -1;
      buf.insert(buf.end(), src, src + n);
    }
    pos += n;
    return static_cast<int64_t>(n);
  }

  bool Seek(uint64_t to) {
    if (writing) {
      // Pending bytes belong at the old position and have to be written before the offset moves.
      if (!Flush()) return false;
      // Compared before the cast, as a larger value does not fit the signed off_t. Unlike a read
      // handle, a write handle may move past the end.
      if (to > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
          ::lseek(fd, static_cast<off_t>(to), SEEK_SET) < 0)
        return SetError("seek failed");
      pos = to;
      return true;
    }
    const int64_t len = Length();
    if (len < 0) return false;
    // The end itself is allowed; a read from there gives 0 bytes. No lseek is needed below, since
    // reads are given their position.
    if (to > static_cast<uint64_t>(len)) return SetError("seek past the end of the file");
    pos = to;
    return true;
  }

  bool SetBuffer(uint64_t size) {
    if (size > kMaxBuffer) return SetError("buffer size " + std::to_string(size) + " is too large");
    if (writing) {
      if (!Flush()) return false;
    } else {
      // Only cached bytes are dropped. pos is tracked apart from the cache, so the next read
      // continues at the same place.
      buf.clear();
    }
    bufCap = size;
    if (writing) buf.reserve(static_cast<size_t>(size));
    return true;
  }
};

// One file system: a world's, or the one of code that runs without a world (tools, tests).
struct Drive {
  // Guards the fields below. Where locks nest, this one is taken first, then the handle table's or
  // a file's; keep that order in new code to avoid a deadlock.
  std::mutex mutex;
  bool initialised = false;
  std::vector<std::shared_ptr<const Mount>> searchPath;  // front first
  std::string writeDir;
};

// Open handles are one table for every drive, as a process's file descriptors are: a handle
// works from any thread, and one drive's handle id never names another drive's file.
struct OpenFile {
  std::shared_ptr<FileHandle> file;
  // Compared by address in CloseAll to pick out a drive's files, and not dereferenced there.
  const Drive* owner = nullptr;
};
struct Handles {
  std::mutex mutex;
  std::unordered_map<uint64_t, OpenFile> open;
  // Starts at 1, so a null handle, which converts to 0, is never found in the table.
  uint64_t next = 1;  // ids are never reused
};
Handles& H() {
  static Handles h;
  return h;
}

// Its mutex covers finding, adding and removing drives. It is released before a drive's own lock
// is taken, so work on one drive does not hold up finding another.
struct Drives {
  std::mutex mutex;
  std::unordered_map<const engine::World*, std::shared_ptr<Drive>> ofWorld;
  std::shared_ptr<Drive> noWorld = std::make_shared<Drive>();
};
Drives& D() {
  static Drives d;
  return d;
}

// The drive of the calling thread's world (the one a worker serves included), or the one of
// code without a world; null when that world has not started its file system.
std::shared_ptr<Drive> CurrentDrive() {
  const engine::World* world = engine::World::TryCurrent();
  auto& d = D();
  std::lock_guard lock(d.mutex);
  if (!world) return d.noWorld;
  auto it = d.ofWorld.find(world);
  return it == d.ofWorld.end() ? nullptr : it->second;
}

// Closes the drive's handles and removes its mounts. Call with the drive's lock held.
void CloseAll(Drive& drive) {
  // Files are collected under the table lock but flushed after it is released, so slow disk writes
  // here do not block handle look-ups of other drives.
  std::vector<std::shared_ptr<FileHandle>> files;
  {
    auto& h = H();
    std::lock_guard lock(h.mutex);
    for (auto it = h.open.begin(); it != h.open.end();) {
      if (it->second.owner == &drive) {
        files.push_back(std::move(it->second.file));
        it = h.open.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& f : files) {
    // Waits for a call in progress on this file. The handle is already out of the table, so a
    // failed flush does not keep it open.
    std::lock_guard lock(f->mutex);
    f->Flush();
  }
  drive.searchPath.clear();
  drive.writeDir.clear();
}

// A world's end is its file system's end: what it mounted and opened goes with it.
void ForgetWorld(const engine::World* world) {
  std::shared_ptr<Drive> drive;
  {
    auto& d = D();
    std::lock_guard lock(d.mutex);
    auto it = d.ofWorld.find(world);
    if (it == d.ofWorld.end()) return;
    // Taken out of the map first, so new calls no longer find it. A thread that already holds the
    // drive sees initialised as false once it gets the lock.
    drive = std::move(it->second);
    d.ofWorld.erase(it);
  }
  std::lock_guard lock(drive->mutex);
  CloseAll(*drive);
  drive->initialised = false;
}

// The drive to start: the calling world's (made on its own thread), or the one without a world.
std::shared_ptr<Drive> DriveToStart() {
  engine::World* world = engine::World::TryCurrent();
  auto& d = D();
  {
    std::lock_guard lock(d.mutex);
    if (!world) return d.noWorld;
    auto it = d.ofWorld.find(world);
    // A drive stays in the map after a deinit, so starting again reuses it and no second OnReset
    // callback is registered.
    if (it != d.ofWorld.end()) return it->second;
  }
  // Only the world's own thread may tie a drive to its end; a world that is ending gets none,
  // since nothing would remove it.
  if (!engine::World::IsMainThread()) return SetError("the file system starts on its world's own thread"), nullptr;
  if (world->shutdownToken().stop_requested()) return SetError("the file system cannot start while its world ends"), nullptr;
  auto drive = std::make_shared<Drive>();
  {
    std::lock_guard lock(d.mutex);
    // The map was unlocked since the search above, but only the world's own thread gets this far,
    // so no other thread can have added a drive for it in between.
    d.ofWorld.emplace(world, drive);
  }
  // The pointer serves as the map key in ForgetWorld.
  world->OnReset([world] { ForgetWorld(world); });
  return drive;
}

// The current drive, started; null with the error set otherwise. The lock is taken for the
// caller.
std::shared_ptr<Drive> Started(std::unique_lock<std::mutex>* lock) {
  auto drive = CurrentDrive();
  if (!drive) return SetError("file system is not initialised"), nullptr;
  *lock = std::unique_lock(drive->mutex);
  // Read under the drive's lock, so the answer holds for as long as the caller keeps that lock.
  if (!drive->initialised) {
    // On failure the caller gets its lock object back unlocked.
    lock->unlock();
    return SetError("file system is not initialised"), nullptr;
  }
  return drive;
}

// Turns a null path or a refused name into the thread's error text, so callers need only return
// their failure value.
bool Normalise(const char* in, std::string* out) {
  if (!in) return SetError("null path");
  std::string why;
  if (!archivedrive::NormaliseQuery(in, out, &why)) return SetError(why);
  return true;
}

// First mount, front to back, that holds `name`. Call with the drive's lock held.
bool Lookup(const Drive& s, const std::string& name, Found* found) {
  // The first mount that has the name in any form decides: a directory in a front mount hides a
  // file of the same name further back. A miss sets no error; that is left to the caller.
  for (const auto& m : s.searchPath) {
    if (m->archive) {
      if (const ZipEntry* e = m->archive->Find(name)) {
        *found = Found{m, e, false, {}};
        return true;
      }
      if (m->archive->IsDirectory(name)) {
        *found = Found{m, nullptr, true, {}};
        return true;
      }
      continue;
    }
    // Mount key "/srv/data" and name "a/b.txt" give "/srv/data/a/b.txt"; the empty name is the
    // mounted directory itself.
    std::string real = name.empty() ? m->key : m->key + "/" + name;
    struct stat st {};
    // Only regular files and directories count. Anything else, or a failing stat, lets the search
    // go on to the next mount.
    if (::stat(real.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
      *found = Found{m, nullptr, S_ISDIR(st.st_mode), std::move(real)};
      return true;
    }
  }
  return false;
}

// Normalises a query and looks it up; false with the error set when either fails.
bool Find(const char* filename, std::string* name, Found* found) {
  // The drive's lock is released on return; the result stays usable because it holds its mount.
  if (!Normalise(filename, name)) return false;
  std::unique_lock<std::mutex> lock;
  auto drive = Started(&lock);
  if (!drive) return false;
  if (!Lookup(*drive, *name, found)) return SetError(*name + " does not exist");
  return true;
}

char** MakeList(const std::vector<std::string>& names) {
  // Pointers and texts share one block, so freeList needs a single free. With 8-byte pointers, the
  // names "a" and "bc" take 3 * 8 + 2 + 3 = 29 bytes.
  size_t bytes = (names.size() + 1) * sizeof(char*);
  for (const auto& n : names) bytes += n.size() + 1;
  auto** list = static_cast<char**>(std::malloc(bytes));
  if (!list) return nullptr;
  char* text = reinterpret_cast<char*>(list + names.size() + 1);
  for (size_t i = 0; i < names.size(); ++i) {
    list[i] = text;
    std::memcpy(text, names[i].c_str(), names[i].size() + 1);
    text += names[i].size() + 1;
  }
  list[names.size()] = nullptr;
  return list;
}

// The handle is the table id in the form of a pointer. It points at nothing and must not be
// dereferenced.
ARCHIVEDRIVE_File* ToHandle(uint64_t id) { return reinterpret_cast<ARCHIVEDRIVE_File*>(static_cast<uintptr_t>(id)); }

// Returns a shared reference, so the file outlives this look-up even if another thread closes the
// handle in the middle of the call.
std::shared_ptr<FileHandle> FromHandle(ARCHIVEDRIVE_File* handle) {
  auto& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.open.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
  if (it == h.open.end()) {
    SetError("invalid or closed file handle");
    return nullptr;
  }
  return it->second.file;
}

// Files open only while their drive runs: the drive's lock keeps a deinit from slipping in.
ARCHIVEDRIVE_File* Register(std::shared_ptr<FileHandle> file) {
  std::unique_lock<std::mutex> lock;
  // Checked again here because the file was opened without the lock held. If a deinit came in
  // between, the file is dropped and its descriptor closes with it.
  auto drive = Started(&lock);
  if (!drive) return nullptr;
  auto& h = H();
  std::lock_guard handles(h.mutex);
  const uint64_t id = h.next++;
  h.open.emplace(id, OpenFile{std::move(file), drive.get()});
  return ToHandle(id);
}

ARCHIVEDRIVE_File* OpenForWriting(const char* filename, bool append) {
  std::string name, dir;
  {
    std::unique_lock<std::mutex> lock;
    auto drive = Started(&lock);
    if (!drive) return nullptr;
    if (drive->writeDir.empty()) return SetError("no write directory is set"), nullptr;
    // Copied so that the file can be opened without holding the drive's lock.
    dir = drive->writeDir;
  }
  if (!Normalise(filename, &name)) return nullptr;
  if (name.empty()) return SetError("cannot write the root directory"), nullptr;
  const std::string real = dir + "/" + name;
  // Creates the file if it is missing, but not its parent directories. O_APPEND is not used:
  // appending only means starting at the end, and a later seek moves where writes go.
  int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC), 0644);
  if (fd < 0) return SetError("cannot open " + name + " for writing: " + std::strerror(errno)), nullptr;
  auto h = std::make_shared<FileHandle>();
  h->fd = fd;
  h->writing = true;
  if (append) {
    off_t end = ::lseek(fd, 0, SEEK_END);
    // The position starts at the old length, so tell on a 100-byte file opened for appending
    // answers 100.
    h->pos = end > 0 ? static_cast<uint64_t>(end) : 0;
  }
  return Register(std::move(h));
}

uint64_t ByteCount(uint32_t objSize, uint32_t objCount) {
  // Widened before multiplying. The largest product, (2^32 - 1)^2 = 2^64 - 2^33 + 1, still fits.
  return static_cast<uint64_t>(objSize) * static_cast<uint64_t>(objCount);  // < 2^64
}

}  // namespace

extern "C" {

int ARCHIVEDRIVE_isInit(void) {
  auto drive = CurrentDrive();
  // A world that never started its file system has no drive, which is a plain "no" and leaves the
  // error text alone.
  if (!drive) return 0;
  std::lock_guard lock(drive->mutex);
  return drive->initialised ? 1 : 0;
}

int ARCHIVEDRIVE_init(const char*) {
  auto drive = DriveToStart();
  if (!drive) return 0;
  std::lock_guard lock(drive->mutex);
  // The false from SetError is returned as 0.
  if (drive->initialised) return SetError("file system is already initialised");
  drive->initialised = true;
  return 1;
}

int ARCHIVEDRIVE_deinit(void) {
  std::unique_lock<std::mutex> lock;
  auto drive = Started(&lock);
  if (!drive) return 0;
  // The lock is held from here until the flag is off, so Register cannot add a handle after the
  // files were collected.
  CloseAll(*drive);
  drive->initialised = false;
  return 1;
}

void ARCHIVEDRIVE_resetForTests(void) {
  // Uses CurrentDrive instead of Started, so it also works on a drive that is not initialised.
  if (auto drive = CurrentDrive()) {
    std::lock_guard lock(drive->mutex);
    CloseAll(*drive);
    drive->initialised = false;
  }
  t_lastError.clear();
  t_realDir.clear();
}

const char* ARCHIVEDRIVE_getLastError(void) { return t_lastError.c_str(); }

void ARCHIVEDRIVE_freeList(char** list) { std::free(list); }

int ZIP_get_file_offset_length(const char* zipPath, const char* fileName, uint32_t* offset,
                               uint32_t* length) {
  if (!zipPath || !fileName || !offset || !length) return SetError("null argument");
  std::string why;
  // Opened from 0 to the end of the file, so the data offsets in the index are offsets in the file
  // itself.
  auto source = archivedrive::FileSource::Open(zipPath, 0, 0, &why);
  if (!source) return SetError(why);
  auto index = ZipIndex::Build(source, &why);
  if (!index) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     std::string("[ArchiveDrive] Rejected archive ") + zipPath + ": " + why);
    return SetError(std::string("archive ") + zipPath + " is corrupt: " + why);
  }
  // The name is passed as given, without the clean-up of slashes that the mounted look-ups do.
  const ZipEntry* e = index->Find(fileName);
  if (!e) return SetError(std::string(fileName) + " is not in " + zipPath);
  if (e->method != archivedrive::Method::Stored)
    return SetError(std::string(fileName) + " is compressed in " + zipPath + "; it must be stored");
  if (e->size == 0) return SetError(std::string(fileName) + " is empty in " + zipPath);
  // Offset and size are each held against 4294967295, the largest value the 32-bit outputs can
  // take. The outputs are written only after this last check.
  if (e->dataOffset > std::numeric_limits<uint32_t>::max() || e->size > std::numeric_limits<uint32_t>::max())
    return SetError(std::string(fileName) + " lies beyond 4 GiB in " + zipPath);
  *offset = static_cast<uint32_t>(e->dataOffset);
  *length = static_cast<uint32_t>(e->size);
  return 1;
}

int ARCHIVEDRIVE_addToSearchPath(const char* newDir, int appendToPath, uint32_t offset,
                                 uint32_t length, const char* alias) {
  if (!newDir || !*newDir) return SetError("empty mount path");
  std::shared_ptr<Drive> drive;
  {
    std::unique_lock<std::mutex> lock;
    // An early check that spares reading an archive for a drive that is not running. The lock is
    // given up again at the end of the block.
    drive = Started(&lock);
    if (!drive) return 0;
  }
  auto m = std::make_shared<Mount>();
  m->path = newDir;
  m->key = PathKey(m->path);
  m->alias = alias ? alias : "";
  m->offset = offset;
  m->length = length;

  struct stat st {};
  if (::stat(newDir, &st) != 0) return SetError(std::string("cannot mount ") + newDir + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) {
    if (offset != 0 || length != 0) return SetError(std::string("cannot mount a byte range of directory ") + newDir);
  } else {
    // The index is built outside the lock: other threads keep reading meanwhile.
    std::string why;
    // Entry offsets in this index count from the start of the window, not of the file.
    auto source = archivedrive::FileSource::Open(newDir, offset, length, &why);
    if (!source) return SetError(std::string("cannot mount ") + newDir + ": " + why);
    m->archive = ZipIndex::Build(source, &why);
    if (!m->archive) {
      engine::Console::Current().Write(engine::Channel::Error,
                                       std::string("[ArchiveDrive] Rejected archive ") + newDir + ": " + why);
      return SetError(std::string("archive ") + newDir + " is corrupt: " + why);
    }
  }

  std::lock_guard lock(drive->mutex);
  // The drive may have been stopped while the index was built, so the flag is tested once more.
  if (!drive->initialised) return SetError("file system is not initialised");
  auto& s = *drive;
  for (const auto& old : s.searchPath) {
    // The key is compared, not the text, so "packs/a.zip" and "./packs/a.zip" are one mount. A
    // repeat keeps its old place, whatever appendToPath says.
    if (old->key == m->key && old->alias == m->alias) {
      if (old->offset == offset && old->length == length) return 1;
      return SetError(std::string(newDir) + " is already mounted with another byte range under alias \"" +
                      m->alias + "\"");
    }
  }
  // With A and B mounted, adding C gives A, B, C for nonzero and C, A, B for 0.
  if (appendToPath)
    s.searchPath.push_back(std::move(m));
  else
    s.searchPath.insert(s.searchPath.begin(), std::move(m));
  return 1;
}

int ARCHIVEDRIVE_removeFromSearchPath(const char* oldDir, const char* alias) {
  if (!oldDir) return SetError("null mount path");
  const std::string path = oldDir;
  const std::string key = PathKey(path);
  const std::string a = alias ? alias : "";
  std::unique_lock<std::mutex> lock;
  auto drive = Started(&lock);
  if (!drive) return 0;
  auto& s = *drive;
  auto it = std::find_if(s.searchPath.begin(), s.searchPath.end(), [&](const auto& m) {
    // The given text is matched as well as the key, so a relative path still finds its mount after
    // the current directory has changed.
    return (m->path == path || m->key == key) && m->alias == a;
  });
  if (it == s.searchPath.end()) return SetError(path + " is not mounted under alias \"" + a + "\"");
  // Drops only the list's reference; a look-up result that still holds the mount keeps it alive.
  s.searchPath.erase(it);
  return 1;
}

int32_t ARCHIVEDRIVE_getDirectFile(const char* filename, char* realFile, int32_t length, uint64_t* offset) {
  std::string name;
  Found f;
  if (!Find(filename, &name, &f)) return ARCHIVEDRIVE_NOT_EXISTS;
  if (f.directory) {
    SetError(name + " is a directory");
    return ARCHIVEDRIVE_NOT_EXISTS;
  }
  std::string real;
  uint64_t at = 0;
  if (f.entry) {
    // Compressed bytes in the archive are not the entry's content, so no offset could be given for
    // direct reading.
    if (f.entry->method != archivedrive::Method::Stored) {
      SetError(name + " is compressed");
      return ARCHIVEDRIVE_COMPRESSED;
    }
    real = f.mount->key;
    // The entry's offset counts from the start of the mounted range: a range at 4096 with data at
    // 50 gives 4146 in the real file.
    at = static_cast<uint64_t>(f.mount->offset) + f.entry->dataOffset;
  } else {
    real = f.realFile;
  }
  const size_t needed = real.size() + 1;
  // The size is answered as a positive int32, so a larger one could not be told from the negative
  // codes.
  if (needed > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    SetError("real path is too long");
    return ARCHIVEDRIVE_NOT_EXISTS;
  }
  // Tested before the null offset, so a caller can pass a null buffer and no offset to learn the
  // size. "/srv/a.zip" needs 11 bytes with its terminator.
  if (!realFile || length < 0 || static_cast<size_t>(length) < needed) {
    SetError("buffer too small for the real path");
    return static_cast<int32_t>(needed);
  }
  if (!offset) {
    SetError("null offset");
    return ARCHIVEDRIVE_NOT_EXISTS;
  }
  std::memcpy(realFile, real.c_str(), needed);
  *offset = at;
  return ARCHIVEDRIVE_DIRECT_ACCESS;
}

int ARCHIVEDRIVE_exists(const char* fname) {
  std::string name;
  if (!Normalise(fname, &name)) return 0;
  std::unique_lock<std::mutex> lock;
  auto drive = Started(&lock);
  if (!drive) return 0;
  Found f;
  // Calls Lookup directly, so a plain miss answers 0 without replacing the error text.
  return Lookup(*drive, name, &f) ? 1 : 0;
}

int ARCHIVEDRIVE_isDirectory(const char* fname) {
  std::string name;
  if (!Normalise(fname, &name)) return 0;
  std::unique_lock<std::mutex> lock;
  auto drive = Started(&lock);
  if (!drive) return 0;
  // The root exists even with nothing mounted, where Lookup would find no mount to hold it.
  if (name.empty()) return 1;
  Found f;
  return Lookup(*drive, name, &f) && f.directory ? 1 : 0;
}

const char* ARCHIVEDRIVE_getRealDir(const char* filename) {
  std::string name;
  if (!Normalise(filename, &name)) return nullptr;
  std::unique_lock<std::mutex> lock;
  auto drive = Started(&lock);
  if (!drive) return nullptr;
  Found f;
  if (!Lookup(*drive, name, &f)) {
    SetError(name + " does not exist");
    return nullptr;
  }
  // Copied into the thread's own string, so the pointer stays good after the lock is released and
  // even if the mount is removed.
  t_realDir = f.mount->path;
  return t_realDir.c_str();
}

char** ARCHIVEDRIVE_enumerateFiles(const char* dirname) {
  std::vector<std::string> names;
  std::string dir;
  // Null stands for the root here, while the other path queries refuse it.
  if (!Normalise(dirname ? dirname : "", &dir)) return MakeList(names);
  std::vector<std::shared_ptr<const Mount>> mounts;
  {
    std::unique_lock<std::mutex> lock;
    auto drive = Started(&lock);
    if (!drive) return MakeList(names);
    // A copy of the list keeps the mounts alive while their directories are read without the lock.
    mounts = drive->searchPath;
  }
  for (const auto& m : mounts) {
    if (m->archive) {
      if (const auto* children = m->archive->Children(dir)) names.insert(names.end(), children->begin(), children->end());
      continue;
    }
    std::error_code ec;
    // Opening and stepping report through ec instead of throwing. A mount without this directory
    // adds no names, and an error part way keeps those already found.
    for (fs::directory_iterator it(dir.empty() ? fs::path(m->key) : fs::path(m->key) / dir, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::string n = it->path().filename().string();
      // Names that are not UTF-8 cannot be asked for again; leave them out.
      if (archivedrive::IsValidUtf8(n)) names.push_back(std::move(n));
    }
  }
  // unique removes only neighbours that are equal, so the sort must come first: "b", "a" and "b",
  // "c" from two mounts become "a", "b", "c".
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return MakeList(names);
}

char** ARCHIVEDRIVE_getSearchPath(void) {
  std::vector<std::string> paths;
  // Without a running drive the result is an empty list, and no error is set.
  if (auto drive = CurrentDrive()) {
    std::lock_guard lock(drive->mutex);
    if (drive->initialised)
      for (const auto& m : drive->searchPath) paths.push_back(m->path);
  }
  return MakeList(paths);
}

int ARCHIVEDRIVE_setWriteDir(const char* dir) {
  std::string key;
  if (dir && *dir) {
    struct stat st {};
    if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return SetError(std::string(dir) + " is not a directory");
    // Stored as an absolute path, so a later change of the current directory does not move where
    // files are written. Null or "" leaves the key empty, which clears the setting.
    key = PathKey(dir);
  }
  std::unique_lock<std::mutex> lock;
  auto drive = Started(&lock);
  if (!drive) return 0;
  // Affects files opened from now on; handles already open keep their descriptor.
  drive->writeDir = key;
  return 1;
}

ARCHIVEDRIVE_File* ARCHIVEDRIVE_openRead(const char* filename) {
  std::string name;
  Found f;
  if (!Find(filename, &name, &f)) return nullptr;
  if (f.directory) return SetError(name + " is a directory"), nullptr;
  auto h = std::make_shared<FileHandle>();
  if (f.entry) {
    std::string why;
    // f still holds the mount here, which keeps both the index and the entry alive for the call.
    h->reader = f.mount->archive->Open(*f.entry, &why);
    if (!h->reader) return SetError(name + ": " + why), nullptr;
  } else {
    h->fd = ::open(f.realFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (h->fd < 0) return SetError("cannot open " + name + ": " + std::strerror(errno)), nullptr;
  }
  // Registered last, so a failure before this point has no table entry to undo.
  return Register(std::move(h));
}

ARCHIVEDRIVE_File* ARCHIVEDRIVE_openWrite(const char* filename) { return OpenForWriting(filename, false); }

ARCHIVEDRIVE_File* ARCHIVEDRIVE_openAppend(const char* filename) { return OpenForWriting(filename, true); }

int ARCHIVEDRIVE_setBuffer(ARCHIVEDRIVE_File* handle, uint64_t bufsize) {
  auto h = FromHandle(handle);
  if (!h) return 0;
  // The table lock is already released, so calls on different handles do not wait for each other;
  // calls on the same one take turns.
  std::lock_guard lock(h->mutex);
  return h->SetBuffer(bufsize) ? 1 : 0;
}

int64_t ARCHIVEDRIVE_fileLength(ARCHIVEDRIVE_File* handle) {
  auto h = FromHandle(handle);
  if (!h) return -1;
  std::lock_guard lock(h->mutex);
  return h->Length();
}

int64_t ARCHIVEDRIVE_tell(ARCHIVEDRIVE_File* handle) {
  auto h = FromHandle(handle);
  if (!h) return -1;
  std::lock_guard lock(h->mutex);
  return static_cast<int64_t>(h->pos);
}

int ARCHIVEDRIVE_seek(ARCHIVEDRIVE_File* handle, uint64_t pos) {
  auto h = FromHandle(handle);
  if (!h) return 0;
  std::lock_guard lock(h->mutex);
  return h->Seek(pos) ? 1 : 0;
}

int64_t ARCHIVEDRIVE_read(ARCHIVEDRIVE_File* handle, void* buffer, uint32_t objSize, uint32_t objCount) {
  auto h = FromHandle(handle);
  if (!h) return -1;
  const uint64_t bytes = ByteCount(objSize, objCount);
  // Comes before the null check, so reading nothing into a null buffer is no error. It also
  // ensures objSize is not 0 in the divisions below.
  if (bytes == 0) return 0;
  if (!buffer) return SetError("null buffer"), -1;
  std::lock_guard lock(h->mutex);
  // Whole objects only: a partial object at the end is not consumed.
  uint64_t want = bytes;
  // A write handle skips the length check and goes on to Read, which refuses it with its own
  // error.
  if (!h->writing) {
    const int64_t len = h->Length();
    if (len < 0) return -1;
    const uint64_t left = h->pos < static_cast<uint64_t>(len) ? static_cast<uint64_t>(len) - h->pos : 0;
    // With 10 bytes left and 4-byte objects, 10 - 10 % 4 = 8 bytes are read. The answer is 2, and
    // the last 2 bytes stay unread.
    want = std::min(bytes, left - left % objSize);
  }
  int64_t r = h->Read(static_cast<char*>(buffer), want);
  if (r < 0) return -1;
  return r / objSize;
}

int64_t ARCHIVEDRIVE_write(ARCHIVEDRIVE_File* handle, const void* buffer, uint32_t objSize, uint32_t objCount) {
  auto h = FromHandle(handle);
  if (!h) return -1;
  const uint64_t bytes = ByteCount(objSize, objCount);
  if (bytes == 0) return 0;
  if (!buffer) return SetError("null buffer"), -1;
  std::lock_guard lock(h->mutex);
  // Write accepts all bytes or fails, so on success the answer equals objCount.
  int64_t r = h->Write(static_cast<const char*>(buffer), bytes);
  if (r < 0) return -1;
  return r / objSize;
}

int ARCHIVEDRIVE_flush(ARCHIVEDRIVE_File* handle) {
  auto h = FromHandle(handle);
  if (!h) return 0;
  std::lock_guard lock(h->mutex);
  return h->Flush() ? 1 : 0;
}

int ARCHIVEDRIVE_close(ARCHIVEDRIVE_File* handle) {
  auto h = FromHandle(handle);
  if (!h) return 0;
  {
    std::lock_guard lock(h->mutex);
    // Flushed while the handle is still in the table, so after a failure the caller can use it
    // again.
    if (!h->Flush()) return 0;
  }
  auto& table = H();
  std::lock_guard lock(table.mutex);
  // Only the table's reference goes here. h was declared before the lock, so it is let go after
  // the table is unlocked, and the descriptor closes then unless another call still holds the
  // file.
  table.open.erase(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
  return 1;
}

}  // extern "C"
