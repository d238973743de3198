// Fixed-point math against double on the same inputs, one run: ns per operation and the
// Fix/double ratio. Targets: multiply within 1.5x of double, Sqrt and Atan2 within 10x.
// Every result goes through DoNotOptimize, so both sides run one scalar operation per input
// (as the simulation does) instead of a vectorised loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/mathf.h"
#include "battle_sim/math/random.h"
#include "battle_sim/math/vector2.h"

namespace {

using Quarrin::Fix;
using Quarrin::Mathf;

// One benchmark iteration is a pass over all 4096 inputs, so any time per iteration must be
// divided by this to give a time per operation, as ReportRuns does.
constexpr size_t kInputs = 4096;

// Parallel arrays: index i holds the same value in a Fix vector and in its d-prefixed double
// vector, so all eight must grow together.
struct Inputs {
  std::vector<Fix> a, b, angle, square;
  std::vector<double> da, db, dangle, dsquare;
};

// Battle-sized values: coordinates within +-200 units, angles within two turns, squared
// distances up to 200^2.
const Inputs& Data() {
  // Built once, on the first call, and shared by the benchmarks that need inputs. The fixed seed
  // repeats the same sequence on each run.
  static const Inputs data = [] {
    Inputs in;
    std::mt19937_64 gen(1);
    // Bounds are raw values, with 4096 raw to one unit: 200 * 4096 = 819200 raw is 200.0.
    std::uniform_int_distribution<int64_t> coordinate(-200 * 4096, 200 * 4096);
    // 12867 raw is half a turn (12867 / 4096 = 3.1414), so four of them either way give the two
    // turns.
    std::uniform_int_distribution<int64_t> angle(-4 * 12867, 4 * 12867);
    // Starting at 1 raw (1/4096) keeps the square root's input above zero.
    std::uniform_int_distribution<int64_t> square(1, int64_t{40000} * 4096);
    for (size_t i = 0; i < kInputs; ++i) {
      int64_t b = coordinate(gen);
      // b is the divisor in both divide benchmarks, so a drawn zero becomes the smallest positive
      // raw value.
      if (b == 0) b = 1;
      in.a.push_back(Fix::FromRaw(coordinate(gen)));
      in.b.push_back(Fix::FromRaw(b));
      in.angle.push_back(Fix::FromRaw(angle(gen)));
      in.square.push_back(Fix::FromRaw(square(gen)));
      // The doubles are converted from the stored Fix values rather than drawn again, so both
      // sides work on exactly the same numbers.
      in.da.push_back(in.a.back().ToDouble());
      in.db.push_back(in.b.back().ToDouble());
      in.dangle.push_back(in.angle.back().ToDouble());
      in.dsquare.push_back(in.square.back().ToDouble());
    }
    return in;
  }();
  return data;
}

// Times op over every input index. Taking the callable as a template parameter gives each lambda
// its own instance, which the compiler can inline, so no indirect call is added to the cost.
template <class Op>
void Loop(benchmark::State& state, Op op) {
  for (auto _ : state) {
    for (size_t i = 0; i < kInputs; ++i) {
      auto r = op(i);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kInputs));
}

// In these pairs Data() is called before Loop, so building the inputs stays outside the timed
// region.
void FixMultiply(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return d.a[i] * d.b[i]; }); }
void DoubleMultiply(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return d.da[i] * d.db[i]; }); }
void FixDivide(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return d.a[i] / d.b[i]; }); }
void DoubleDivide(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return d.da[i] / d.db[i]; }); }
void FixSqrt(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return Mathf::Sqrt(d.square[i]); }); }
void DoubleSqrt(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return std::sqrt(d.dsquare[i]); }); }
void FixSin(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return Mathf::Sin(d.angle[i]); }); }
void DoubleSin(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return std::sin(d.dangle[i]); }); }
void FixAtan2(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return Mathf::Atan2(d.a[i], d.b[i]); }); }
void DoubleAtan2(benchmark::State& s) { const auto& d = Data(); Loop(s, [&](size_t i) { return std::atan2(d.da[i], d.db[i]); }); }

// Not compared: the other costs of the hot paths.
void VectorMagnitude(benchmark::State& s) {
  const auto& d = Data();
  Loop(s, [&](size_t i) { return Quarrin::Vector2(d.a[i], d.b[i]).magnitude(); });
}
// The index is ignored: the generator carries its state from draw to draw, so successive draws
// continue one sequence across iterations.
void RandomChanceDraw(benchmark::State& s) {
  Quarrin::Random random(12345);
  Loop(s, [&](size_t) { return random.Next(0, 10000); });
}

// The registered name is the function's name, and Finalize looks results up by that text. After a
// rename without changing the strings there, the row is silently left out.
BENCHMARK(FixMultiply);
BENCHMARK(DoubleMultiply);
BENCHMARK(FixDivide);
BENCHMARK(DoubleDivide);
BENCHMARK(FixSqrt);
BENCHMARK(DoubleSqrt);
BENCHMARK(FixSin);
BENCHMARK(DoubleSin);
BENCHMARK(FixAtan2);
BENCHMARK(DoubleAtan2);
BENCHMARK(VectorMagnitude);
BENCHMARK(RandomChanceDraw);

// Prints the usual table, then ns per operation and the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows such as mean or median are not runs of their own, and a run without
      // iterations would divide by zero.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // The accumulated time is in seconds over all iterations: 0.5 s over 10,000 iterations is
      // 50,000 ns per pass, and / 4096 gives 12.2 ns per operation.
      const double ns = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations) / kInputs;
      m_nsPerOp[run.benchmark_name()] = ns;
    }
  }

  // The library calls this after the last benchmark, when m_nsPerOp is complete.
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A target of 0 means that the ratio is printed without a verdict.
    struct Pair { const char* name; const char* fix; const char* dbl; double target; };
    const Pair pairs[] = {
        {"multiply", "FixMultiply", "DoubleMultiply", 1.5}, {"divide", "FixDivide", "DoubleDivide", 0},
        {"sqrt", "FixSqrt", "DoubleSqrt", 10},             {"sin", "FixSin", "DoubleSin", 0},
        {"atan2", "FixAtan2", "DoubleAtan2", 10},
    };
    std::printf("\n%-10s %12s %12s %8s  %s\n", "operation", "Fix ns/op", "double ns/op", "ratio", "target");
    for (const Pair& p : pairs) {
      const auto f = m_nsPerOp.find(p.fix);
      const auto d = m_nsPerOp.find(p.dbl);
      // A command-line filter may have left out either side; without both there is no ratio.
      if (f == m_nsPerOp.end() || d == m_nsPerOp.end()) continue;
      const double ratio = f->second / d->second;
      std::string verdict = "-";
      // A ratio equal to the target still counts as within. Cutting to four characters turns
      // "1.500000" into "1.50" and "10.000000" into "10.0".
      if (p.target > 0) verdict = (ratio <= p.target ? "within " : "MISSES ") + std::to_string(p.target).substr(0, 4) + "x";
      std::printf("%-10s %12.2f %12.2f %8.2f  %s\n", p.name, f->second, d->second, ratio, verdict.c_str());
    }
    for (const char* other : {"VectorMagnitude", "RandomChanceDraw"}) {
      const auto it = m_nsPerOp.find(other);
      if (it != m_nsPerOp.end()) std::printf("%-18s %8.2f ns/op\n", other, it->second);
    }
  }

 private:
  // Benchmark name to ns per operation; a later run of the same name replaces the earlier one.
  std::map<std::string, double> m_nsPerOp;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the flags it knows, so whatever remains is a mistyped or
  // foreign argument and stops the program.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
