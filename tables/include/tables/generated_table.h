#pragma once
// The behaviour of every generated table pair, once.
//
// A generated row `TD<X>Cols` holds one member per column and lists them in Columns(); the
// hand-written (or generated empty) `TD<X>` derives from it. The table class `TD<X>Table`
// derives from GeneratedTable<TD<X>Table, TD<X>, TD<X>Traits> and may declare the hooks
//   static void ClearExtend();
//   static void CompleteRowAdd(const std::shared_ptr<const Row>& row);   (every row, a dropped duplicate too)
//   static void InitBindEntityType(const Row& row);   (every row, a dropped duplicate too)
// (public, or private with the base as friend); rows may declare Reset(). Rows are shared, so
// a row held across a reload stays valid.
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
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

namespace Pellon {

template <class Cols>
struct Column {
  std::string_view name;
  std::variant<int32_t Cols::*, float Cols::*, std::string Cols::*, engine::Vector3 Cols::*> member;
};

struct TransparentStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using FieldHeadIndex = std::unordered_map<std::string, int32_t, TransparentStringHash, std::equal_to<>>;

template <class Cols>
class GeneratedRow {
 public:
  FieldCache m_DataCacheNoGenerate;

  // The declared type of a cached undeclared column, Unkown when the row has none of that name.
  DataStreamReader::FieldType GetFieldTypeInNew(std::string_view fieldName) const {
    auto it = m_DataCacheNoGenerate.find(fieldName);
    return it == m_DataCacheNoGenerate.end() ? DataStreamReader::FieldType::Unkown : it->second.fieldType;
  }

  static FieldHeadIndex GetFieldHeadIndex() {
    auto cols = Cols::Columns();
    FieldHeadIndex map(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) map.emplace(std::string(cols[i].name), static_cast<int32_t>(i));
    return map;
  }

  // Fills the row from the reader's current data row; every step consumes one cell.
  void ReadRow(DataStreamReader& dataR, std::span<const int32_t> filedIndex) {
    auto& self = static_cast<Cols&>(*this);
    auto cols = Cols::Columns();
    const auto& names = dataR.GetSchemeName();
    for (int32_t c; (c = dataR.MoreFieldOnRow()) != -1;) {
      int32_t m = static_cast<size_t>(c) < filedIndex.size() ? filedIndex[c] : -1;
      if (m >= 0 && static_cast<size_t>(m) < cols.size()) {
        std::visit(
            [&](auto member) {
              using T = std::remove_reference_t<decltype(self.*member)>;
              if constexpr (std::is_same_v<T, int32_t>) self.*member = dataR.ReadInt();
              else if constexpr (std::is_same_v<T, float>) self.*member = dataR.ReadFloat();
              else if constexpr (std::is_same_v<T, std::string>) self.*member = dataR.ReadString();
              else self.*member = dataR.ReadVector3();
            },
            cols[m].member);
      } else {
        std::string_view name = static_cast<size_t>(c) < names.size() ? names[c] : std::string_view();
        TableHelper::CacheNewField(dataR, name, m_DataCacheNoGenerate);
      }
    }
  }

  void Reset() {}
};

template <class Derived, class Row, class Traits>
class GeneratedTable {
 public:
  using Key = typename Traits::Key;
  using KeyArg = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;
  using RowPtr = std::shared_ptr<const Row>;
  using Map = std::conditional_t<std::is_same_v<Key, std::string>,
                                 std::unordered_map<std::string, RowPtr, TransparentStringHash, std::equal_to<>>,
                                 std::unordered_map<Key, RowPtr>>;

  GeneratedTable() = delete;

  static const TDTableMetaData& metaData() { return S().metaData; }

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
    s.map.clear();
    s.list.clear();
    if constexpr (requires { Derived::ClearExtend(); }) Derived::ClearExtend();
    DataStreamReader reader(bytes);
    if (!reader.valid())
      throw std::runtime_error(engine::Format("{0}: no column-name line ({1} header lines)", Traits::kFile,
                                              reader.txt().GetRows()));
    const int32_t n = reader.GetRowCount();
    // Sized once: growing them doubles what they hold at the moment they move.
    s.list.reserve(static_cast<size_t>(n));
    s.map.reserve(static_cast<size_t>(n));
    const std::vector<int32_t> filedIndex = reader.GetFieldIndex(Row::GetFieldHeadIndex());
    int32_t skipped = 0;
    int32_t repeated = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t line = reader.CurrentLine();
      auto row = std::make_shared<Row>();
      row->ReadRow(reader, filedIndex);
      if (int32_t col = reader.RowFaultColumn(); col >= 0) {
        // A short line (a malformed row or a trailing empty line) loses that row only.
        if (skipped++ < kRowLinesLogged)
          engine::Console::Current().Write(
              engine::Channel::Error,
              engine::Format("{0}:{1}: row skipped: {2} cells, column {3} ({4}) missing", Traits::kFile, line + 1,
                             reader.txt().CellCount(line), col + 1, ColumnName(reader, col)));
        continue;
      }
      try {
        if (!OnAddRow(row, repeated < kRowLinesLogged)) ++repeated;
        row->Reset();
        if constexpr (requires { Traits::Bind(*row); }) Traits::Bind(*row);
        if constexpr (requires { Derived::InitBindEntityType(*row); }) Derived::InitBindEntityType(*row);
        // A row dropped as a repeated key still reaches the table's own indexes: stored tables
        // find such rows through them (a level list, a group's rewards).
        RowPtr shared = row;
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
    if (reader.txt().HasUnterminatedTail()) {
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format("{0}:{1}: row skipped: no line feed at the end of the file", Traits::kFile,
                         reader.txt().TailLine() + 1));
      ++skipped;
    }
    s.skipped = skipped;
    s.repeated = repeated;
    const int32_t kept = static_cast<int32_t>(s.map.size());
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
    auto& m = S().map;
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    engine::Console::Current().Write(
        engine::Channel::Error,
        engine::Format(std::string("Can't find key {0} in ") + Traits::kRowClass, KeyValue(key)));
    return nullptr;
  }

  static bool HasData(KeyArg key)
    requires Traits::kHasData
  {
    return S().map.find(key) != S().map.end();
  }

  static int32_t count() { return static_cast<int32_t>(S().list.size()); }
  static const std::vector<RowPtr>& dataList() { return S().list; }
  // Rows the last parse skipped as malformed (0 for a clean load).
  static int32_t skippedRows() { return S().skipped; }
  // Rows the last parse dropped for a key an earlier row holds.
  static int32_t repeatedRows() { return S().repeated; }
  // Malformed and repeated rows each log their line up to this many; the rest are counted.
  static constexpr int32_t kRowLinesLogged = 5;

  // Forgets every row and the extra indexes (world teardown).
  static void ResetClassState() {
    S().map.clear();
    S().list.clear();
    S().skipped = 0;
    S().repeated = 0;
    if constexpr (requires { Derived::ClearExtend(); }) Derived::ClearExtend();
  }

 protected:
  // The live row list, for a table that keeps it in another order than the file's.
  static std::vector<RowPtr>& MutableDataList() { return S().list; }

  // Adds or replaces the row of its key, running the row hooks (rows written in code).
  static void PutRow(const std::shared_ptr<Row>& row) {
    auto& s = S();
    Key key = Traits::KeyOf(*row);
    auto it = s.map.find(KeyArg(key));
    if (it != s.map.end()) {
      for (auto& r : s.list)
        if (r == it->second) r = row;
      it->second = row;
    } else {
      s.map.emplace(key, row);
      s.list.push_back(row);
    }
    row->Reset();
    RowPtr shared = row;
    if constexpr (requires { Derived::CompleteRowAdd(shared); }) Derived::CompleteRowAdd(shared);
  }

  // Offers a row to the key map and the list; a repeated key keeps the first row (logged when
  // `logRepeat`).
  static bool OnAddRow(const std::shared_ptr<Row>& row, bool logRepeat = true) {
    auto& s = S();
    Key key = Traits::KeyOf(*row);
    if (s.map.find(KeyArg(key)) != s.map.end()) {
      if (logRepeat)
        engine::Console::Current().Write(
            engine::Channel::Error,
            engine::Format(std::string("Invaild,  ") + Traits::kTableClass + " Id already exists {0}", KeyValue(key)));
      return false;
    }
    s.map.emplace(key, row);
    s.list.push_back(row);
    return true;
  }

 private:
  struct State {
    TDTableMetaData metaData{[](engine::AssetPtr a) { Derived::Parse(a); }, std::string(Traits::kFile)};
    Map map;
    std::vector<RowPtr> list;
    int32_t skipped = 0;
    int32_t repeated = 0;
  };
  static State& S() {
    static State s;
    static const engine::detail::ResetHookRegistrar reset{&GeneratedTable::ResetClassState};
    return s;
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
