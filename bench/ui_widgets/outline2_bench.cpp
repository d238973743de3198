// A 200-character label with the double outline (nine copies of its vertices) against the same
// label's plain vertex build; the vertex count rides along as a counter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/text_generator.h"
#include "ui/layout_links.h"

namespace {

std::string Label() {
  std::string s;
  while (s.size() < 200) s += "Castle level 12 ";
  // Thirteen copies of the 16-character phrase make 208 characters, cut here to 200.
  return s.substr(0, 200);
}

engine::TextGenerationSettings Settings() {
  engine::TextGenerationSettings s;
  s.fontSize = 20;
  // Wrapping happens at 400 units; the height is far more than the label needs, so the full text
  // is built.
  s.generationExtents = {400, 100000};
  s.verticalOverflow = engine::VerticalWrapMode::Overflow;
  return s;
}

void BM_Outline2Label(benchmark::State& state) {
  const std::u32string text = engine::DecodeUtf8(Label());
  engine::TextGenerator g;
  Pellon::UI::Outline2 outline;
  std::vector<engine::UiVertex> verts;
  for (auto _ : state) {
    g.Populate(std::u32string_view(text), Settings());
    // A fresh copy of the plain vertices each time: ModifyVertices works in place, and its output
    // would otherwise be multiplied again on the next iteration.
    verts = g.verts();
    outline.ModifyVertices(verts);
    benchmark::DoNotOptimize(verts.data());
  }
  // Read from the last iteration's result, which is why verts is declared outside the loop.
  state.counters["vertices"] = static_cast<double>(verts.size());
}
BENCHMARK(BM_Outline2Label)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_PlainLabel(benchmark::State& state) {
  const std::u32string text = engine::DecodeUtf8(Label());
  engine::TextGenerator g;
  std::vector<engine::UiVertex> verts;
  for (auto _ : state) {
    g.Populate(std::u32string_view(text), Settings());
    verts = g.verts();
    benchmark::DoNotOptimize(verts.data());
  }
  state.counters["vertices"] = static_cast<double>(verts.size());
}
BENCHMARK(BM_PlainLabel)->Unit(benchmark::kMicrosecond)->Repetitions(5);
// Nine times the vertices for at most twelve times the time, which leaves about a third for the
// cost of making the copies.
GC_BENCH_RATIO(BM_Outline2Label, BM_PlainLabel, "<=", 12);

}  // namespace
