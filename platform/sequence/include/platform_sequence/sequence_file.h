#pragma once
// Sequence files (format in README.md): read strictly, every fault one line naming the file
// and the field ("plot_3: tracks[2].clips[0].end: expected a number ≥ start"), and then no
// sequence at all.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform_sequence/sequence.h"

namespace sequence {

// Reads the fields of one track or clip object. Every reader answers false after the first
// fault (the error is kept); absent optional keys keep the value given.
class FieldReader {
 public:
  FieldReader(const nlohmann::json& object, std::string path, std::string* error);

  bool Number(std::string_view key, double& out, double min, double max, bool required = false);
  bool Float(std::string_view key, float& out, float min, float max, bool required = false);
  bool Int(std::string_view key, int32_t& out, int64_t min, int64_t max, bool required = false);
  bool Bool(std::string_view key, bool& out);
  bool Text(std::string_view key, std::string& out, bool required = false);
  bool TextList(std::string_view key, std::vector<std::string>& out);
  // [x, y, z] (or [x, y] for Vec2), each finite and within +-1e6.
  bool Vec3(std::string_view key, std::array<float, 3>& out);
  bool Vec2(std::string_view key, std::array<float, 2>& out);
  // [r, g, b] or [r, g, b, a], each from 0 to 1.
  bool Color(std::string_view key, std::array<float, 4>& out);
  // By name (the list's order gives the values from 0) or by number.
  bool Enum(std::string_view key, int32_t& out, std::initializer_list<std::string_view> names);
  // Records a fault on `key`; always false.
  bool Fail(std::string_view key, std::string_view expected);

  bool Has(std::string_view key) const;
  bool ok() const { return error_->empty(); }
  // False with the fault when the object holds a key no reader asked for.
  bool CheckNoOtherKeys();
  const std::string& path() const { return path_; }
  // A reader of an object held under `key`, reporting into the same error.
  FieldReader Nested(std::string_view key, const nlohmann::json& value) const {
    return FieldReader(value, path_.empty() ? std::string(key) : path_ + "." + std::string(key), error_);
  }
  // The raw value of a key (marked as read), null when absent.
  const nlohmann::json* Take(std::string_view key);

 private:
  const nlohmann::json* Find(std::string_view key) { return Take(key); }
  const nlohmann::json& object_;
  std::string path_;
  std::string* error_;
  std::set<std::string, std::less<>> seen_;
};

// How a track kind of the file becomes a track and its clips.
struct TrackKind {
  // Reads the track's own fields (beside kind, name, binding, muted and clips).
  std::function<std::shared_ptr<TrackAsset>(FieldReader& track)> makeTrack;
  // Reads one clip's fields (beside start, end and name); `defaultLength` is the clip's length
  // when the file gives no end (5 s unless the kind says otherwise). Null on a fault.
  std::function<std::shared_ptr<ClipAsset>(FieldReader& clip, double& defaultLength)> makeClip;
};

class TrackKinds {
 public:
  void Add(std::string kind, TrackKind k) { kinds_[std::move(kind)] = std::move(k); }
  const TrackKind* Find(std::string_view kind) const;
  std::string Names() const;  // "A, B or C"

 private:
  std::map<std::string, TrackKind, std::less<>> kinds_;
};

// The package's own kinds ("Animation": clips name a clip by "clip" with a "length").
TrackKinds BuiltinTrackKinds();

struct SequenceRead {
  std::shared_ptr<SequenceAsset> asset;
  std::string error;
};
// `file` names the file in the error (and is the sequence's name when the file gives none).
SequenceRead ReadSequence(std::string_view file, std::string_view text, const TrackKinds& kinds);

inline constexpr double kMaxSequenceSeconds = 36000;
inline constexpr size_t kMaxTracks = 1024;
inline constexpr size_t kMaxClipsPerTrack = 100000;

}  // namespace sequence
