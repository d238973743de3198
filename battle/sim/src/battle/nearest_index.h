#pragma once
// Quarrin::NearestIndex: the units of the two camp lists in square cells, for the nearest-unit
// query every unit asks when it looks for a target. It gives the answer the plain scan gives
// (the nearest living unit of a squad the query accepts, the first of equals in list order):
// each entry keeps its list rank, and the ring walk stops only once no unit further out can be
// as near as the best one. It sees every move through UnitPosition and is rebuilt whenever the
// lists or a squad's units change (the manager's squad version).
#include <cstdint>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/rect.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class NearestIndex {
 public:
  NearestIndex() = default;
  NearestIndex(const NearestIndex&) = delete;
  NearestIndex& operator=(const NearestIndex&) = delete;

  // The nearest living unit of `list` (part 0 or 1 of this index) to `from`, skipping squads that
  // are all flying when asked; null when the index cannot answer (`answered` false), so that the
  // caller scans.
  // `area` is the battle's: the cells cover it with a margin, and units beyond it are walked
  // one by one.
  Unit* Nearest(int part, const ActorList& list, uint64_t version, const Rect& area, Vector2 from, bool skipFlyers,
                bool& answered);

  // The position was given the value `at`.
  void Moved(UnitPosition& position, Vector2 at);
  // Queries answered from the cells (not left to the scan).
  uint64_t answered() const { return m_answered; }
  // The unit left its squad: the others keep their order, so only its entry goes.
  void Forget(UnitPosition& position);
  // The position reports to this index no more.
  void Detach(UnitPosition& position) {
    if (position.m_index == this) position.m_index = nullptr;
  }

 private:
  // Cells of 4 world units.
  static constexpr int kCellShift = 14;
  static constexpr int32_t kMaxCells = 1024;  // a side
  static constexpr uint32_t kPartBit = uint32_t{1} << 31;
  static constexpr int32_t kOutside = -1;
  static constexpr uint32_t kNone = ~uint32_t{0};

  struct Entry {
    UnitPosition* position;  // identity only: a stale slot's owner no longer matches
    Unit* unit;
    Actor* squad;
    Vector2 at;
    int32_t cell;
    // The entries of one cell (or of the outside) are a list through these, so that moves and
    // builds never allocate once the entries are there.
    uint32_t prev;
    uint32_t next;
  };

  struct Part {
    bool built = false;
    bool usable = false;
    uint64_t version = 0;
    const ActorList* list = nullptr;
    size_t listSize = 0;
    int64_t originX = 0;
    int64_t originY = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<Entry> entries;  // in list order: the slot is the rank
    std::vector<uint32_t> cells;  // the first entry of each cell
    uint32_t outside = kNone;
  };

  void Build(int part, const ActorList& list, uint64_t version, const Rect& area);
  int32_t CellOf(const Part& p, Vector2 v) const;
  static uint32_t& HeadOf(Part& p, int32_t cell) { return cell == kOutside ? p.outside : p.cells[static_cast<size_t>(cell)]; }
  static void Insert(Part& p, uint32_t slot);
  static void Erase(Part& p, uint32_t slot);

  Part m_parts[2];
  uint64_t m_answered = 0;
};

}  // namespace Quarrin
