#pragma once
// The device's protected credential storage. On this machine it is one file in the app's data
// directory ("credentials.json"), readable by the owner only and replaced whole through a
// temporary file on every change. Main thread.
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

class ProtectedStorage {
 public:
  ProtectedStorage() = delete;
  static constexpr const char* kFileName = "credentials.json";

  static std::optional<std::string> Get(std::string_view key);
  // False (and an error line) when the file cannot be written.
  static bool Put(std::string_view key, std::string_view value);
  static bool Erase(std::string_view key);
};

}  // namespace sdk
