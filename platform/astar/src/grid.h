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
  uint16_t Blocks(int32_t cell) const { return m_blocks[static_cast<size_t>(cell)]; }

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
    OpenList() {
      for (std::vector<Key>& bucket : m_ring) bucket.assign(1, kGuard);
    }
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
      // A push below a sorted bucket's least keeps it sorted: every push at the f being taken is one,
      // and so is the first push, below the guard. Without branches: the answers are unpredictable.
      m_filled |= bit;
      m_unsorted |= bit & (uint32_t{0} - static_cast<uint32_t>(!(key < bucket.back())));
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
    // Every bucket starts with an entry above any key (no open cell lies in the frame row its
    // place bits would name), so that its back is always readable and a sort needs no bound.
    static constexpr Key kGuard = ~Key{0};
    void PushOutside(Key key);
    std::vector<Key> m_ring[kRing];
    // A bit per bucket: it holds entries beside its guard; it may be out of order (sorted once
    // when taken from).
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
  // During a search the start and goal cells read free (Search lifts their bits for its length).
  bool Free(int32_t padded) const { return ((m_blocked[static_cast<size_t>(padded) >> 6] >> (padded & 63)) & 1) == 0; }
  void SetBlockedBit(int32_t padded, bool blocked) {
    const uint64_t bit = uint64_t{1} << (padded & 63);
    uint64_t& word = m_blocked[static_cast<size_t>(padded) >> 6];
    word = blocked ? word | bit : word & ~bit;
  }
  // The steps out of a cell that its neighbours' blocks let through, as bits in step order.
  uint32_t PassingSteps(int32_t padded) const;
  int32_t Padded(int32_t cell) const { return (cell / m_columns + 1) * m_stride + cell % m_columns + 1; }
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

  // The cells sit in a grid with one more row and column on every side, always blocked: a
  // neighbour off the grid reads as a blocked one (which the rules treat alike), so no step needs
  // an edge check. "Padded" indexes count in that grid: (row + 1) * m_stride + column + 1, rows
  // rounded up to a multiple of 64 cells (the cells past the frame are never reached).
  int32_t m_stride;
  // The block counts by cell index; a bit a padded cell, set while its count is not 0 (and for
  // the frame), so that a cell's eight neighbours are three reads.
  std::vector<uint16_t> m_blocks;
  std::vector<uint64_t> m_blocked;

  // Search state, one word a padded cell: the generation counted down from kGenerations in the
  // top bits, then g, then the step that led to the cell (kNoParent for the start). A closed cell
  // keeps g 0. So for a neighbour reached with cost g, "not closed, and unseen or reached more
  // dearly" is one unsigned compare: word > Beats(generation bits, g), whatever generation the word holds.
  static constexpr int kStateGenShift = 36;
  static constexpr int kStateGShift = 4;
  static constexpr uint32_t kGenerations = (uint32_t{1} << (64 - kStateGenShift)) - 1;
  static constexpr uint64_t kStepMask = (uint64_t{1} << kStateGShift) - 1;
  static constexpr uint8_t kNoParent = 8;
  uint64_t m_genBits = 0;  // the current generation's top bits
  static uint64_t Beats(uint64_t genBits, int32_t g) {
    return genBits | static_cast<uint64_t>(static_cast<uint32_t>(g)) << kStateGShift | kStepMask;
  }
  bool Seen(uint64_t word) const { return (word >> kStateGenShift) == (m_genBits >> kStateGenShift); }
  std::vector<uint64_t> m_state;
  uint32_t m_generation = 0;
  bool m_prepared = false;
  // The open entries' layout, set when the first search prepares the grid: the bits of a padded
  // column, of a padded cell (row and column), of h; entries that need more than 64 bits take 128.
  int m_columnBits = 0;
  int m_cellBits = 0;
  int m_hBits = 0;
  bool m_wideKeys = false;
  OpenList<uint64_t> m_open;
  OpenList<unsigned __int128> m_wideOpen;
  // Flood marks by padded cell, and its stack of padded cells.
  std::vector<uint32_t> m_flooded;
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
