#include "grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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
      m_stride((columns + 2 + 63) / 64 * 64),
      m_blocks(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0) {
  // The frame's bits set, the grid's clear; one word more, so that a read of 64 bits from any
  // cell's byte stays inside.
  const size_t padded = static_cast<size_t>(m_stride) * static_cast<size_t>(rows + 2);
  m_blocked.assign(padded / 64 + 2, 0);
  for (int32_t i = 0; i < m_stride; ++i) {
    SetBlockedBit(i, true);
    SetBlockedBit((rows + 1) * m_stride + i, true);
  }
  for (int32_t row = 1; row <= rows; ++row) {
    SetBlockedBit(row * m_stride, true);
    SetBlockedBit(row * m_stride + columns + 1, true);
  }
}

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
  if (count == 0) {
    ++m_freeVersion;
    SetBlockedBit(Padded(cell), true);
  }
  ++count;
  return true;
}

bool Grid::Remove(int32_t cell) {
  uint16_t& count = m_blocks[static_cast<size_t>(cell)];
  if (count == 0) return false;
  --count;
  if (count == 0) {
    ++m_freeVersion;
    SetBlockedBit(Padded(cell), false);
  }
  return true;
}

namespace {

// 64 bits from a byte of the blocked bits, the first byte's lowest bit lowest.
uint64_t BitsFrom(const unsigned char* byte) {
  uint64_t bits;
  std::memcpy(&bits, byte, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  return bits;
}

}  // namespace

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

// The steps a cell's neighbourhood lets through, by its blocked bits: the row above in bits 0-2,
// its own row in 3-5, the row below in 6-8 (left to right). Bit k of the answer is step k.
struct PassTable {
  uint8_t steps[512];
  constexpr PassTable() : steps{} {
    for (uint32_t around = 0; around < 512; ++around) {
      auto free = [&](int32_t dx, int32_t dy) { return ((around >> ((dy + 1) * 3 + dx + 1)) & 1) == 0; };
      uint32_t pass = 0;
      for (int k = 0; k < 8; ++k) {
        bool ok = free(kDx[k], kDy[k]);
        if (k >= 4) ok = ok && free(kDx[k], 0) && free(0, kDy[k]);
        pass |= static_cast<uint32_t>(ok) << k;
      }
      steps[around] = static_cast<uint8_t>(pass);
    }
  }
};
constexpr PassTable kPass;

}  // namespace

uint32_t Grid::PassingSteps(int32_t padded) const {
  // A row is a whole number of 64-bit words, so the three rows' bits lie at one shift from the
  // bytes holding the cells to the left.
  const size_t first = static_cast<size_t>(padded - 1);
  const unsigned char* const byte = reinterpret_cast<const unsigned char*>(m_blocked.data()) + first / 8;
  const size_t rowBytes = static_cast<size_t>(m_stride) / 8;
  const int shift = static_cast<int>(first % 8);
  const uint32_t above = static_cast<uint32_t>(BitsFrom(byte - rowBytes) >> shift) & 7;
  const uint32_t own = static_cast<uint32_t>(BitsFrom(byte) >> shift) & 7;
  const uint32_t below = static_cast<uint32_t>(BitsFrom(byte + rowBytes) >> shift) & 7;
  return kPass.steps[above | own << 3 | below << 6];
}

Grid::Flood Grid::SeedFlood(int32_t goal, Point goalPoint, int64_t rangeSq, uint32_t gen) {
  auto seed = [&](int32_t cell) {
    const int32_t padded = Padded(cell);
    const size_t i = static_cast<size_t>(padded);
    if (m_flooded[i] == gen || !Free(padded)) return false;
    m_flooded[i] = gen;
    m_floodStack.push_back(padded);
    return Seen(m_state[i]);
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
  const uint64_t* const state = m_state.data();
  uint32_t* const flooded = m_flooded.data();
  const int32_t stride = m_stride;
  const int32_t offset[8] = {-stride, -1, 1, stride, -stride - 1, -stride + 1, stride - 1, stride + 1};
  while (!m_floodStack.empty()) {
    if (budget-- <= 0) return Flood::kUnknown;
    const int32_t cell = m_floodStack.back();
    m_floodStack.pop_back();
    for (uint32_t todo = PassingSteps(cell); todo != 0; todo &= todo - 1) {
      const int32_t next = cell + offset[std::countr_zero(todo)];
      const size_t ni = static_cast<size_t>(next);
      if (flooded[ni] == gen) continue;
      if (Seen(state[ni])) return Flood::kReachable;
      flooded[ni] = gen;
      m_floodStack.push_back(next);
    }
  }
  // Complete: the start is either in it or cut off from every end cell.
  return m_flooded[static_cast<size_t>(Padded(start))] == gen ? Flood::kReachable : Flood::kUnreachable;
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

// Greatest first, so that the least is taken from the back; the guard in front is the greatest
// and stays there. Most buckets hold a few entries, where a plain insertion sort beats the
// library's.
template <class Key>
void SortDescending(std::vector<Key>& v) {
  const size_t n = v.size();
  if (n > 24) {
    std::sort(v.begin() + 1, v.end(), std::greater<Key>());
    return;
  }
  Key* const a = v.data();
  for (size_t i = 2; i < n; ++i) {
    const Key x = a[i];
    size_t j = i;
    for (; a[j - 1] < x; --j) a[j] = a[j - 1];  // the guard ends it
    a[j] = x;
  }
}

}  // namespace

template <class Key>
void Grid::OpenList<Key>::Clear(int32_t f) {
  if (m_count != 0) {
    for (uint32_t filled = m_filled; filled != 0; filled &= filled - 1) m_ring[std::countr_zero(filled)].resize(1);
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
    m_filled &= ~((uint32_t{1} << m_least) & (uint32_t{0} - static_cast<uint32_t>(bucket.size() == 1)));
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
  const size_t padded = static_cast<size_t>(m_stride) * static_cast<size_t>(m_rows + 2);
  if (!m_prepared) {
    m_prepared = true;
    m_state.assign(padded, ~uint64_t{0});  // generation 0, which no search has
    m_flooded.assign(padded, 0);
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
    // The cell goes in as its padded row and column side by side, which orders as the cell index
    // does and is read back without a division.
    m_columnBits = BitsFor(static_cast<uint64_t>(m_columns + 1));
    m_cellBits = BitsFor(static_cast<uint64_t>(m_rows + 1)) + m_columnBits;
    m_hBits = BitsFor(maxH);
    m_wideKeys = BitsFor(maxF) + m_hBits + m_cellBits > 64;
  }
  if (++m_generation > kGenerations) {
    std::fill(m_state.begin(), m_state.end(), ~uint64_t{0});
    std::fill(m_flooded.begin(), m_flooded.end(), 0);
    m_generation = 1;
  }
  m_genBits = static_cast<uint64_t>(kGenerations - m_generation) << kStateGenShift;
  // The start and goal count as free whatever their counts: their bits are lifted for the search
  // and put back from the counts.
  const int32_t startPadded = Padded(start);
  const int32_t goalPadded = Padded(goal);
  SetBlockedBit(startPadded, false);
  SetBlockedBit(goalPadded, false);
  const bool found =
      m_wideKeys ? SearchWith(m_wideOpen, start, goal, goalPoint, rangeSq, cells, m_hBits, m_cellBits, m_columnBits)
                 : SearchWith(m_open, start, goal, goalPoint, rangeSq, cells, m_hBits, m_cellBits, m_columnBits);
  SetBlockedBit(startPadded, Blocks(start) != 0);
  SetBlockedBit(goalPadded, Blocks(goal) != 0);
  return found;
}

template <class Key>
bool Grid::SearchWith(OpenList<Key>& open, int32_t start, int32_t goal, Point goalPoint, int64_t rangeSq,
                      std::vector<int32_t>& cells, int hBits, int cellBits, int columnBits) {
  const uint32_t gen = m_generation;
  const uint64_t genBits = m_genBits;
  const int64_t size = m_size;
  // A padded column or row is one more than the grid's.
  const int64_t centreX = m_startX + size / 2 - size - goalPoint.x;
  const int64_t centreZ = m_startZ + size / 2 - size - goalPoint.z;
  const int32_t goalPadded = Padded(goal);
  auto isEnd = [&](int32_t padded, int32_t column, int32_t row) {
    if (padded == goalPadded) return true;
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
  const int32_t goalColumn = goal % m_columns + 1;
  const int32_t goalRow = goal / m_columns + 1;
  uint64_t* const state = m_state.data();
  const int32_t stride = m_stride;
  state[static_cast<size_t>(Padded(start))] = genBits | kNoParent;  // g 0
  const Key startPlace = (static_cast<Key>(static_cast<uint32_t>(start / m_columns + 1)) << columnBits) |
                         static_cast<Key>(static_cast<uint32_t>(start % m_columns + 1));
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
  int64_t closedCount = 0;
  int64_t nextCheck = kFloodAfter;  // INT64_MAX once the flood has met the search
  // The best entry of the last expansion waits outside the list: when it is below the list's
  // least, it is the next one taken, and a push and a take are saved. Keys are unique, so the
  // order taken is the list's own.
  Key pending = 0;
  int32_t pendingF = 0;
  bool hasPending = false;
  const int32_t offset[8] = {-stride, -1, 1, stride, -stride - 1, -stride + 1, stride - 1, stride + 1};
  // The same steps in an open entry's row and column fields (modular: a step back wraps and
  // comes back on the add).
  Key placeStep[8];
  for (int k = 0; k < 8; ++k) {
    placeStep[k] = static_cast<Key>(static_cast<int64_t>(kDy[k]) * (int64_t{1} << columnBits) + kDx[k]);
  }
  while (true) {
    if (closedCount >= nextCheck) {
      Flood f = Flood::kUnknown;
      if (!flooding) {
        flooding = true;
        f = SeedFlood(goal, goalPoint, rangeSq, gen);
      }
      if (f == Flood::kUnknown) f = GrowFlood(start, gen, nextCheck / kFloodShare);
      if (f == Flood::kUnreachable) return false;
      nextCheck = f == Flood::kReachable ? INT64_MAX : nextCheck * 2;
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
    const int32_t topCell = row * stride + column;
    const int32_t topF = static_cast<int32_t>(top >> fShift);
    const int32_t topG = topF - static_cast<int32_t>((top >> cellBits) & hMask);
    open.Taken(topF);
    uint64_t& word = state[static_cast<size_t>(topCell)];
    // Closed cells hold g 0, so a closed cell's entry is stale too (but for the start's own).
    if (static_cast<uint32_t>(word >> kStateGShift) != static_cast<uint32_t>(topG)) continue;
    word = genBits | (word & kStepMask);
    ++closedCount;
    if (isEnd(topCell, column, row)) {
      const int32_t columns = m_columns;
      for (int32_t p = topCell, c = (row - 1) * columns + column - 1;;) {
        cells.push_back(c);
        const uint32_t step = static_cast<uint32_t>(state[static_cast<size_t>(p)] & kStepMask);
        if (step == kNoParent) break;
        p -= kDy[step] * stride + kDx[step];
        c -= kDy[step] * columns + kDx[step];
      }
      std::reverse(cells.begin(), cells.end());
      return true;
    }
    const Key topPlace = top & cellMask;
    // A neighbour that takes this cell as its parent: its state, and its open entry.
    auto relax = [&](int k, int32_t& entryF) __attribute__((always_inline)) {
      // Arithmetic, not branches, for the step's cost and the larger distance: k is unpredictable.
      const int32_t g = topG + 10 + 4 * (k >> 2);
      state[static_cast<size_t>(topCell + offset[k])] =
          genBits | static_cast<uint64_t>(static_cast<uint32_t>(g)) << kStateGShift | static_cast<uint64_t>(k);
      const int32_t hx = std::abs(column + kDx[k] - goalColumn);
      const int32_t hy = std::abs(row + kDy[k] - goalRow);
      const int32_t larger = hx > hy ? hx : hy;
      const int32_t h = 4 * (hx + hy) + 6 * larger;  // 10 * max + 4 * min
      entryF = g + h;
      // The neighbour's row and column differ from the cell's by the step, and both stay
      // inside the padded grid, so the sum never carries into the h field.
      return (static_cast<Key>(static_cast<uint32_t>(entryF)) << fShift) |
             (static_cast<Key>(static_cast<uint32_t>(h)) << cellBits) | (topPlace + placeStep[k]);
    };
    // Every neighbour's answers at once as bits (let through by the blocks and the corner rule;
    // not closed and reached more cheaply), and only the neighbours that pass are visited, in
    // the table's order. The frame reads as blocked, so no step leaves the grid.
    const uint32_t pass = PassingSteps(topCell);
    if (pass == 0) continue;
    const uint64_t* const up = state + (topCell - stride);
    const uint64_t* const here = state + topCell;
    const uint64_t* const down = state + (topCell + stride);
    // From the local copy of the generation bits: the member might alias the state written above.
    const uint64_t straight = Beats(genBits, topG + 10);
    const uint64_t diagonal = Beats(genBits, topG + 14);
    // Bitwise, not logical: the answers are unpredictable, so no branch for them.
    const uint32_t better = static_cast<uint32_t>(up[0] > straight) | static_cast<uint32_t>(here[-1] > straight) << 1 |
                            static_cast<uint32_t>(here[1] > straight) << 2 |
                            static_cast<uint32_t>(down[0] > straight) << 3 | static_cast<uint32_t>(up[-1] > diagonal) << 4 |
                            static_cast<uint32_t>(up[1] > diagonal) << 5 | static_cast<uint32_t>(down[-1] > diagonal) << 6 |
                            static_cast<uint32_t>(down[1] > diagonal) << 7;
    uint32_t todo = pass & better;
    if (todo == 0) continue;
    // The first goes to the pending slot (empty since the take); each later one leaves the lesser
    // of itself and the pending entry there and goes, or sends that entry, to the list.
    pending = relax(std::countr_zero(todo), pendingF);
    hasPending = true;
    for (todo &= todo - 1; todo != 0; todo &= todo - 1) {
      int32_t entryF;
      const Key entry = relax(std::countr_zero(todo), entryF);
      const bool lower = entry < pending;
      const Key pushed = lower ? pending : entry;
      const int32_t pushedF = lower ? pendingF : entryF;
      pending = lower ? entry : pending;
      pendingF = lower ? entryF : pendingF;
      open.Push(pushed, pushedF);
    }
  }
}

}  // namespace astar
