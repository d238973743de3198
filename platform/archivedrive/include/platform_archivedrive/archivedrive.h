#pragma once
// The package file system: a virtual file system whose search path holds zip archives (whole
// files or byte ranges of a file) and directories. Entries are addressed by relative
// '/'-separated UTF-8 paths and looked up from the front of the search path to the back.
//
// Each world (engine::World) has its own: its start, mounts, write directory and open files.
// A call works on the world of the calling thread (a worker that serves a world through
// engine::World::ThreadScope works on that world's), or, on a thread without one, on the file
// system of code that runs without a world. A world starts its own on its own thread; its end
// closes that world's files and removes its mounts.
//
// Conventions: strings are NUL-terminated UTF-8; integers are 32-bit unless the type says
// otherwise; a failing call leaves a text for ARCHIVEDRIVE_getLastError. Name lists end with a
// null pointer and are released with ARCHIVEDRIVE_freeList. Mount-table calls are serialised by
// one lock per file system; open handles may be used from any thread, one thread per handle at
// a time.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opaque handle of an open entry. A handle that was closed, or that ARCHIVEDRIVE_deinit closed,
// is refused by every call (never reused), so a stale handle fails instead of touching memory.
typedef struct ARCHIVEDRIVE_File ARCHIVEDRIVE_File;

// Direct-file query answers; a value above 0 is the buffer size needed, terminator included.
enum {
  ARCHIVEDRIVE_DIRECT_ACCESS = 0,
  ARCHIVEDRIVE_NOT_EXISTS = -1,
  ARCHIVEDRIVE_COMPRESSED = -2
};

// Nonzero while initialised.
int ARCHIVEDRIVE_isInit(void);
// Starts the file system (argv0 is not used; may be empty or null). Nonzero on success; fails
// when already initialised, and for a world that has none yet when called off the world's own
// thread or while the world ends.
int ARCHIVEDRIVE_init(const char* argv0);
// Closes every handle opened on this file system and removes its mounts. Nonzero on success.
int ARCHIVEDRIVE_deinit(void);

// Text of the last failure on the calling thread; "" when there was none. Valid until the next
// failing call on this thread.
const char* ARCHIVEDRIVE_getLastError(void);
// Releases a name list (null is accepted).
void ARCHIVEDRIVE_freeList(char** list);

// Finds the entry fileName in the zip file zipPath (the whole file). The entry must be stored
// (not compressed), not empty, and its data offset and length must fit 32 bits; then the data
// offset and the length are written and the result is nonzero. Otherwise the outputs are left
// untouched and the result is 0 (missing, compressed, empty, unreadable archive: see the error).
// Works whether or not the file system is initialised.
int ZIP_get_file_offset_length(const char* zipPath, const char* fileName, uint32_t* offset,
                               uint32_t* length);

// Mounts a zip file, a byte range of one, or a directory. appendToPath 0 puts it in front of
// every earlier mount, nonzero behind them. offset and length select the byte range holding the
// archive; (0, 0) is the whole file and length 0 means "to the end of the file". A directory
// takes no range. alias (null = "") tells apart mounts of the same path. Mounting the same path
// and alias again with the same range succeeds and changes nothing. A corrupt or truncated
// archive is refused. Nonzero on success.
int ARCHIVEDRIVE_addToSearchPath(const char* newDir, int appendToPath, uint32_t offset,
                                 uint32_t length, const char* alias);
// Removes the mount made with that path (as given, or naming the same file) and alias. Handles
// already open on it stay readable. Nonzero on success.
int ARCHIVEDRIVE_removeFromSearchPath(const char* oldDir, const char* alias);

// The direct-file query: for an entry stored uncompressed inside a real file (a stored zip
// entry, or a file of a mounted directory), writes the real file's absolute path to realFile
// (length bytes, terminator included) and the 64-bit offset of the entry's data to *offset and
// answers 0. Answers -1 when no mount holds the entry (or it is a directory), -2 when it is
// compressed, and the size needed (terminator included) when realFile is too small.
int32_t ARCHIVEDRIVE_getDirectFile(const char* filename, char* realFile, int32_t length,
                                   uint64_t* offset);

// Nonzero when some mount holds the entry (a file or a directory).
int ARCHIVEDRIVE_exists(const char* fname);
// Nonzero when the first mount holding the entry holds it as a directory ("" is the root).
int ARCHIVEDRIVE_isDirectory(const char* fname);
// Path (as mounted) of the first mount holding the entry, or null. Valid until the next call of
// this function on the calling thread.
const char* ARCHIVEDRIVE_getRealDir(const char* filename);
// Sorted, distinct names of the files and directories in a directory of the virtual file system
// ("" is the root), merged over every mount. Always a list (empty on failure).
char** ARCHIVEDRIVE_enumerateFiles(const char* dirname);
// Mount paths, front of the search path first. Always a list.
char** ARCHIVEDRIVE_getSearchPath(void);

// Sets the real directory that ARCHIVEDRIVE_openWrite and ARCHIVEDRIVE_openAppend write into
// (null or "" clears it). Deinit clears it. Nonzero on success.
int ARCHIVEDRIVE_setWriteDir(const char* dir);

// Opens an entry for reading (first mount holding it), or a file of the write directory for
// writing (truncated) or appending. Null on failure.
ARCHIVEDRIVE_File* ARCHIVEDRIVE_openRead(const char* filename);
ARCHIVEDRIVE_File* ARCHIVEDRIVE_openWrite(const char* filename);
ARCHIVEDRIVE_File* ARCHIVEDRIVE_openAppend(const char* filename);
// Buffer size in bytes, 0 = unbuffered (the default). Pending writes are flushed first.
int ARCHIVEDRIVE_setBuffer(ARCHIVEDRIVE_File* handle, uint64_t bufsize);
// Length of the entry / position in it; -1 on failure.
int64_t ARCHIVEDRIVE_fileLength(ARCHIVEDRIVE_File* handle);
int64_t ARCHIVEDRIVE_tell(ARCHIVEDRIVE_File* handle);
// Absolute seek; a read handle may not seek past the end. Nonzero on success.
int ARCHIVEDRIVE_seek(ARCHIVEDRIVE_File* handle, uint64_t pos);
// Reads or writes objCount objects of objSize bytes; answers the count of whole objects done
// (short at the end of the entry, 0 there), -1 on failure.
int64_t ARCHIVEDRIVE_read(ARCHIVEDRIVE_File* handle, void* buffer, uint32_t objSize,
                          uint32_t objCount);
int64_t ARCHIVEDRIVE_write(ARCHIVEDRIVE_File* handle, const void* buffer, uint32_t objSize,
                           uint32_t objCount);
// Nonzero on success. A close whose final flush fails answers 0 and keeps the handle open.
int ARCHIVEDRIVE_flush(ARCHIVEDRIVE_File* handle);
int ARCHIVEDRIVE_close(ARCHIVEDRIVE_File* handle);

// Tests: closes every handle of the calling thread's file system, removes its mounts, clears its
// write directory and this thread's error text, and leaves it uninitialised.
void ARCHIVEDRIVE_resetForTests(void);

#ifdef __cplusplus
}  // extern "C"
#endif
