#pragma once
// The "const" table: named tuning constants, resolved after every load into one slot per
// ConstType so that a query is an array index. Keyed by `Key`; no row list and no event.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/vector3.h"
#include "tables/const_type.h"
#include "tables/gen/const.h"

namespace Pellon {

class TDConst : public TDConstCols {
 public:
  int32_t IntVal() const { return m_IntVal; }
  float FloatVal() const { return m_FloatVal; }
  std::string_view StringVal() const { return m_Value; }
  // Derives the numbers from the value text.
  void Reset();

 private:
  int32_t m_IntVal = 0;
  float m_FloatVal = 0;
};

class TDConstTable {
 public:
  using RowPtr = std::shared_ptr<const TDConst>;
  static constexpr int32_t kSlots = static_cast<int32_t>(ConstType::Max);
  TDConstTable() = delete;

  static const TDTableMetaData& metaData();
  // Throws (after forgetting the key map and derived lists) for anything but a text asset.
  static void Parse(const engine::AssetPtr& data);
  static void Reload(const engine::AssetPtr& data) { Parse(data); }
  static void ParseText(std::string_view bytes);

  static int32_t Count();
  static void OnAddRow(const std::shared_ptr<TDConst>& memberInstance);
  static void InitArrays();
  static void Reset();

  static int32_t QueryInt(ConstType type, int32_t defaultValue);
  static float QueryFloat(ConstType type, float defaultValue);
  static std::string QueryString(ConstType type, std::string_view defaultValue);
  static engine::Vector3 QueryVector3(ConstType type);
  static ConstType ParseType(std::string_view typeName);

  static const std::vector<int32_t>& HeroCommanPartIds();
  static const std::vector<int32_t>& heroMusicArray();

  // Its empty state, for the TableSet.
  static std::unique_ptr<TableSet::Slot> MakeState();

  // For the table catalogue.
  static int32_t count() { return Count(); }

 private:
  static RowPtr GetData(ConstType type);
};

}  // namespace Pellon
