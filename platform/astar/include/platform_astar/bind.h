#pragma once
// Fills a caller's table of entry points, whose members are named after the functions of
// astar.h, so that a layer above can hand the library to a port that must not link it.
#include "platform_astar/astar.h"

namespace astar {

template <class Table>
Table Bind() {
  Table t;
  t.cstarInitialize = &cstarInitialize;
  t.cstarDestory = &cstarDestory;
  t.createPathFinder = &createPathFinder;
  t.destoryPathFinder = &destoryPathFinder;
  t.findPath2 = &findPath2;
  t.findPath3 = &findPath3;
  t.addBlockByPos = &addBlockByPos;
  t.removeBlockByPos = &removeBlockByPos;
  t.getBlockByPos = &getBlockByPos;
  t.addBlock = &addBlock;
  t.removeBlock = &removeBlock;
  t.getTileIndexByPos = &getTileIndexByPos;
  t.getFreeTile = &getFreeTile;
  t.getRangeNearFreePos = &getRangeNearFreePos;
  t.getRangeCellByPos = &getRangeCellByPos;
  t.getBlockCells = &getBlockCells;
  return t;
}

}  // namespace astar
