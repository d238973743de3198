/*
 * Keeps typed settings in memory and saves them as a single JSON file. Open fills values_ from
 * disk, the getters and the calls that change values work on that map alone, and Flush writes the
 * whole map back when dirty_ is set. An entry is saved as an object with a type tag "t" and a
 * value "v", so an int and a float come back as the types they were stored with. Changes made
 * since the last successful Flush exist only in memory.
 */
#include "engine/prefs.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/console.h"
#include "engine/world.h"

namespace engine {

using json = nlohmann::json;

namespace {
void Log(Channel c, const std::string& text) { Console::Current().Write(c, "[Prefs] " + text); }
}  // namespace

void Prefs::Open(std::filesystem::path file) {
  file_ = std::move(file);
  // Whatever was held before is dropped, unflushed changes included, so flush before opening
  // again.
  values_.clear();
  dirty_ = false;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;  // first run
  std::ostringstream ss;
  ss << in.rdbuf();
  // With exceptions turned off, bad JSON gives a discarded value that the next test catches; an
  // empty file ends up there too.
  json doc = json::parse(ss.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    // Keep the unreadable file for inspection rather than overwrite it with the next flush.
    std::error_code ec;
    std::filesystem::path keep = file_;
    keep += ".corrupt";
    std::filesystem::rename(file_, keep, ec);
    Log(Channel::Error, "Unreadable preferences file " + file_.string() + " kept as " + keep.string() + "; starting empty");
    return;
  }
  for (auto& [key, e] : doc.items()) {
    if (!e.is_object() || !e.contains("t") || !e.contains("v") || !e["t"].is_string()) {
      Log(Channel::Warning, "Ignored malformed entry \"" + key + "\"");
      continue;
    }
    std::string t = e["t"].get<std::string>();
    const json& v = e["v"];
    // The range is tested in 64 bits before narrowing: 3000000000 tagged "i" falls through to the
    // warning instead of wrapping to a negative int.
    if (t == "i" && v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
      values_[key] = static_cast<int32_t>(v.get<int64_t>());
    else if (t == "f" && v.is_number())
      values_[key] = v.get<float>();
    else if (t == "s" && v.is_string())
      values_[key] = v.get<std::string>();
    else
      Log(Channel::Warning, "Ignored malformed entry \"" + key + "\"");
  }
}

int32_t Prefs::Int(std::string_view key, int32_t def) const {
  ENGINE_MAIN_THREAD();
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // Types are not converted: a key stored as a float yields def here.
  auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : def;
}

float Prefs::Float(std::string_view key, float def) const {
  ENGINE_MAIN_THREAD();
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string Prefs::String(std::string_view key, std::string_view def) const {
  ENGINE_MAIN_THREAD();
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}

void Prefs::Put(std::string_view key, int32_t value) {
  ENGINE_MAIN_THREAD();
  // Replaces a value of another type as well, so the last Put decides which getter finds the key.
  values_.insert_or_assign(std::string(key), Entry(value));
  dirty_ = true;
}

void Prefs::Put(std::string_view key, float value) {
  ENGINE_MAIN_THREAD();
  values_.insert_or_assign(std::string(key), Entry(value));
  dirty_ = true;
}

void Prefs::Put(std::string_view key, std::string_view value) {
  ENGINE_MAIN_THREAD();
  values_.insert_or_assign(std::string(key), Entry(std::string(value)));
  dirty_ = true;
}

bool Prefs::Has(std::string_view key) const {
  ENGINE_MAIN_THREAD();
  return values_.find(key) != values_.end();
}

void Prefs::Erase(std::string_view key) {
  ENGINE_MAIN_THREAD();
  auto it = values_.find(key);
  // An absent key leaves dirty_ alone, so no needless write follows.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Prefs::Clear() {
  ENGINE_MAIN_THREAD();
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool Prefs::Flush() {
  if (!dirty_ || file_.empty()) return true;
  json doc = json::object();
  for (const auto& [key, v] : values_) {
    json e;
    // JSON has no NaN or infinity; they would be dumped as null, which Open rejects, so such
    // floats are saved as 0.
    if (auto* i = std::get_if<int32_t>(&v)) e = {{"t", "i"}, {"v", *i}};
    else if (auto* f = std::get_if<float>(&v)) e = {{"t", "f"}, {"v", std::isfinite(*f) ? json(*f) : json(0.0f)}};
    else e = {{"t", "s"}, {"v", std::get<std::string>(v)}};
    doc[key] = std::move(e);
  }
  // The replace handler substitutes invalid UTF-8 in strings, where the default handler would
  // throw.
  std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace);
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // Writing beside the target and renaming afterwards leaves the old file whole if the write
  // fails.
  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      Log(Channel::Error, "Cannot write " + tmp.string());
      return false;
    }
  }
  std::filesystem::rename(tmp, file_, ec);
  // A failure keeps dirty_ set, so the next Flush tries again.
  if (ec) {
    Log(Channel::Error, "Cannot replace " + file_.string() + ": " + ec.message());
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
