/*
 * Decides which archive entry names are acceptable and brings lookup paths to the same
 * slash-separated form. Both ValidateEntryName and NormaliseQuery check the UTF-8 before they
 * split at '/', and both refuse '.' and '..' components. They differ on empty components: a stored
 * name "a//b" is refused, while a query "a//b" is folded to "a/b". Error messages pass the text
 * through Printable.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform_archivedrive/zip_index.h"

namespace archivedrive {

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<uint8_t>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point that needs a sequence of `len` bytes, so overlong forms fail: C0 80
    // decodes to 0, below 0x80. Surrogates and values above 0x10FFFF are refused too.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

namespace {
// Error texts are UTF-8 too: bytes of a bad name are shown escaped.
std::string Printable(std::string_view name) {
  const bool clean = IsValidUtf8(name) && std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (clean) return std::string(name);
  std::string out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(ch);
    } else {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Returns false so that a check can report and leave in one statement; a null `error` drops the
// text.
bool Fail(std::string* error, std::string_view name, const char* why) {
  if (error) *error = "entry name \"" + Printable(name) + "\" " + why;
  return false;
}
}  // namespace

bool ValidateEntryName(std::string_view name, bool allowDirectory, std::string* error) {
  if (name.empty()) return Fail(error, name, "is empty");
  if (!IsValidUtf8(name)) return Fail(error, name, "is not valid UTF-8");
  std::string_view body = name;
  if (body.back() == '/') {
    if (!allowDirectory) return Fail(error, name, "ends with '/'");
    body.remove_suffix(1);
    if (body.empty()) return Fail(error, name, "is the root");
  }
  if (body.front() == '/') return Fail(error, name, "is absolute");
  for (char ch : body) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return Fail(error, name, "holds a control character");
    if (ch == '\\') return Fail(error, name, "holds a backslash");
  }
  size_t start = 0;
  bool first = true;
  // `<=` lets the loop see an empty last component: "a//" loses one slash, and the remaining "a/"
  // is refused when start equals the size, 2.
  while (start <= body.size()) {
    size_t end = body.find('/', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view part = body.substr(start, end - start);
    if (part.empty()) return Fail(error, name, "has an empty component");
    if (part == "." || part == "..") return Fail(error, name, "has a '.' or '..' component");
    if (first && part.size() == 2 && part[1] == ':') return Fail(error, name, "has a drive prefix");
    first = false;
    start = end + 1;
  }
  return true;
}

// Folds "/a//b/" to "a/b"; "" and "/" give "", the key of the root directory in the index. `out`
// is cleared before `in` is split, so `in` must not view it. After a '.' or '..' failure `out` may
// hold the components before it.
bool NormaliseQuery(std::string_view in, std::string* out, std::string* error) {
  if (!IsValidUtf8(in)) {
    if (error) *error = "path \"" + Printable(in) + "\" is not valid UTF-8";
    return false;
  }
  out->clear();
  size_t start = 0;
  while (start < in.size()) {
    size_t end = in.find('/', start);
    if (end == std::string_view::npos) end = in.size();
    std::string_view part = in.substr(start, end - start);
    if (part == "." || part == "..") {
      if (error) *error = "path \"" + Printable(in) + "\" has a '.' or '..' component";
      return false;
    }
    if (!part.empty()) {
      if (!out->empty()) out->push_back('/');
      out->append(part);
    }
    start = end + 1;
  }
  return true;
}

}  // namespace archivedrive
