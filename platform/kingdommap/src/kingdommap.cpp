/*
 * Keeps land outlines and their holes in one process-wide list and answers point queries against
 * it. CSaddland appends a land whose index is its number, and CSaddland_obstacle adds a hole to
 * the latest land, so the order of these calls decides what belongs together. The queries all come
 * down to InLand, which runs the even-odd test on the outline and then on each hole.
 */
#include "platform_kingdommap/kingdommap.h"

#include <cstddef>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/world.h"

namespace {

struct Outline {
  std::vector<float> xy;  // empty: contains nothing
};

struct Land {
  Outline outline;
  std::vector<Outline> holes;
};

struct Library {
  std::vector<Land> lands;
};

// The native library's one instance: its callers have no handle to pass.
Library& State() {
  static Library library;
  return library;
}

void ResetState() { State().lands.clear(); }
ENGINE_RESET_HOOK(ResetState);

bool Usable(const float* v, int32_t n) { return v != nullptr && n >= 6 && n % 2 == 0; }

// Even-odd rule; a point on no side and NaN answer by the comparisons as they fall.
bool Inside(const Outline& o, float x, float y) {
  const std::vector<float>& p = o.xy;
  const size_t points = p.size() / 2;
  if (points < 3) return false;
  bool in = false;
  // j starts at the last point, so the closing side is tested without the outline repeating its
  // first point.
  for (size_t i = 0, j = points - 1; i < points; j = i++) {
    const double xi = p[2 * i], yi = p[2 * i + 1];
    const double xj = p[2 * j], yj = p[2 * j + 1];
    // True only when the side's ends lie on different sides of y, so yj - yi below cannot be zero,
    // and a corner exactly at y is not counted twice as the outline passes through it.
    if ((yi > y) != (yj > y)) {
      const double cross = (xj - xi) * (y - yi) / (yj - yi) + xi;
      // Counts crossings to the right of the point. For a square from (0, 0) to (10, 10) and the
      // point (5, 5), only the side at x = 10 flips in, so the point is inside.
      if (x < cross) in = !in;
    }
  }
  return in;
}

bool InLand(const Land& land, float x, float y) {
  if (land.outline.xy.empty() || !Inside(land.outline, x, y)) return false;
  for (const Outline& h : land.holes) {
    if (Inside(h, x, y)) return false;
  }
  return true;
}

void Warn(const std::string& text) { engine::Console::Current().Write(engine::Channel::Warning, text); }

}  // namespace

extern "C" {

void CSclear() { State().lands.clear(); }

void CSaddland(const float* vertices, int32_t n) {
  Library& lib = State();
  Land land;
  if (Usable(vertices, n)) {
    land.outline.xy.assign(vertices, vertices + n);
  } else {
    // The size before the push is the number this land is about to get.
    Warn("kingdommap: land " + std::to_string(lib.lands.size()) + " has " + std::to_string(n) +
         " coordinates (needs an even count of at least 6); it contains nothing");
  }
  // Added even when unusable, so that later lands keep the numbers the caller expects.
  lib.lands.push_back(std::move(land));
}

void CSaddland_obstacle(int32_t landid, const float* vertices, int32_t n) {
  Library& lib = State();
  if (lib.lands.empty()) {
    Warn("kingdommap: obstacle of land id " + std::to_string(landid) + " given before any land; dropped");
    return;
  }
  if (!Usable(vertices, n)) {
    Warn("kingdommap: obstacle of land id " + std::to_string(landid) + " has " + std::to_string(n) +
         " coordinates (needs an even count of at least 6); dropped");
    return;
  }
  lib.lands.back().holes.push_back(Outline{std::vector<float>(vertices, vertices + n)});
}

// In no land means either an obstacle holds the point or it is off the map: both block.
int32_t CStest(float x, float y) { return CSInAnyMesh(x, y) >= 0 ? 0 : 1; }

int32_t CSInAnyMesh(float x, float y) {
  const Library& lib = State();
  for (size_t i = 0; i < lib.lands.size(); ++i) {
    if (InLand(lib.lands[i], x, y)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CSInMesh(int32_t meshIdx, float x, float y) {
  const Library& lib = State();
  if (meshIdx < 0 || static_cast<size_t>(meshIdx) >= lib.lands.size()) return 0;
  return InLand(lib.lands[static_cast<size_t>(meshIdx)], x, y) ? 1 : 0;
}

}  // extern "C"
