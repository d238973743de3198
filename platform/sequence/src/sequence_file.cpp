/*
 * Turns the JSON text of a sequence into a SequenceAsset, or into one message that names the file,
 * the path of the bad field and what was expected. ReadSequence walks the document from top level
 * to tracks to clips with a FieldReader for each object, and the track kinds supply the parts that
 * differ between kinds. The readers share one error string: the first failure fills it, and later
 * reads see it and do nothing. Each reader also remembers the keys it was asked for, so the
 * closing CheckNoOtherKeys can refuse unknown ones.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "platform_sequence/sequence_file.h"

namespace sequence {

using nlohmann::json;

namespace {

// std::to_string writes six decimals, and the trailing zeros are cut: 0.5 goes from "0.500000" to
// "0.5". The dot stops the cutting, so 100 becomes "100." and then "100", keeping its own zeros.
std::string Num(double v) {
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

const char* KindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    // Signed, unsigned and floating values are separate types in the library; all of them land
    // here.
    default: return "a number";
  }
}

// A name taken from the file, fit for a one-line message: control bytes escaped, at most 64
// bytes kept.
std::string Printable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < 64; ++i) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // bytes; unsigned keeps UTF-8 text unescaped.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > 64) out += "...";
  return out;
}

// Deeper nesting than any sequence needs is refused before the parser sees it.
bool NestingWithin(std::string_view text, int limit) {
  // Counts open brackets outside strings only. With a limit of 2, "[[1]]" passes and "[[[" fails
  // at the third bracket. Whether brackets match is left to the parser.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets after it stay uncounted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') --depth;
  }
  return true;
}

}  // namespace

FieldReader::FieldReader(const json& object, std::string path, std::string* error)
    : object_(object), path_(std::move(path)), error_(error) {}

// Keeps the first error and drops later ones. Path "tracks[0].clips[2]" with key "end" gives
// "tracks[0].clips[2].end: " and the expectation. It returns false so that readers can return it
// directly.
bool FieldReader::Fail(std::string_view key, std::string_view expected) {
  if (error_->empty()) {
    *error_ = path_;
    if (!key.empty()) {
      // The top-level reader has an empty path, and its keys get no leading dot.
      if (!error_->empty()) *error_ += ".";
      *error_ += key;
    }
    *error_ += ": ";
    *error_ += expected;
  }
  return false;
}

// Unlike Take, this does not mark the key as seen; a key that is only tested here still counts as
// unknown.
bool FieldReader::Has(std::string_view key) const { return object_.is_object() && object_.contains(key); }

// The key is marked even when it is absent or has the wrong type. The pointer refers into the
// parsed document and is valid only as long as that is.
const json* FieldReader::Take(std::string_view key) {
  seen_.insert(std::string(key));
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

// Both bounds are allowed values. An absent optional key succeeds and leaves out as it was, so
// callers put the default there first; out is also untouched on failure.
bool FieldReader::Number(std::string_view key, double& out, double min, double max, bool required) {
  if (!ok()) return false;
  const json* v = Find(key);
  const std::string range = "expected a number from " + Num(min) + " to " + Num(max);
  if (!v) return required ? Fail(key, range) : true;
  if (!v->is_number()) return Fail(key, range + ", got " + KindOf(*v));
  double d = v->get<double>();
  if (!std::isfinite(d) || d < min || d > max) return Fail(key, range);
  out = d;
  return true;
}

bool FieldReader::Float(std::string_view key, float& out, float min, float max, bool required) {
  // Starts from the current value, so an absent key writes the same value back.
  double d = out;
  if (!Number(key, d, min, max, required)) return false;
  out = static_cast<float>(d);
  return true;
}

bool FieldReader::Int(std::string_view key, int32_t& out, int64_t min, int64_t max, bool required) {
  if (!ok()) return false;
  const json* v = Find(key);
  const std::string range = "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (!v) return required ? Fail(key, range) : true;
  // True for signed and unsigned values alike. A number written as 1.0 is stored as floating and
  // falls through to the failure below.
  if (v->is_number_integer()) {
    // Unsigned values above the signed range read as such, not wrapped.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(max)) return Fail(key, range);
    int64_t i = v->get<int64_t>();
    if (i < min || i > max) return Fail(key, range);
    out = static_cast<int32_t>(i);
    return true;
  }
  return Fail(key, range + (v->is_number() ? "" : std::string(", got ") + KindOf(*v)));
}

bool FieldReader::Bool(std::string_view key, bool& out) {
  if (!ok()) return false;
  const json* v = Find(key);
  if (!v) return true;
  if (!v->is_boolean()) return Fail(key, std::string("expected true or false, got ") + KindOf(*v));
  out = v->get<bool>();
  return true;
}

// An empty text satisfies required; only a missing key or another type fails.
bool FieldReader::Text(std::string_view key, std::string& out, bool required) {
  if (!ok()) return false;
  const json* v = Find(key);
  if (!v) return required ? Fail(key, "expected a text") : true;
  if (!v->is_string()) return Fail(key, std::string("expected a text, got ") + KindOf(*v));
  out = v->get<std::string>();
  return true;
}

bool FieldReader::TextList(std::string_view key, std::vector<std::string>& out) {
  if (!ok()) return false;
  const json* v = Find(key);
  if (!v) return true;
  if (!v->is_array()) return Fail(key, std::string("expected a list of texts, got ") + KindOf(*v));
  // Collected apart, so that a bad element in the middle leaves out unchanged.
  std::vector<std::string> r;
  for (size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_string()) return Fail(std::string(key) + "[" + std::to_string(i) + "]", "expected a text");
    r.push_back((*v)[i].get<std::string>());
  }
  out = std::move(r);
  return true;
}

namespace {
// Reads between minCount and N numbers, each within lo and hi. A null v is an absent key: success,
// with out untouched.
template <size_t N>
bool Floats(FieldReader& r, const json* v, std::string_view key, std::array<float, N>& out, size_t minCount,
            double lo, double hi, std::string_view expected) {
  if (!v) return true;
  if (!v->is_array() || v->size() < minCount || v->size() > N) return r.Fail(key, expected);
  // Elements the list leaves off keep the values out came in with; Color relies on this for its
  // alpha.
  std::array<float, N> got = out;
  for (size_t i = 0; i < v->size(); ++i) {
    const json& e = (*v)[i];
    if (!e.is_number()) return r.Fail(std::string(key) + "[" + std::to_string(i) + "]", "expected a number");
    double d = e.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
      return r.Fail(std::string(key) + "[" + std::to_string(i) + "]",
                    "expected a number from " + Num(lo) + " to " + Num(hi));
    got[i] = static_cast<float>(d);
  }
  out = got;
  return true;
}
}  // namespace

bool FieldReader::Vec3(std::string_view key, std::array<float, 3>& out) {
  if (!ok()) return false;
  return Floats(*this, Find(key), key, out, 3, -1e6, 1e6, "expected [x, y, z]");
}
bool FieldReader::Vec2(std::string_view key, std::array<float, 2>& out) {
  if (!ok()) return false;
  return Floats(*this, Find(key), key, out, 2, -1e6, 1e6, "expected [x, y]");
}
bool FieldReader::Color(std::string_view key, std::array<float, 4>& out) {
  if (!ok()) return false;
  std::array<float, 4> c = out;
  // A list of three numbers means opaque, whatever alpha the caller had: [0.2, 0.4, 0.6] gives
  // 0.2, 0.4, 0.6, 1.
  c[3] = 1;
  const json* v = Find(key);
  if (!Floats(*this, v, key, c, 3, 0, 1, "expected [r, g, b] or [r, g, b, a]")) return false;
  // Without the key the caller's colour must stay whole, but c already has its alpha replaced.
  if (v) out = c;
  return true;
}

// Accepts a name, matched exactly, or its position: with three names, the second name and the
// number 1 both give 1, and 3 is refused.
bool FieldReader::Enum(std::string_view key, int32_t& out, std::initializer_list<std::string_view> names) {
  if (!ok()) return false;
  const json* v = Find(key);
  if (!v) return true;
  std::string list;
  int32_t i = 0;
  for (auto n : names) {
    if (v->is_string() && v->get<std::string>() == n) {
      out = i;
      return true;
    }
    // The names passed over are gathered for the error message, which is reached only after all of
    // them failed to match.
    list += (list.empty() ? "" : ", ") + std::string(n);
    ++i;
  }
  if (v->is_number_integer() && v->get<int64_t>() >= 0 && v->get<int64_t>() < static_cast<int64_t>(names.size()) &&
      !(v->is_number_unsigned() && v->get<uint64_t>() >= names.size())) {
    out = static_cast<int32_t>(v->get<int64_t>());
    return true;
  }
  return Fail(key, "expected one of " + list + " (or 0 to " + std::to_string(names.size() - 1) + ")");
}

// Call this after the last read of an object, since a key not yet asked for is reported as
// unknown. It returns false for an earlier error too, so callers can use it as their one check
// after a run of reads.
bool FieldReader::CheckNoOtherKeys() {
  if (!ok() || !object_.is_object()) return ok();
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (!seen_.count(it.key())) return Fail(Printable(it.key()), "unknown key");
  return true;
}

const TrackKind* TrackKinds::Find(std::string_view kind) const {
  auto it = kinds_.find(kind);
  return it == kinds_.end() ? nullptr : &it->second;
}

// Joins the names for a message: three kinds read as "A, B or C", a single one stands alone.
std::string TrackKinds::Names() const {
  std::string s;
  size_t i = 0;
  for (const auto& [name, k] : kinds_) {
    if (i > 0) s += (i + 1 == kinds_.size()) ? " or " : ", ";
    s += name;
    ++i;
  }
  return s;
}

TrackKinds BuiltinTrackKinds() {
  TrackKinds kinds;
  kinds.Add("Animation", {[](FieldReader&) { return std::make_shared<AnimationTrack>(); },
                          [](FieldReader& r, double& length) -> std::shared_ptr<ClipAsset> {
                            std::string name;
                            double clipLength = 1;
                            // The name is required, while the length may be missing and is then 1.
                            // On failure r already holds the message, and the null result only
                            // ends the call.
                            if (!r.Text("clip", name, true) || !r.Number("length", clipLength, 0, kMaxSequenceSeconds))
                              return nullptr;
                            auto a = std::make_shared<AnimationPlayableAsset>();
                            a->clip = engine::AnimationClip::Make(name, static_cast<float>(clipLength));
                            // Also becomes the clip's default length on the track: a start of 1
                            // and a length of 2.5 end at 3.5 unless the file gives an end.
                            length = clipLength;
                            return a;
                          }});
  return kinds;
}

// Gives an asset only when the whole text is accepted; the first error ends the read and no
// partial asset is returned.
SequenceRead ReadSequence(std::string_view file, std::string_view text, const TrackKinds& kinds) {
  SequenceRead out;
  std::string error;
  auto fail = [&]() {
    out.error = std::string(file) + ": " + error;
    return out;
  };
  if (!NestingWithin(text, 32)) {
    error = "expected a sequence nested at most 32 levels deep";
    return fail();
  }
  // The last argument turns exceptions off; malformed text comes back as a discarded value
  // instead.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "expected a JSON object (the text is cut short or malformed)";
    return fail();
  }
  if (!doc.is_object()) {
    error = std::string("expected a JSON object, got ") + KindOf(doc);
    return fail();
  }

  auto asset = std::make_shared<SequenceAsset>();
  // The file name serves as the sequence's name until the optional "name" key replaces it.
  asset->name = std::string(file);
  FieldReader top(doc, "", &error);
  int32_t format = 0;
  // The format key must be present and equal to 1. Results are not checked one by one here,
  // because reads after a failure change nothing.
  top.Int("format", format, 1, 1, true);
  top.Text("name", asset->name);
  if (top.Has("duration")) top.Number("duration", asset->fixedDuration, 0, kMaxSequenceSeconds);
  const json* tracks = top.ok() ? top.Take("tracks") : nullptr;
  if (top.ok() && (!tracks || !tracks->is_array())) top.Fail("tracks", "expected a list of tracks");
  // Reading the size is sound only because the line above has recorded an error if tracks is null
  // or not a list.
  if (top.ok() && tracks->size() > kMaxTracks) top.Fail("tracks", "expected at most " + std::to_string(kMaxTracks) + " tracks");
  // Stops on errors from the reads above as well, so tracks is known to be a list from here on.
  if (!top.CheckNoOtherKeys()) return fail();

  for (size_t ti = 0; ti < tracks->size(); ++ti) {
    const json& tj = (*tracks)[ti];
    const std::string tpath = "tracks[" + std::to_string(ti) + "]";
    FieldReader tr(tj, tpath, &error);
    // Tested before any key is read; otherwise the message would complain of a missing kind rather
    // than of the wrong type.
    if (!tj.is_object()) {
      tr.Fail("", std::string("expected a track object, got ") + KindOf(tj));
      return fail();
    }
    std::string kindName;
    if (!tr.Text("kind", kindName, true)) return fail();
    const TrackKind* kind = kinds.Find(kindName);
    if (!kind) {
      tr.Fail("kind", "expected " + kinds.Names() + ", got \"" + Printable(kindName) + "\"");
      return fail();
    }
    // The maker gets the track's own reader, so the keys it reads count as seen and its errors
    // carry the track's path.
    std::shared_ptr<TrackAsset> track = kind->makeTrack ? kind->makeTrack(tr) : std::make_shared<TrackAsset>();
    // Checked before the null test, so a specific message from the maker comes ahead of the
    // general one.
    if (!tr.ok()) return fail();
    if (!track) {
      tr.Fail("", "expected a track the kind can make");
      return fail();
    }
    track->kind = kindName;
    track->name = kindName;
    tr.Text("name", track->name);
    tr.Text("binding", track->bindingName);
    tr.Bool("muted", track->muted);
    // Clips are optional: without the key the pointer is null and the track stays empty.
    const json* clips = tr.ok() ? tr.Take("clips") : nullptr;
    if (tr.ok() && clips && !clips->is_array()) tr.Fail("clips", "expected a list of clips");
    if (tr.ok() && clips && clips->size() > kMaxClipsPerTrack)
      tr.Fail("clips", "expected at most " + std::to_string(kMaxClipsPerTrack) + " clips");
    if (!tr.CheckNoOtherKeys()) return fail();
    if (clips) track->clips.reserve(clips->size());
    for (size_t ci = 0; clips && ci < clips->size(); ++ci) {
      const json& cj = (*clips)[ci];
      FieldReader cr(cj, tpath + ".clips[" + std::to_string(ci) + "]", &error);
      if (!cj.is_object()) {
        cr.Fail("", std::string("expected a clip object, got ") + KindOf(cj));
        return fail();
      }
      Clip clip;
      if (!cr.Number("start", clip.start, 0, kMaxSequenceSeconds, true)) return fail();
      // Clips must be listed in order of start. Equal starts pass, as in 0, 2, 2, while 0, 3, 2 is
      // refused; overlaps are not checked.
      if (!track->clips.empty() && clip.start < track->clips.back().start) {
        cr.Fail("start", "expected a number ≥ the previous clip's start (" + Num(track->clips.back().start) + ")");
        return fail();
      }
      cr.Text("name", clip.name);
      // The length in seconds of a clip with no "end", unless the kind's maker puts its own value
      // here.
      double defaultLength = 5;
      if (kind->makeClip) {
        clip.asset = kind->makeClip(cr, defaultLength);
        if (!cr.ok()) return fail();
        if (!clip.asset) {
          cr.Fail("", "expected a clip the track kind can make");
          return fail();
        }
      }
      if (cr.Has("end")) {
        double end = 0;
        const json* e = cr.Take("end");
        // Has was true, so e is not null. An end equal to the start is accepted and gives a clip
        // of zero length.
        if (!e->is_number() || !std::isfinite(e->get<double>()) || e->get<double>() < clip.start) {
          cr.Fail("end", "expected a number ≥ start");
          return fail();
        }
        if (e->get<double>() > kMaxSequenceSeconds) {
          cr.Fail("end", "expected a number from start to " + Num(kMaxSequenceSeconds));
          return fail();
        }
        end = e->get<double>();
        clip.end = end;
      } else {
        // The length may come from a kind's maker and is not trusted: a negative or non-finite one
        // makes the clip end where it starts.
        if (!std::isfinite(defaultLength) || defaultLength < 0) defaultLength = 0;
        // A clip starting near the limit is shortened to end at it, whereas an explicit end beyond
        // the limit is an error.
        clip.end = std::min(clip.start + defaultLength, kMaxSequenceSeconds);
      }
      // Comes after makeClip and the end, so that keys read by the kind are not taken for unknown
      // ones.
      if (!cr.CheckNoOtherKeys()) return fail();
      track->clips.push_back(std::move(clip));
    }
    asset->tracks.push_back(std::move(track));
  }
  out.asset = std::move(asset);
  return out;
}

}  // namespace sequence
