#include "packer_lib/pixel_text.h"

#include <array>
#include <charconv>

namespace packer {

namespace {

bool Fail(std::string* error, std::string_view file, size_t line, const std::string& why) {
  if (error) *error = std::string(file) + ": line " + std::to_string(line) + ": " + why;
  return false;
}

// The next line without its end (and a carriage return before it); false at the end.
bool NextLine(std::string_view text, size_t& at, std::string_view& line) {
  if (at >= text.size()) return false;
  size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end + 1;
  return true;
}

bool ReadSide(std::string_view s, uint32_t* out) {
  if (s.empty() || s.size() > 5) return false;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v == 0 || v > kMaxPixelTextSide) return false;
  *out = v;
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ReadPixelText(std::string_view file, std::string_view text, PixelPicture* out, std::string* error) {
  size_t at = 0, lineNo = 0;
  std::string_view line;
  if (!NextLine(text, at, line)) return Fail(error, file, 1, "expected \"pixels WIDTH HEIGHT\"");
  ++lineNo;
  uint32_t width = 0, height = 0;
  {
    if (!line.starts_with("pixels ")) return Fail(error, file, lineNo, "expected \"pixels WIDTH HEIGHT\"");
    std::string_view rest = line.substr(7);
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos || !ReadSide(rest.substr(0, space), &width) ||
        !ReadSide(rest.substr(space + 1), &height))
      return Fail(error, file, lineNo,
                  "expected \"pixels WIDTH HEIGHT\" with sides from 1 to " + std::to_string(kMaxPixelTextSide));
  }
  // Pictures are small pieces of art: keep a hostile header from asking for gigabytes.
  if (uint64_t(width) * height > (uint64_t(1) << 24))
    return Fail(error, file, lineNo, "the picture is larger than 16,777,216 pixels");
  std::array<int32_t, 128> palette;
  palette.fill(-1);
  std::vector<std::array<uint8_t, 4>> colours;
  for (;;) {
    if (!NextLine(text, at, line)) return Fail(error, file, lineNo + 1, "expected a palette line or \"rows\"");
    ++lineNo;
    if (line == "rows") break;
    if (line.size() != 8 && line.size() != 10)
      return Fail(error, file, lineNo, "expected a palette line \"C RRGGBB\" or \"C RRGGBBAA\"");
    const char c = line[0];
    if (c <= ' ' || c > '~' || line[1] != ' ')
      return Fail(error, file, lineNo, "expected a palette line \"C RRGGBB\" or \"C RRGGBBAA\"");
    std::array<uint8_t, 4> rgba{0, 0, 0, 255};
    for (size_t k = 0; 2 + 2 * k < line.size(); ++k) {
      const int hi = Hex(line[2 + 2 * k]), lo = Hex(line[3 + 2 * k]);
      if (hi < 0 || lo < 0) return Fail(error, file, lineNo, "the colour is not hexadecimal");
      rgba[k] = static_cast<uint8_t>(hi * 16 + lo);
    }
    if (palette[static_cast<size_t>(c)] >= 0)
      return Fail(error, file, lineNo, std::string("'") + c + "' is in the palette twice");
    palette[static_cast<size_t>(c)] = static_cast<int32_t>(colours.size());
    colours.push_back(rgba);
  }
  PixelPicture pic;
  pic.width = width;
  pic.height = height;
  pic.rgba.assign(size_t(width) * height * 4, 0);
  for (uint32_t row = 0; row < height; ++row) {
    if (!NextLine(text, at, line))
      return Fail(error, file, lineNo + 1, "expected " + std::to_string(height) + " rows, found " + std::to_string(row));
    ++lineNo;
    if (line.size() != width)
      return Fail(error, file, lineNo,
                  "expected a row of " + std::to_string(width) + " pixels, found " + std::to_string(line.size()));
    // Rows are written top first and kept bottom first.
    uint8_t* dst = pic.rgba.data() + size_t(height - 1 - row) * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      const auto c = static_cast<unsigned char>(line[x]);
      const int32_t k = c < 128 ? palette[c] : -1;
      if (k < 0) {
        std::string shown = c > ' ' && c <= '~' ? std::string("'") + static_cast<char>(c) + "'" : "byte " + std::to_string(c);
        return Fail(error, file, lineNo, shown + " is not in the palette");
      }
      for (int b = 0; b < 4; ++b) dst[x * 4 + static_cast<uint32_t>(b)] = colours[static_cast<size_t>(k)][static_cast<size_t>(b)];
    }
  }
  while (NextLine(text, at, line)) {
    ++lineNo;
    if (!line.empty()) return Fail(error, file, lineNo, "text after the last row");
  }
  *out = std::move(pic);
  return true;
}

}  // namespace packer
