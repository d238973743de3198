/*
 * Reads timed keys and touches from JSON text and plays them back into the input. Load passes a
 * file's text to Parse, which checks every field, stops at the first bad one and sorts the entries
 * by frame. Install moves them into a feeder that walks forward through the list once as frame
 * numbers arrive. It relies on that order, because it stops at the first entry that is not yet
 * due.
 */
#include "platform_inputfile/input_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

namespace inputfile {

using json = nlohmann::json;

namespace {

struct KeyName {
  const char* name;
  engine::KeyCode code;
};

// Matching is case-sensitive, and out is written only on success. Letters, digits and function
// keys are found by offset, which needs their KeyCode values to be consecutive.
bool KeyFromName(std::string_view name, engine::KeyCode* out) {
  using K = engine::KeyCode;
  static constexpr KeyName kNamed[] = {
      {"Backspace", K::Backspace}, {"Tab", K::Tab}, {"Return", K::Return}, {"Escape", K::Escape}, {"Space", K::Space},
      {"Delete", K::Delete}, {"UpArrow", K::UpArrow}, {"DownArrow", K::DownArrow}, {"RightArrow", K::RightArrow},
      {"LeftArrow", K::LeftArrow}, {"Menu", K::Menu}, {"LeftShift", K::LeftShift}, {"RightShift", K::RightShift},
  };
  for (const auto& k : kNamed)
    if (name == k.name) return *out = k.code, true;
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    return *out = static_cast<K>(static_cast<int>(K::A) + (name[0] - 'A')), true;
  if (name.size() == 6 && name.substr(0, 5) == "Alpha" && name[5] >= '0' && name[5] <= '9')
    return *out = static_cast<K>(static_cast<int>(K::Alpha0) + (name[5] - '0')), true;
  // A lone "F" has already matched as a letter. "F12" builds n as 1, then 12, and gives F1 + 11;
  // "F0" and "F13" fall through to false.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return *out = static_cast<K>(static_cast<int>(K::F1) + n - 1), true;
  }
  return false;
}

bool PhaseFromName(std::string_view name, engine::TouchPhase* out) {
  using P = engine::TouchPhase;
  static constexpr std::pair<const char*, P> kPhases[] = {
      {"Began", P::Began}, {"Moved", P::Moved}, {"Stationary", P::Stationary}, {"Ended", P::Ended}, {"Canceled", P::Canceled}};
  for (const auto& [n, p] : kPhases)
    if (name == n) return *out = p, true;
  return false;
}

// Screen positions stay well inside float's range and any real screen.
constexpr double kMaxCoordinate = 1e6;
// The highest frame accepted; at 60 frames a second it lies some 580 years away.
constexpr uint64_t kMaxFrame = uint64_t(1) << 40;

}  // namespace

bool Parse(std::string_view file, std::string_view text, std::vector<Entry>* out, std::string* error) {
  // Returns false so that each check can report and leave in one statement. The caller's out stays
  // untouched on every failure, since entries are collected in a local list first.
  auto fail = [&](const std::string& at, const std::string& why) {
    if (error) *error = std::string(file) + ": " + at + ": " + why;
    return false;
  };
  // With exceptions turned off, malformed text yields a discarded value, which the next line
  // rejects together with anything that is not an object.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("(file)", "expected a JSON object");
  for (auto& [key, v] : doc.items())
    if (key != "format" && key != "entries") return fail(key, "unknown key");
  if (!doc.contains("format") || !doc["format"].is_number_integer() || doc["format"].get<int64_t>() != 1)
    return fail("format", "expected 1");
  if (!doc.contains("entries") || !doc["entries"].is_array()) return fail("entries", "expected a list");
  std::vector<Entry> entries;
  const json& list = doc["entries"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "entries[" + std::to_string(i) + "]";
    const json& e = list[i];
    if (!e.is_object()) return fail(at, "expected an object");
    Entry entry;
    // e is const, and the library's operator[] on a const object requires the key to exist, so
    // contains has to come first here and in the checks below.
    const json* frame = e.contains("frame") ? &e["frame"] : nullptr;
    // The parser stores whole numbers without a minus sign as unsigned, so -1, 30.5 and "30" all
    // fail here.
    if (!frame || !frame->is_number_unsigned() || frame->get<uint64_t>() < 1 || frame->get<uint64_t>() > kMaxFrame)
      return fail(at + ".frame", "expected a whole number from 1");
    entry.frame = frame->get<uint64_t>();
    bool isKey = e.contains("key"), isTouch = e.contains("touch");
    // Equal means both are present or neither is.
    if (isKey == isTouch) return fail(at, "expected either \"key\" or \"touch\"");
    auto allowed = [&](std::initializer_list<const char*> keys) -> std::string {
      for (const auto& item : e.items()) {
        const std::string& k = item.key();
        if (std::none_of(keys.begin(), keys.end(), [&](const char* a) { return k == a; })) return k;
      }
      return {};
    };
    if (isKey) {
      // Checked before the values, so a misspelt "donw" is reported by its own name and not as a
      // missing "down".
      if (std::string bad = allowed({"frame", "key", "down"}); !bad.empty()) return fail(at + "." + bad, "unknown key");
      if (!e["key"].is_string() || !KeyFromName(e["key"].get<std::string>(), &entry.key))
        return fail(at + ".key", "expected a key name such as \"Escape\"");
      if (!e.contains("down") || !e["down"].is_boolean()) return fail(at + ".down", "expected true or false");
      entry.isKey = true;
      entry.down = e["down"].get<bool>();
    } else {
      if (std::string bad = allowed({"frame", "touch", "phase", "x", "y"}); !bad.empty())
        return fail(at + "." + bad, "unknown key");
      if (!e["touch"].is_number_unsigned() || e["touch"].get<uint64_t>() > 9)
        return fail(at + ".touch", "expected a finger id from 0 to 9");
      entry.touch.fingerId = static_cast<int>(e["touch"].get<uint64_t>());
      if (!e.contains("phase") || !e["phase"].is_string() || !PhaseFromName(e["phase"].get<std::string>(), &entry.touch.phase))
        return fail(at + ".phase", "expected Began, Moved, Stationary, Ended or Canceled");
      for (const char* axis : {"x", "y"}) {
        // The range is tested as double, before the narrowing to float. Both ends are allowed, and
        // so are negative positions off the screen.
        if (!e.contains(axis) || !e[axis].is_number() || !std::isfinite(e[axis].get<double>()) ||
            std::fabs(e[axis].get<double>()) > kMaxCoordinate)
          return fail(at + "." + axis, "expected a number of pixels");
      }
      entry.touch.position = {static_cast<float>(e["x"].get<double>()), static_cast<float>(e["y"].get<double>())};
    }
    entries.push_back(entry);
  }
  // The sort must be stable: a key pressed and released in the same frame has to keep its file
  // order, or it could end up held down.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
  *out = std::move(entries);
  return true;
}

bool Load(const std::string& path, std::vector<Entry>* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(path, text, out, error);
}

void Install(engine::Input& input, std::vector<Entry> entries) {
  struct State {
    std::vector<Entry> entries;
    size_t next = 0;
    std::map<int, engine::Vector2> last;  // each finger's last position, for its delta
  };
  // The feeder outlives this call, so it shares ownership of the state; copies of it would advance
  // the same position.
  auto state = std::make_shared<State>();
  state->entries = std::move(entries);
  input.SetFeeder([state](engine::Input& in, uint64_t frame) {
    // Using <= also catches up on skipped frames: with entries at 30 and 31 and calls for frames
    // 30 and 33, the second entry is fed at 33.
    while (state->next < state->entries.size() && state->entries[state->next].frame <= frame) {
      const Entry& e = state->entries[state->next++];
      if (e.isKey) {
        in.FeedKey(e.key, e.down);
        continue;
      }
      engine::Touch t = e.touch;
      auto it = state->last.find(t.fingerId);
      // Began gives a zero delta because last still holds where the finger's previous press
      // finished. Began at (100, 50) and then Moved to (130, 50) gives (30, 0).
      t.deltaPosition = it == state->last.end() || t.phase == engine::TouchPhase::Began ? engine::Vector2() : t.position - it->second;
      state->last[t.fingerId] = t.position;
      in.FeedTouch(t);
    }
  });
}

}  // namespace inputfile
