/*
 * Runs the registered benchmarks and closes with a table that sets subjects against their
 * baselines and says whether each ratio meets its target. Pairs are collected through AddRatio and
 * must be in place before the reporter finalizes. ReportRuns stores times while the benchmarks
 * run, and Finalize then matches them by name.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio.h"

namespace gcbench {
namespace {

// A function-local static is created on first use, so AddRatio works even when called during
// static initialisation, before main.
std::vector<RatioPair>& Pairs() {
  static std::vector<RatioPair> pairs;
  return pairs;
}

// The console's report, with every run's real time per iteration kept for the closing table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.iterations <= 0) continue;
      const double secs = run.real_accumulated_time / static_cast<double>(run.iterations);
      if (run.run_type == Run::RT_Aggregate) {
        // Other aggregates, such as mean or p99, are dropped so that they cannot replace the
        // median.
        if (run.aggregate_name == "median") medians_[run.run_name.str()] = secs;
      } else {
        auto& slot = single_[run.run_name.str()];
        slot = slot > 0 ? slot : secs;  // the first repetition stands until a median comes
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& pair : Pairs()) {
      for (const auto& [name, subject] : Times()) {
        if (name.rfind(pair.subject, 0) != 0) continue;
        const std::string rest = name.substr(pair.subject.size());
        // The rest must be empty or start with '/': subject "BM_A" takes "BM_A/200" but not
        // "BM_AB".
        if (!rest.empty() && rest[0] != '/') continue;
        // The baseline needs the same suffix, so BM_A/200 is never set against BM_B/1000.
        // Differing arguments or repetition counts leave the pair without a row.
        const auto base = Times().find(pair.baseline + rest);
        if (base == Times().end() || base->second <= 0) continue;
        if (!header) {
          std::printf("\n%-48s %-40s %8s  %s\n", "benchmark", "baseline", "ratio", "target");
          header = true;
        }
        const double ratio = subject / base->second;
        // Any relation other than ">=" is treated as "<=".
        const bool met = pair.relation == ">=" ? ratio >= pair.target : ratio <= pair.target;
        std::printf("%-48s %-40s %8.3f  %s %.2f %s\n", name.c_str(), (pair.baseline + rest).c_str(), ratio,
                    pair.relation.c_str(), pair.target, met ? "met" : "NOT MET");
      }
    }
    std::fflush(stdout);
  }

 private:
  const std::map<std::string, double>& Times() {
    // Merged on the first call, so it must not be called before all runs are in. Medians overwrite
    // single runs of the same name.
    if (merged_.empty()) {
      merged_ = single_;
      for (const auto& [k, v] : medians_) merged_[k] = v;
    }
    return merged_;
  }
  std::map<std::string, double> single_, medians_, merged_;
};

}  // namespace

// Returns a value so that a call can initialise a namespace-scope variable.
bool AddRatio(RatioPair pair) {
  Pairs().push_back(std::move(pair));
  return true;
}

}  // namespace gcbench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  gcbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
