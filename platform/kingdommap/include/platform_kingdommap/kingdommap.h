#pragma once
// The kingdom's land-area library: land outlines with obstacle holes, and point queries against
// them. Lands are numbered 0, 1, 2, ... in the order they are added; an obstacle belongs to the
// land added last before it (its land's own id travels with it but numbers nothing here).
// A point is in a land when an even-odd test puts it inside the outline and outside every one
// of the land's obstacles. Outlines are x, y pairs; n counts floats, not points.
//
// The state is process-wide, as the callers expect of a native library; it is forgotten by
// CSclear and when the last live world goes.
#include <cstdint>

extern "C" {

// Forgets every land and obstacle.
void CSclear();
// Adds a land. An odd or short list (fewer than three points), or a null pointer, still takes
// a land number, but that land contains nothing; a warning names it.
void CSaddland(const float* vertices, int32_t n);
// Adds a hole to the land added last; a bad list or no land yet is dropped with a warning.
void CSaddland_obstacle(int32_t landid, const float* vertices, int32_t n);
// 1 when the point is blocked: inside an obstacle of a land whose outline holds it, or outside
// every land; else 0.
int32_t CStest(float x, float y);
// The lowest land number that contains the point, -1 when none does.
int32_t CSInAnyMesh(float x, float y);
// 1 when land meshIdx contains the point; 0 otherwise, also for a number never given.
int32_t CSInMesh(int32_t meshIdx, float x, float y);

}  // extern "C"
