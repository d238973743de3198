#pragma once
// The grid path finder's native entry points, by the names the battle's port binds. A library
// instance (cstarInitialize) holds a table of finders; every finder is a grid of square cells
// with a block count per cell. Positions arrive as doubles and become integers of 1/4096 world
// unit at once: nothing inside uses floating point, so every machine finds the same paths.
// See README.md beside this folder for the rules.
//
// Results: 0 success, 1 nothing found, -1 no such instance or finder, -2 bad arguments, except
// where a function says otherwise.
#include <cstdint>

extern "C" {

// A new library instance with room for maxFinders finders; 0 when maxFinders < 1.
uintptr_t cstarInitialize(int32_t maxFinders);
// Destroys the instance and its finders; 0, or -1 for instance 0.
int32_t cstarDestory(uintptr_t lib);

// The finder handle (0 or more), -1 when the table is full, -2 for a bad grid.
int32_t createPathFinder(uintptr_t lib, int32_t columns, int32_t rows, double size, double startX, double startY);
int32_t destoryPathFinder(uintptr_t lib, int32_t h);

// Cells: path gets column, row pairs from the start cell.
int32_t findPath1(uintptr_t lib, int32_t h, int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t* path,
                  int32_t arrayLength, int32_t* pointCount);
// Positions: path gets x, z pairs from the start position; pointCount counts points.
int32_t findPath2(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* path,
                  int32_t arrayLength, int32_t* pointCount);
// As findPath2; the path may end at the first cell whose centre is within range of the goal.
// range <= 0 asks for the full path.
int32_t findPath3(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* path,
                  int32_t arrayLength, int32_t* pointCount, double range);

// Circle blocks; the result is the number of cells whose count changed.
int32_t addBlockByPos(uintptr_t lib, int32_t h, double x, double z, double radius);
int32_t removeBlockByPos(uintptr_t lib, int32_t h, double x, double z, double radius);
// The cell's block count (0 free); 1 outside the grid.
int32_t getBlockByPos(uintptr_t lib, int32_t h, double x, double z);
int32_t addBlock(uintptr_t lib, int32_t h, int32_t x, int32_t y);
int32_t removeBlock(uintptr_t lib, int32_t h, int32_t x, int32_t y);

// 0 inside the grid, 1 outside; column and row are written either way.
int32_t getTileIndexByPos(uintptr_t lib, int32_t h, double x, double z, int32_t* column, int32_t* row);
// The first free cell on the straight cell line from the target back to the start: 1 found.
int32_t getFreeTile(uintptr_t lib, int32_t h, double sx, double sz, double tx, double tz, double* fx, double* fz);
// The free cell nearest to the centre within range: 1 found, 0 none.
int32_t getRangeNearFreePos(uintptr_t lib, int32_t h, double cx, double cy, double range, double* fx, double* fy);
// The free cells within range of the target, nearest to the start first, as cell indexes.
int32_t getRangeCellByPos(uintptr_t lib, int32_t h, double sx, double sy, double tx, double ty, double range,
                          int32_t* cellArr, int32_t arrayLength, int32_t* cellCount);
// The blocked cells in index order, as cell indexes.
int32_t getBlockCells(uintptr_t lib, int32_t h, int32_t* cellArr, int32_t arrayLength, int32_t* cellCount);

}  // extern "C"
