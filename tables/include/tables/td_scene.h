#pragma once
// The "Scene" table: every game scene the scene switch can load.
//
// Rows come from the table loader (the columns the scene switch reads) or, in code, through
// AddRow.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/math/vector3.h"
#include "engine/resources.h"
#include "tables/gen/stage-object-tables.h"  // TDDropTable with its nested DropItem (script signatures)
#include "tables/table_helper.h"

namespace Pellon {

class TDKingdomSearch;  // named in script signatures

class TDScene {
 public:
  int32_t Id = 0;
  std::string Res;        // the scene's level asset
  int32_t Type = 0;       // 0 and 1 walk-around stage, 2 battle, 3 kingdom map, 4 main city, 7 wall stationing
  float DelayTime = 0;    // seconds to wait at the end of loading when above 0
  std::string CameraPos;  // "x,y,z"; the zero vector leaves the camera where it is
  std::string CameraAngle;
  int32_t CameraFieldOfView = 0;
  std::string Music;      // sound event name of the scene music
  std::string BornPos;    // walk-around stages: "x,y,z" where the main player appears
  int32_t Orientation = 0;  // the main player's facing there, handed to the entity as is
  int32_t Area = 0;         // scene group of the born position
  float PosProtect = 0;     // a restored position lower than this falls back to the born one

  int32_t id() const { return Id; }
  int32_t type() const { return Type; }
  const std::string& res() const { return Res; }
  const std::string& music() const { return Music; }
  float delayTime() const { return DelayTime; }
  int32_t cameraFieldOfView() const { return CameraFieldOfView; }

  // The cells as vector texts (Helper::String2Vector3).
  engine::Vector3 GetCameraPos() const;
  engine::Vector3 GetCameraAngle() const;
  engine::Vector3 GetBornPos() const;
  int32_t orientation() const { return Orientation; }
  int32_t area() const { return Area; }
  float posProtect() const { return PosProtect; }
};

class TDSceneTable {
 public:
  TDSceneTable() = delete;

  // The row of the id; none writes "Can't find key {0} in TDScene" to the console's error
  // channel and gives null.
  static std::shared_ptr<const TDScene> GetData(int32_t key);
  static bool HasData(int32_t key) { return s_rows.count(key) != 0; }
  // Adds or replaces the row of its id.
  static void AddRow(TDScene row);
  static void Clear() { s_rows.clear(); }

  static const TDTableMetaData& metaData();
  static void Parse(const engine::AssetPtr& data);
  static void ParseText(std::string_view bytes);
  static int32_t count() { return static_cast<int32_t>(s_rows.size()); }
  static void ResetClassState() { Clear(); }

 private:
  static inline std::map<int32_t, std::shared_ptr<const TDScene>> s_rows;
};


}  // namespace Pellon
