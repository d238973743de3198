#pragma once
// Pairs a benchmark with its baseline: after the run, the shared main prints the subject's real
// time over the baseline's (medians when repeated) beside the target. Benchmarks with arguments
// are paired argument by argument ("BM_A/64" with "BM_B/64").
//
//   GC_BENCH_RATIO(BM_HelperListInt, BM_BaselineListInt, "<=", 1.5);
#include <string>

namespace gcbench {

struct RatioPair {
  std::string subject;
  std::string baseline;
  std::string relation;  // "<=" or ">="
  double target = 0;
};

// Registers a pair; answers true so that it can initialise a static.
bool AddRatio(RatioPair pair);

}  // namespace gcbench

#define GC_BENCH_CONCAT2(a, b) a##b
#define GC_BENCH_CONCAT(a, b) GC_BENCH_CONCAT2(a, b)
#define GC_BENCH_RATIO(subject, baseline, relation, target)                                \
  [[maybe_unused]] static const bool GC_BENCH_CONCAT(gc_bench_ratio_, __LINE__) =           \
      ::gcbench::AddRatio({#subject, #baseline, relation, target})
