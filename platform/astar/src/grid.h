#pragma once
// One finder: a grid of square cells with a reference-counted block per cell, and the search.
// Every length is an integer of 1/4096 world unit.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace astar {

// Coordinates and grid extents stay within +-2^28 units (65536 world units), so squared
// distances fit easily in 64 bits.
constexpr int64_t kCoordLimit = int64_t{1} << 28;
constexpr int32_t kMaxSide = 8192;

int64_t ToUnits(double d);
double FromUnits(int64_t u);

struct Point {
  int64_t x;
  int64_t z;
};

class Grid {
 public:
  // False when the grid is empty, too large or leaves the coordinate range.
  static bool Valid(int32_t columns, int32_t rows, int64_t size, int64_t startX, int64_t startZ);
  Grid(int32_t columns, int32_t rows, int64_t size, int64_t startX, int64_t startZ);

  int32_t columns() const { return m_columns; }
  int32_t rows() const { return m_rows; }
  int32_t cellCount() const { return m_columns * m_rows; }
  bool Inside(int64_t column, int64_t row) const { return column >= 0 && row >= 0 && column < m_columns && row < m_rows; }
  int64_t ColumnOf(int64_t x) const;
  int64_t RowOf(int64_t z) const;
  // -1 outside the grid.
  int32_t CellAt(Point p) const;
  Point Centre(int32_t cell) const;
  uint16_t Blocks(int32_t cell) const { return m_nodes[static_cast<size_t>(cell)].blocks; }

  // +1 or -1 on one cell; false when the count could not change (full, or already 0).
  bool Add(int32_t cell);
  bool Remove(int32_t cell);
  // The cells whose centre lies within radius of p, plus the cell containing p.
  template <class Visit>
  void ForCircle(Point p, int64_t radius, Visit visit) const;

  // A* from start to goal. With rangeSq >= 0 any cell whose centre lies within it of goalPoint
  // also ends the search. Fills cells from start to end; false when there is no path.
  bool Search(int32_t start, int32_t goal, Point goalPoint, int64_t rangeSq, std::vector<int32_t>& cells);

 private:
  // An open entry is one number ordered as (f, h, cell): f in the top bits, then h, then the
  // cell as its row and column; g is f - h. One compare per heap step, and no two entries are equal (a cell is pushed
  // again only with a smaller g, so a smaller f). 64 bits hold battle-sized grids; larger ones
  // take 128.
  // The open list: one bucket per f value. A popped cell's neighbours lie at most two
  // steps' cost (28) above its own f (the heuristic is consistent), so every open f lies within
  // 32 of the last one taken and a ring of 32 buckets holds them apart. A bucket is sorted
  // (least last) once, when taken from; a neighbour at the f being taken has a lower h than the
  // cell it came from, so it goes on the end without another sort. An entry outside that
  // window (none can arise) goes to a plain heap beside the ring, so the order never depends
  // on it. Keys are unique, so the order taken is that of one heap over every entry.
  template <class Key>
  class OpenList {
   public:
    static constexpr int32_t kRing = 32;
    void Reserve(size_t perBucket);
    void Clear(int32_t f);
    bool Empty() const { return m_count == 0; }
    __attribute__((always_inline)) void Push(Key key, int32_t f) {
      ++m_count;
      // f below the base wraps to a large difference: outside, as one above the window.
      if (static_cast<uint32_t>(f - m_base) >= static_cast<uint32_t>(kRing)) {
        PushOutside(key);
        return;
      }
      const uint32_t bit = uint32_t{1} << BucketIndex(f);
      std::vector<Key>& bucket = m_ring[BucketIndex(f)];
      // A push below a sorted bucket's least keeps it sorted: every push at the f being taken is one.
      if ((m_filled & bit) == 0) {
        m_filled |= bit;
      } else if (!(key < bucket.back())) {
        m_unsorted |= bit;
      }
      bucket.push_back(key);
    }
    // The least entry, null when the list is empty. TakeLeast removes the entry Least answered
    // last, with no push between the two.
    const Key* Least();
    Key TakeLeast();
    // The f of the entry just taken: every later push lies at or above it.
    void Taken(int32_t f) { m_base = f; }

   private:
    static size_t BucketIndex(int32_t f) { return static_cast<size_t>(f) & (kRing - 1); }
    void PushOutside(Key key);
    std::vector<Key> m_ring[kRing];
    // A bit per bucket: it holds entries; it may be out of order (sorted once when taken from).
    uint32_t m_filled = 0;
    uint32_t m_unsorted = 0;
    std::vector<Key> m_outside;
    size_t m_count = 0;
    int32_t m_base = 0;  // f of the entry last taken: no open f lies below it
    int32_t m_least = -1;  // the bucket Least answered from, -1 for the outside heap
  };

  // A search's answer depends only on its start and goal cells, its range (and the goal point
  // when it has one) and which cells are free: asked again before any cell became free or
  // blocked, it is the answer kept from the first time.
  struct Answer {
    int32_t start = -1;
    int32_t goal = -1;
    Point goalPoint{0, 0};
    int64_t rangeSq = -1;
    bool found = false;
    std::vector<int32_t> cells;
  };
  static constexpr size_t kAnswers = 8;
  static constexpr size_t kAnswerCells = 256;  // longer answers are not kept
  bool SearchOnce(int32_t start, int32_t goal, Point goalPoint, int64_t rangeSq, std::vector<int32_t>& cells);
  uint64_t m_freeVersion = 0;  // grows whenever a cell becomes free or blocked
  uint64_t m_answersVersion = 0;
  std::vector<Answer> m_answers;  // the last kAnswers searches at m_answersVersion
  size_t m_nextAnswer = 0;

  template <class Key>
  bool SearchWith(OpenList<Key>& open, int32_t start, int32_t goal, Point goalPoint, int64_t rangeSq,
                  std::vector<int32_t>& cells, int hBits, int cellBits, int columnBits);
  int32_t Heuristic(int32_t cell, int32_t goal) const;
  // During a search the start and goal cells hold a count of 0 (Search lifts theirs for its
  // length), so a free cell is one whose count is 0.
  bool Free(int32_t cell) const { return m_nodes[static_cast<size_t>(cell)].blocks == 0; }
  // The cells a search can end on, flooded backwards: grows the flood by up to `budget` cells.
  // Answers kUnreachable once the flood is complete without the start in it (no path can exist),
  // kReachable when it met a cell the search has seen or holds the start, kUnknown when the
  // budget ran out first.
  enum class Flood { kUnknown, kReachable, kUnreachable };
  // Cells searched before the flood starts: the shortest searches never pay for it.
  static constexpr int64_t kFloodAfter = 16;
  // Each check grows the flood by the cells searched over this. A walled-in end is proved so in a few
  // flood steps, while a search that finds its path wastes every flood step it paid for (in
  // large battles the flood did about as many steps as the searches closed cells).
  static constexpr int64_t kFloodShare = 8;
  // Starts the flood at every end cell a search could stop on.
  Flood SeedFlood(int32_t goal, Point goalPoint, int64_t rangeSq, uint32_t gen);
  Flood GrowFlood(int32_t start, uint32_t gen, int64_t budget);

  int32_t m_columns;
  int32_t m_rows;
  int64_t m_size;
  int64_t m_startX;
  int64_t m_startZ;

  // Search state, valid where the stamp belongs to the current generation: 2 * generation
  // while open, one more once closed (so "seen" is a stamp of at least 2 * generation).
  uint32_t m_generation = 0;
  static constexpr uint32_t kLastGeneration = (uint32_t{1} << 31) - 1;
  bool m_prepared = false;
  // The open entries' layout, set when the first search prepares the grid: the bits of a column,
  // of a cell (row and column), of h; entries that need more than 64 bits take 128.
  int m_columnBits = 0;
  int m_cellBits = 0;
  int m_hBits = 0;
  bool m_wideKeys = false;
  // One record a cell, its block count beside the search state, so that looking at a
  // neighbour touches one cache line.
  // The parent is kept as the step that led here (an index into the step tables, kNoParent for
  // the start): 12 bytes a cell, so more of a search's cells share a cache line.
  static constexpr uint8_t kNoParent = 8;
  struct Node {
    uint32_t stamp = 0;
    int32_t g = 0;
    uint16_t blocks = 0;
    uint8_t parent = kNoParent;
  };
  std::vector<Node> m_nodes;
  OpenList<uint64_t> m_open;
  OpenList<unsigned __int128> m_wideOpen;
  std::vector<uint32_t> m_flooded;
  // Flood entries are a cell's row and column side by side (both below kMaxSide), read back
  // without a division.
  static constexpr int kFloodRowShift = 16;
  static constexpr int32_t kFloodColumnMask = (1 << kFloodRowShift) - 1;
  static_assert(kMaxSide <= (1 << kFloodRowShift));
  static int32_t FloodEntry(int32_t column, int32_t row) { return row << kFloodRowShift | column; }
  std::vector<int32_t> m_floodStack;
};

template <class Visit>
void Grid::ForCircle(Point p, int64_t radius, Visit visit) const {
  const int32_t own = CellAt(p);
  const int64_t rSq = radius * radius;
  const int64_t c0 = ColumnOf(p.x - radius) - 1;
  const int64_t c1 = ColumnOf(p.x + radius) + 1;
  const int64_t r0 = RowOf(p.z - radius) - 1;
  const int64_t r1 = RowOf(p.z + radius) + 1;
  for (int64_t row = r0 < 0 ? 0 : r0; row <= r1 && row < m_rows; ++row) {
    for (int64_t column = c0 < 0 ? 0 : c0; column <= c1 && column < m_columns; ++column) {
      const int32_t cell = static_cast<int32_t>(row * m_columns + column);
      const Point c = Centre(cell);
      const int64_t dx = c.x - p.x;
      const int64_t dz = c.z - p.z;
      if (cell == own || dx * dx + dz * dz <= rSq) visit(cell);
    }
  }
}

}  // namespace astar
