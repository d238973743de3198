/*
 * Stores the base rectangles of each unit and draws their outlines, leaving out borders that bases
 * of the same unit share or cover. Adding or removing a base, or changing the own unit, only sets
 * m_isDirty. RebuildIfDirty then returns the lines in use to the pool, has Outline turn each group
 * into four-point strips and assigns line renderers to them. VexCheck supplies the two ends of a
 * side. IsArmyBaseValid reads the stored rectangles directly and needs no rebuild.
 */
#include "world/terrain_map_army_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Tolvane {

namespace {

using Base = TerrainMapArmyBaseAreaMgr::ArmyBaseInfo;

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Bounds are inclusive, so rectangles that merely share an edge touch: a maximum of 5 meets a
// minimum of 5, but not one of 6.
bool Touches(const Base& a, const Base& b) {
  return std::max(a.m_gMinX, b.m_gMinX) <= std::min(a.m_gMaxX, b.m_gMaxX) &&
         std::max(a.m_gMinY, b.m_gMinY) <= std::min(a.m_gMaxY, b.m_gMaxY);
}

struct Point {
  float x, y;
};
struct Corner {
  Point end, p1, p2;
};

// Which edge of a covering base the corner may lie on, by corner and direction.
enum class Edge { Left, Right, Bottom, Top };
// Corners run 0 (min x, min y), 1 (min x, max y), 2 (max x, max y), 3 (max x, min y). Forward is
// the side that starts at the corner, reverse the side that ends there. The left side starts at
// corner 0, and a neighbour hiding it from the left touches it with its right edge.
constexpr Edge kForwardEdge[4] = {Edge::Right, Edge::Bottom, Edge::Left, Edge::Top};
constexpr Edge kReverseEdge[4] = {Edge::Top, Edge::Right, Edge::Bottom, Edge::Left};

// A point strictly inside counts for any edge. On the border only the given edge counts, so a
// neighbour lying along the corner's other side does not shorten this one.
bool Covers(const Base& b, float x, float y, Edge edge) {
  if (b.m_gMinX < x && x < b.m_gMaxX && b.m_gMinY < y && y < b.m_gMaxY) return true;
  const bool inX = b.m_gMinX <= x && x <= b.m_gMaxX, inY = b.m_gMinY <= y && y <= b.m_gMaxY;
  switch (edge) {
    case Edge::Left: return x == b.m_gMinX && inY;
    case Edge::Right: return x == b.m_gMaxX && inY;
    case Edge::Bottom: return y == b.m_gMinY && inX;
    case Edge::Top: return y == b.m_gMaxY && inX;
  }
  return false;
}

// The end point of a side at corner `dir` and its two strip points, slid along the side past
// the bases of the group that cover the corner.
Corner VexCheck(const Base& a, const std::vector<Base>& group, int dir, bool reverse, float gridSize,
                std::vector<const Base*>& in) {
  // Measured in cells: Outline multiplies by gridSize later, which makes the offsets 1 and 0.3
  // world units for any grid size.
  const float d = 1 / gridSize, e = 0.3f / gridSize;
  const float x0 = static_cast<float>(a.m_gMinX), y0 = static_cast<float>(a.m_gMinY);
  const float x1 = static_cast<float>(a.m_gMaxX), y1 = static_cast<float>(a.m_gMaxY);
  Corner c{};
  switch (dir) {
    case 0: c = reverse ? Corner{{x0, y0}, {x0 + d, y0}, {x0 + e, y0 + e}} : Corner{{x0, y0}, {x0 + e, y0 + e}, {x0, y0 + d}}; break;
    case 1: c = reverse ? Corner{{x0, y1}, {x0, y1 - d}, {x0 + e, y1 - e}} : Corner{{x0, y1}, {x0 + e, y1 - e}, {x0 + d, y1}}; break;
    case 2: c = reverse ? Corner{{x1, y1}, {x1 - d, y1}, {x1 - e, y1 - e}} : Corner{{x1, y1}, {x1 - e, y1 - e}, {x1, y1 - d}}; break;
    default: c = reverse ? Corner{{x1, y0}, {x1, y0 + d}, {x1 - e, y0 + e}} : Corner{{x1, y0}, {x1 - e, y0 + e}, {x1 - d, y0}}; break;
  }
  in.clear();
  const Edge edge = reverse ? kReverseEdge[dir] : kForwardEdge[dir];
  // The base itself is excluded by address, so a has to be an element of group and not a copy.
  for (const Base& b : group)
    if (&b != &a && Covers(b, c.end.x, c.end.y, edge)) in.push_back(&b);
  float& x = c.end.x;
  float& y = c.end.y;
  // Each base can only push the end further along the side, so their order does not matter. For a
  // base from (0, 0) to (4, 4) with a neighbour from (-3, -1) to (0, 2), case 0 moves the start of
  // the left side from y 0 to y 2.
  for (const Base* b : in) {
    const float bx0 = static_cast<float>(b->m_gMinX), by0 = static_cast<float>(b->m_gMinY);
    const float bx1 = static_cast<float>(b->m_gMaxX), by1 = static_cast<float>(b->m_gMaxY);
    switch (dir * 2 + (reverse ? 1 : 0)) {
      case 0: if (y < by1) { y = by1; c.p1 = {x - e, y + e}; c.p2 = {x, y + d}; } break;
      case 1: if (x < bx1) { x = bx1; c.p1 = {x + d, y}; c.p2 = {x + e, y - e}; } break;
      case 2: if (x < bx1) { x = bx1; c.p1 = {x + e, y + e}; c.p2 = {x + d, y}; } break;
      case 3: if (y > by0) { y = by0; c.p1 = {x, y - d}; c.p2 = {x - e, y - e}; } break;
      case 4: if (y > by0) { y = by0; c.p1 = {x + e, y - e}; c.p2 = {x, y - d}; } break;
      case 5: if (x > bx0) { x = bx0; c.p1 = {x - d, y}; c.p2 = {x - e, y + e}; } break;
      case 6: if (x > bx0) { x = bx0; c.p1 = {x - e, y - e}; c.p2 = {x - d, y}; } break;
      case 7: if (y < by1) { y = by1; c.p1 = {x, y + d}; c.p2 = {x + e, y + e}; } break;
    }
  }
  return c;
}

}  // namespace

// Grows an s by s square, whose lowest corner is (cx, cy), to w by h around its middle; an odd
// remainder goes to the high side. With cx 10, w 6 and s 3, rw is 3 and x runs from 10 - 1 = 9 to
// 10 + 3 + 1 + 1 = 15.
void Base::SetRect(int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t s) {
  // In 64 bits: C++ division truncates toward zero and % keeps the dividend's sign, as wanted.
  const int64_t rw = int64_t{w} - s, rh = int64_t{h} - s;
  m_gMinX = Saturate(cx - rw / 2);
  m_gMaxX = Saturate(cx + int64_t{s} + rw / 2 + rw % 2);
  m_gMinY = Saturate(cy - rh / 2);
  m_gMaxY = Saturate(cy + int64_t{s} + rh / 2 + rh % 2);
}

void TerrainMapArmyBaseAreaMgr::OnCreated() {
  engine::Transform* child = transform().FindChild(kLineName);
  engine::LineRenderer* line = child ? child->owner().GetComponent<engine::LineRenderer>() : nullptr;
  if (!line)
    engine::Console::Current().Write(engine::Channel::Warning,
                                     std::string("[TerrainMapArmyBaseAreaMgr] no line renderer on the child \"") +
                                         kLineName + "\": base outlines are not drawn");
  // This renderer is the template that GetLineRenderer clones; when it is empty and the pool has
  // none left, no line can be supplied.
  m_line = engine::Ref<engine::LineRenderer>(line);
}

void TerrainMapArmyBaseAreaMgr::SetGridSize(float girdSize) {
  // Written as a negated comparison so that NaN is refused too. VexCheck divides by this size, and
  // a refused value leaves the previous one in force.
  if (!(girdSize > 0) || !std::isfinite(girdSize)) {
    engine::Console::Current().Write(engine::Channel::Error, "[TerrainMapArmyBaseAreaMgr] grid size " +
                                                                 std::to_string(girdSize) + " refused: expected above 0");
    return;
  }
  m_gridSize = girdSize;
}

void TerrainMapArmyBaseAreaMgr::SetSelfUnitId(int32_t unitId) {
  m_selfUnitId = unitId;
  m_isDirty = true;
}

std::vector<Base>& TerrainMapArmyBaseAreaMgr::Group(int32_t unitId) {
  for (auto& [id, list] : m_armyBaseInfoByUnitId)
    if (id == unitId) return list;
  return m_armyBaseInfoByUnitId.emplace_back(unitId, std::vector<Base>{}).second;
}

const std::vector<Base>* TerrainMapArmyBaseAreaMgr::Bases(int32_t unitId) const {
  for (const auto& [id, list] : m_armyBaseInfoByUnitId)
    if (id == unitId) return &list;
  return nullptr;
}

void TerrainMapArmyBaseAreaMgr::AddArmyBaseInfo(const std::string& id, int32_t unitId, int32_t cx, int32_t cy, int32_t w,
                                                int32_t h, int32_t s) {
  Base info;
  if (!m_armyBaseInfoPool.empty()) {
    // The reused record still holds its former id and bounds, which the lines below overwrite.
    info = std::move(m_armyBaseInfoPool.front());
    m_armyBaseInfoPool.pop_front();
  }
  info.m_id = id;
  info.SetRect(cx, cy, w, h, s);
  Group(unitId).push_back(std::move(info));
  m_isDirty = true;
}

void TerrainMapArmyBaseAreaMgr::RemoveArmyBaseInfo(const std::string& id, int32_t unitId) {
  for (auto& [unit, list] : m_armyBaseInfoByUnitId) {
    if (unit != unitId) continue;
    // Searches from the back, so if an id was added twice the latest entry goes first and the
    // earlier one stays.
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].m_id == id) {
        m_armyBaseInfoPool.push_back(std::move(list[i]));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    m_isDirty = true;
    return;
  }
}

// Bases of the same unit are skipped, since those may touch or overlap and are outlined together.
// Those of other units must leave a gap, because Touches also counts shared edges.
bool TerrainMapArmyBaseAreaMgr::IsArmyBaseValid(int32_t unitId, int32_t x, int32_t y, int32_t w, int32_t h,
                                                int32_t s) const {
  Base candidate;
  candidate.SetRect(x, y, w, h, s);
  for (const auto& [unit, list] : m_armyBaseInfoByUnitId) {
    if (unit == unitId) continue;
    for (const Base& b : list)
      if (Touches(candidate, b)) return false;
  }
  return true;
}

void TerrainMapArmyBaseAreaMgr::Outline(const std::vector<Base>& group, bool self, float gridSize, std::vector<Strip>& out,
                                        std::vector<const Base*>& scratch) {
  for (const Base& a : group)
    for (int i = 1; i <= 4; ++i) {
      const Corner start = VexCheck(a, group, i - 1, false, gridSize, scratch);
      // Sides run left, top, right, bottom, each from corner i - 1 to corner i; the modulo brings
      // the bottom side back to corner 0.
      const Corner end = VexCheck(a, group, i % 4, true, gridSize, scratch);
      // A side is dropped once its ends have met or crossed. If a left neighbour spans the same y
      // range of 0 to 4, the left side's start slides to 4 and its end to 0, so nothing is left to
      // draw.
      const bool drawn = i == 1   ? start.end.y < end.end.y
                         : i == 2 ? start.end.x < end.end.x
                         : i == 3 ? start.end.y > end.end.y
                                  : start.end.x > end.end.x;
      if (!drawn) continue;
      auto world = [gridSize](Point p) { return engine::Vector3(p.x * gridSize, 0, p.y * gridSize); };
      out.push_back(Strip{{world(start.p1), world(start.p2), world(end.p1), world(end.p2)}, self});
    }
}

engine::LineRenderer* TerrainMapArmyBaseAreaMgr::GetLineRenderer() {
  engine::LineRenderer* line = nullptr;
  while (!line && poolHead_ < m_linesPool.size()) line = m_linesPool[poolHead_++].get();
  // Taking a line only advances poolHead_, so the consumed entries are dropped in one go when the
  // end is reached.
  if (poolHead_ == m_linesPool.size()) {
    m_linesPool.clear();
    poolHead_ = 0;
  }
  if (!line) {
    engine::LineRenderer* tmpl = m_line.get();
    if (!tmpl) return nullptr;
    engine::Ref<engine::SceneObject> clone = engine::Instantiate(tmpl->owner(), tmpl->transform().parent());
    line = clone ? clone->GetComponent<engine::LineRenderer>() : nullptr;
    if (!line) return nullptr;
  }
  line->owner().SetActive(true);
  return line;
}

void TerrainMapArmyBaseAreaMgr::DisposeAllLine() {
  // Has to come first: the entries before poolHead_ were already handed out and would otherwise be
  // in the pool twice once the used lines return. With 5 entries and a head of 3, 2 idle ones
  // remain before the 3 used ones are appended.
  m_linesPool.erase(m_linesPool.begin(), m_linesPool.begin() + static_cast<std::ptrdiff_t>(poolHead_));
  poolHead_ = 0;
  for (auto& l : m_linesUsing)
    if (engine::LineRenderer* line = l.get()) {
      line->owner().SetActive(false);
      m_linesPool.push_back(l);
    }
  m_linesUsing.clear();
}

bool TerrainMapArmyBaseAreaMgr::RebuildIfDirty() {
  if (!m_isDirty) return false;
  m_isDirty = false;
  DisposeAllLine();
  strips_.clear();
  for (const auto& [unit, list] : m_armyBaseInfoByUnitId) Outline(list, unit == m_selfUnitId, m_gridSize, strips_, _vexCheckIn);
  for (const Strip& s : strips_) {
    engine::LineRenderer* line = GetLineRenderer();
    // Without a line from the pool or the template, the remaining strips would fail as well, so
    // drawing stops here.
    if (!line) break;
    line->SetPositionCount(4);
    for (int k = 0; k < 4; ++k) line->SetPosition(k, s.points[static_cast<size_t>(k)]);
    line->startColor = line->endColor = s.self ? engine::Color::green : engine::Color::red;
    m_linesUsing.emplace_back(line);
  }
  return true;
}

}  // namespace Tolvane
