#pragma once
// Army bases on the grid terrain map, grouped by the unit that owns them: whether a new base
// may go down without touching another unit's, and every base's outline as line strips (green
// for the own unit, red for the others). Bases of one unit that overlap merge: a side is cut
// back where another base of the unit covers its corner, and corners get short bevels.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/line_renderer.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/type_registry.h"

namespace Tolvane {

class TerrainMapArmyBaseAreaMgr final : public engine::Component {
  ENGINE_COMPONENT(TerrainMapArmyBaseAreaMgr, "Tolvane.TerrainMapArmyBaseAreaMgr", engine::Component)

 public:
  // A base's cell rectangle, edges included when testing overlap.
  struct ArmyBaseInfo {
    std::string m_id;
    int32_t m_gMinX = 0, m_gMinY = 0, m_gMaxX = 0, m_gMaxY = 0;
    // From the centre cell, the full size and the core size: the odd cell goes to the max side.
    void SetRect(int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t s);
  };
  // One drawn side: its four points in world units and whether it is the own unit's.
  struct Strip {
    std::array<engine::Vector3, 4> points;
    bool self = false;
  };

  static void Describe(engine::TypeBuilder<TerrainMapArmyBaseAreaMgr>&) {}

  static constexpr const char* kLineName = "armyBaseAreaLine";

  // A size that is not a positive finite number is refused with an error (the old one stays).
  void SetGridSize(float girdSize);
  float gridSize() const { return m_gridSize; }
  void SetSelfUnitId(int32_t unitId);
  void AddArmyBaseInfo(const std::string& id, int32_t unitId, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t s);
  void RemoveArmyBaseInfo(const std::string& id, int32_t unitId);
  // False when the candidate overlaps or touches a base of any other unit.
  bool IsArmyBaseValid(int32_t unitId, int32_t x, int32_t y, int32_t w, int32_t h, int32_t s) const;

  bool isDirty() const { return m_isDirty; }
  // Rebuilds the strips now when dirty (each frame does this); true when it rebuilt.
  bool RebuildIfDirty();
  const std::vector<engine::Ref<engine::LineRenderer>>& linesUsing() const { return m_linesUsing; }
  // The idle strips, next to be reused first.
  std::vector<engine::Ref<engine::LineRenderer>> linesPool() const {
    return {m_linesPool.begin() + static_cast<std::ptrdiff_t>(poolHead_), m_linesPool.end()};
  }
  const std::vector<ArmyBaseInfo>* Bases(int32_t unitId) const;

  // The merged outline of one unit's bases, appended to `out` (`scratch` is working room).
  static void Outline(const std::vector<ArmyBaseInfo>& group, bool self, float gridSize, std::vector<Strip>& out,
                      std::vector<const ArmyBaseInfo*>& scratch);

  engine::LineRenderer* GetLineRenderer();
  void DisposeAllLine();

 protected:
  void OnCreated() override;
  void OnStep() override { RebuildIfDirty(); }

 private:
  std::vector<ArmyBaseInfo>& Group(int32_t unitId);

  std::deque<ArmyBaseInfo> m_armyBaseInfoPool;
  // In first-use order, which is the drawing order.
  std::vector<std::pair<int32_t, std::vector<ArmyBaseInfo>>> m_armyBaseInfoByUnitId;
  bool m_isDirty = false;
  int32_t m_selfUnitId = 0;
  // Taken from poolHead_ on, so that reuse keeps its storage.
  std::vector<engine::Ref<engine::LineRenderer>> m_linesPool;
  size_t poolHead_ = 0;
  std::vector<engine::Ref<engine::LineRenderer>> m_linesUsing;
  engine::Ref<engine::LineRenderer> m_line;
  float m_gridSize = 6;
  std::vector<const ArmyBaseInfo*> _vexCheckIn;
  std::vector<Strip> strips_;
};

}  // namespace Tolvane
