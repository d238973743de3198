#pragma once
// The lord's tables: looks, buffs, head icons, information and attribute rows, levels and
// random names. Queries about the main player read its properties through MainPlayerProps,
// which the object layer's owner installs (the tables cannot see the object layer).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/gen/lord-tables.h"

namespace Pellon {

class MainPlayerProps {
 public:
  // The main player's int property with a default, or nullopt when there is no main player.
  using Reader = std::function<std::optional<int32_t>(std::string_view name, int32_t defaultValue)>;
  MainPlayerProps() = delete;
  static void Install(Reader reader);
  // nullopt without a reader or without a main player.
  static std::optional<int32_t> GetInt(std::string_view name, int32_t defaultValue);
};

class TDRole : public TDRoleCols {
 public:
  // One of the comma-separated Bubble ids drawn at random (each piece, 0 where it is not a
  // number); 0 for an empty cell.
  int32_t GetBubbleId() const;
};

class TDRoleTable : public GeneratedTable<TDRoleTable, TDRole, TDRoleTraits> {
 public:
  // HeadIcon of the first row whose Id differs from the main player's "RoleKey" (0 when the
  // property is absent); 0 when every row has it, for an empty table or without a main player.
  static int32_t GetNoShowHeadIcon();
};

class TDRoleBuff : public TDRoleBuffCols {
 public:
  // ShowItem's two comma-separated numbers; both 0 unless it holds exactly two.
  int32_t ItemMainType() const { return m_ItemTypes.size() == 2 ? m_ItemTypes[0] : 0; }
  int32_t ItemSubType() const { return m_ItemTypes.size() == 2 ? m_ItemTypes[1] : 0; }
  void Reset();

 private:
  std::vector<int32_t> m_ItemTypes;
};

class TDRoleBuffTable : public GeneratedTable<TDRoleBuffTable, TDRoleBuff, TDRoleBuffTraits> {
 public:
  // A new list of the rows with that ClientType, in file order.
  static std::vector<RowPtr> GetRoleBuffsByType(int32_t clientType);
};

class TDRoleHeadIcon : public TDRoleHeadIconCols, public std::enable_shared_from_this<TDRoleHeadIcon> {
 public:
  // Every row read joins its Type's group, a row dropped for a repeated Id included.
  void Reset();
};

class TDRoleHeadIconTable : public GeneratedTable<TDRoleHeadIconTable, TDRoleHeadIcon, TDRoleHeadIconTraits> {
 public:
  // The rows of that Type in file order (the table's own list), or null.
  static const std::vector<RowPtr>* FindGroup(int32_t type);
  static void ClearExtend() { Ext().s_HeadIconDic.clear(); }

 private:
  friend class TDRoleHeadIcon;
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::unordered_map<int32_t, std::vector<RowPtr>> s_HeadIconDic;
  };

 private:
};

enum class RoleInfoLargeValueType : int32_t { FightingCompose = 1, InfoStatistics = 2, ResStatistics = 3 };

class TDRoleInfoTable : public GeneratedTable<TDRoleInfoTable, TDRoleInfo, TDRoleInfoTraits> {
 public:
  static std::vector<RowPtr> GetRoleValueList(RoleInfoLargeValueType type);
};

enum class RoleLargeValueType : int32_t {
  Development = 1, PrepForWar = 2, CityDefense = 3, March = 4, Force = 5, GeneMiliAddition = 6,
  PlayerWarBonus = 7, WildMonsterAdd = 8, RuinsExpedition = 9, Legion = 10, RpgProperty = 11, ChatProperty = 12,
};

class TDRoleValueTable : public GeneratedTable<TDRoleValueTable, TDRoleValue, TDRoleValueTraits> {
 public:
  static std::vector<RowPtr> GetRoleValueList(RoleLargeValueType type);
};

class TDRoleLevelUpTable : public GeneratedTable<TDRoleLevelUpTable, TDRoleLevelUp, TDRoleLevelUpTraits> {
 public:
  // Exp of the main player's "Level" (default 1); 1 without a main player or a row.
  static int32_t GetCurLevelExp();
  // Exp 0 at the main player's level; true without a main player or a row.
  static bool IsMaxLevel();
};

class TDRoleNameTable : public GeneratedTable<TDRoleNameTable, TDRoleName, TDRoleNameTraits> {
 public:
  enum class RoleNameType : int32_t { Male = 0, Female = 1 };
  // A prefix and a name from two rows drawn by id in [1, count) (1 when count is 1); a drawn
  // id without a row gives "" for its part.
  static std::string GetRoleName(RoleNameType type);
};

}  // namespace Pellon
