#pragma once
// UTF-16 code-unit view of UTF-8 text. Display widths and cuts are counted in UTF-16 units,
// as the scripts and the UI measure them; the text itself stays UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tolvane::Utf16 {

struct CodePoint {
  char32_t code = 0;   // U+FFFD for a malformed sequence
  uint8_t bytes = 0;   // UTF-8 bytes taken (1 for a malformed byte)
  uint8_t units = 0;   // UTF-16 units it stands for (2 above U+FFFF)
};

// Decodes the code point starting at byte i (i < text.size()). A malformed or truncated
// sequence yields U+FFFD over one byte, so every byte is visited exactly once.
CodePoint DecodeAt(std::string_view text, size_t i);

// Number of UTF-16 code units of the text.
size_t Length(std::string_view text);

std::u16string ToUtf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of a code point (surrogates and values past U+10FFFF as U+FFFD).
void AppendUtf8(std::string& out, char32_t code);

}  // namespace Tolvane::Utf16
