#include "tables/txt_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/helper_parse.h"

namespace Pellon {
namespace {

// Length of the valid UTF-8 sequence at p (1..4), or 0 when it is invalid.
size_t ValidSequence(const unsigned char* p, size_t left) {
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  auto cont = [&](size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;
    if (c == 0xF4 && p[1] > 0x8F) return 0;
    return 4;
  }
  return 0;
}

// Length of the maximal invalid prefix that becomes one U+FFFD.
size_t InvalidRun(const unsigned char* p, size_t left) {
  unsigned char c = p[0];
  size_t need = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
  size_t i = 1;
  while (i < need && i < left && (p[i] & 0xC0) == 0x80) ++i;
  return i;
}

template <class T, class Conv>
std::vector<T> SplitConvert(const std::string_view* cell, char split, Conv conv) {
  std::vector<T> out;
  if (!cell || !Helper::IsConfigStringValid(*cell)) return out;
  std::string_view s = *cell;
  size_t start = 0;
  while (true) {
    size_t pos = s.find(split, start);
    out.push_back(conv(s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start)));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return out;
}

// Length of the longest valid UTF-8 prefix.
size_t ValidPrefix(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size(), i = 0;
  // Most table files are valid, and mostly ASCII, taken 32 bytes at a time, then eight.
  while (n - i >= 32) {
    uint64_t w[4];
    std::memcpy(w, p + i, 32);
    if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) != 0) break;
    i += 32;
  }
  while (i < n) {
    uint64_t word;
    if (n - i >= 8 && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    size_t len = ValidSequence(p + i, n - i);
    if (len == 0) break;
    i += len;
  }
  return i;
}

// Line bounds are 32-bit offsets.
constexpr size_t kMaxText = UINT32_MAX;

// The line index scans the text this many bytes at a time.
constexpr size_t kBlock = 16;
constexpr size_t kSampleBytes = 256 * 1024;  // head sample that sizes the line index

// For the 16 bytes at p: a bit per line feed (the return) and a bit per byte above ASCII
// (`high`), the first byte in the lowest bit.
inline uint32_t BlockMasks(const char* p, uint32_t& high) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  high = static_cast<uint32_t>(_mm_movemask_epi8(v));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
#else
  uint32_t feeds = 0;
  high = 0;
  for (size_t k = 0; k < kBlock; ++k) {
    const auto c = static_cast<unsigned char>(p[k]);
    feeds |= uint32_t{c == '\n'} << k;
    high |= uint32_t{c >= 0x80} << k;
  }
  return feeds;
#endif
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) { return ValidPrefix(bytes) == bytes.size(); }

std::string DecodeUtf8(std::string_view bytes, int32_t* replaced) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = ValidPrefix(bytes);
  if (replaced) *replaced = 0;
  if (i == n) return std::string(bytes);
  std::string out(bytes.substr(0, i));
  out.reserve(n + 16);
  while (i < n) {
    size_t len = ValidSequence(p + i, n - i);
    if (len) {
      out.append(bytes.data() + i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      i += InvalidRun(p + i, n - i);
      if (replaced) ++*replaced;
    }
  }
  return out;
}

bool TxtReader::ParseData(std::optional<std::string> fileData, int32_t start_line, int32_t colNameLine) {
  if (!fileData) return false;
  m_FileData = std::move(*fileData);
  ParseView(m_FileData, start_line, colNameLine);
  return true;
}

bool TxtReader::ParseView(std::string_view text, int32_t start_line, int32_t colNameLine, bool checkUtf8) {
  if (text.data() != m_FileData.data()) m_FileData.clear();
  m_Text = text;
  m_LineStarts.clear();
  m_LastFeed = 0;
  m_ColName.clear();
  m_ColCount = 0;
  m_HasTail = false;
  m_CachedRow = -1;
  m_RowCells.clear();

  if (m_Text.size() > kMaxText) {
    m_Text = {};
    return false;
  }
  const char* data = m_Text.data();
  const size_t size = m_Text.size();
  // No counting pass ahead: growing the index costs less than a second scan of the text. The
  // line count of a head sample sizes it instead, so a file of even lines fills it in one go
  // and leaves no outgrown copies behind while its table is read.
  {
    const size_t sample = std::min<size_t>(size, kSampleBytes);
    const auto feeds = static_cast<size_t>(std::count(data, data + sample, '\n'));
    if (sample > 0 && feeds > 0)
      {
      const size_t guess = size / sample * feeds + size % sample * feeds / sample;
      m_LineStarts.reserve(std::min(guess + guess / 8 + 16, size / 8 + 16));  // at most half the text's bytes
    }
  }
  int32_t line = 0;
  const auto endLine = [&](size_t begin, size_t lineEnd) {
    if (line >= start_line) {
      // A CR before the LF is not part of the last cell (Bounds leaves it out).
      m_LineStarts.push_back(static_cast<uint32_t>(begin));
      m_LastFeed = static_cast<uint32_t>(lineEnd);
      if (m_LineStarts.size() == 1) m_ColCount = static_cast<int32_t>(GetARow(0).size());
      if (line == colNameLine) {
        LineData names = GetARow(static_cast<int32_t>(m_LineStarts.size() - 1));
        m_ColName.assign(names.begin(), names.end());
      }
    }
    ++line;
  };
  // One pass finds the line feeds and notes which lines hold bytes above ASCII; only those
  // lines take the full UTF-8 check. A line feed never ends inside a valid sequence, so the
  // text is valid when each line and the tail are.
  size_t lineStart = 0;
  bool lineHasHigh = false;
  const auto lineValid = [&](size_t lineEnd) {
    return !checkUtf8 || !lineHasHigh || IsValidUtf8(m_Text.substr(lineStart, lineEnd - lineStart));
  };
  size_t i = 0;
  for (; i + kBlock <= size; i += kBlock) {
    uint32_t high = 0;
    uint32_t feeds = BlockMasks(data + i, high);
    while (feeds != 0) {
      const auto bit = static_cast<unsigned>(std::countr_zero(feeds));
      const uint32_t below = (uint32_t{1} << bit) - 1;
      lineHasHigh |= (high & below) != 0;
      high &= ~(below | (uint32_t{1} << bit));
      const size_t lineEnd = i + bit;
      if (!lineValid(lineEnd)) return false;
      endLine(lineStart, lineEnd);
      lineStart = lineEnd + 1;
      lineHasHigh = false;
      feeds &= feeds - 1;
    }
    lineHasHigh |= high != 0;
  }
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c != '\n') {
      lineHasHigh |= c >= 0x80;
      continue;
    }
    if (!lineValid(i)) return false;
    endLine(lineStart, i);
    lineStart = i + 1;
    lineHasHigh = false;
  }
  if (lineStart < size) {
    if (!lineValid(size)) return false;
    m_HasTail = true;
    m_TailLine = line;
  }
  return true;
}

TxtReader::LineData TxtReader::GetARow(int32_t row) const {
  if (row < 0 || static_cast<size_t>(row) >= m_LineStarts.size()) return {};
  if (row != m_CachedRow) {
    // Lines are split when asked for, one at a time: readers walk them in order, and an index
    // of every cell of a large file would cost more than the split itself.
    SplitLine(row, m_RowCells);
    m_CachedRow = row;
  }
  return LineData(m_RowCells.data(), m_RowCells.size());
}

void TxtReader::SplitLine(int32_t row, std::vector<std::string_view>& cells) const {
  cells.clear();
  if (row < 0 || static_cast<size_t>(row) >= m_LineStarts.size()) return;
  const Line l = Bounds(static_cast<size_t>(row));
  const char* data = m_Text.data();
  // Cells are short (a tab every few bytes): a block at a time, each tab found from a mask of
  // the tab bytes, beats a library search per cell.
  size_t cellStart = l.begin;
  size_t j = l.begin;
#if defined(__SSE2__)
  for (; j + 16 <= l.end; j += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
    auto tabs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
    while (tabs != 0) {
      const size_t at = j + static_cast<size_t>(std::countr_zero(tabs));
      cells.emplace_back(data + cellStart, at - cellStart);
      cellStart = at + 1;
      tabs &= tabs - 1;
    }
  }
#else
  constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7f7f7f7f7f7f7f7full;
  for (; j + 8 <= l.end; j += 8) {
    uint64_t word;
    std::memcpy(&word, data + j, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const uint64_t x = word ^ (kOnes * '\t');
    // The high bit of each byte of x that is zero, exactly (no carry between bytes).
    uint64_t tabs = ~(((x & kLow7) + kLow7) | x | kLow7);
    while (tabs != 0) {
      const size_t at = j + static_cast<size_t>(std::countr_zero(tabs)) / 8;
      cells.emplace_back(data + cellStart, at - cellStart);
      cellStart = at + 1;
      tabs &= tabs - 1;
    }
  }
#endif
  for (; j < l.end; ++j) {
    if (data[j] != '\t') continue;
    cells.emplace_back(data + cellStart, j - cellStart);
    cellStart = j + 1;
  }
  cells.emplace_back(data + cellStart, l.end - cellStart);
}

const std::string_view* TxtReader::GetField(int32_t row, int32_t colomu) const {
  LineData cells = GetARow(row);
  if (colomu < 0 || static_cast<size_t>(colomu) >= cells.size()) return nullptr;
  return &cells[colomu];
}

int32_t TxtReader::GetColIndex(std::string_view colName) const {
  for (size_t i = 0; i < m_ColName.size(); ++i)
    if (m_ColName[i] == colName) return static_cast<int32_t>(i);
  return -1;
}

const std::string_view* TxtReader::GetData(int32_t row, std::string_view colName) const {
  int32_t col = GetColIndex(colName);
  return col < 0 ? nullptr : GetField(row, col);
}

int32_t TxtReader::ReadInt(int32_t row, std::string_view colName) const {
  auto* c = GetData(row, colName);
  return c ? Helper::String2Int(*c) : 0;
}
int64_t TxtReader::ReadInt64(int32_t row, std::string_view colName) const {
  auto* c = GetData(row, colName);
  return c ? Helper::String2Int64(*c) : 0;
}
float TxtReader::ReadFloat(int32_t row, std::string_view colName) const {
  auto* c = GetData(row, colName);
  return c ? Helper::String2Float(*c) : 0.0f;
}
bool TxtReader::ReadBool(int32_t row, std::string_view colName) const {
  auto* c = GetData(row, colName);
  return c ? Helper::String2Bool(*c) : false;
}
std::string TxtReader::ReadString(int32_t row, std::string_view colName) const {
  auto* c = GetData(row, colName);
  return c ? std::string(*c) : std::string();
}
std::vector<int32_t> TxtReader::ReadIntArray(int32_t row, std::string_view colName, char split) const {
  return SplitConvert<int32_t>(GetData(row, colName), split, [](std::string_view s) { return Helper::String2Int(s); });
}
std::vector<int64_t> TxtReader::ReadInt64Array(int32_t row, std::string_view colName, char split) const {
  return SplitConvert<int64_t>(GetData(row, colName), split,
                               [](std::string_view s) { return Helper::String2Int64(s); });
}
std::vector<std::string> TxtReader::ReadStringArray(int32_t row, std::string_view colName, char split) const {
  return SplitConvert<std::string>(GetData(row, colName), split, [](std::string_view s) { return std::string(s); });
}

}  // namespace Pellon
