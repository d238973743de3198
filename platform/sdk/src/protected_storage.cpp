/*
 * Stores string pairs as one JSON object on disk and keeps no copy in memory: a read loads the
 * whole file, and a change loads it, edits the object and saves it all again. Nothing locks that
 * cycle, so overlapping changes would lose one of them.
 */
#include "platform_sdk/protected_storage.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/console.h"
#include "engine/world.h"

namespace sdk {
namespace {

namespace fs = std::filesystem;

fs::path StoreFile() { return engine::World::Current().app().persistentDataPath / ProtectedStorage::kFileName; }

nlohmann::json Load() {
  std::ifstream in(StoreFile(), std::ios::binary);
  // A file that cannot be opened, as before the first Put, counts as an empty store and logs
  // nothing.
  if (!in) return nlohmann::json::object();
  std::stringstream ss;
  ss << in.rdbuf();
  // The last argument turns parse exceptions off. Malformed text then gives a discarded value,
  // which fails the object test below just as valid JSON like [1] does.
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (!j.is_object()) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     "[ProtectedStorage] Unreadable credential file, starting empty");
    return nlohmann::json::object();
  }
  return j;
}

bool Save(const nlohmann::json& j) {
  const fs::path file = StoreFile();
  // Placed beside the target, so the rename stays within one directory and swaps the file in one
  // step.
  const fs::path temp = file.string() + ".tmp";
  std::error_code ec;
  // The error is not checked here, because a missing directory makes the open below fail.
  fs::create_directories(file.parent_path(), ec);
  {
    // Created owner-only before anything is written into it.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) ::chmod(temp.c_str(), S_IRUSR | S_IWUSR);
    out << j.dump();
    // Pushes buffered bytes out now, so a full disk shows in the next test and the old file is
    // kept.
    out.flush();
    if (!out) {
      engine::Console::Current().Write(engine::Channel::Error, "[ProtectedStorage] Cannot write the credential file");
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     "[ProtectedStorage] Cannot replace the credential file: " + ec.message());
    // This call overwrites ec, so the message above has to be built first.
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ProtectedStorage::Get(std::string_view key) {
  nlohmann::json j = Load();
  auto it = j.find(std::string(key));
  // A value that is not a string is treated as absent.
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool ProtectedStorage::Put(std::string_view key, std::string_view value) {
  nlohmann::json j = Load();
  j[std::string(key)] = std::string(value);
  return Save(j);
}

bool ProtectedStorage::Erase(std::string_view key) {
  nlohmann::json j = Load();
  // Erasing an absent key succeeds without rewriting the file.
  if (j.erase(std::string(key)) == 0) return true;
  return Save(j);
}

}  // namespace sdk
