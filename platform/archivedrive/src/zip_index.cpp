/*
 * Builds a read-only index of a zip archive and hands out readers for its entries. Build walks the
 * central directory once through minizip, checks each record against its local header, and fills a
 * hash table of files and a map of directory listings. minizip reaches the bytes through callbacks
 * over a ByteSource, with a small block cache per handle. Stored entries are then read straight
 * from the source, while deflated ones borrow a minizip handle from a pool guarded by a mutex.
 * Readers share ownership of the index, which keeps the source and the pool alive under them.
 */
#include "platform_archivedrive/zip_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>

namespace archivedrive {

// ---------------------------------------------------------------------------------------------
// Byte sources

std::shared_ptr<FileSource> FileSource::Open(const std::filesystem::path& path, uint64_t offset,
                                             uint64_t length, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = path.string() + " is not a regular file";
    return nullptr;
  }
  const auto fileSize = static_cast<uint64_t>(st.st_size);
  // Compared by subtraction, because offset + length could wrap. In a 100-byte file, offset 40
  // with length 70 is refused since 70 > 60; length 0 means "to the end" and gives 60.
  if (offset > fileSize || (length != 0 && length > fileSize - offset)) {
    ::close(fd);
    *error = "byte range " + std::to_string(offset) + "+" + std::to_string(length) +
             " lies outside " + path.string() + " (" + std::to_string(fileSize) + " bytes)";
    return nullptr;
  }
  const uint64_t size = length != 0 ? length : fileSize - offset;
  return std::shared_ptr<FileSource>(new FileSource(fd, offset, size));
}

FileSource::~FileSource() { ::close(fd_); }

// Offsets are relative to base_, and the range is cut at size_. pread leaves the descriptor's file
// position alone, so concurrent reads do not disturb one another. A failure gives -1 even when
// earlier chunks arrived.
int64_t FileSource::ReadAt(uint64_t offset, void* dst, size_t n) const {
  if (offset >= size_) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  size_t done = 0;
  auto* out = static_cast<char*>(dst);
  while (done < n) {
    const size_t chunk = std::min<size_t>(n - done, size_t{1} << 30);
    ssize_t r = ::pread(fd_, out + done, chunk, static_cast<off_t>(base_ + offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;  // the file shrank since it was opened
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

int64_t MemorySource::ReadAt(uint64_t offset, void* dst, size_t n) const {
  if (offset >= size_) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  if (n) std::memcpy(dst, data_ + offset, n);
  return static_cast<int64_t>(n);
}

// ---------------------------------------------------------------------------------------------
// minizip I/O over a byte source. The "file name" minizip passes through is the source.

namespace {

// minizip reads headers a byte or a field at a time; a few cached blocks turn that into one
// read per block. Several blocks, because index building alternates between the central
// directory and the local headers.
struct Stream {
  // Also the limit in StreamRead: requests of this size or more bypass the cache.
  static constexpr size_t kBlock = 4096;
  static constexpr size_t kBlocks = 4;
  struct Block {
    // Marks an empty block; real starts are multiples of kBlock, so none can equal it.
    uint64_t start = UINT64_MAX;
    size_t len = 0;
    // Value of `clock` at the last use. Untouched blocks hold 0 and are therefore filled first.
    uint64_t used = 0;
    char data[kBlock];
  };

  explicit Stream(const ByteSource* s) : source(s) {}

  // Bytes at `at` from the cache, filling a block when needed; answers the count (short only at
  // the end of the source), -1 on an error.
  int64_t Cached(uint64_t at, char* dst, size_t n) {
    size_t done = 0;
    while (done < n) {
      const uint64_t p = at + done;
      // Rounds down to the block holding p. Ten bytes at 4090 take 6 from block 0, then 4 from the
      // block at 4096.
      const uint64_t start = p - p % kBlock;
      Block* b = nullptr;
      Block* victim = &blocks[0];
      // One pass finds both a hit and the least recently used block to replace on a miss.
      for (auto& blk : blocks) {
        if (blk.start == start) b = &blk;
        if (blk.used < victim->used) victim = &blk;
      }
      if (!b) {
        b = victim;
        const int64_t got = source->ReadAt(start, b->data, kBlock);
        if (got < 0) {
          // The failed read may have overwritten part of the buffer, so the old start must no
          // longer match.
          b->start = UINT64_MAX;
          return -1;
        }
        b->start = start;
        b->len = static_cast<size_t>(got);
      }
      b->used = ++clock;
      const size_t off = static_cast<size_t>(p - start);
      if (off >= b->len) break;  // end of the source
      const size_t take = std::min(n - done, b->len - off);
      std::memcpy(dst + done, b->data + off, take);
      done += take;
    }
    return static_cast<int64_t>(done);
  }

  // Not owned. The source has to outlive every minizip handle opened on it.
  const ByteSource* source;
  uint64_t pos = 0;
  // Set by StreamRead and not cleared afterwards; minizip asks for it through StreamError.
  bool failed = false;
  uint64_t clock = 0;
  Block blocks[kBlocks];
};

voidpf ZCALLBACK StreamOpen(voidpf, const void* name, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  // An allocation failure becomes a null stream, so no exception has to cross minizip's C code.
  return new (std::nothrow) Stream(static_cast<const ByteSource*>(name));
}

uLong ZCALLBACK StreamRead(voidpf, voidpf s, void* buf, uLong size) {
  auto* st = static_cast<Stream*>(s);
  // Large reads go directly into the caller's buffer and leave the cached blocks as they are.
  // After an error `pos` stays where it was.
  const int64_t got = size >= Stream::kBlock ? st->source->ReadAt(st->pos, buf, size)
                                             : st->Cached(st->pos, static_cast<char*>(buf), size);
  if (got < 0) {
    st->failed = true;
    return 0;
  }
  // minizip's byte readers take end of file for success (UNZ_EOF equals UNZ_OK) and read
  // zeros; a short read must show as an error, or a truncated record parses as zeros.
  if (static_cast<uLong>(got) < size) st->failed = true;
  st->pos += static_cast<uint64_t>(got);
  return static_cast<uLong>(got);
}

uLong ZCALLBACK StreamWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK StreamTell(voidpf, voidpf s) { return static_cast<Stream*>(s)->pos; }

// `offset` is unsigned, so a negative distance arrives as a huge value and is refused. With size
// 100 and pos 90, a relative seek by 10 lands on the end and succeeds, while 20 fails because 90 >
// 80.
long ZCALLBACK StreamSeek(voidpf, voidpf s, ZPOS64_T offset, int origin) {
  auto* st = static_cast<Stream*>(s);
  const uint64_t size = st->source->Size();
  uint64_t base;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = st->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = size; break;
    default: return -1;
  }
  // Positions past the end are refused, so a damaged offset fails at the seek.
  if (offset > size || base > size - offset) return -1;
  st->pos = base + offset;
  return 0;
}

int ZCALLBACK StreamClose(voidpf, voidpf s) {
  delete static_cast<Stream*>(s);
  return 0;
}

int ZCALLBACK StreamError(voidpf, voidpf s) { return static_cast<Stream*>(s)->failed ? 1 : 0; }

// Passes the address of `source` as the file name, which StreamOpen casts back. The result is null
// when minizip finds no usable central directory or the stream cannot be allocated.
unzFile OpenUnz(const ByteSource& source) {
  zlib_filefunc64_def io{};
  io.zopen64_file = StreamOpen;
  io.zread_file = StreamRead;
  io.zwrite_file = StreamWrite;
  io.ztell64_file = StreamTell;
  io.zseek64_file = StreamSeek;
  io.zclose_file = StreamClose;
  io.zerror_file = StreamError;
  io.opaque = nullptr;
  return unzOpen2_64(&source, &io);
}

struct UnzCloser {
  void operator()(void* f) const {
    if (f) unzClose(static_cast<unzFile>(f));
  }
};
using UnzPtr = std::unique_ptr<void, UnzCloser>;

// Deflate never expands data by more than about 1032:1; a larger claim is a damaged or hostile
// header that would make callers allocate far more than the archive can hold.
bool PlausibleInflatedSize(uint64_t compressed, uint64_t size) {
  constexpr uint64_t kRatio = 1032;
  // Past this point the product below would overflow, so such sizes are accepted here. For 10
  // compressed bytes the limit is 10 * 1032 + 1024 = 11344.
  if (compressed > (std::numeric_limits<uint64_t>::max() - 1024) / kRatio) return true;
  return size <= compressed * kRatio + 1024;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Index

std::shared_ptr<const ZipIndex> ZipIndex::Build(std::shared_ptr<const ByteSource> source,
                                                std::string* error) {
  // Declared before `uf`, so an early return closes the minizip handle while the source it reads
  // from still exists.
  std::shared_ptr<ZipIndex> index(new ZipIndex());
  index->source_ = std::move(source);
  const ByteSource& src = *index->source_;
  UnzPtr uf(OpenUnz(src));
  if (!uf) {
    *error = "not a zip archive, or its central directory is damaged";
    return nullptr;
  }
  unzFile z = static_cast<unzFile>(uf.get());
  unz_global_info64 gi{};
  if (unzGetGlobalInfo64(z, &gi) != UNZ_OK) {
    *error = "unreadable central directory";
    return nullptr;
  }
  // Every central directory record takes at least 46 bytes.
  if (gi.number_entry > kMaxEntries || gi.number_entry > src.Size() / 46) {
    *error = "entry count " + std::to_string(gi.number_entry) + " exceeds what the archive can hold";
    return nullptr;
  }
  // The count has passed both limits by now, so a damaged header cannot drive the allocations
  // below.
  const size_t count = static_cast<size_t>(gi.number_entry);
  index->entries_.reserve(count);
  // Grows to a power of two at least twice the count: 100 entries give 256 slots. The power of two
  // makes the mask work, and the free half guarantees that probing in Insert and Find reaches an
  // empty slot.
  size_t capacity = 16;
  while (capacity < 2 * count) capacity *= 2;
  index->slots_.assign(capacity, 0);
  index->mask_ = capacity - 1;
  // The root is present from the start, so an empty archive still has a listing for "".
  std::set<std::string> dirNames{""};
  std::vector<char> nameBuf(kMaxNameBytes + 1);

  for (size_t i = 0; i < count; ++i) {
    // Records are visited in order. A directory that ends before the announced count also fails
    // here.
    const int step = i == 0 ? unzGoToFirstFile(z) : unzGoToNextFile(z);
    if (step != UNZ_OK) {
      *error = "central directory record " + std::to_string(i) + " is damaged";
      return nullptr;
    }
    unz_file_info64 fi{};
    if (unzGetCurrentFileInfo64(z, &fi, nameBuf.data(), static_cast<uLong>(nameBuf.size()), nullptr,
                                0, nullptr, 0) != UNZ_OK) {
      *error = "central directory record " + std::to_string(i) + " is unreadable";
      return nullptr;
    }
    // size_filename is the length in the record, even if minizip cut the copy to fit. This must
    // come before the string is built, which would otherwise read past nameBuf.
    if (fi.size_filename > kMaxNameBytes) {
      *error = "entry name of record " + std::to_string(i) + " is too long";
      return nullptr;
    }
    std::string name(nameBuf.data(), fi.size_filename);
    std::string why;
    if (name.find('\0') != std::string::npos) {
      *error = "entry name of record " + std::to_string(i) + " holds a NUL byte";
      return nullptr;
    }
    if (!ValidateEntryName(name, true, &why)) {
      *error = why;
      return nullptr;
    }
    // Bit 0 of the general purpose flags marks an encrypted entry.
    if (fi.flag & 1) {
      *error = "entry \"" + name + "\" is encrypted";
      return nullptr;
    }
    // A directory record yields names but no ZipEntry: "a/b/" registers "a" and "a/b". Repeating
    // one is harmless because dirNames is a set.
    if (name.back() == '/') {
      if (fi.uncompressed_size != 0) {
        *error = "directory entry \"" + name + "\" holds data";
        return nullptr;
      }
      name.pop_back();
      for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        dirNames.insert(name.substr(0, slash));
      dirNames.insert(name);
      continue;
    }
    if (fi.compression_method != 0 && fi.compression_method != Z_DEFLATED) {
      *error = "entry \"" + name + "\" uses compression method " +
               std::to_string(fi.compression_method);
      return nullptr;
    }
    ZipEntry e;
    e.method = fi.compression_method == 0 ? Method::Stored : Method::Deflated;
    e.compressedSize = fi.compressed_size;
    e.size = fi.uncompressed_size;
    e.crc = static_cast<uint32_t>(fi.crc);
    unz64_file_pos fp{};
    if (unzGetFilePos64(z, &fp) != UNZ_OK) {
      *error = "entry \"" + name + "\" cannot be located";
      return nullptr;
    }
    // Kept so that DeflatedReader::Start can jump to the record without walking the directory.
    e.centralPos = fp.pos_in_zip_directory;
    e.fileNumber = fp.num_of_file;
    // Raw open: reads and checks the local header against the central record (signature,
    // method, name length, sizes and CRC unless a data descriptor follows) without inflating.
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(z, &method, &level, 1) != UNZ_OK) {
      *error = "local header of entry \"" + name + "\" is missing or does not match its central record";
      return nullptr;
    }
    // Where the entry's data begins in the source. It has to be asked for while the entry is open.
    e.dataOffset = unzGetCurrentFileZStreamPos64(z);
    unzCloseCurrentFile(z);
    if (e.dataOffset > src.Size() || e.compressedSize > src.Size() - e.dataOffset) {
      *error = "data of entry \"" + name + "\" lies outside the archive";
      return nullptr;
    }
    // StoredReader reads `size` bytes, yet the range check above covers compressedSize; equality
    // carries that check over.
    if (e.method == Method::Stored && e.compressedSize != e.size) {
      *error = "stored entry \"" + name + "\" has differing sizes";
      return nullptr;
    }
    if (e.method == Method::Deflated && !PlausibleInflatedSize(e.compressedSize, e.size)) {
      *error = "entry \"" + name + "\" claims an impossible size";
      return nullptr;
    }
    e.name = std::move(name);
    index->entries_.push_back(std::move(e));
    // Insert reads the name out of entries_, so the entry must be pushed first. On a duplicate the
    // whole index is dropped.
    if (!index->Insert(index->entries_.size() - 1)) {
      *error = "entry \"" + index->entries_.back().name + "\" appears twice";
      return nullptr;
    }
    const ZipEntry& added = index->entries_.back();
    // Every parent of a file is a directory.
    for (size_t slash = added.name.find('/'); slash != std::string::npos;
         slash = added.name.find('/', slash + 1)) {
      dirNames.insert(added.name.substr(0, slash));
    }
  }

  // Runs after all files are in the table, so record order does not matter: files "a" and "a/b"
  // clash, because "a" is also the parent of "a/b".
  for (const auto& d : dirNames) {
    if (index->Find(d)) {
      *error = "\"" + d + "\" is both a file and a directory";
      return nullptr;
    }
    index->dirs_.emplace(d, std::vector<std::string>{});
  }
  // Splits at the last slash: "a/b/c" adds "c" to the listing of "a/b", and "x" adds "x" to the
  // root.
  auto addChild = [&](const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
    auto it = index->dirs_.find(parent);  // every parent was registered above
    if (it != index->dirs_.end()) it->second.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
  };
  // The root is skipped, as it would be listed as its own child. Directory and file names are
  // unique and disjoint by now, so no listing holds a name twice.
  for (const auto& d : dirNames)
    if (!d.empty()) addChild(d);
  for (const auto& e : index->entries_) addChild(e.name);
  for (auto& [dir, children] : index->dirs_) std::sort(children.begin(), children.end());
  // The handle used for the scan becomes the first in the pool, sparing a later reader another
  // parse of the central directory. release() keeps `uf` from closing it as well.
  index->ReleaseHandle(uf.release());
  return index;
}

// Runs before the members are destroyed, so source_ is still there while the handles close. A
// DeflatedReader shares ownership of the index and so has given its handle back by then.
ZipIndex::~ZipIndex() {
  for (void* h : pool_) unzClose(static_cast<unzFile>(h));
}

// The caller has the handle to itself until ReleaseHandle. It may still stand on another entry, so
// it must be positioned first. Opening a new one happens outside the lock, and may return null.
void* ZipIndex::AcquireHandle() const {
  {
    std::lock_guard lock(poolMutex_);
    if (!pool_.empty()) {
      void* h = pool_.back();
      pool_.pop_back();
      return h;
    }
  }
  return OpenUnz(*source_);
}

// Keeps up to kKept idle handles and closes the surplus outside the lock. Null is accepted, which
// lets a reader whose Start failed pass on an empty pointer.
void ZipIndex::ReleaseHandle(void* handle) const {
  if (!handle) return;
  constexpr size_t kKept = 4;
  {
    std::lock_guard lock(poolMutex_);
    if (pool_.size() < kKept) {
      pool_.push_back(handle);
      return;
    }
  }
  unzClose(static_cast<unzFile>(handle));
}

// Linear probing from the low hash bits. A slot holds the upper 32 hash bits as a tag and index +
// 1 below them, so entry 0 with tag 0xAB is stored as 0xAB00000001 and 0 can mean empty. index + 1
// must fit in 32 bits. Returns false when the name is already present.
bool ZipIndex::Insert(size_t index) {
  const std::string& name = entries_[index].name;
  const uint64_t h = Hash{}(name);
  const uint64_t tag = h >> 32;
  for (uint64_t i = h & mask_;; i = (i + 1) & mask_) {
    const uint64_t slot = slots_[i];
    if (slot == 0) {
      slots_[i] = (tag << 32) | (index + 1);
      return true;
    }
    // Different names can share a tag, so a match is settled by comparing the names.
    if ((slot >> 32) == tag && entries_[(slot & 0xFFFFFFFFu) - 1].name == name) return false;
  }
}

// Follows the same probe path as Insert; slots are not freed, so an empty one proves the name
// absent. The match is exact, byte for byte, without a leading or trailing slash. The pointer
// refers into entries_ and lives as long as the index.
const ZipEntry* ZipIndex::Find(std::string_view name) const {
  const uint64_t h = Hash{}(name);
  const uint64_t tag = h >> 32;
  for (uint64_t i = h & mask_;; i = (i + 1) & mask_) {
    const uint64_t slot = slots_[i];
    if (slot == 0) return nullptr;
    if ((slot >> 32) == tag) {
      const ZipEntry& e = entries_[(slot & 0xFFFFFFFFu) - 1];
      if (e.name == name) return &e;
    }
  }
}

bool ZipIndex::IsDirectory(std::string_view name) const { return dirs_.find(name) != dirs_.end(); }

// Null means that no such directory exists, while an empty directory gives an empty list. The list
// belongs to the index.
const std::vector<std::string>* ZipIndex::Children(std::string_view dir) const {
  auto it = dirs_.find(dir);
  return it == dirs_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Entry readers

namespace {

// Reads at data_ + pos in the source, with no minizip handle and no read position to keep.
class StoredReader final : public EntryReader {
 public:
  StoredReader(std::shared_ptr<const ZipIndex> index, const ZipEntry& e)
      : index_(std::move(index)), data_(e.dataOffset), size_(e.size) {}
  uint64_t Length() const override { return size_; }
  int64_t ReadAt(uint64_t pos, void* dst, size_t n, std::string* error) override {
    if (pos >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - pos));
    int64_t got = index_->source().ReadAt(data_ + pos, dst, n);
    // The range was clamped to the entry, and Build found it inside the archive, so a short count
    // means that the source has changed or failed.
    if (got != static_cast<int64_t>(n)) {
      *error = "archive is truncated or unreadable";
      return -1;
    }
    return got;
  }

 private:
  std::shared_ptr<const ZipIndex> index_;
  uint64_t data_;
  uint64_t size_;
};

// Inflates through minizip; a backward seek starts the entry over.
class DeflatedReader final : public EntryReader {
 public:
  DeflatedReader(std::shared_ptr<const ZipIndex> index, const ZipEntry& e)
      : index_(std::move(index)), entry_(e) {}
  // The entry is closed before the handle goes back to the pool, where another reader may pick it
  // up.
  ~DeflatedReader() override {
    if (unz_ && open_) unzCloseCurrentFile(z());
    index_->ReleaseHandle(unz_.release());
  }

  // Opens the entry at its first byte, both for the first use and for a rewind. The handle is
  // borrowed and positioned once; later calls reopen the entry on which it still stands. If
  // positioning fails, the handle is closed instead of being returned to the pool.
  bool Start(std::string* error) {
    if (!unz_) {
      unz_.reset(index_->AcquireHandle());
      unz64_file_pos fp{entry_.centralPos, entry_.fileNumber};
      if (!unz_ || unzGoToFilePos64(z(), &fp) != UNZ_OK) {
        unz_.reset();
        *error = "archive entry cannot be located";
        return false;
      }
    }
    if (open_) unzCloseCurrentFile(z());
    open_ = unzOpenCurrentFile(z()) == UNZ_OK;
    pos_ = 0;
    if (!open_) *error = "archive entry cannot be opened";
    return open_;
  }

  uint64_t Length() const override { return entry_.size; }

  int64_t ReadAt(uint64_t pos, void* dst, size_t n, std::string* error) override {
    // A failure is permanent for this reader: later reads repeat the first reason.
    if (broken_) {
      *error = broken_reason_;
      return -1;
    }
    if (pos >= entry_.size) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, entry_.size - pos));
    // Deflate data cannot be entered midway. With pos_ at 5000, a read at 4000 starts over and
    // inflates 4000 bytes to get there.
    if (pos < pos_ || !open_) {
      // Start has already written its message to *error; Fail stores it for later calls.
      if (!Start(error)) return Fail(*error, error);
    }
    char scratch[16384];
    // Skips forward by inflating into scratch: a gap of 40000 bytes takes pulls of 16384, 16384
    // and 7232. As pos lies below the entry's size, skipping cannot reach the end and close the
    // entry.
    while (pos_ < pos) {
      const auto want = static_cast<unsigned>(std::min<uint64_t>(sizeof scratch, pos - pos_));
      if (!Pull(scratch, want, error)) return -1;
    }
    auto* out = static_cast<char*>(dst);
    size_t done = 0;
    while (done < n) {
      // minizip takes the length as an unsigned int, so larger requests are split into 1 GiB
      // pieces.
      const auto want = static_cast<unsigned>(std::min<size_t>(n - done, size_t{1} << 30));
      if (!Pull(out + done, want, error)) return -1;
      done += want;
    }
    return static_cast<int64_t>(done);
  }

 private:
  unzFile z() const { return static_cast<unzFile>(unz_.get()); }

  int64_t Fail(const std::string& why, std::string* error) {
    broken_ = true;
    broken_reason_ = why;
    *error = why;
    return -1;
  }

  // Inflates exactly `want` bytes; at the entry's end the CRC is checked.
  bool Pull(char* dst, unsigned want, std::string* error) {
    unsigned got = 0;
    while (got < want) {
      int r = unzReadCurrentFile(z(), dst + got, want - got);
      // Callers do not ask for bytes past entry_.size, so 0 here means that the data ran out too
      // soon.
      if (r <= 0) {
        Fail(r < 0 ? "archive entry data is corrupt" : "archive entry data ends early", error);
        return false;
      }
      got += static_cast<unsigned>(r);
    }
    pos_ += want;
    // minizip reports a CRC mismatch when a fully read entry is closed. The read that reaches the
    // end therefore fails on bad data, though earlier reads have already delivered theirs.
    if (pos_ == entry_.size) {
      const int r = unzCloseCurrentFile(z());
      open_ = false;
      if (r != UNZ_OK) {
        Fail(r == UNZ_CRCERROR ? "archive entry fails its CRC check" : "archive entry data is corrupt",
             error);
        return false;
      }
    }
    return true;
  }

  std::shared_ptr<const ZipIndex> index_;
  ZipEntry entry_;
  UnzPtr unz_;
  bool open_ = false;
  // Offset in the uncompressed data of the next byte that Pull will produce.
  uint64_t pos_ = 0;
  bool broken_ = false;
  std::string broken_reason_;
};

}  // namespace

// shared_from_this needs an index owned by a shared_ptr, as Build returns it. A deflated entry is
// started here, so one that cannot be located or opened fails now and not at the first read.
std::unique_ptr<EntryReader> ZipIndex::Open(const ZipEntry& entry, std::string* error) const {
  auto self = shared_from_this();
  if (entry.method == Method::Stored) return std::make_unique<StoredReader>(self, entry);
  auto r = std::make_unique<DeflatedReader>(self, entry);
  if (!r->Start(error)) return nullptr;
  return r;
}

}  // namespace archivedrive
