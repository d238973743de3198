#pragma once
// Generators rewrite a file only when its text changes, so a rerun rebuilds nothing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline void WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in && old == text) return;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}
