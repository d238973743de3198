#pragma once
// The behaviour of every generated table pair, once.
//
// A generated row `TD<X>Cols` holds one member per column and lists them in Columns(); the
// hand-written (or generated empty) `TD<X>` derives from it. The table class `TD<X>Table`
// derives from GeneratedTable<TD<X>Table, TD<X>, TD<X>Traits> and may declare the hooks
//   static void ClearExtend();
//   static void CompleteRowAdd(const std::shared_ptr<const Row>& row);   (every row, a dropped duplicate too)
//   static void InitBindEntityType(const Row& row);   (every row, a dropped duplicate too)
// (public, or private with the base as friend), and a `struct Extra` for the indexes it derives,
// kept beside its rows in the current TableSet and reached through Ext(); rows may declare
// Reset().
//
// A parse keeps its rows by value in one block, with the cells of undeclared columns; the row
// pointers handed out share the block, so a row held across a reload (or past its set) stays
// valid. The table lists its rows by position in the block; the lists of shared row pointers
// (dataList()) are made on first use.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/game_event_manager.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/math/vector3.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "tables/data_stream_reader.h"
#include "tables/entity_binder.h"
#include "tables/table_helper.h"
#include "tables/table_set.h"
#include "tables/cell_text.h"

namespace Pellon {

template <class Cols>
struct Column {
  std::string_view name;
  std::variant<int32_t Cols::*, float Cols::*, CellText Cols::*, engine::Vector3 Cols::*> member;
};

struct TransparentStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using FieldHeadIndex = std::unordered_map<std::string, int32_t, TransparentStringHash, std::equal_to<>>;

// The cells one parse keeps outside its rows: the texts of declared text cells, and the cells of
// undeclared columns: each kept column's name once, and for each row one run of words that
// holds every kept cell at its column's place (an int, bool, float or text 1 word, a vector 2
// or 3). Runs lie in aligned chunks that begin with their store, so a run finds its store from
// its own address. A row missing one of its line's cells is not kept, so every run is whole. A
// column whose name repeats an earlier one, or whose type is unknown, is not kept.
class UndeclaredStore {
 public:
  using FieldType = DataStreamReader::FieldType;
  struct Kept {
    FieldType type;
    uint32_t at;  // first word in a run
  };

  // Which file columns the rows keep as undeclared cells (by name, first of a name), given
  // the member index of each file column (-1 for an undeclared one).
  void Prepare(const DataStreamReader& reader, std::span<const int32_t> fieldIndex) {
    const auto& names = reader.GetSchemeName();
    const auto& types = reader.fieldTypes();
    m_ColumnName.assign(fieldIndex.size(), -1);
    m_RunWords = 0;
    for (size_t c = 0; c < fieldIndex.size(); ++c) {
      if (fieldIndex[c] >= 0 || c >= types.size() || Width(types[c]) == 0) continue;
      const std::string_view name = c < names.size() ? names[c] : std::string_view();
      bool seen = false;
      for (auto& n : m_Names) seen = seen || n == name;
      if (seen || m_Names.size() >= std::numeric_limits<uint16_t>::max()) continue;
      m_ColumnName[c] = static_cast<int32_t>(m_Names.size());
      m_Names.emplace_back(name);
      m_Kept.push_back({types[c], m_RunWords});
      m_RunWords += Width(types[c]);
    }
  }
  // The name index that file column `c` is kept under, or -1.
  int32_t KeptAs(int32_t c) const {
    return c >= 0 && static_cast<size_t>(c) < m_ColumnName.size() ? m_ColumnName[static_cast<size_t>(c)] : -1;
  }
  // Starts the run of the next row (none when no column is kept).
  void BeginRow() {
    m_Run = nullptr;
    if (m_Kept.empty()) return;
    if (m_Chunks.empty() || m_Used + m_RunWords > m_ChunkWords) {
      // A run wider than a chunk gets a chunk of its own; it still starts in the aligned part.
      const size_t words = std::max<size_t>(kChunkWords, kHead + m_RunWords);
      m_Chunks.emplace_back(static_cast<uint32_t*>(::operator new(words * 4, std::align_val_t{kChunkBytes})));
      const UndeclaredStore* self = this;
      std::memcpy(m_Chunks.back().get(), &self, sizeof self);
      m_Used = kHead;
      m_ChunkWords = words;
    }
    m_Run = m_Chunks.back().get() + m_Used;
    m_Used += m_RunWords;
    std::memset(m_Run, 0, m_RunWords * 4);
  }
  // Consumes the reader's current cell as a cell of kept column `name`.
  void Read(DataStreamReader& r, int32_t name) {
    const Kept& k = m_Kept[static_cast<size_t>(name)];
    uint32_t* w = m_Run + k.at;
    switch (k.type) {
      case FieldType::Int: w[0] = static_cast<uint32_t>(r.ReadInt()); break;
      case FieldType::Bool: w[0] = r.ReadBool() ? 1 : 0; break;
      case FieldType::Float: w[0] = std::bit_cast<uint32_t>(r.ReadFloat()); break;
      case FieldType::String: w[0] = m_Texts.Keep(r.ReadStringView(m_Scratch)); break;
      case FieldType::Vector2: {
        const auto v = r.ReadVector2();
        w[0] = std::bit_cast<uint32_t>(v.x), w[1] = std::bit_cast<uint32_t>(v.y);
        break;
      }
      case FieldType::Vector3: {
        const auto v = r.ReadVector3();
        w[0] = std::bit_cast<uint32_t>(v.x), w[1] = std::bit_cast<uint32_t>(v.y), w[2] = std::bit_cast<uint32_t>(v.z);
        break;
      }
      default: r.SkipField(); break;
    }
  }
  // A declared text cell: kept once for the load, the rows view it.
  CellText ReadText(DataStreamReader& r) { return CellText::Kept(m_Declared.Keep(r.ReadStringView(m_Scratch))); }
  // The load is read.
  void Done() {
    m_Declared.Done();
    m_Texts.Done();
  }
  // The run of the row begun last, or null when no column is kept.
  const uint32_t* EndRow() const { return m_Run; }
  // Forgets a row that was not kept (the one begun last).
  void DropRow(const uint32_t* run) {
    if (run && run == m_Run) m_Used -= m_RunWords;
    m_Run = nullptr;
  }

  // The store a run belongs to: the head of the chunk the run starts in.
  static const UndeclaredStore& Of(const uint32_t* run) {
    const auto* chunk = reinterpret_cast<const uint32_t*>(reinterpret_cast<uintptr_t>(run) & ~(kChunkBytes - 1));
    const UndeclaredStore* store;
    std::memcpy(&store, chunk, sizeof store);
    return *store;
  }
  // The kept column of that name, or null.
  const Kept* Find(std::string_view name) const {
    for (size_t i = 0; i < m_Names.size(); ++i)
      if (m_Names[i] == name) return &m_Kept[i];
    return nullptr;
  }
  size_t KeptCount() const { return m_Kept.size(); }
  std::string_view NameAt(size_t i) const { return m_Names[i]; }
  const Kept& KeptAt(size_t i) const { return m_Kept[i]; }
  TDUniversally::FieldData Value(const uint32_t* run, const Kept& k) const {
    using FD = TDUniversally::FieldData;
    const uint32_t* w = run + k.at;
    switch (k.type) {
      case FieldType::Int: return FD(static_cast<int32_t>(w[0]));
      case FieldType::Bool: return FD(w[0] != 0);
      case FieldType::Float: return FD(std::bit_cast<float>(w[0]));
      case FieldType::String: return FD(std::string(m_Texts.View(w[0])));
      case FieldType::Vector2: return FD(engine::Vector2{std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1])});
      case FieldType::Vector3:
        return FD(engine::Vector3{std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1]), std::bit_cast<float>(w[2])});
      default: return FD();
    }
  }

 private:
  static constexpr uint32_t kHead = sizeof(const UndeclaredStore*) / 4;  // a chunk starts with its store
  static constexpr size_t kChunkBytes = 64 * 1024;  // and is aligned to this
  static constexpr size_t kChunkWords = kChunkBytes / 4;
  struct ChunkFree {
    void operator()(uint32_t* p) const { ::operator delete(p, std::align_val_t{kChunkBytes}); }
  };

  static uint32_t Width(FieldType t) {
    switch (t) {
      case FieldType::Int:
      case FieldType::Bool:
      case FieldType::Float:
      case FieldType::String: return 1;
      case FieldType::Vector2: return 2;
      case FieldType::Vector3: return 3;
      default: return 0;
    }
  }

  std::vector<int32_t> m_ColumnName;
  std::vector<std::string> m_Names;
  std::vector<Kept> m_Kept;  // by name index
  uint32_t m_RunWords = 0;
  TextWords m_Texts;  // undeclared text cells
  TextStore m_Declared;  // declared text cells
  std::string m_Scratch;
  // Runs in chunks that never move (rows point at their run); a run never spans two.
  std::vector<std::unique_ptr<uint32_t, ChunkFree>> m_Chunks;
  size_t m_Used = 0;  // words of the last chunk
  size_t m_ChunkWords = 0;  // of the last chunk
  uint32_t* m_Run = nullptr;  // of the row being read
};

// A row's cells of undeclared columns, by name; the first cell of a name was kept. A loaded
// row reads them in its load's store; a copy owns its own (it may outlive the load).
class UndeclaredCells {
 public:
  using FieldData = TDUniversally::FieldData;
  using FieldType = DataStreamReader::FieldType;

  UndeclaredCells() = default;
  UndeclaredCells(const UndeclaredCells& o) : m_Ref(o.Copy()) {}
  UndeclaredCells(UndeclaredCells&& o) noexcept : m_Ref(o.m_Ref) { o.m_Ref = 0; }
  UndeclaredCells& operator=(const UndeclaredCells& o) {
    if (this != &o) *this = UndeclaredCells(o);
    return *this;
  }
  UndeclaredCells& operator=(UndeclaredCells&& o) noexcept {
    if (this != &o) {
      Free();
      m_Ref = o.m_Ref;
      o.m_Ref = 0;
    }
    return *this;
  }
  ~UndeclaredCells() { Free(); }

  // The cell of that column, or nothing.
  std::optional<FieldData> find(std::string_view name) const {
    if (const Owned* own = Own()) {
      for (const auto& c : own->cells)
        if (c.name == name) return c.value;
      return std::nullopt;
    }
    const uint32_t* run = Run();
    if (!run) return std::nullopt;
    const UndeclaredStore& store = UndeclaredStore::Of(run);
    const auto* kept = store.Find(name);
    if (!kept) return std::nullopt;
    return store.Value(run, *kept);
  }
  // The cell of that column; std::out_of_range when the row has none.
  FieldData at(std::string_view name) const {
    auto v = find(name);
    if (!v) throw std::out_of_range("no undeclared cell " + std::string(name));
    return *std::move(v);
  }
  FieldType TypeOf(std::string_view name) const {
    if (const Owned* own = Own()) {
      for (const auto& c : own->cells)
        if (c.name == name) return c.type;
      return FieldType::Unkown;
    }
    const auto* kept = Run() ? UndeclaredStore::Of(Run()).Find(name) : nullptr;
    return kept ? kept->type : FieldType::Unkown;
  }
  size_t size() const {
    if (const Owned* own = Own()) return own->cells.size();
    return Run() ? UndeclaredStore::Of(Run()).KeptCount() : 0;
  }
  bool empty() const { return size() == 0; }

 private:
  template <class>
  friend class GeneratedRow;
  struct Cell {
    std::string name;
    FieldType type;
    FieldData value;
  };
  struct Owned {
    std::vector<Cell> cells;  // in the load's order
  };

  const uint32_t* Run() const {
    return m_Ref.get() & 1 ? nullptr : reinterpret_cast<const uint32_t*>(m_Ref.get());
  }
  const Owned* Own() const {
    return m_Ref.get() & 1 ? reinterpret_cast<const Owned*>(m_Ref.get() & ~uintptr_t{1}) : nullptr;
  }
  void SetRun(const uint32_t* run) {
    Free();
    m_Ref = reinterpret_cast<uintptr_t>(run);
  }
  // Bit 0 marks an owned copy (runs are 4-aligned).
  uintptr_t Copy() const {
    if (m_Ref.get() == 0) return 0;
    auto own = std::make_unique<Owned>();
    if (const Owned* o = Own()) {
      *own = *o;
    } else {
      const UndeclaredStore& store = UndeclaredStore::Of(Run());
      own->cells.reserve(store.KeptCount());
      for (size_t i = 0; i < store.KeptCount(); ++i)
        own->cells.push_back({std::string(store.NameAt(i)), store.KeptAt(i).type, store.Value(Run(), store.KeptAt(i))});
    }
    return reinterpret_cast<uintptr_t>(own.release()) | 1;
  }
  void Free() {
    delete Own();
    m_Ref = 0;
  }

  detail::PackedWord m_Ref;  // a run of the row's load, or an owned copy, or none
};

template <class Cols>
class GeneratedRow {
 public:
  UndeclaredCells m_DataCacheNoGenerate;

  // The declared type of a cached undeclared column, Unkown when the row has none of that name.
  DataStreamReader::FieldType GetFieldTypeInNew(std::string_view fieldName) const {
    return m_DataCacheNoGenerate.TypeOf(fieldName);
  }

  static FieldHeadIndex GetFieldHeadIndex() {
    auto cols = Cols::Columns();
    FieldHeadIndex map(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) map.emplace(std::string(cols[i].name), static_cast<int32_t>(i));
    return map;
  }

  // Fills the row from the reader's current data row; every step consumes one cell. Cells of
  // undeclared columns go to `store` (prepared for this reader), which must outlive the row.
  void ReadRow(DataStreamReader& dataR, std::span<const int32_t> filedIndex, UndeclaredStore& store) {
    auto& self = static_cast<Cols&>(*this);
    auto cols = Cols::Columns();
    store.BeginRow();
    for (int32_t c; (c = dataR.MoreFieldOnRow()) != -1;) {
      int32_t m = static_cast<size_t>(c) < filedIndex.size() ? filedIndex[c] : -1;
      if (m >= 0 && static_cast<size_t>(m) < cols.size()) {
        std::visit(
            [&](auto member) {
              using T = std::remove_reference_t<decltype(self.*member)>;
              if constexpr (std::is_same_v<T, int32_t>) self.*member = dataR.ReadInt();
              else if constexpr (std::is_same_v<T, float>) self.*member = dataR.ReadFloat();
              else if constexpr (std::is_same_v<T, CellText>) self.*member = store.ReadText(dataR);
              else self.*member = dataR.ReadVector3();
            },
            cols[m].member);
      } else if (int32_t kept = store.KeptAs(c); kept >= 0) {
        store.Read(dataR, kept);
      } else {
        dataR.SkipField();
      }
    }
    m_DataCacheNoGenerate.SetRun(store.EndRow());
  }
  // Gives back the undeclared cells of a row that is not kept: the last one read.
  void DropUndeclared(UndeclaredStore& store) {
    store.DropRow(m_DataCacheNoGenerate.Run());
    m_DataCacheNoGenerate.SetRun(nullptr);
  }

  void Reset() {}
};

// Row positions by key, open addressing: a slot holds a position + 1 of the table's list.
template <class Key>
class KeyIndex {
 public:
  using KeyArg = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;

  void Clear() {
    m_Slots.clear();
    m_Size = 0;
  }
  // Room for n keys; only while empty.
  void Reserve(size_t n) {
    size_t cap = 8;
    while (cap * 3 < n * 4) cap *= 2;
    if (cap > m_Slots.size()) Rehash(cap, nullptr);
  }
  // The position of the key, or -1; `keyAt(pos)` gives a position's key.
  template <class KeyAt>
  int64_t Find(KeyArg key, const KeyAt& keyAt) const {
    if (m_Slots.empty()) return -1;
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const uint32_t slot = m_Slots[i];
      if (slot == 0) return -1;
      if (KeyArg(keyAt(slot - 1)) == key) return slot - 1;
    }
  }
  // Adds a key that is not in the index.
  template <class KeyAt>
  void Insert(KeyArg key, size_t pos, const KeyAt& keyAt) {
    if ((m_Size + 1) * 4 > m_Slots.size() * 3) Rehash(m_Slots.empty() ? 8 : m_Slots.size() * 2, &keyAt);
    Place(Hash(key), static_cast<uint32_t>(pos + 1));
    ++m_Size;
  }

 private:
  static size_t Hash(KeyArg key) {
    uint64_t h;
    if constexpr (std::is_same_v<Key, std::string>) h = std::hash<std::string_view>{}(key);
    else h = static_cast<uint64_t>(static_cast<uint32_t>(key));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
  }
  void Place(size_t hash, uint32_t slot) {
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    while (m_Slots[i] != 0) i = (i + 1) & mask;
    m_Slots[i] = slot;
  }
  template <class KeyAt>
  void Rehash(size_t cap, const KeyAt* keyAt) {
    std::vector<uint32_t> old(cap, 0);
    old.swap(m_Slots);
    if (keyAt)
      for (uint32_t slot : old)
        if (slot != 0) Place(Hash(KeyArg((*keyAt)(slot - 1))), slot);
  }
  void Rehash(size_t cap, std::nullptr_t) {
    // Only while empty: nothing to move.
    m_Slots.assign(cap, 0);
  }

  std::vector<uint32_t> m_Slots;
  size_t m_Size = 0;
};

namespace detail {
template <class D>
concept HasExtra = requires { typename D::Extra; };
template <class D>
struct TableExtra {
  struct type {};
};
template <HasExtra D>
struct TableExtra<D> {
  using type = typename D::Extra;
};
// A row that hands out shared pointers to itself.
template <class R>
concept SelfShared = requires(R& r) { r.weak_from_this(); };

// A table's kept rows as positions, in order. A load without repeats keeps its block's rows
// 0, 1, 2, ...: that run costs nothing; only what follows a break in it is stored.
class RowPositions {
 public:
  size_t size() const { return m_Run + m_Rest.size(); }
  uint32_t operator[](size_t i) const { return i < m_Run ? static_cast<uint32_t>(i) : m_Rest[i - m_Run]; }
  void push_back(uint32_t pos) {
    if (m_Rest.empty() && pos == m_Run) ++m_Run;
    else m_Rest.push_back(pos);
  }
  void set(size_t i, uint32_t pos) {
    if (i < m_Run) Spell();
    m_Rest[i - m_Run] = pos;
  }
  void clear() {
    m_Run = 0;
    std::vector<uint32_t>().swap(m_Rest);
  }

 private:
  // Stores the run too, before a position in it changes.
  void Spell() {
    std::vector<uint32_t> all(size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = (*this)[i];
    m_Rest.swap(all);
    m_Run = 0;
  }

  size_t m_Run = 0;
  std::vector<uint32_t> m_Rest;
};
}  // namespace detail

template <class Derived, class Row, class Traits>
class GeneratedTable {
 public:
  using Key = typename Traits::Key;
  using KeyArg = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;
  using RowPtr = std::shared_ptr<const Row>;

  GeneratedTable() = delete;

  static const TDTableMetaData& metaData() {
    static const TDTableMetaData meta{[](engine::AssetPtr a) { Derived::Parse(a); }, std::string(Traits::kFile)};
    return meta;
  }

  // Replaces the content by the rows of the loaded text asset. Anything else throws before the
  // table is touched; a throwing hook stops the parse at its row (logged with file and line).
  static void Parse(const engine::AssetPtr& data) {
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(data);
    if (!text)
      throw std::runtime_error(std::string(Traits::kTableClass) + ": " + std::string(Traits::kFile) +
                               " is not a loaded text asset");
    ParseText(text->text());
  }
  static void Reload(const engine::AssetPtr& data) { Parse(data); }

  static void ParseText(std::string_view bytes) {
    auto& s = S();
    s.Forget();
    if constexpr (requires { Derived::ClearExtend(); }) Derived::ClearExtend();
    if (bytes.size() >= kMaxTableBytes)
      throw std::runtime_error(std::string(Traits::kFile) + ": " + std::to_string(bytes.size()) +
                               " bytes, more than a table file may hold");
    DataStreamReader reader(bytes);
    if (!reader.valid())
      throw std::runtime_error(engine::Format("{0}: no column-name line ({1} header lines)", Traits::kFile,
                                              reader.txt().GetRows()));
    const int32_t n = reader.GetRowCount();
    // Sized once: the block never moves, so the rows handed out stay where they are.
    auto block = std::make_shared<Block>();
    if constexpr (!kSelfShared) block->rows.reserve(static_cast<size_t>(n));
    s.block = block;
    s.index.Reserve(static_cast<size_t>(n));
    const std::vector<int32_t> filedIndex = reader.GetFieldIndex(Row::GetFieldHeadIndex());
    block->undeclared.Prepare(reader, filedIndex);
    int32_t skipped = 0;
    int32_t repeated = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t line = reader.CurrentLine();
      // A row that hands out pointers to itself is shared on its own (keeping the block).
      std::shared_ptr<Row> own;
      if constexpr (kSelfShared) own = std::shared_ptr<Row>(new Row(), [block](Row* r) { delete r; });
      Row& row = kSelfShared ? *own : block->rows.emplace_back();
      row.ReadRow(reader, filedIndex, block->undeclared);
      if (int32_t col = reader.RowFaultColumn(); col >= 0) {
        // A short line (a malformed row or a trailing empty line) loses that row only.
        if (skipped++ < kRowLinesLogged)
          engine::Console::Current().Write(
              engine::Channel::Error,
              engine::Format("{0}:{1}: row skipped: {2} cells, column {3} ({4}) missing", Traits::kFile, line + 1,
                             reader.txt().CellCount(line), col + 1, ColumnName(reader, col)));
        row.DropUndeclared(block->undeclared);
        if constexpr (!kSelfShared) block->rows.pop_back();
        continue;
      }
      try {
        const RowPtr shared = kSelfShared ? RowPtr(own) : RowPtr(block, &row);
        const bool added = kSelfShared ? AddShared(shared, repeated < kRowLinesLogged)
                                       : AddAt(row, static_cast<uint32_t>(block->rows.size() - 1),
                                               repeated < kRowLinesLogged);
        if (!added) ++repeated;
        row.Reset();
        if constexpr (requires { Traits::Bind(row); }) Traits::Bind(row);
        if constexpr (requires { Derived::InitBindEntityType(row); }) Derived::InitBindEntityType(row);
        // A row dropped as a repeated key still reaches the table's own indexes: stored tables
        // find such rows through them (a level list, a group's rewards).
        if constexpr (requires { Derived::CompleteRowAdd(shared); }) Derived::CompleteRowAdd(shared);
      } catch (const TableParseError& e) {
        engine::Console::Current().Write(
            engine::Channel::Error,
            engine::Format("{0}:{1}: column {2}: parse stopped: {3}", Traits::kFile, line + 1, e.column(), e.what()));
        throw;
      } catch (const std::exception& e) {
        engine::Console::Current().Write(
            engine::Channel::Error, engine::Format("{0}:{1}: parse stopped: {2}", Traits::kFile, line + 1, e.what()));
        throw;
      }
    }
    block->undeclared.Done();
    if (reader.txt().HasUnterminatedTail()) {
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format("{0}:{1}: row skipped: no line feed at the end of the file", Traits::kFile,
                         reader.txt().TailLine() + 1));
      ++skipped;
    }
    s.skipped = skipped;
    s.repeated = repeated;
    const int32_t kept = static_cast<int32_t>(s.kept.size());
    // Mostly bad or repeated rows is no table but a wrong file (random bytes read as one key
    // column give one row and thousands of repeats): one line with the counts, marked degraded.
    const bool mostlyBad = skipped + repeated > kept;
    if (mostlyBad || skipped > kRowLinesLogged || repeated > kRowLinesLogged)
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format("{0}: {1}{2} rows kept, {3} malformed rows skipped, {4} repeated keys dropped", Traits::kFile,
                         std::string(mostlyBad ? "degraded: " : ""), kept, skipped, repeated));
    if (mostlyBad) TableHelper::MarkDegraded(Traits::kFile, skipped + repeated);
    else if (skipped > 0) TableHelper::MarkDegraded(Traits::kFile, skipped);
    engine::Console::Current().Write(engine::Channel::Plain, std::string("Parse Success ") + Traits::kRowClass);
    if constexpr (Traits::kEvent)
      GameEventManager::RaiseEvent(GameEventTypes::TableComplete, {engine::Value(std::string(Traits::kFile))});
  }

  // The row of the key, or null after logging "Can't find key {0} in TD<X>".
  static RowPtr GetData(KeyArg key) {
    const State& s = R();
    const int64_t at = s.Find(key);
    if (at >= 0) return s.Shared(s.kept[static_cast<size_t>(at)]);
    engine::Console::Current().Write(
        engine::Channel::Error,
        engine::Format(std::string("Can't find key {0} in ") + Traits::kRowClass, KeyValue(key)));
    return nullptr;
  }

  // The row of the key without a shared reference and without the miss line (null when
  // missing): the script bridge's fast look-up, which takes the logging path on a miss.
  static const Row* PeekData(KeyArg key) {
    const State& s = R();
    const int64_t at = s.Find(key);
    return at >= 0 ? s.At(s.kept[static_cast<size_t>(at)]) : nullptr;
  }

  static bool HasData(KeyArg key)
    requires Traits::kHasData
  {
    return R().Find(key) >= 0;
  }

  static int32_t count() { return static_cast<int32_t>(R().kept.size()); }
  // The rows as shared pointers, made on the first call and kept up to date until the next
  // parse (the same list object all along).
  static const std::vector<RowPtr>& dataList() {
    const State& s = R();
    if (&s == &Empty()) {
      static const std::vector<RowPtr> none;
      return none;
    }
    return s.List();
  }
  // Rows the last parse skipped as malformed (0 for a clean load).
  static int32_t skippedRows() { return R().skipped; }
  // Rows the last parse dropped for a key an earlier row holds.
  static int32_t repeatedRows() { return R().repeated; }
  // Malformed and repeated rows each log their line up to this many; the rest are counted.
  static constexpr int32_t kRowLinesLogged = 5;
  // Cells are indexed by 32-bit offsets.
  static constexpr size_t kMaxTableBytes = std::numeric_limits<uint32_t>::max();

  // Forgets the current set's rows of this table and its derived indexes.
  static void ClearTable() {
    auto& s = S();
    s.Forget();
    s.skipped = 0;
    s.repeated = 0;
    if constexpr (requires { Derived::ClearExtend(); }) Derived::ClearExtend();
  }

  // The table's empty state, for the TableSet.
  static std::unique_ptr<TableSet::Slot> MakeState() { return std::make_unique<State>(); }

 protected:
  // The derived indexes of the current set (Derived::Extra); a logic_error with no set.
  static auto& Ext() { return S().extra; }
  // The same, or null with no set installed.
  static auto* ExtIfAny() {
    TableSet* set = TableSet::Current();
    State* s = set ? set->template FindState<State>(Traits::kSlot) : nullptr;
    return s ? &s->extra : nullptr;
  }

  // The live row list, for a table that keeps it in another order than the file's (from the
  // first call until the next parse, dataList() is this list).
  static std::vector<RowPtr>& MutableDataList() { return S().List(); }

  // Every row the row hooks were given since the table was last emptied, in that order, for an
  // index made on first use: the last parse's rows (its repeats too, unless the rows are
  // self-shared), then the rows written in code that were not replaced since.
  template <class F>
  static void ForEachAddedRow(const F& f) {
    const State& s = R();
    if (s.block)
      for (const Row& row : s.block->rows) f(RowPtr(s.block, &row));
    for (const RowPtr& row : s.held)
      if (row) f(row);
  }

  // Adds or replaces the row of its key, running the row hooks (rows written in code).
  static void PutRow(const std::shared_ptr<Row>& row) {
    auto& s = S();
    const Key key = Key(Traits::KeyOf(*row));
    const int64_t at = s.Find(KeyArg(key));
    const uint32_t pos = s.Hold(row);
    if (at >= 0) {
      const uint32_t old = s.kept[static_cast<size_t>(at)];
      if (s.ordered)
        for (auto& r : *s.ordered)
          if (r.get() == s.At(old)) r = row;
      s.kept.set(static_cast<size_t>(at), pos);
      if (old & kHeld) s.held[old & ~kHeld].reset();
    } else {
      s.Append(KeyArg(key), pos, row);
    }
    row->Reset();
    RowPtr shared = row;
    if constexpr (requires { Derived::CompleteRowAdd(shared); }) Derived::CompleteRowAdd(shared);
  }

  // Offers a row to the key map and the list; a repeated key keeps the first row (logged when
  // `logRepeat`).
  static bool OnAddRow(const RowPtr& row, bool logRepeat = true) { return AddShared(row, logRepeat); }

 private:
  static constexpr bool kSelfShared = detail::SelfShared<Row>;
  // A position with this bit names a held row, else a row of the block.
  static constexpr uint32_t kHeld = uint32_t{1} << 31;
  // One parse's rows (dropped repeats too) and their undeclared cells.
  struct Block {
    std::vector<Row> rows;
    UndeclaredStore undeclared;
  };
  struct State : TableSet::Slot {
    State() : Slot(TableSet::TagOf<State>()) {}
    KeyIndex<Key> index;  // places in kept
    detail::RowPositions kept;  // the kept rows in the order they came
    std::shared_ptr<Block> block;  // of the last parse
    std::vector<RowPtr> held;  // rows outside the block: self-shared loaded rows, rows written in code
    // The kept rows as shared pointers, or the table's own order, once asked for. A battle
    // thread reads its client's set too: the first ask is made under the lock.
    mutable std::optional<std::vector<RowPtr>> ordered;
    mutable std::atomic<bool> listed{false};  // ordered is made
    mutable std::mutex listing;
    int32_t skipped = 0;
    int32_t repeated = 0;
    typename detail::TableExtra<Derived>::type extra;

    void Forget() {
      index.Clear();
      kept.clear();
      listed.store(false, std::memory_order_relaxed);
      ordered.reset();
      block.reset();
      std::vector<RowPtr>().swap(held);
    }
    const Row* At(uint32_t pos) const { return pos & kHeld ? held[pos & ~kHeld].get() : &block->rows[pos]; }
    RowPtr Shared(uint32_t pos) const {
      return pos & kHeld ? held[pos & ~kHeld] : RowPtr(block, &block->rows[pos]);
    }
    std::vector<RowPtr>& List() const {
      if (!listed.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(listing);
        if (!ordered) {
          std::vector<RowPtr> list;
          list.reserve(kept.size());
          for (size_t i = 0; i < kept.size(); ++i) list.push_back(Shared(kept[i]));
          ordered.emplace(std::move(list));
        }
        listed.store(true, std::memory_order_release);
      }
      return *ordered;
    }
    uint32_t Hold(RowPtr row) {
      if (held.size() >= kHeld) throw std::length_error(std::string(Traits::kTableClass) + ": too many rows");
      held.push_back(std::move(row));
      return static_cast<uint32_t>(held.size() - 1) | kHeld;
    }
    auto KeyAt() const {
      return [this](size_t i) -> decltype(auto) { return Traits::KeyOf(*At(kept[i])); };
    }
    void Append(KeyArg key, uint32_t pos, const RowPtr& row) {
      kept.push_back(pos);
      if (ordered) ordered->push_back(row);
      index.Insert(key, kept.size() - 1, KeyAt());
    }
    int64_t Find(KeyArg key) const { return index.Find(key, KeyAt()); }
  };
  // The current set's state of this table, for writing.
  static State& S() { return TableSet::Require().template StateAt<State>(Traits::kSlot); }
  // For reading: with no set installed (or nothing loaded), every table reads as empty.
  static const State& R() {
    TableSet* set = TableSet::Current();
    const State* s = set ? set->template FindState<State>(Traits::kSlot) : nullptr;
    return s ? *s : Empty();
  }
  static const State& Empty() {
    static const State empty;
    return empty;
  }
  static bool Repeated(const State& s, KeyArg key, bool logRepeat) {
    if (s.Find(key) < 0) return false;
    if (logRepeat)
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format(std::string("Invaild,  ") + Traits::kTableClass + " Id already exists {0}", KeyValue(key)));
    return true;
  }
  // Offers row `pos` of the block being read to the key map and the list.
  static bool AddAt(const Row& row, uint32_t pos, bool logRepeat) {
    auto& s = S();
    const KeyArg key = KeyArg(Traits::KeyOf(row));
    if (Repeated(s, key, logRepeat)) return false;
    s.kept.push_back(pos);
    if (s.ordered) s.ordered->push_back(s.Shared(pos));
    s.index.Insert(key, s.kept.size() - 1, s.KeyAt());
    return true;
  }
  static bool AddShared(const RowPtr& row, bool logRepeat) {
    auto& s = S();
    const KeyArg key = KeyArg(Traits::KeyOf(*row));
    if (Repeated(s, key, logRepeat)) return false;
    s.Append(key, s.Hold(row), row);
    return true;
  }
  static engine::Value KeyValue(KeyArg key) {
    if constexpr (std::is_same_v<Key, std::string>) return engine::Value(std::string(key));
    else return engine::Value(key);
  }
  static std::string_view ColumnName(const DataStreamReader& r, int32_t col) {
    return static_cast<size_t>(col) < r.GetSchemeName().size() ? r.GetSchemeName()[col] : std::string_view();
  }
};

}  // namespace Pellon
