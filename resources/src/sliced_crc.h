#pragma once
// The CRC-32 of a file computed a slice at a time, so that verifying a large archive never holds
// a frame for long: each Step reads 1 MiB blocks until its time budget has passed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "resources/crc32.h"
#include "resources/file_sandbox.h"

namespace Tolvane {

class SlicedFileCrc {
 public:
  static constexpr size_t kBlockSize = 1048576;
  static constexpr int64_t kSliceMillis = 20;

  // `nowMillis` is the monotonic clock the slices are measured on.
  SlicedFileCrc(const FileSandbox& sandbox, std::filesystem::path path, std::function<int64_t()> nowMillis);

  // Runs one slice; true once the checksum is final (also when the file is missing or cannot be
  // read: then Found() is false or Failed() true and Crc() is 0).
  bool Step();
  // Steps until done (tests, tools).
  uint32_t RunToEnd();

  bool Done() const { return done_; }
  bool Found() const { return found_; }
  bool Failed() const { return failed_; }
  uint32_t Crc() const { return crc_; }
  int64_t BytesRead() const { return read_; }

 private:
  const FileSandbox& sandbox_;
  std::filesystem::path path_;
  std::function<int64_t()> now_;
  SandboxFile file_;
  CRC32 hash_;
  std::vector<uint8_t> buffer_;
  bool started_ = false, done_ = false, found_ = false, failed_ = false;
  uint32_t crc_ = 0;
  int64_t read_ = 0;
};

}  // namespace Tolvane
