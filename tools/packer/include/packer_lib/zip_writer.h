#pragma once
// Writes zip archives through minizip: entries stored or deflated, UTF-8 names, fixed
// timestamps so that the same input gives the same bytes. The output appears under its name only
// when Close succeeds (written to a temporary file, then renamed).
#include <filesystem>
#include <string>
#include <string_view>

#include "platform_archivedrive/zip_index.h"

namespace packer {

class ZipWriter {
 public:
  ZipWriter() = default;
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  ~ZipWriter();  // an archive not closed is discarded

  bool Open(const std::filesystem::path& out, std::string* error);
  // Names are written as given (no checks: tests build hostile archives with this).
  bool Add(std::string_view name, std::string_view data, archivedrive::Method method, std::string* error);
  bool AddFile(std::string_view name, const std::filesystem::path& source, archivedrive::Method method,
               std::string* error);
  bool Close(std::string* error);

 private:
  bool Begin(std::string_view name, archivedrive::Method method, bool zip64, std::string* error);
  bool Write(const void* data, size_t n, std::string* error);
  bool End(std::string* error);
  void Discard();

  void* zip_ = nullptr;
  std::filesystem::path out_;
  std::filesystem::path temp_;
};

}  // namespace packer
