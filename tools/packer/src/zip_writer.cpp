#include "packer_lib/zip_writer.h"

#include <zip.h>

#include <fstream>
#include <system_error>
#include <vector>

namespace packer {

namespace {
constexpr uint64_t kZip64Threshold = 0xFFFFFFFFull;
zipFile Z(void* p) { return static_cast<zipFile>(p); }
}  // namespace

ZipWriter::~ZipWriter() { Discard(); }

void ZipWriter::Discard() {
  if (zip_) {
    zipClose(Z(zip_), nullptr);
    zip_ = nullptr;
  }
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    temp_.clear();
  }
}

bool ZipWriter::Open(const std::filesystem::path& out, std::string* error) {
  Discard();
  out_ = out;
  temp_ = out;
  temp_ += ".tmp";
  zip_ = zipOpen64(temp_.c_str(), APPEND_STATUS_CREATE);
  if (!zip_) {
    temp_.clear();
    *error = "cannot create " + out.string();
    return false;
  }
  return true;
}

bool ZipWriter::Begin(std::string_view name, archivedrive::Method method, bool zip64, std::string* error) {
  if (!zip_) {
    *error = "archive is not open";
    return false;
  }
  zip_fileinfo zi{};
  zi.tmz_date.tm_year = 1980;  // fixed date: reproducible archives
  zi.tmz_date.tm_mday = 1;
  const std::string n(name);
  const bool stored = method == archivedrive::Method::Stored;
  const int r = zipOpenNewFileInZip4_64(Z(zip_), n.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                        stored ? 0 : Z_DEFLATED, stored ? 0 : Z_BEST_COMPRESSION, 0,
                                        -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                        0, 1u << 11 /* names are UTF-8 */, zip64 ? 1 : 0);
  if (r != ZIP_OK) {
    *error = "cannot add entry " + n;
    return false;
  }
  return true;
}

bool ZipWriter::Write(const void* data, size_t n, std::string* error) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const auto chunk = static_cast<unsigned>(std::min<size_t>(n, 1u << 30));
    if (zipWriteInFileInZip(Z(zip_), p, chunk) != ZIP_OK) {
      *error = "write failed";
      return false;
    }
    p += chunk;
    n -= chunk;
  }
  return true;
}

bool ZipWriter::End(std::string* error) {
  if (zipCloseFileInZip(Z(zip_)) != ZIP_OK) {
    *error = "cannot finish entry";
    return false;
  }
  return true;
}

bool ZipWriter::Add(std::string_view name, std::string_view data, archivedrive::Method method,
                    std::string* error) {
  return Begin(name, method, data.size() >= kZip64Threshold, error) &&
         Write(data.data(), data.size(), error) && End(error);
}

bool ZipWriter::AddFile(std::string_view name, const std::filesystem::path& source,
                        archivedrive::Method method, std::string* error) {
  std::ifstream in(source, std::ios::binary);
  std::error_code ec;
  const auto size = std::filesystem::file_size(source, ec);
  if (!in || ec) {
    *error = "cannot read " + source.string();
    return false;
  }
  if (!Begin(name, method, size >= kZip64Threshold, error)) return false;
  std::vector<char> buf(1 << 20);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got && !Write(buf.data(), got, error)) return false;
  }
  if (in.bad()) {
    *error = "cannot read " + source.string();
    return false;
  }
  return End(error);
}

bool ZipWriter::Close(std::string* error) {
  if (!zip_) {
    *error = "archive is not open";
    return false;
  }
  const int r = zipClose(Z(zip_), nullptr);
  zip_ = nullptr;
  if (r != ZIP_OK) {
    *error = "cannot finish " + out_.string();
    Discard();
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp_, out_, ec);
  if (ec) {
    *error = "cannot write " + out_.string() + ": " + ec.message();
    Discard();
    return false;
  }
  temp_.clear();
  return true;
}

}  // namespace packer
