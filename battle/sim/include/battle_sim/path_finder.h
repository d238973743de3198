#pragma once
// Quarrin::IPathFinder: the battle's port to the grid path finder, positions in world units as
// doubles (a Fix crosses as raw / 4096, comes back through Fix::FromDouble; the simulation's
// Vector2 y is the port's z). Quarrin::PathFinder forwards it to the native "astar" entry
// points, which a higher layer hands in as an AstarLibrary: the simulation links nothing below
// it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace Quarrin {

class IPathFinder {
 public:
  virtual ~IPathFinder() = default;

  virtual int32_t Create(double size, double width, double height, double startX, double startY) = 0;
  virtual int32_t Destory(int32_t h) = 0;
  // 0: a path, pointCount x, z pairs from the start in path. Anything else: no path.
  virtual int32_t FindPath(int32_t h, double sxPos, double szPos, double txPos, double tzPos, std::span<double> path,
                           int32_t arrayLength, int32_t& pointCount) = 0;
  virtual void SetWalkable(int32_t h, int32_t x, int32_t z, uint8_t walkable) = 0;
  virtual void SetWalkableByPos(int32_t h, double xPos, double zPos, uint8_t walkable) = 0;
  virtual int32_t FindPathWithRange(int32_t h, double sxPos, double szPos, double txPos, double tzPos,
                                    std::span<double> path, int32_t arrayLength, int32_t& pointCount,
                                    double range) = 0;
  // 1 or more: a free position in fxPos, fyPos.
  virtual int32_t GetRangeNearFreePos(int32_t h, double cxPos, double cyPos, double range, double& fxPos,
                                      double& fyPos) = 0;
  virtual int32_t AddBlockByPos(int32_t h, double xPos, double zPos, double radius) = 0;
  virtual int32_t RemoveBlockByPos(int32_t h, double xPos, double zPos, double radius) = 0;
  // Below 1: free.
  virtual int32_t GetBlockByPos(int32_t h, double xPos, double zPos) = 0;
  virtual int32_t AddBlock(int32_t h, int32_t x, int32_t y) = 0;
  virtual int32_t RemoveBlock(int32_t h, int32_t x, int32_t y) = 0;
  virtual int32_t GetCellIndexByPos(int32_t h, double xPos, double zPos, int32_t& x, int32_t& y) = 0;
  virtual int32_t GetFreeCellPos(int32_t h, double sxPos, double szPos, double txPos, double tzPos, double& fxPos,
                                 double& fzPos) = 0;
  virtual int32_t GetRangeCellByPos(int32_t h, double sxPos, double syPos, double txPos, double tyPos, double range,
                                    std::span<int32_t> cellArr, int32_t arrayLength, int32_t& cellCount) = 0;
};

// The native entry points, as the library exports them. A missing entry answers -1.
struct AstarLibrary {
  uintptr_t (*cstarInitialize)(int32_t maxFinders) = nullptr;
  int32_t (*cstarDestory)(uintptr_t lib) = nullptr;
  int32_t (*createPathFinder)(uintptr_t lib, int32_t columns, int32_t rows, double size, double startX,
                              double startY) = nullptr;
  int32_t (*destoryPathFinder)(uintptr_t lib, int32_t h) = nullptr;
  int32_t (*findPath2)(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* path,
                       int32_t arrayLength, int32_t* pointCount) = nullptr;
  int32_t (*findPath3)(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* path,
                       int32_t arrayLength, int32_t* pointCount, double range) = nullptr;
  int32_t (*addBlockByPos)(uintptr_t lib, int32_t h, double x, double z, double radius) = nullptr;
  int32_t (*removeBlockByPos)(uintptr_t lib, int32_t h, double x, double z, double radius) = nullptr;
  int32_t (*getBlockByPos)(uintptr_t lib, int32_t h, double x, double z) = nullptr;
  int32_t (*addBlock)(uintptr_t lib, int32_t h, int32_t x, int32_t y) = nullptr;
  int32_t (*removeBlock)(uintptr_t lib, int32_t h, int32_t x, int32_t y) = nullptr;
  int32_t (*getTileIndexByPos)(uintptr_t lib, int32_t h, double x, double z, int32_t* column, int32_t* row) = nullptr;
  int32_t (*getFreeTile)(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* fx,
                         double* fz) = nullptr;
  int32_t (*getRangeNearFreePos)(uintptr_t lib, int32_t h, double cx, double cy, double range, double* fx,
                                 double* fy) = nullptr;
  int32_t (*getRangeCellByPos)(uintptr_t lib, int32_t h, double sx, double sy, double tx, double ty, double range,
                               int32_t* cellArr, int32_t arrayLength, int32_t* cellCount) = nullptr;
  int32_t (*getBlockCells)(uintptr_t lib, int32_t h, int32_t* cellArr, int32_t arrayLength,
                           int32_t* cellCount) = nullptr;
};

class PathFinder : public IPathFinder {
 public:
  // Doubles in a path buffer: 100 points.
  static constexpr int32_t SIZE = 200;

  // debugLog receives the engine debug line of Create; it may be empty.
  explicit PathFinder(const AstarLibrary& library, std::function<void(const std::string&)> debugLog = {});
  ~PathFinder() override;
  PathFinder(const PathFinder&) = delete;
  PathFinder& operator=(const PathFinder&) = delete;

  int32_t Create(double size, double width, double height, double startX, double startY) override;
  int32_t Destory(int32_t h) override;
  int32_t FindPath(int32_t h, double sxPos, double szPos, double txPos, double tzPos, std::span<double> path,
                   int32_t arrayLength, int32_t& pointCount) override;
  // Walkability is the block counts' business; these do nothing.
  void SetWalkable(int32_t h, int32_t x, int32_t z, uint8_t walkable) override;
  void SetWalkableByPos(int32_t h, double xPos, double zPos, uint8_t walkable) override;
  int32_t FindPathWithRange(int32_t h, double sxPos, double szPos, double txPos, double tzPos, std::span<double> path,
                            int32_t arrayLength, int32_t& pointCount, double range) override;
  int32_t GetRangeNearFreePos(int32_t h, double cxPos, double cyPos, double range, double& fxPos,
                              double& fyPos) override;
  int32_t AddBlockByPos(int32_t h, double xPos, double zPos, double radius) override;
  int32_t RemoveBlockByPos(int32_t h, double xPos, double zPos, double radius) override;
  int32_t GetBlockByPos(int32_t h, double xPos, double zPos) override;
  int32_t AddBlock(int32_t h, int32_t x, int32_t y) override;
  int32_t RemoveBlock(int32_t h, int32_t x, int32_t y) override;
  int32_t GetCellIndexByPos(int32_t h, double xPos, double zPos, int32_t& x, int32_t& y) override;
  int32_t GetFreeCellPos(int32_t h, double sxPos, double szPos, double txPos, double tzPos, double& fxPos,
                         double& fzPos) override;
  int32_t GetRangeCellByPos(int32_t h, double sxPos, double syPos, double txPos, double tyPos, double range,
                            std::span<int32_t> cellArr, int32_t arrayLength, int32_t& cellCount) override;
  int32_t GetBlockCells(int32_t h, std::span<int32_t> cellArr, int32_t arrayLength, int32_t& cellCount);
  int32_t GetBlockCells(int32_t h, std::span<int32_t> cellArr, int32_t& cellCount);

  // The grid of the last Create, kept per finder so that battles side by side do not mix.
  int32_t columnNum() const { return m_columnNum; }
  int32_t rowNum() const { return m_rowNum; }
  double pathSize() const { return m_pathSize; }
  double beginX() const { return m_beginX; }
  double beginY() const { return m_beginY; }
  bool IsInitialize() const { return m_IsInitialize; }
  uintptr_t AstarHdl() const { return m_AstarHdl; }

 private:
  // -1 without an instance or without the entry point, else what the library answers.
  template <class Fn, class... Args>
  int32_t Forward(Fn* fn, Args... args) const {
    if (m_AstarHdl == 0 || fn == nullptr) return -1;
    return fn(m_AstarHdl, args...);
  }

  AstarLibrary m_library;
  std::function<void(const std::string&)> m_debugLog;
  int32_t m_columnNum = 0;
  int32_t m_rowNum = 0;
  double m_pathSize = 0;
  double m_beginX = 0;
  double m_beginY = 0;
  bool m_IsInitialize = false;
  uintptr_t m_AstarHdl = 0;
};

}  // namespace Quarrin
