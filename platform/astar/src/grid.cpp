#include "grid.h"

#include <algorithm>
#include <cmath>

namespace astar {

int64_t ToUnits(double d) {
  if (std::isnan(d)) return 0;
  const double scaled = d * 4096.0;  // exact: a power of two
  if (scaled >= static_cast<double>(kCoordLimit)) return kCoordLimit;
  if (scaled <= -static_cast<double>(kCoordLimit)) return -kCoordLimit;
  return static_cast<int64_t>(scaled);  // toward zero, as the battle's own conversion
}

double FromUnits(int64_t u) { return static_cast<double>(u) / 4096.0; }

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

bool Grid::Valid(int32_t columns, int32_t rows, int64_t size, int64_t startX, int64_t startZ) {
  if (columns < 1 || rows < 1 || columns > kMaxSide || rows > kMaxSide || size < 1) return false;
  if (startX <= -kCoordLimit || startZ <= -kCoordLimit) return false;
  return startX + columns * size < kCoordLimit && startZ + rows * size < kCoordLimit;
}

Grid::Grid(int32_t columns, int32_t rows, int64_t size, int64_t startX, int64_t startZ)
    : m_columns(columns),
      m_rows(rows),
      m_size(size),
      m_startX(startX),
      m_startZ(startZ),
      m_blocks(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0) {}

int64_t Grid::ColumnOf(int64_t x) const { return FloorDiv(x - m_startX, m_size); }
int64_t Grid::RowOf(int64_t z) const { return FloorDiv(z - m_startZ, m_size); }

int32_t Grid::CellAt(Point p) const {
  const int64_t column = ColumnOf(p.x);
  const int64_t row = RowOf(p.z);
  return Inside(column, row) ? static_cast<int32_t>(row * m_columns + column) : -1;
}

Point Grid::Centre(int32_t cell) const {
  const int64_t column = cell % m_columns;
  const int64_t row = cell / m_columns;
  return {m_startX + column * m_size + m_size / 2, m_startZ + row * m_size + m_size / 2};
}

bool Grid::Add(int32_t cell) {
  uint16_t& count = m_blocks[static_cast<size_t>(cell)];
  if (count == UINT16_MAX) return false;
  ++count;
  return true;
}

bool Grid::Remove(int32_t cell) {
  uint16_t& count = m_blocks[static_cast<size_t>(cell)];
  if (count == 0) return false;
  --count;
  return true;
}

// Octile distance in the step costs 10 (straight) and 14 (diagonal).
int32_t Grid::Heuristic(int32_t cell, int32_t goal) const {
  const int32_t dx = std::abs(cell % m_columns - goal % m_columns);
  const int32_t dy = std::abs(cell / m_columns - goal / m_columns);
  return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
}

bool Grid::Search(int32_t start, int32_t goal, Point goalPoint, int64_t rangeSq, std::vector<int32_t>& cells) {
  cells.clear();
  const size_t n = static_cast<size_t>(cellCount());
  if (m_seen.size() != n) {
    m_seen.assign(n, 0);
    m_closed.assign(n, 0);
    m_g.assign(n, 0);
    m_parent.assign(n, -1);
    m_generation = 0;
  }
  if (++m_generation == 0) {
    std::fill(m_seen.begin(), m_seen.end(), 0);
    std::fill(m_closed.begin(), m_closed.end(), 0);
    m_generation = 1;
  }
  const uint32_t gen = m_generation;
  auto isEnd = [&](int32_t cell) {
    if (cell == goal) return true;
    if (rangeSq < 0) return false;
    const Point c = Centre(cell);
    const int64_t dx = c.x - goalPoint.x;
    const int64_t dz = c.z - goalPoint.z;
    return dx * dx + dz * dz <= rangeSq;
  };
  // Min-heap on (f, h, cell): the lowest f first, then the lowest h, then the lowest index.
  auto later = [](const Open& a, const Open& b) {
    if (a.f != b.f) return a.f > b.f;
    if (a.h != b.h) return a.h > b.h;
    return a.cell > b.cell;
  };
  m_open.clear();
  const int32_t h0 = Heuristic(start, goal);
  m_seen[static_cast<size_t>(start)] = gen;
  m_g[static_cast<size_t>(start)] = 0;
  m_parent[static_cast<size_t>(start)] = -1;
  m_open.push_back({h0, h0, start, 0});

  // Straight steps first, then diagonals; a diagonal needs both straight cells beside it free.
  static constexpr int32_t kDx[8] = {0, -1, 1, 0, -1, 1, -1, 1};
  static constexpr int32_t kDy[8] = {-1, 0, 0, 1, -1, -1, 1, 1};
  while (!m_open.empty()) {
    std::pop_heap(m_open.begin(), m_open.end(), later);
    const Open top = m_open.back();
    m_open.pop_back();
    const size_t at = static_cast<size_t>(top.cell);
    if (m_closed[at] == gen || top.g != m_g[at]) continue;  // a stale entry
    m_closed[at] = gen;
    if (isEnd(top.cell)) {
      for (int32_t c = top.cell; c != -1; c = m_parent[static_cast<size_t>(c)]) cells.push_back(c);
      std::reverse(cells.begin(), cells.end());
      return true;
    }
    const int32_t column = top.cell % m_columns;
    const int32_t row = top.cell / m_columns;
    for (int k = 0; k < 8; ++k) {
      const int32_t nc = column + kDx[k];
      const int32_t nr = row + kDy[k];
      if (!Inside(nc, nr)) continue;
      const int32_t next = nr * m_columns + nc;
      if (!Passable(next, start, goal)) continue;
      const bool diagonal = kDx[k] != 0 && kDy[k] != 0;
      if (diagonal && (!Passable(row * m_columns + nc, start, goal) || !Passable(nr * m_columns + column, start, goal))) {
        continue;  // no cutting corners
      }
      const size_t ni = static_cast<size_t>(next);
      if (m_closed[ni] == gen) continue;
      const int32_t g = top.g + (diagonal ? 14 : 10);
      if (m_seen[ni] == gen && m_g[ni] <= g) continue;
      m_seen[ni] = gen;
      m_g[ni] = g;
      m_parent[ni] = top.cell;
      const int32_t h = Heuristic(next, goal);
      m_open.push_back({g + h, h, next, g});
      std::push_heap(m_open.begin(), m_open.end(), later);
    }
  }
  return false;
}

}  // namespace astar
