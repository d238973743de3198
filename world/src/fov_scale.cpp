/*
 * Scales a transform by camera distance, from maxScale at the near bound to minScale at the far
 * one.
 */
#include "world/fov_scale.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/transform.h"
#include "world/map_camera.h"

void FOVScale::Describe(engine::TypeBuilder<FOVScale>& t) {
  t.Field("minScale", &FOVScale::minScale).Field("maxScale", &FOVScale::maxScale);
}

void FOVScale::OnCreated() {
  if (!target) target = &transform();
}

void FOVScale::Rescale() {
  Tolvane::CameraMovements4* m = movement.get();
  if (!m || !m->m_Camera) return;
  engine::Transform* t = target.get();
  if (!t) return;
  const float range = m->m_DistanceRange.y - m->m_DistanceRange.x;
  // Equal bounds (or NaN) read as the nearest distance: no 0/0.
  float f = range != 0 ? (m->m_CurDistance - m->m_DistanceRange.x) / range : 0.0f;
  if (std::isnan(f)) f = 0;
  // With a range of 10 to 30 and distance 15, f goes from 0.25 to 0.75, so scales 1 to 2 give
  // 1.75.
  f = 1 - f;
  f = f < 0 ? 0 : (f > 1 ? 1 : f);
  const float s = minScale + (maxScale - minScale) * f;
  // Skips the write when the change is too small to matter.
  if (std::fabs(s - m_NowScale) <= 1e-6f * std::fmax(1.0f, std::fabs(s))) return;
  m_NowScale = s;
  t->SetLocalScale({s, s, s});
}
