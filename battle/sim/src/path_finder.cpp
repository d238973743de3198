/*
 * Gives the battle a path-finding interface over a table of native functions. Create starts one
 * native instance on first use and makes a path finder in it; the queries pass the caller's handle
 * h and their arguments to Forward along with the table entry to use. Destory releases the path
 * finder and then the instance, and the destructor covers an instance that is still open. Output
 * buffers are described by a pointer and a length cut to their real size.
 */
#include "battle_sim/path_finder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace Quarrin {

namespace {

// ceil(a / b) as an int; 0 where the quotient is no int (NaN, infinite, out of range), where a
// plain cast would be undefined.
int32_t CeilQuotient(double a, double b) {
  // A partly covered cell counts as a whole one: width 10 with size 4 gives 2.5, so 3 columns.
  const double q = std::ceil(a / b);
  // Written as a negated test because comparisons with NaN are false, which sends NaN to the 0
  // branch too.
  if (!(q >= -2147483648.0 && q <= 2147483647.0)) return 0;
  return static_cast<int32_t>(q);
}

std::string Format(double d) {
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // whatever the locale. That fits in 32 characters. It adds no terminator, so the string is built
  // from the end pointer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  return std::string(buffer, result.ptr);
}

// The length the native side may fill: never more than the buffer holds.
int32_t Usable(int32_t arrayLength, size_t bufferSize) {
  // A negative length must stop here: cast to size_t it would become huge, and the minimum would
  // then claim the whole buffer. A length of 100 for a buffer of 64 gives 64.
  if (arrayLength <= 0) return 0;
  return static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(arrayLength), bufferSize));
}

template <class T>
T* DataOrNull(std::span<T> s) {
  // An empty span may still carry a non-null pointer; this makes it null, to match the length of 0
  // from Usable.
  return s.empty() ? nullptr : s.data();
}

}  // namespace

PathFinder::PathFinder(const AstarLibrary& library, std::function<void(const std::string&)> debugLog)
    : m_library(library), m_debugLog(std::move(debugLog)) {}

// Destory sets the handle to 0, so an instance released there is not released again here.
PathFinder::~PathFinder() {
  // A battle runner that never called Destory must not leak the native instance.
  if (m_AstarHdl != 0 && m_library.cstarDestory != nullptr) m_library.cstarDestory(m_AstarHdl);
}

int32_t PathFinder::Create(double size, double width, double height, double startX, double startY) {
  // The flag, not the handle, decides whether to initialize. Later calls reuse the instance, and
  // an initialization that gave 0 is not tried again until Destory clears the flag.
  if (!m_IsInitialize) {
    m_IsInitialize = true;
    m_AstarHdl = m_library.cstarInitialize != nullptr ? m_library.cstarInitialize(1) : 0;
  }
  // The grid fields are overwritten by each call, so they describe the latest path finder only.
  m_columnNum = CeilQuotient(width, size);
  m_rowNum = CeilQuotient(height, size);
  m_pathSize = size;
  m_beginX = startX;
  m_beginY = startY;
  if (m_debugLog) {
    m_debugLog("createPahtFinder " + Format(size) + " " + Format(width) + " " + Format(height) + " " +
               Format(startX) + " " + Format(startY) + " " + std::to_string(m_columnNum) + " " +
               std::to_string(m_rowNum) + " ");
  }
  // Returns -1 when the table has no creation function; otherwise the native result is passed on
  // unchanged.
  if (m_library.createPathFinder == nullptr) return -1;
  return m_library.createPathFinder(m_AstarHdl, m_columnNum, m_rowNum, size, startX, startY);
}

int32_t PathFinder::Destory(int32_t h) {
  m_IsInitialize = false;
  if (m_AstarHdl != 0) {
    // The path finder goes before the instance it was created in, since its removal needs a live
    // instance handle. The instance is released whatever h is, so handles from other Create calls
    // lose it as well.
    if (m_library.destoryPathFinder != nullptr) m_library.destoryPathFinder(m_AstarHdl, h);
    if (m_library.cstarDestory != nullptr) m_library.cstarDestory(m_AstarHdl);
    m_AstarHdl = 0;
  }
  return 0;
}

int32_t PathFinder::FindPath(int32_t h, double sxPos, double szPos, double txPos, double tzPos, std::span<double> path,
                             int32_t arrayLength, int32_t& pointCount) {
  // The length is compared with path.size(), so it counts doubles and not points.
  return Forward(m_library.findPath2, h, sxPos, szPos, txPos, tzPos, DataOrNull(path), Usable(arrayLength, path.size()),
             &pointCount);
}

void PathFinder::SetWalkable(int32_t, int32_t, int32_t, uint8_t) {}

void PathFinder::SetWalkableByPos(int32_t, double, double, uint8_t) {}

int32_t PathFinder::FindPathWithRange(int32_t h, double sxPos, double szPos, double txPos, double tzPos,
                                      std::span<double> path, int32_t arrayLength, int32_t& pointCount,
                                      double range) {
  return Forward(m_library.findPath3, h, sxPos, szPos, txPos, tzPos, DataOrNull(path), Usable(arrayLength, path.size()),
             &pointCount, range);
}

int32_t PathFinder::GetRangeNearFreePos(int32_t h, double cxPos, double cyPos, double range, double& fxPos,
                                        double& fyPos) {
  return Forward(m_library.getRangeNearFreePos, h, cxPos, cyPos, range, &fxPos, &fyPos);
}

int32_t PathFinder::AddBlockByPos(int32_t h, double xPos, double zPos, double radius) {
  return Forward(m_library.addBlockByPos, h, xPos, zPos, radius);
}

int32_t PathFinder::RemoveBlockByPos(int32_t h, double xPos, double zPos, double radius) {
  return Forward(m_library.removeBlockByPos, h, xPos, zPos, radius);
}

int32_t PathFinder::GetBlockByPos(int32_t h, double xPos, double zPos) { return Forward(m_library.getBlockByPos, h, xPos, zPos); }

int32_t PathFinder::AddBlock(int32_t h, int32_t x, int32_t y) { return Forward(m_library.addBlock, h, x, y); }

int32_t PathFinder::RemoveBlock(int32_t h, int32_t x, int32_t y) { return Forward(m_library.removeBlock, h, x, y); }

int32_t PathFinder::GetCellIndexByPos(int32_t h, double xPos, double zPos, int32_t& x, int32_t& y) {
  return Forward(m_library.getTileIndexByPos, h, xPos, zPos, &x, &y);
}

int32_t PathFinder::GetFreeCellPos(int32_t h, double sxPos, double szPos, double txPos, double tzPos, double& fxPos,
                                   double& fzPos) {
  return Forward(m_library.getFreeTile, h, sxPos, szPos, txPos, tzPos, &fxPos, &fzPos);
}

int32_t PathFinder::GetRangeCellByPos(int32_t h, double sxPos, double syPos, double txPos, double tyPos, double range,
                                      std::span<int32_t> cellArr, int32_t arrayLength, int32_t& cellCount) {
  // Here the length counts int32_t elements of cellArr.
  return Forward(m_library.getRangeCellByPos, h, sxPos, syPos, txPos, tyPos, range, DataOrNull(cellArr),
             Usable(arrayLength, cellArr.size()), &cellCount);
}

int32_t PathFinder::GetBlockCells(int32_t h, std::span<int32_t> cellArr, int32_t arrayLength, int32_t& cellCount) {
  return Forward(m_library.getBlockCells, h, DataOrNull(cellArr), Usable(arrayLength, cellArr.size()), &cellCount);
}

int32_t PathFinder::GetBlockCells(int32_t h, std::span<int32_t> cellArr, int32_t& cellCount) {
  // SIZE is only an upper limit: the called overload cuts it to the span's size, so a shorter span
  // is not overrun.
  return GetBlockCells(h, cellArr, SIZE, cellCount);
}

}  // namespace Quarrin
