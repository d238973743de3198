#pragma once
// Player preferences: int, float and string values by key, kept in
// <persistent data>/prefs.json ({"key":{"t":"i","v":3}}, kinds i, f, s). Loaded when the
// world starts; Flush() and the world's teardown write it through a temporary file, so two
// worlds in sequence over one directory act as two runs. Main thread.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Prefs {
 public:
  // A key holding another kind reads as the default.
  int32_t Int(std::string_view key, int32_t def = 0) const;
  float Float(std::string_view key, float def = 0) const;
  std::string String(std::string_view key, std::string_view def = {}) const;
  void Put(std::string_view key, int32_t value);
  void Put(std::string_view key, float value);
  void Put(std::string_view key, std::string_view value);
  void Put(std::string_view key, const char* value) { Put(key, std::string_view(value)); }
  bool Has(std::string_view key) const;
  void Erase(std::string_view key);
  void Clear();
  // Writes when changed; false (and an error) when the file cannot be written.
  bool Flush();

  const std::filesystem::path& file() const { return file_; }

 private:
  friend class World;
  Prefs() = default;
  void Open(std::filesystem::path file);

  using Entry = std::variant<int32_t, float, std::string>;
  std::filesystem::path file_;
  std::map<std::string, Entry, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace engine
