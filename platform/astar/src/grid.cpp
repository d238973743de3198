#include "grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <utility>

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
      m_nodes(static_cast<size_t>(columns) * static_cast<size_t>(rows)) {}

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
  uint16_t& count = m_nodes[static_cast<size_t>(cell)].blocks;
  if (count == UINT16_MAX) return false;
  if (count == 0) ++m_freeVersion;
  ++count;
  return true;
}

bool Grid::Remove(int32_t cell) {
  uint16_t& count = m_nodes[static_cast<size_t>(cell)].blocks;
  if (count == 0) return false;
  --count;
  if (count == 0) ++m_freeVersion;
  return true;
}

// Octile distance in the step costs 10 (straight) and 14 (diagonal).
int32_t Grid::Heuristic(int32_t cell, int32_t goal) const {
  const int32_t dx = std::abs(cell % m_columns - goal % m_columns);
  const int32_t dy = std::abs(cell / m_columns - goal / m_columns);
  return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
}

namespace {

// Straight steps first, then diagonals; a diagonal needs both straight cells beside it free.
constexpr int32_t kDx[8] = {0, -1, 1, 0, -1, 1, -1, 1};
constexpr int32_t kDy[8] = {-1, 0, 0, 1, -1, -1, 1, 1};

}  // namespace

Grid::Flood Grid::SeedFlood(int32_t goal, Point goalPoint, int64_t rangeSq, uint32_t gen) {
  auto seed = [&](int32_t cell) {
    const size_t i = static_cast<size_t>(cell);
    if (m_flooded[i] == gen || !Free(cell)) return false;
    m_flooded[i] = gen;
    m_floodStack.push_back(FloodEntry(cell % m_columns, cell / m_columns));
    return m_nodes[i].stamp >= 2 * gen;
  };
  bool met = seed(goal);
  if (rangeSq >= 0) {
    int64_t r = 0;  // a bound on the range in units: the smallest r with r * r >= rangeSq
    while (r * r < rangeSq) r = r == 0 ? 1 : r * 2;
    const int64_t c0 = std::max<int64_t>(0, ColumnOf(goalPoint.x - r) - 1);
    const int64_t c1 = std::min<int64_t>(m_columns - 1, ColumnOf(goalPoint.x + r) + 1);
    const int64_t r0 = std::max<int64_t>(0, RowOf(goalPoint.z - r) - 1);
    const int64_t r1 = std::min<int64_t>(m_rows - 1, RowOf(goalPoint.z + r) + 1);
    for (int64_t row = r0; row <= r1; ++row) {
      for (int64_t column = c0; column <= c1; ++column) {
        const int32_t cell = static_cast<int32_t>(row * m_columns + column);
        const Point c = Centre(cell);
        const int64_t dx = c.x - goalPoint.x;
        const int64_t dz = c.z - goalPoint.z;
        if (dx * dx + dz * dz <= rangeSq && seed(cell)) met = true;
      }
    }
  }
  return met ? Flood::kReachable : Flood::kUnknown;
}

Grid::Flood Grid::GrowFlood(int32_t start, uint32_t gen, int64_t budget) {
  // Steps are symmetric (a diagonal needs the same two side cells either way), so the cells that
  // reach an end cell are the cells an end cell reaches.
  const Node* const nodes = m_nodes.data();
  uint32_t* const flooded = m_flooded.data();
  const int32_t columns = m_columns;
  const int32_t rows = m_rows;
  const int32_t offset[8] = {-columns, -1, 1, columns, -columns - 1, -columns + 1, columns - 1, columns + 1};
  while (!m_floodStack.empty()) {
    if (budget-- <= 0) return Flood::kUnknown;
    const int32_t entry = m_floodStack.back();
    m_floodStack.pop_back();
    const int32_t column = entry & kFloodColumnMask;
    const int32_t row = entry >> kFloodRowShift;
    auto reach = [&](int k) __attribute__((always_inline)) {
      const size_t ni = static_cast<size_t>((row + kDy[k]) * columns + column + kDx[k]);
      if (flooded[ni] == gen) return false;
      if (nodes[ni].stamp >= 2 * gen) return true;
      flooded[ni] = gen;
      m_floodStack.push_back(FloodEntry(column + kDx[k], row + kDy[k]));
      return false;
    };
    if (column > 0 && row > 0 && column + 1 < columns && row + 1 < rows) {
      // As in the search: every neighbour's answers as bits, then only the free ones visited.
      const Node* const around = nodes + (row * columns + column);
      uint32_t free = 0;
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) free |= static_cast<uint32_t>(around[offset[k]].blocks == 0) << k;
      const uint32_t up = free & 1, left = free >> 1 & 1, right = free >> 2 & 1, down = free >> 3 & 1;
      const uint32_t corners = (up & left) << 4 | (up & right) << 5 | (down & left) << 6 | (down & right) << 7;
      for (uint32_t todo = free & (0x0Fu | corners); todo != 0; todo &= todo - 1) {
        if (reach(std::countr_zero(todo))) return Flood::kReachable;
      }
      continue;
    }
    // The straight neighbours' answers, which the diagonals beside them need again.
    bool free[4] = {false, false, false, false};
    for (int k = 0; k < 8; ++k) {
      const int32_t nc = column + kDx[k];
      const int32_t nr = row + kDy[k];
      if (!Inside(nc, nr)) continue;
      if (nodes[static_cast<size_t>(nr * columns + nc)].blocks != 0) continue;
      if (k < 4) {
        free[k] = true;
      } else if (!free[kDx[k] < 0 ? 1 : 2] || !free[kDy[k] < 0 ? 0 : 3]) {
        continue;
      }
      if (reach(k)) return Flood::kReachable;
    }
  }
  // Complete: the start is either in it or cut off from every end cell.
  return m_flooded[static_cast<size_t>(start)] == gen ? Flood::kReachable : Flood::kUnreachable;
}

namespace {

// Bits that hold every value from 0 to max.
int BitsFor(uint64_t max) {
  int bits = 1;
  while (bits < 64 && (max >> bits) != 0) ++bits;
  return bits;
}

}  // namespace

template <class Key>
void Grid::OpenList<Key>::Reserve(size_t perBucket) {
  for (std::vector<Key>& bucket : m_ring) bucket.reserve(perBucket);
}

namespace {

// Greatest first, so that the least is taken from the back. Most buckets hold a few entries,
// where a plain insertion sort beats the library's.
template <class Key>
void SortDescending(std::vector<Key>& v) {
  const size_t n = v.size();
  if (n > 24) {
    std::sort(v.begin(), v.end(), std::greater<Key>());
    return;
  }
  Key* const a = v.data();
  for (size_t i = 1; i < n; ++i) {
    const Key x = a[i];
    size_t j = i;
    for (; j > 0 && a[j - 1] < x; --j) a[j] = a[j - 1];
    a[j] = x;
  }
}

}  // namespace

template <class Key>
void Grid::OpenList<Key>::Clear(int32_t f) {
  if (m_count != 0) {
    for (uint32_t filled = m_filled; filled != 0; filled &= filled - 1) m_ring[std::countr_zero(filled)].clear();
    m_outside.clear();
    m_count = 0;
  }
  m_filled = 0;
  m_unsorted = 0;
  m_base = f;
}

template <class Key>
void Grid::OpenList<Key>::PushOutside(Key key) {
  m_outside.push_back(key);
  std::push_heap(m_outside.begin(), m_outside.end(), std::greater<Key>());
}

template <class Key>
const Key* Grid::OpenList<Key>::Least() {
  const Key* least = nullptr;
  m_least = -1;
  if (m_filled != 0) {
    // The ring's entries lie in [m_base, m_base + 32), one f a bucket: the first filled bucket
    // from m_base's holds the least f among them.
    const int shift = static_cast<int>(BucketIndex(m_base));
    const int b = (shift + std::countr_zero(std::rotr(m_filled, shift))) & (kRing - 1);
    std::vector<Key>& bucket = m_ring[b];
    const uint32_t bit = uint32_t{1} << b;
    if ((m_unsorted & bit) != 0) {
      SortDescending(bucket);
      m_unsorted &= ~bit;
    }
    least = &bucket.back();
    m_least = b;
  }
  if (!m_outside.empty() && (least == nullptr || m_outside.front() < *least)) {
    least = &m_outside.front();
    m_least = -1;
  }
  return least;
}

template <class Key>
Key Grid::OpenList<Key>::TakeLeast() {
  --m_count;
  if (m_least >= 0) {
    std::vector<Key>& bucket = m_ring[m_least];
    const Key key = bucket.back();
    bucket.pop_back();
    if (bucket.empty()) m_filled &= ~(uint32_t{1} << m_least);
    return key;
  }
  std::pop_heap(m_outside.begin(), m_outside.end(), std::greater<Key>());
  const Key key = m_outside.back();
  m_outside.pop_back();
  return key;
}

bool Grid::Search(int32_t start, int32_t goal, Point goalPoint, int64_t rangeSq, std::vector<int32_t>& cells) {
  // Without a range the goal point plays no part, so any point in the goal cell matches.
  if (rangeSq < 0) goalPoint = Point{0, 0};
  if (m_answersVersion != m_freeVersion) {
    m_answersVersion = m_freeVersion;
    for (Answer& a : m_answers) a.start = -1;
  }
  for (const Answer& a : m_answers) {
    if (a.start == start && a.goal == goal && a.rangeSq == rangeSq && a.goalPoint.x == goalPoint.x &&
        a.goalPoint.z == goalPoint.z) {
      cells.assign(a.cells.begin(), a.cells.end());
      return a.found;
    }
  }
  const bool found = SearchOnce(start, goal, goalPoint, rangeSq, cells);
  if (m_answers.empty()) {
    // Made with the first search, as the search's own room: later searches do not allocate.
    m_answers.resize(kAnswers);
    for (Answer& a : m_answers) a.cells.reserve(kAnswerCells);
  }
  if (cells.size() > kAnswerCells) return found;  // rare, and costly to keep
  Answer& kept = m_answers[m_nextAnswer];
  m_nextAnswer = (m_nextAnswer + 1) % kAnswers;
  kept.start = start;
  kept.goal = goal;
  kept.goalPoint = goalPoint;
  kept.rangeSq = rangeSq;
  kept.found = found;
  kept.cells.assign(cells.begin(), cells.end());
  return found;
}

bool Grid::SearchOnce(int32_t start, int32_t goal, Point goalPoint, int64_t rangeSq, std::vector<int32_t>& cells) {
  cells.clear();
  const size_t n = static_cast<size_t>(cellCount());
  if (!m_prepared) {
    m_prepared = true;
    m_flooded.assign(n, 0);
    // Room for a search over a battle-sized grid, so that later searches do not allocate.
    const size_t room = std::min<size_t>(n, size_t{1} << 16);
    m_open.Reserve(room / 8);
    m_floodStack.reserve(room);
    cells.reserve(room);
    m_generation = 0;
    // A path closes each cell at most once, so g stays below 14 a cell; h is at most 14 a
    // column or row.
    const uint64_t maxH = 14 * static_cast<uint64_t>(std::max(m_columns, m_rows));
    const uint64_t maxF = 14 * static_cast<uint64_t>(n) + maxH;
    // The cell goes in as its row and column side by side, which orders as the cell index does
    // and is read back without a division.
    m_columnBits = BitsFor(static_cast<uint64_t>(m_columns - 1));
    m_cellBits = BitsFor(static_cast<uint64_t>(m_rows - 1)) + m_columnBits;
    m_hBits = BitsFor(maxH);
    m_wideKeys = BitsFor(maxF) + m_hBits + m_cellBits > 64;
  }
  if (++m_generation > kLastGeneration) {
    for (Node& node : m_nodes) node.stamp = 0;
    std::fill(m_flooded.begin(), m_flooded.end(), 0);
    m_generation = 1;
  }
  // The start and goal count as free whatever their counts: lifted for the search and put back
  // (the goal's first, so that a start that is the goal gets its own count back either way).
  const uint16_t startBlocks = m_nodes[static_cast<size_t>(start)].blocks;
  const uint16_t goalBlocks = m_nodes[static_cast<size_t>(goal)].blocks;
  m_nodes[static_cast<size_t>(start)].blocks = 0;
  m_nodes[static_cast<size_t>(goal)].blocks = 0;
  const bool found =
      m_wideKeys ? SearchWith(m_wideOpen, start, goal, goalPoint, rangeSq, cells, m_hBits, m_cellBits, m_columnBits)
                 : SearchWith(m_open, start, goal, goalPoint, rangeSq, cells, m_hBits, m_cellBits, m_columnBits);
  m_nodes[static_cast<size_t>(goal)].blocks = goalBlocks;
  m_nodes[static_cast<size_t>(start)].blocks = startBlocks;
  return found;
}

template <class Key>
bool Grid::SearchWith(OpenList<Key>& open, int32_t start, int32_t goal, Point goalPoint, int64_t rangeSq,
                      std::vector<int32_t>& cells, int hBits, int cellBits, int columnBits) {
  const uint32_t gen = m_generation;
  const uint32_t openStamp = 2 * gen;
  const uint32_t closedStamp = openStamp + 1;
  const int64_t size = m_size;
  const int64_t centreX = m_startX + size / 2 - goalPoint.x;
  const int64_t centreZ = m_startZ + size / 2 - goalPoint.z;
  auto isEnd = [&](int32_t cell, int32_t column, int32_t row) {
    if (cell == goal) return true;
    if (rangeSq < 0) return false;
    const int64_t dx = centreX + column * size;
    const int64_t dz = centreZ + row * size;
    return dx * dx + dz * dz <= rangeSq;
  };
  const int fShift = hBits + cellBits;
  const Key cellMask = (Key{1} << cellBits) - 1;
  const Key hMask = (Key{1} << hBits) - 1;
  const Key columnMask = (Key{1} << columnBits) - 1;
  // The lowest f first, then the lowest h, then the lowest index.
  const int32_t h0 = Heuristic(start, goal);
  open.Clear(h0);
  const int32_t goalColumn = goal % m_columns;
  const int32_t goalRow = goal / m_columns;
  {
    Node& first = m_nodes[static_cast<size_t>(start)];
    first.stamp = openStamp;
    first.g = 0;
    first.parent = kNoParent;
  }
  const Key startPlace = (static_cast<Key>(static_cast<uint32_t>(start / m_columns)) << columnBits) |
                         static_cast<Key>(static_cast<uint32_t>(start % m_columns));
  open.Push((static_cast<Key>(static_cast<uint32_t>(h0)) << fShift) |
                (static_cast<Key>(static_cast<uint32_t>(h0)) << cellBits) | startPlace,
            h0);

  // A search with no way through visits every cell it can reach before it gives up, which costs
  // most when the end is walled in (a target ringed by its attackers). Long searches therefore
  // also flood back from the end cells, with a budget that grows with the cells searched: a
  // flood that closes without meeting the search proves the search would fail. It never changes
  // a search that finds a path.
  m_floodStack.clear();
  bool flooding = false;
  bool floodDone = false;
  int64_t closedCount = 0;
  int64_t nextCheck = kFloodAfter;
  // The best entry of the last expansion waits outside the list: when it is below the list's
  // least, it is the next one taken, and a push and a take are saved. Keys are unique, so the
  // order taken is the list's own.
  Key pending = 0;
  int32_t pendingF = 0;
  bool hasPending = false;
  // Kept in locals: the list's calls would otherwise make every neighbour reload them.
  Node* const nodes = m_nodes.data();
  const int32_t columns = m_columns;
  const int32_t rows = m_rows;
  const int32_t offset[8] = {-columns, -1, 1, columns, -columns - 1, -columns + 1, columns - 1, columns + 1};
  // The same steps in an open entry's row and column fields (modular: a step back wraps and
  // comes back on the add).
  Key placeStep[8];
  for (int k = 0; k < 8; ++k) {
    placeStep[k] = static_cast<Key>(static_cast<int64_t>(kDy[k]) * (int64_t{1} << columnBits) + kDx[k]);
  }
  while (true) {
    if (!floodDone && closedCount >= nextCheck) {
      Flood f = Flood::kUnknown;
      if (!flooding) {
        flooding = true;
        f = SeedFlood(goal, goalPoint, rangeSq, gen);
      }
      if (f == Flood::kUnknown) f = GrowFlood(start, gen, nextCheck / kFloodShare);
      if (f == Flood::kUnreachable) return false;
      if (f == Flood::kReachable) floodDone = true;
      nextCheck *= 2;
    }
    Key top;
    const Key* least = open.Least();
    if (hasPending && (least == nullptr || pending < *least)) {
      top = pending;
    } else {
      if (least == nullptr) return false;
      top = open.TakeLeast();
      if (hasPending) open.Push(pending, pendingF);
    }
    hasPending = false;
    const int32_t column = static_cast<int32_t>(top & columnMask);
    const int32_t row = static_cast<int32_t>((top & cellMask) >> columnBits);
    const int32_t topCell = row * columns + column;
    const int32_t topF = static_cast<int32_t>(top >> fShift);
    const int32_t topG = topF - static_cast<int32_t>((top >> cellBits) & hMask);
    open.Taken(topF);
    Node& node = nodes[static_cast<size_t>(topCell)];
    if (node.stamp == closedStamp || topG != node.g) continue;  // a stale entry
    node.stamp = closedStamp;
    ++closedCount;
    if (isEnd(topCell, column, row)) {
      for (int32_t c = topCell;;) {
        cells.push_back(c);
        const uint8_t step = m_nodes[static_cast<size_t>(c)].parent;
        if (step == kNoParent) break;
        c -= kDy[step] * m_columns + kDx[step];
      }
      std::reverse(cells.begin(), cells.end());
      return true;
    }
    const Key topPlace = top & cellMask;
    // A neighbour that takes this cell as its parent: into the pending slot when it beats the
    // entry there, the other of the two into the list.
    auto relax = [&](int k, Node& n, int32_t g) __attribute__((always_inline)) {
      n.stamp = openStamp;
      n.g = g;
      n.parent = static_cast<uint8_t>(k);
      const int32_t hx = std::abs(column + kDx[k] - goalColumn);
      const int32_t hy = std::abs(row + kDy[k] - goalRow);
      const int32_t h = 10 * std::max(hx, hy) + 4 * std::min(hx, hy);
      int32_t entryF = g + h;
      // The neighbour's row and column differ from the cell's by the step, and both stay
      // inside the grid, so the sum never carries into the h field.
      Key entry = (static_cast<Key>(static_cast<uint32_t>(entryF)) << fShift) |
                  (static_cast<Key>(static_cast<uint32_t>(h)) << cellBits) | (topPlace + placeStep[k]);
      if (!hasPending) {
        pending = entry;
        pendingF = entryF;
        hasPending = true;
        return;
      }
      if (entry < pending) {
        std::swap(entry, pending);
        std::swap(entryF, pendingF);
      }
      open.Push(entry, entryF);
    };
    if (column > 0 && row > 0 && column + 1 < columns && row + 1 < rows) {
      // Off the border all eight neighbours are inside the grid: their answers are taken at once
      // as bits (free; let through by the corner rule; not closed and reached more cheaply), and
      // only the neighbours that pass are visited, in the table's order.
      Node* const around = nodes + topCell;
      uint32_t free = 0;
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) free |= static_cast<uint32_t>(around[offset[k]].blocks == 0) << k;
      const uint32_t up = free & 1, left = free >> 1 & 1, right = free >> 2 & 1, down = free >> 3 & 1;
      const uint32_t corners = (up & left) << 4 | (up & right) << 5 | (down & left) << 6 | (down & right) << 7;
      uint32_t better = 0;
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        const Node& n = around[offset[k]];
        const int32_t g = topG + (k < 4 ? 10 : 14);
        // Bitwise, not logical: the answers are unpredictable, so no branch for them.
        better |= static_cast<uint32_t>((n.stamp != closedStamp) & ((n.stamp != openStamp) | (n.g > g))) << k;
      }
      for (uint32_t todo = free & (0x0Fu | corners) & better; todo != 0; todo &= todo - 1) {
        const int k = std::countr_zero(todo);
        relax(k, around[offset[k]], topG + (k < 4 ? 10 : 14));
      }
      continue;
    }
    // On the border: one step at a time, each checked against the edges.
    bool free[4] = {false, false, false, false};
    auto step = [&]<int k>() __attribute__((always_inline)) {
      constexpr int32_t dx = kDx[k];
      constexpr int32_t dy = kDy[k];
      constexpr bool diagonal = k >= 4;
      if (!Inside(column + dx, row + dy)) return;
      Node& n = nodes[static_cast<size_t>(topCell + offset[k])];
      if (n.blocks != 0) return;
      if constexpr (!diagonal) {
        free[k] = true;
      } else {
        if (!free[dx < 0 ? 1 : 2] || !free[dy < 0 ? 0 : 3]) return;  // no cutting corners
      }
      if (n.stamp == closedStamp) return;
      const int32_t g = topG + (diagonal ? 14 : 10);
      if (n.stamp == openStamp && n.g <= g) return;
      relax(k, n, g);
    };
    step.template operator()<0>();
    step.template operator()<1>();
    step.template operator()<2>();
    step.template operator()<3>();
    step.template operator()<4>();
    step.template operator()<5>();
    step.template operator()<6>();
    step.template operator()<7>();
  }
}

}  // namespace astar
