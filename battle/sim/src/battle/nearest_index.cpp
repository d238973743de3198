#include "nearest_index.h"

#include <algorithm>

#include "nearest.h"

namespace Quarrin {

void UnitPosition::Moved(Vector2 at) { m_index->Moved(*this, at); }

namespace {

// Room around the battle area before a unit counts as outside: knocks rarely leave it.
constexpr int64_t kMargin = int64_t{8} << 12;
// Coordinates whose differences square without wrapping (the plain scan's arithmetic).
constexpr int64_t kCoordLimit = int64_t{1} << 29;
// A build needs at least one unit for every this many cells.
constexpr int64_t kUnitsPerCells = 4;

}  // namespace

int32_t NearestIndex::CellOf(const Part& p, Vector2 v) const {
  const int64_t x = v.x.RawValue() - p.originX;
  const int64_t y = v.y.RawValue() - p.originY;
  if (x < 0 || y < 0) return kOutside;
  const int64_t column = x >> kCellShift;
  const int64_t row = y >> kCellShift;
  if (column >= p.columns || row >= p.rows) return kOutside;
  return static_cast<int32_t>(row * p.columns + column);
}

void NearestIndex::Insert(Part& p, uint32_t slot) {
  Entry& e = p.entries[slot];
  uint32_t& head = HeadOf(p, e.cell);
  e.prev = kNone;
  e.next = head;
  if (head != kNone) p.entries[head].prev = slot;
  head = slot;
}

void NearestIndex::Erase(Part& p, uint32_t slot) {
  const Entry& e = p.entries[slot];
  if (e.prev != kNone) {
    p.entries[e.prev].next = e.next;
  } else {
    HeadOf(p, e.cell) = e.next;
  }
  if (e.next != kNone) p.entries[e.next].prev = e.prev;
}

void NearestIndex::Moved(UnitPosition& position, Vector2 at) {
  Part& p = m_parts[(position.m_slot & kPartBit) ? 1 : 0];
  const uint32_t slot = position.m_slot & ~kPartBit;
  // A unit of an earlier build whose slot went to another unit, or no longer exists.
  if (!p.usable || slot >= p.entries.size() || p.entries[slot].position != &position) return;
  Entry& e = p.entries[slot];
  e.at = at;
  const int32_t cell = CellOf(p, e.at);
  if (cell == e.cell) return;
  Erase(p, slot);
  e.cell = cell;
  Insert(p, slot);
}

void NearestIndex::Forget(UnitPosition& position) {
  if (position.m_index != this) return;
  Part& p = m_parts[(position.m_slot & kPartBit) ? 1 : 0];
  const uint32_t slot = position.m_slot & ~kPartBit;
  position.m_index = nullptr;
  if (!p.usable || slot >= p.entries.size() || p.entries[slot].position != &position) return;
  Erase(p, slot);
  p.entries[slot].position = nullptr;
}

void NearestIndex::Build(int part, const ActorList& list, uint64_t version, const Rect& area) {
  Part& p = m_parts[part];
  p.built = true;
  p.usable = true;
  p.version = version;
  p.list = &list;
  p.listSize = list.size();
  p.entries.clear();
  p.outside = kNone;
  std::fill(p.cells.begin(), p.cells.end(), kNone);
  const uint32_t partBit = part ? kPartBit : 0;
  for (const ActorPtr& a : list) {
    for (const UnitPtr& u : a->units) {
      UnitPosition& at = u->pos;
      if (at.m_index == this) {
        const uint32_t slot = at.m_slot & ~kPartBit;
        Part& held = (at.m_slot & kPartBit) ? m_parts[1] : m_parts[0];
        if (slot < held.entries.size() && held.entries[slot].position == &at) {
          // In two squads or both lists: one slot cannot follow both, so both scan.
          p.usable = false;
          held.usable = false;
        }
      }
      const auto slot = static_cast<uint32_t>(p.entries.size());
      p.entries.push_back({&at, u.get(), a.get(), at.value(), kOutside, kNone, kNone});
      at.m_index = this;
      at.m_slot = partBit | slot;
    }
  }
  const int64_t x0 = area.xMin().RawValue(), x1 = area.xMax().RawValue();
  const int64_t y0 = area.yMin().RawValue(), y1 = area.yMax().RawValue();
  if (x0 < -kCoordLimit || y0 < -kCoordLimit || x1 > kCoordLimit || y1 > kCoordLimit || x1 < x0 || y1 < y0) {
    p.usable = false;
    return;
  }
  p.originX = x0 - kMargin;
  p.originY = y0 - kMargin;
  const int64_t columns = ((x1 + kMargin - p.originX) >> kCellShift) + 1;
  const int64_t rows = ((y1 + kMargin - p.originY) >> kCellShift) + 1;
  if (columns > kMaxCells || rows > kMaxCells) {
    p.usable = false;
    return;
  }
  // Few units over many cells: the walk would cost more than the plain scan.
  if (static_cast<int64_t>(p.entries.size()) * kUnitsPerCells < columns * rows) {
    p.usable = false;
    return;
  }
  p.columns = static_cast<int32_t>(columns);
  p.rows = static_cast<int32_t>(rows);
  p.cells.assign(static_cast<size_t>(columns * rows), kNone);
  for (uint32_t slot = 0; slot < p.entries.size(); ++slot) {
    Entry& e = p.entries[slot];
    e.cell = CellOf(p, e.at);
    Insert(p, slot);
  }
}

Unit* NearestIndex::Nearest(int part, const ActorList& list, uint64_t version, const Rect& area, Vector2 from,
                            bool skipFlyers, bool& answered) {
  Part& p = m_parts[part];
  if (!p.built || p.version != version || p.list != &list || p.listSize != list.size()) Build(part, list, version, area);
  answered = false;
  if (!p.usable) return nullptr;
  if (p.entries.empty()) {
    answered = true;
    return nullptr;
  }
  // The walk's bounds hold only for a query point inside the cells.
  if (CellOf(p, from) == kOutside) return nullptr;
  answered = true;
  ++m_answered;

  const Entry* best = nullptr;
  uint32_t bestSlot = 0;
  Fix bestDistance = nearest::kFar;
  const auto consider = [&](uint32_t slot) {
    const Entry& e = p.entries[slot];
    const Fix d = Vector2::SqrMagnitude(e.at - from);
    // The scan's order: nearer, or as near and earlier in the list.
    if (!(d < bestDistance || (best && d == bestDistance && slot < bestSlot))) return;
    if (!e.unit->isAlive) return;
    if (skipFlyers && e.squad->IsAllFlying()) return;
    best = &e;
    bestSlot = slot;
    bestDistance = d;
  };
  for (uint32_t slot = p.outside; slot != kNone; slot = p.entries[slot].next) consider(slot);

  const int64_t qc = (from.x.RawValue() - p.originX) >> kCellShift;
  const int64_t qr = (from.y.RawValue() - p.originY) >> kCellShift;
  const int64_t reach = std::max(std::max(qc, p.columns - 1 - qc), std::max(qr, p.rows - 1 - qr));
  const auto visit = [&](int64_t column, int64_t row) {
    if (column < 0 || row < 0 || column >= p.columns || row >= p.rows) return;
    for (uint32_t slot = p.cells[static_cast<size_t>(row * p.columns + column)]; slot != kNone;
         slot = p.entries[slot].next) {
      consider(slot);
    }
  };
  for (int64_t r = 0; r <= reach; ++r) {
    if (r >= 2 && best) {
      // Every unit of ring r lies at least r - 1 cells away along one axis; that axis alone
      // gives this much of the squared distance.
      const Fix gap = Fix::FromRaw((r - 1) << kCellShift);
      if (gap * gap > bestDistance) break;
    }
    if (r == 0) {
      visit(qc, qr);
      continue;
    }
    for (int64_t column = qc - r; column <= qc + r; ++column) {
      visit(column, qr - r);
      visit(column, qr + r);
    }
    for (int64_t row = qr - r + 1; row <= qr + r - 1; ++row) {
      visit(qc - r, row);
      visit(qc + r, row);
    }
  }
  return best ? best->unit : nullptr;
}

}  // namespace Quarrin
