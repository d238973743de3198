/*
 * Each entry point turns an instance and a handle into a Grid, converts the caller's doubles to
 * integer units, lets the Grid do the work and converts results back. The instance is a heap
 * object whose address the caller holds, so cstarInitialize comes first, then createPathFinder,
 * and no call may use the instance after cstarDestory. Path calls write their search result into
 * vectors of the instance, shared by its finders, so two path calls on one instance must not
 * overlap. Output arrays are filled up to their length and the rest is dropped without an error.
 */
#include "platform_astar/astar.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "grid.h"

namespace astar {
namespace {

// One library instance: its finder table. No state outside it, so battles in parallel each use
// their own instance.
struct Library {
  // The index is the handle and a null slot is free. The size is fixed by cstarInitialize, so a
  // handle keeps its meaning until its finder is destroyed.
  std::vector<std::unique_ptr<Grid>> finders;
  // Runs from the start cell to the end cell after a successful search; the next search of any
  // finder overwrites it.
  std::vector<int32_t> cells;  // search result scratch
  std::vector<int32_t> turns;  // the turning cells of the last result
};

Library* LibraryOf(uintptr_t lib) { return reinterpret_cast<Library*>(lib); }

// Null for instance 0, a handle out of range or an empty slot; the callers answer -1 for all
// three.
Grid* FinderOf(uintptr_t lib, int32_t h) {
  Library* library = LibraryOf(lib);
  if (library == nullptr || h < 0 || static_cast<size_t>(h) >= library->finders.size()) return nullptr;
  return library->finders[static_cast<size_t>(h)].get();
}

// ToUnits cuts toward zero and reads NaN as 0: 1.5, -0.25 becomes 6144, -1024.
Point PointOf(double x, double z) { return {ToUnits(x), ToUnits(z)}; }

// A negative or NaN radius becomes 0 and is not an error.
int64_t RadiusOf(double radius) { return std::max<int64_t>(0, ToUnits(radius)); }

// Keeps the cells where the path turns, and the last one.
void TurningCells(const Grid& grid, const std::vector<int32_t>& cells, std::vector<int32_t>& out) {
  out.clear();
  out.reserve(cells.capacity());
  const int32_t columns = grid.columns();
  // Begins at 1 because the callers write the start themselves; a path of one cell gives nothing.
  // Cells (0,0), (1,0), (2,0), (3,1) give (2,0) and (3,1).
  for (size_t i = 1; i < cells.size(); ++i) {
    if (i + 1 < cells.size()) {
      const int32_t a = cells[i - 1], b = cells[i], c = cells[i + 1];
      // Columns and rows are compared apart, since index differences can mislead: in a grid two
      // columns wide, cells 0, 1, 2 go right and then down-left, yet the index rises by one each
      // time.
      const bool straight = b % columns - a % columns == c % columns - b % columns &&
                            b / columns - a / columns == c / columns - b / columns;
      if (straight) continue;
    }
    out.push_back(cells[i]);
  }
}

int32_t FindPositions(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* path,
                      int32_t arrayLength, int32_t* pointCount, std::optional<double> range) {
  Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (path == nullptr || pointCount == nullptr || arrayLength < 2) return -2;
  *pointCount = 0;
  const Point start = PointOf(sx, sz);
  const Point goal = PointOf(tx, tz);
  const int32_t startCell = grid->CellAt(start);
  const int32_t goalCell = grid->CellAt(goal);
  if (startCell < 0 || goalCell < 0) return 1;
  // A negative value tells Search there is no range. A positive range below 1/4096 is cut to 0
  // units and so also asks for the full path.
  int64_t rangeSq = -1;
  if (range) {
    const int64_t r = ToUnits(*range);
    if (r > 0) rangeSq = r * r;
  }
  Library& library = *LibraryOf(lib);
  if (!grid->Search(startCell, goalCell, goal, rangeSq, library.cells)) return 1;
  // A range can end the path in an earlier cell, and then the goal position must not be written.
  const bool reachedGoal = library.cells.back() == goalCell;
  std::vector<int32_t>& turns = library.turns;
  TurningCells(*grid, library.cells, turns);

  // arrayLength counts doubles, two a point, so a length of 5 holds two points. A longer path
  // loses its far end, and the result is still 0.
  const int32_t capacity = arrayLength / 2;
  int32_t count = 0;
  auto put = [&](Point p) {
    if (count >= capacity) return;
    path[2 * count] = FromUnits(p.x);
    path[2 * count + 1] = FromUnits(p.z);
    ++count;
  };
  // The exact start position, not its cell's centre.
  put(start);
  for (size_t i = 0; i < turns.size(); ++i) {
    // A full path ends at the goal itself, a path cut by the range at its last cell's centre.
    const bool last = i + 1 == turns.size();
    put(last && reachedGoal ? goal : grid->Centre(turns[i]));
  }
  // No turns means the path is the start cell alone. If the goal lies elsewhere in that cell, it
  // becomes the second point; if both are equal, one point remains.
  if (turns.empty() && reachedGoal && (goal.x != start.x || goal.z != start.z)) put(goal);
  *pointCount = count;
  return 0;
}

// Applies `change` to every cell of the circle: how many cells changed, or -1 for no grid.
int32_t ChangeCircle(uintptr_t lib, int32_t h, double x, double z, double radius, bool (Grid::*change)(int32_t)) {
  Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  int32_t changed = 0;
  // Add refuses at a count of 65535 and Remove at 0; such cells are not counted as changed.
  grid->ForCircle(PointOf(x, z), RadiusOf(radius), [&](int32_t cell) { changed += (grid->*change)(cell); });
  return changed;
}

}  // namespace
}  // namespace astar

using astar::FinderOf;
using astar::Grid;
using astar::Library;
using astar::LibraryOf;
using astar::Point;
using astar::PointOf;

extern "C" {

uintptr_t cstarInitialize(int32_t maxFinders) {
  if (maxFinders < 1) return 0;
  auto* library = new Library;
  library->finders.resize(static_cast<size_t>(maxFinders));
  return reinterpret_cast<uintptr_t>(library);
}

int32_t cstarDestory(uintptr_t lib) {
  if (lib == 0) return -1;
  delete LibraryOf(lib);
  return 0;
}

int32_t createPathFinder(uintptr_t lib, int32_t columns, int32_t rows, double size, double startX, double startY) {
  Library* library = LibraryOf(lib);
  if (library == nullptr) return -1;
  const int64_t cellSize = astar::ToUnits(size);
  const int64_t x = astar::ToUnits(startX);
  const int64_t z = astar::ToUnits(startY);
  // Checked after conversion, so a cell size below 1/4096 has become 0 and is refused.
  if (!Grid::Valid(columns, rows, cellSize, x, z)) return -2;
  // The lowest free slot wins, so a destroyed finder's handle is given out again.
  for (size_t i = 0; i < library->finders.size(); ++i) {
    if (!library->finders[i]) {
      library->finders[i] = std::make_unique<Grid>(columns, rows, cellSize, x, z);
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t destoryPathFinder(uintptr_t lib, int32_t h) {
  if (FinderOf(lib, h) == nullptr) return -1;
  LibraryOf(lib)->finders[static_cast<size_t>(h)].reset();
  return 0;
}

int32_t findPath1(uintptr_t lib, int32_t h, int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t* path,
                  int32_t arrayLength, int32_t* pointCount) {
  Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (path == nullptr || pointCount == nullptr || arrayLength < 2) return -2;
  *pointCount = 0;
  // Only the bounds matter here: Search treats the start and goal cells as free even when they are
  // blocked.
  if (!grid->Inside(sx, sy) || !grid->Inside(tx, ty)) return 1;
  const int32_t start = sy * grid->columns() + sx;
  const int32_t goal = ty * grid->columns() + tx;
  Library& library = *LibraryOf(lib);
  if (!grid->Search(start, goal, grid->Centre(goal), -1, library.cells)) return 1;
  // TurningCells leaves out the start, so it goes in first; equal start and goal give one point.
  std::vector<int32_t> turns{start};
  std::vector<int32_t> rest;
  astar::TurningCells(*grid, library.cells, rest);
  turns.insert(turns.end(), rest.begin(), rest.end());
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(turns.size()), arrayLength / 2);
  for (int32_t i = 0; i < count; ++i) {
    path[2 * i] = turns[static_cast<size_t>(i)] % grid->columns();
    path[2 * i + 1] = turns[static_cast<size_t>(i)] / grid->columns();
  }
  *pointCount = count;
  return 0;
}

int32_t findPath2(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* path,
                  int32_t arrayLength, int32_t* pointCount) {
  return astar::FindPositions(lib, h, sx, sz, tx, tz, path, arrayLength, pointCount, std::nullopt);
}

int32_t findPath3(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* path,
                  int32_t arrayLength, int32_t* pointCount, double range) {
  return astar::FindPositions(lib, h, sx, sz, tx, tz, path, arrayLength, pointCount, range);
}

int32_t addBlockByPos(uintptr_t lib, int32_t h, double x, double z, double radius) {
  return astar::ChangeCircle(lib, h, x, z, radius, &Grid::Add);
}

// Counts don't record who added them, so a removal must repeat the centre and radius of its
// addBlockByPos, or it takes counts that belong to other blocks.
int32_t removeBlockByPos(uintptr_t lib, int32_t h, double x, double z, double radius) {
  return astar::ChangeCircle(lib, h, x, z, radius, &Grid::Remove);
}

int32_t getBlockByPos(uintptr_t lib, int32_t h, double x, double z) {
  const Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  const int32_t cell = grid->CellAt(PointOf(x, z));
  return cell < 0 ? 1 : grid->Blocks(cell);
}

int32_t addBlock(uintptr_t lib, int32_t h, int32_t x, int32_t y) {
  Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (!grid->Inside(x, y)) return -2;
  // 0 means the count changed and 1 that it was full, unlike addBlockByPos, where the result is
  // the number of changed cells.
  return grid->Add(y * grid->columns() + x) ? 0 : 1;
}

int32_t removeBlock(uintptr_t lib, int32_t h, int32_t x, int32_t y) {
  Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (!grid->Inside(x, y)) return -2;
  return grid->Remove(y * grid->columns() + x) ? 0 : 1;
}

int32_t getTileIndexByPos(uintptr_t lib, int32_t h, double x, double z, int32_t* column, int32_t* row) {
  const Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (column == nullptr || row == nullptr) return -2;
  const Point p = PointOf(x, z);
  // Coordinates are bounded, so the indexes fit.
  *column = static_cast<int32_t>(grid->ColumnOf(p.x));
  *row = static_cast<int32_t>(grid->RowOf(p.z));
  // The indexes round down, so a position one unit before the start edge gives -1 and counts as
  // outside, where rounding toward zero would give 0.
  return grid->Inside(*column, *row) ? 0 : 1;
}

int32_t getFreeTile(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* fx, double* fz) {
  const Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (fx == nullptr || fz == nullptr) return -2;
  const Point s = PointOf(sx, sz);
  const Point t = PointOf(tx, tz);
  // Bresenham over cells, from the target's cell to the start's.
  int64_t c = grid->ColumnOf(t.x), r = grid->RowOf(t.z);
  const int64_t c1 = grid->ColumnOf(s.x), r1 = grid->RowOf(s.z);
  const int64_t dc = c1 > c ? c1 - c : c - c1, dr = r1 > r ? r1 - r : r - r1;
  const int64_t sc = c < c1 ? 1 : -1, sr = r < r1 ? 1 : -1;
  // From (0,0) to (3,1), dc is 3, dr is 1 and err starts at 2; the walk visits (0,0), (1,0),
  // (2,1), (3,1).
  int64_t err = dc - dr;
  while (true) {
    // The target may lie outside the grid; cells out there are passed over until the line enters
    // it.
    if (grid->Inside(c, r)) {
      const int32_t cell = static_cast<int32_t>(r * grid->columns() + c);
      if (grid->Blocks(cell) == 0) {
        const Point centre = grid->Centre(cell);
        *fx = astar::FromUnits(centre.x);
        *fz = astar::FromUnits(centre.z);
        return 1;
      }
    }
    // Tested after the cell itself, so the start's cell is a candidate too. On 0 the outputs stay
    // unwritten.
    if (c == c1 && r == r1) return 0;
    // Both tests below use this one value, taken before err changes, so a single pass can step
    // diagonally.
    const int64_t e2 = 2 * err;
    if (e2 > -dr) {
      err -= dr;
      c += sc;
    }
    if (e2 < dc) {
      err += dc;
      r += sr;
    }
  }
}

int32_t getRangeNearFreePos(uintptr_t lib, int32_t h, double cx, double cy, double range, double* fx, double* fy) {
  const Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (fx == nullptr || fy == nullptr) return -2;
  const Point p = PointOf(cx, cy);
  int32_t best = -1;
  int64_t bestSq = 0;
  // Row by row, so equal distances keep the lowest row, then the lowest column.
  grid->ForCircle(p, astar::RadiusOf(range), [&](int32_t cell) {
    if (grid->Blocks(cell) != 0) return;
    const Point c = grid->Centre(cell);
    const int64_t d = (c.x - p.x) * (c.x - p.x) + (c.z - p.z) * (c.z - p.z);
    // Strictly less, so the first of equal cells stays. bestSq means nothing until best is set.
    if (best < 0 || d < bestSq) {
      best = cell;
      bestSq = d;
    }
  });
  if (best < 0) return 0;
  const Point c = grid->Centre(best);
  *fx = astar::FromUnits(c.x);
  *fy = astar::FromUnits(c.z);
  return 1;
}

int32_t getRangeCellByPos(uintptr_t lib, int32_t h, double sx, double sy, double tx, double ty, double range,
                          int32_t* cellArr, int32_t arrayLength, int32_t* cellCount) {
  const Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (cellCount == nullptr || (cellArr == nullptr && arrayLength > 0)) return -2;
  const Point s = PointOf(sx, sy);
  struct Candidate {
    int64_t distSq;
    int32_t cell;
  };
  std::vector<Candidate> found;
  grid->ForCircle(PointOf(tx, ty), astar::RadiusOf(range), [&](int32_t cell) {
    if (grid->Blocks(cell) != 0) return;
    const Point c = grid->Centre(cell);
    // The circle lies around the target, but the distance is measured from the start.
    found.push_back({(c.x - s.x) * (c.x - s.x) + (c.z - s.z) * (c.z - s.z), cell});
  });
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    // The index breaks ties, so no two entries compare equal and the order doesn't depend on the
    // library's sort.
    return a.distSq != b.distSq ? a.distSq < b.distSq : a.cell < b.cell;
  });
  // Cut after sorting, so a short array keeps the nearest cells; a negative length counts as 0.
  // cellCount reports the cells written, not those found.
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(found.size()), std::max(arrayLength, 0));
  for (int32_t i = 0; i < count; ++i) cellArr[i] = found[static_cast<size_t>(i)].cell;
  *cellCount = count;
  return 0;
}

int32_t getBlockCells(uintptr_t lib, int32_t h, int32_t* cellArr, int32_t arrayLength, int32_t* cellCount) {
  const Grid* grid = FinderOf(lib, h);
  if (grid == nullptr) return -1;
  if (cellCount == nullptr || (cellArr == nullptr && arrayLength > 0)) return -2;
  int32_t count = 0;
  // Stops once the array is full, so a cellCount equal to arrayLength can mean that more blocked
  // cells follow.
  for (int32_t cell = 0; cell < grid->cellCount() && count < arrayLength; ++cell) {
    if (grid->Blocks(cell) != 0) cellArr[count++] = cell;
  }
  *cellCount = count;
  return 0;
}

}  // extern "C"
