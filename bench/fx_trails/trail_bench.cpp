// Weapon trails: 100 ribbons following objects on circles for 600 frames at 60 frames a second
// (six 3 ms sub-steps a frame, one section recorded, the quad strip rebuilt). The trail keeps
// its section ring and mesh buffers across frames; the baseline rebuilds them as fresh arrays
// every frame and keeps its sections in a list with inserts at the front. µs per frame (p50 and
// p99 counters) and allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/counting_new.h"
#include "bench/frame_times.h"
#include "bench/ratio.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "fx/weapon_trail.h"

namespace {

constexpr int kTrails = 100;
constexpr int kFrames = 600;
constexpr float kDt = 1.0f / 60;

// The rebuild the trail's steps describe: sections in a list, new arrays every frame.
struct NaiveTrail {
  Tolvane::TweenWeaponTrail cfg;
  std::vector<Tolvane::TronTrailSection> sections;
  void Iterate(float t, const engine::Transform& tr) {
    const engine::Vector3 p = tr.position();
    if (!sections.empty() && (sections.front().point - p).sqrMagnitude() == 0) return;
    Tolvane::TronTrailSection s(p, t);
    s.upDir = tr.up();
    sections.insert(sections.begin(), s);
  }
  void Update(float now, float dt, const engine::Matrix4x4& m) {
    cfg.mesh->Clear();
    while (!sections.empty() && sections.back().time + cfg.time < now) sections.pop_back();
    if (sections.size() < 2) return;
    const size_t n = sections.size();
    std::vector<engine::Vector3> vertices(n * 2);
    std::vector<engine::Color> colors(n * 2);
    std::vector<engine::Vector2> uv(n * 2);
    for (size_t s = 0; s < n; ++s) {
      const auto& sec = sections[s];
      const float a = s == 0 ? 0.0f : std::clamp((now - sec.time) / cfg.time, 0.0f, 1.0f);
      const engine::Vector3 half = sec.upDir * (cfg.height * 0.5f);
      vertices[2 * s] = m.MultiplyPoint(sec.point - half);
      vertices[2 * s + 1] = m.MultiplyPoint(sec.point + half);
      uv[2 * s] = {a, 0};
      uv[2 * s + 1] = {a, 1};
      colors[2 * s] = colors[2 * s + 1] = engine::Color::Lerp(cfg.startColor, cfg.endColor, a);
    }
    std::vector<int32_t> tris((n - 1) * 6);
    for (size_t j = 0; j + 1 < n; ++j) {
      const int32_t v = static_cast<int32_t>(2 * j);
      int32_t* t = &tris[j * 6];
      t[0] = v, t[1] = v + 1, t[2] = v + 2, t[3] = v + 2, t[4] = v + 1, t[5] = v + 3;
    }
    cfg.mesh->vertices = std::move(vertices);
    cfg.mesh->colors = std::move(colors);
    cfg.mesh->uv0 = std::move(uv);
    cfg.mesh->SetTriangles(std::move(tris));
    const float step = cfg.timeTransitionSpeed * dt;
    cfg.time = cfg.time > cfg.desiredTime ? std::max(cfg.desiredTime, cfg.time - step) : cfg.time;
  }
};

class Scene {
 public:
  Scene() {
    engine::World::Options o;
    o.echoConsole = false;
    world_ = std::make_unique<engine::World>(o);
    for (int i = 0; i < kTrails; ++i) nodes_.push_back(&engine::SceneObject::Create("blade").transform());
  }
  // Object i on its circle at frame f.
  void Move(int f) {
    for (int i = 0; i < kTrails; ++i) {
      const float a = 0.2f * static_cast<float>(f) + 0.3f * static_cast<float>(i);
      nodes_[static_cast<size_t>(i)]->SetPosition({2 * std::cos(a) + static_cast<float>(i), 1, 2 * std::sin(a)});
    }
  }
  engine::Transform& node(int i) { return *nodes_[static_cast<size_t>(i)]; }

 private:
  std::unique_ptr<engine::World> world_;
  std::vector<engine::Transform*> nodes_;
};

// One frame of every trail: six sub-steps, then the mesh.
template <class Trail, class Iter, class Upd>
void Frame(Scene& scene, std::vector<Trail>& trails, int f, Iter iterate, Upd update) {
  scene.Move(f);
  const float now = static_cast<float>(f) * kDt;
  for (int i = 0; i < kTrails; ++i) {
    for (int k = 1; k <= 6; ++k) iterate(trails[static_cast<size_t>(i)], now - kDt + 0.003f * static_cast<float>(k), scene.node(i));
    update(trails[static_cast<size_t>(i)], now, scene.node(i).worldToLocal());
  }
}

template <class Trail, class Iter, class Upd>
void Run(benchmark::State& state, std::vector<Trail>& trails, Iter iterate, Upd update) {
  Scene scene;
  int f = 1;
  for (; f <= 120; ++f) Frame(scene, trails, f, iterate, update);  // warm: lengths settle at 0.5 s
  bench::FrameTimes times(kFrames * 64);
  int64_t frames = 0, news = 0;
  for (auto _ : state)
    for (int k = 0; k < kFrames; ++k, ++f) {
      alloc_count::Start();
      times.Time([&] { Frame(scene, trails, f, iterate, update); });
      news += alloc_count::Stop().news;
      ++frames;
    }
  state.SetItemsProcessed(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(news) / static_cast<double>(std::max<int64_t>(1, frames));
  times.Report(state);
}

void BM_TrailsKeepCapacity(benchmark::State& state) {
  std::vector<Tolvane::TweenWeaponTrail> trails(kTrails);
  for (auto& t : trails) t.mesh = std::make_shared<engine::Mesh>("trail");
  Run(
      state, trails, [](Tolvane::TweenWeaponTrail& t, float at, engine::Transform& tr) { t.Iterate(at, tr); },
      [](Tolvane::TweenWeaponTrail& t, float now, const engine::Matrix4x4& m) { t.UpdateTrail(now, kDt, m); });
}

void BM_TrailsRebuildArrays(benchmark::State& state) {
  std::vector<NaiveTrail> trails(kTrails);
  for (auto& t : trails) t.cfg.mesh = std::make_shared<engine::Mesh>("trail");
  Run(
      state, trails, [](NaiveTrail& t, float at, engine::Transform& tr) { t.Iterate(at, tr); },
      [](NaiveTrail& t, float now, const engine::Matrix4x4& m) { t.Update(now, kDt, m); });
}

BENCHMARK(BM_TrailsKeepCapacity)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TrailsRebuildArrays)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
GC_BENCH_RATIO(BM_TrailsKeepCapacity, BM_TrailsRebuildArrays, "<=", 0.5);

}  // namespace
