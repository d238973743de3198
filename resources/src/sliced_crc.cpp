#include "sliced_crc.h"

#include "core/logger.h"

namespace Tolvane {

SlicedFileCrc::SlicedFileCrc(const FileSandbox& sandbox, std::filesystem::path path,
                             std::function<int64_t()> nowMillis)
    : sandbox_(sandbox), path_(std::move(path)), now_(std::move(nowMillis)) {}

bool SlicedFileCrc::Step() {
  if (done_) return true;
  if (!started_) {
    started_ = true;
    if (sandbox_.FileLength(path_) < 0) {
      done_ = true;
      return true;
    }
    file_ = sandbox_.OpenRead(path_);
    if (!file_.IsOpen()) {
      Logger::LogError("[SlicedFileCrc] Cannot open " + path_.string());
      failed_ = done_ = true;
      return true;
    }
    found_ = true;
    buffer_.resize(kBlockSize);
  }
  const int64_t sliceStart = now_();
  for (;;) {
    const int64_t n = file_.Read(buffer_.data(), buffer_.size());
    if (n < 0) {
      Logger::LogError("[SlicedFileCrc] Cannot read " + path_.string());
      file_.Close();
      failed_ = done_ = true;
      crc_ = 0;
      return true;
    }
    if (n == 0) {
      file_.Close();
      buffer_ = {};
      crc_ = hash_.Final();
      done_ = true;
      return true;
    }
    hash_.Update(buffer_.data(), static_cast<size_t>(n));
    read_ += n;
    if (now_() - sliceStart >= kSliceMillis) return false;
  }
}

uint32_t SlicedFileCrc::RunToEnd() {
  while (!Step()) {
  }
  return crc_;
}

}  // namespace Tolvane
