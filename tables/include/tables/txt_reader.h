#pragma once
// Splits a whole table text into lines and tab-separated cells.
//
// The text is validated as UTF-8 once (invalid sequences become U+FFFD) and kept in one
// buffer, or read in place where the caller keeps it; every cell is a view into it. Only line
// bounds are indexed: a line's cells are split when the line is asked for, and stay valid until
// another line is.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Pellon {

class TxtReader {
 public:
  // Cells of one stored line, in order.
  using LineData = std::span<const std::string_view>;

  // Splits `fileData`; lines before `start_line` are not stored. The cells of line
  // `colNameLine` become the column names. False (nothing stored) for no text.
  bool ParseData(std::optional<std::string> fileData, int32_t start_line, int32_t colNameLine);
  // As ParseData over text the caller keeps unchanged for the reader's life (not copied).
  // With `checkUtf8`, false (nothing usable stored) when the text is not valid UTF-8. False
  // for a text of 4 GiB or more (lines are indexed by 32-bit offsets).
  bool ParseView(std::string_view text, int32_t start_line, int32_t colNameLine, bool checkUtf8 = false);

  TxtReader() = default;
  // Cells are views into the reader's own buffer: a copy would point into the original's.
  TxtReader(const TxtReader&) = delete;
  TxtReader& operator=(const TxtReader&) = delete;

  const std::vector<std::string_view>& GetColName() const { return m_ColName; }
  int32_t GetCols() const { return m_ColCount; }
  // Stored lines, header lines included.
  int32_t GetRows() const { return static_cast<int32_t>(m_LineStarts.size()); }
  // Null when the line or the cell does not exist.
  const std::string_view* GetField(int32_t row, int32_t colomu) const;
  LineData GetARow(int32_t row) const;
  // Splits line `row` into `cells` (cleared first; left empty for a line that is not stored).
  void SplitLine(int32_t row, std::vector<std::string_view>& cells) const;
  // Cells on the line (0 for a line that is not stored).
  int32_t CellCount(int32_t row) const { return static_cast<int32_t>(GetARow(row).size()); }

  // Typed reads by column name; a missing cell gives 0, 0, 0, false and "".
  int32_t ReadInt(int32_t row, std::string_view colName) const;
  int64_t ReadInt64(int32_t row, std::string_view colName) const;
  float ReadFloat(int32_t row, std::string_view colName) const;
  bool ReadBool(int32_t row, std::string_view colName) const;
  std::string ReadString(int32_t row, std::string_view colName) const;
  // The cell split at `split`, each piece converted; a none-marker cell gives no pieces.
  std::vector<int32_t> ReadIntArray(int32_t row, std::string_view colName, char split) const;
  std::vector<int64_t> ReadInt64Array(int32_t row, std::string_view colName, char split) const;
  std::vector<std::string> ReadStringArray(int32_t row, std::string_view colName, char split) const;

  // The index of the first column of that name, -1 when none has it.
  int32_t GetColIndex(std::string_view colName) const;
  // The cell of line `row` in the first column of that name; null when there is none.
  const std::string_view* GetData(int32_t row, std::string_view colName) const;

  // Text after the last line feed (ignored by the split) and the line number it would have.
  bool HasUnterminatedTail() const { return m_HasTail; }
  int32_t TailLine() const { return m_TailLine; }
  // Invalid UTF-8 sequences replaced while decoding.
  int32_t ReplacedSequences() const { return m_Replaced; }

 private:
  std::string m_FileData;  // the text when the reader owns it
  std::string_view m_Text;  // the text split, owned or the caller's
  int32_t m_ColCount = 0;
  std::vector<std::string_view> m_ColName;
  struct Line {
    uint32_t begin, end;  // bytes of the text, without the line feed (and a CR before it)
  };
  // Bounds of stored line `row` (in range): stored lines follow each other, so each ends one
  // byte before the next begins and only the start of each is kept (4 bytes a line).
  Line Bounds(size_t row) const {
    const uint32_t begin = m_LineStarts[row];
    const uint32_t feed = row + 1 < m_LineStarts.size() ? m_LineStarts[row + 1] - 1 : m_LastFeed;
    return {begin, feed > begin && m_Text[feed - 1] == '\r' ? feed - 1 : feed};
  }
  std::vector<uint32_t> m_LineStarts;  // of the stored lines
  uint32_t m_LastFeed = 0;  // the line feed that ends the last stored line
  // The cells of the line last asked for: a cell view returned by GetField or GetARow stays
  // valid until another line is asked for.
  mutable int32_t m_CachedRow = -1;
  mutable std::vector<std::string_view> m_RowCells;
  bool m_HasTail = false;
  int32_t m_TailLine = 0;
  int32_t m_Replaced = 0;
};

// Decodes bytes as UTF-8: valid text comes back unchanged, each invalid sequence becomes U+FFFD.
std::string DecodeUtf8(std::string_view bytes, int32_t* replaced = nullptr);
// True when the bytes are valid UTF-8 (DecodeUtf8 would give them back unchanged).
bool IsValidUtf8(std::string_view bytes);

}  // namespace Pellon
