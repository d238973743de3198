#pragma once
// The text of a table cell, one pointer wide. A load keeps all its cells' texts in one store
// that its rows share, so a loaded row's text is a pointer into that store and costs no
// allocation of its own; a row written in code, and any copy of a row, owns its text instead
// (a copy may outlive the load). A text is stored as its 32-bit length, its bytes and a NUL.
// The pointer is kept 4-aligned, so a row of texts and 32-bit cells packs without padding.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Pellon {

namespace detail {
// The stored form of "": a zero length, then the NUL.
alignas(4) inline constexpr char kEmptyText[8] = {};

// A pointer-sized word kept at 4-byte alignment (read and written whole).
class PackedWord {
 public:
  PackedWord() = default;
  PackedWord(uintptr_t v) { *this = v; }
  PackedWord& operator=(uintptr_t v) {
    std::memcpy(m_W, &v, sizeof v);
    return *this;
  }
  uintptr_t get() const {
    uintptr_t v;
    std::memcpy(&v, m_W, sizeof v);
    return v;
  }
  operator uintptr_t() const { return get(); }

 private:
  uint32_t m_W[sizeof(uintptr_t) / 4] = {};
};

// The repeat look-up both text stores share: while a load repeats its short texts often, each
// is kept once; a load of mostly distinct texts stops looking, so the look-up never costs more
// than it saves. `Ref` names a kept text (Ref{} is a free slot).
template <class Ref>
class TextRepeats {
 public:
  // The kept text equal to `text`, else `keep(text)`; `view(ref)` reads a kept text.
  template <class View, class KeepNew>
  Ref Keep(std::string_view text, const View& view, const KeepNew& keep) {
    if (!m_Interning || text.size() > kInternMax) return keep(text);
    if ((m_Distinct + 1) * 2 > m_Slots.size()) Grow(view);
    const size_t mask = m_Slots.size() - 1;
    size_t slot = std::hash<std::string_view>{}(text) & mask;
    for (; m_Slots[slot] != Ref{}; slot = (slot + 1) & mask)
      if (view(m_Slots[slot]) == text) return Seen(m_Slots[slot]);
    const Ref kept = keep(text);
    m_Slots[slot] = kept;
    ++m_Distinct;
    return Seen(kept);
  }
  // The load is read: the look-up is no longer needed.
  void Done() {
    m_Interning = false;
    std::vector<Ref>().swap(m_Slots);
  }

 private:
  static constexpr size_t kInternMax = 64;
  static constexpr size_t kProbe = 4096;  // texts seen before judging whether repeats pay

  Ref Seen(Ref kept) {
    if (++m_Looked == kProbe && m_Distinct * 2 > m_Looked) Done();
    return kept;
  }
  template <class View>
  void Grow(const View& view) {
    std::vector<Ref> old(m_Slots.empty() ? 64 : m_Slots.size() * 2, Ref{});
    old.swap(m_Slots);
    const size_t mask = m_Slots.size() - 1;
    for (Ref k : old) {
      if (k == Ref{}) continue;
      size_t i = std::hash<std::string_view>{}(view(k)) & mask;
      while (m_Slots[i] != Ref{}) i = (i + 1) & mask;
      m_Slots[i] = k;
    }
  }

  bool m_Interning = true;
  std::vector<Ref> m_Slots;  // open addressing
  size_t m_Distinct = 0;
  size_t m_Looked = 0;
};
}  // namespace detail

class CellText {
 public:
  CellText() = default;
  // Owned copies.
  CellText(std::string_view text) { Own(text); }
  CellText(const std::string& text) { Own(text); }
  CellText(const char* text) { Own(text ? std::string_view(text) : std::string_view()); }
  CellText(const CellText& o) { Own(o.view()); }
  CellText(CellText&& o) noexcept : m_P(o.m_P) { o.m_P = kEmpty(); }
  CellText& operator=(const CellText& o) {
    if (this != &o) *this = CellText(o);
    return *this;
  }
  CellText& operator=(CellText&& o) noexcept {
    if (this != &o) {
      Free();
      m_P = o.m_P;
      o.m_P = kEmpty();
    }
    return *this;
  }
  ~CellText() { Free(); }

  // A text a TextStore keeps (the store must outlive this cell).
  static CellText Kept(const char* stored) {
    CellText t;
    t.m_P = reinterpret_cast<uintptr_t>(stored);
    return t;
  }

  const char* data() const { return reinterpret_cast<const char*>(m_P.get() & ~uintptr_t{1}); }
  size_t size() const {
    uint32_t n;
    std::memcpy(&n, data() - 4, 4);
    return n;
  }
  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  // A copy, for the code that takes texts as strings.
  operator std::string() const { return str(); }
  // NUL-terminated.
  const char* c_str() const { return data(); }
  bool empty() const { return size() == 0; }
  char operator[](size_t i) const { return data()[i]; }
  friend bool operator==(const CellText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CellText& a, const CellText& b) { return a.view() == b.view(); }
  friend bool operator==(const CellText& a, const char* b) { return a.view() == b; }

  // Bytes a stored text of `size` takes (length, text, NUL, padding to 4).
  static size_t StoredBytes(size_t size) { return (4 + size + 1 + 3) & ~size_t{3}; }
  // Writes the stored form at `at` (4-aligned, StoredBytes long); gives the text's address.
  static const char* Store(char* at, std::string_view text) {
    const uint32_t n = static_cast<uint32_t>(text.size());
    std::memcpy(at, &n, 4);
    if (!text.empty()) std::memcpy(at + 4, text.data(), text.size());
    at[4 + text.size()] = '\0';
    return at + 4;
  }

 private:
  static uintptr_t kEmpty() { return reinterpret_cast<uintptr_t>(detail::kEmptyText + 4); }
  void Own(std::string_view text) {
    if (text.empty()) return;
    if (text.size() >= UINT32_MAX) throw std::length_error("table text of 4 GiB or more");
    char* block = new char[StoredBytes(text.size())];
    // Bit 0 marks owned text (stored texts are 4-aligned).
    m_P = reinterpret_cast<uintptr_t>(Store(block, text)) | 1;
  }
  void Free() {
    if (m_P.get() & 1) delete[] (data() - 4);
  }

  detail::PackedWord m_P{kEmpty()};
};

// Texts kept for the life of one load; what it hands out never moves. Repeated short texts
// are kept once while a load repeats them often.
class TextStore {
 public:
  const char* Keep(std::string_view text) {
    if (text.empty()) return detail::kEmptyText + 4;
    if (text.size() >= UINT32_MAX) throw std::length_error("table text of 4 GiB or more");
    return m_Repeats.Keep(
        text, [](const char* k) { return CellText::Kept(k).view(); }, [this](std::string_view t) { return Add(t); });
  }
  // The load is read: the repeat look-up is no longer needed.
  void Done() { m_Repeats.Done(); }

 private:
  static constexpr size_t kChunk = 64 * 1024;

  const char* Add(std::string_view text) {
    const size_t need = CellText::StoredBytes(text.size());
    char* at;
    if (need > kChunk / 4) {
      // A big text takes a chunk of its own; the current chunk stays in use.
      m_Big.push_back(std::make_unique_for_overwrite<char[]>(need));
      at = m_Big.back().get();
    } else {
      if (m_Chunks.empty() || m_Used + need > kChunk) {
        m_Chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
        m_Used = 0;
      }
      at = m_Chunks.back().get() + m_Used;
      m_Used += need;
    }
    return CellText::Store(at, text);
  }

  std::vector<std::unique_ptr<char[]>> m_Chunks;
  std::vector<std::unique_ptr<char[]>> m_Big;
  size_t m_Used = 0;  // of the last chunk
  detail::TextRepeats<const char*> m_Repeats;
};

// Texts kept for the life of one load in one buffer of 4-byte words, each named by the word it
// starts at (a stored text as CellText stores it: length, bytes, NUL, padding), for cells that
// must stay 4 bytes wide. Word 0 holds "". Repeated short texts are kept once, as TextStore does.
// A load whose texts pass 16 GiB is refused (std::length_error): offsets are 32-bit.
class TextWords {
 public:
  TextWords() : m_Words(2, 0) {}

  uint32_t Keep(std::string_view text) {
    if (text.empty()) return 0;
    return m_Repeats.Keep(
        text, [this](uint32_t at) { return View(at); }, [this](std::string_view t) { return Add(t); });
  }
  std::string_view View(uint32_t at) const {
    if (at >= m_Words.size()) return {};
    return {reinterpret_cast<const char*>(m_Words.data() + at + 1), m_Words[at]};
  }
  // The load is read: the repeat look-up is no longer needed.
  void Done() { m_Repeats.Done(); }

 private:
  uint32_t Add(std::string_view text) {
    const size_t need = CellText::StoredBytes(text.size()) / 4;
    if (text.size() >= UINT32_MAX || m_Words.size() + need > UINT32_MAX)
      throw std::length_error("table texts of 16 GiB or more");
    const auto at = static_cast<uint32_t>(m_Words.size());
    m_Words.resize(m_Words.size() + need);
    CellText::Store(reinterpret_cast<char*>(m_Words.data() + at), text);
    return at;
  }

  std::vector<uint32_t> m_Words;  // 0 and 1: the empty text
  detail::TextRepeats<uint32_t> m_Repeats;
};

}  // namespace Pellon
