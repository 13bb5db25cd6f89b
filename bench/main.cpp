// Benchmarks with goals. Each goal compares two measurements taken in the same
// run, so the figure is a ratio that does not depend on the machine's speed.
// After Google Benchmark's own output, one table: figure, goal, measured ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Goals.h"

namespace {

// "BM_X/iterations:3/manual_time" -> "BM_X": goals name benchmarks without
// the run options Google Benchmark appends.
std::string plain_name(std::string name) {
  for (const char* option : {"/iterations:", "/manual_time"})
    if (auto at = name.find(option); at != std::string::npos) name.erase(at);
  return name;
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns_per_iter;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ns_per_iter[plain_name(r.benchmark_name())] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-62s %-10s %-10s %s\n", "figure", "goal", "measured", "verdict");
  bool all = true;
  for (const auto& g : sitedrive_bench::goals()) {
    auto a = reporter.ns_per_iter.find(g.measured);
    auto b = reporter.ns_per_iter.find(g.baseline);
    if (a == reporter.ns_per_iter.end() || b == reporter.ns_per_iter.end() || b->second <= 0) {
      std::printf("%-62s <= %-7.2fx %-10s %s\n", g.figure.c_str(), g.max_ratio, "n/a", "not run");
      continue;
    }
    double ratio = a->second / b->second;
    bool ok = ratio <= g.max_ratio;
    all = all && ok;
    std::printf("%-62s <= %-7.2fx %-9.2fx %s\n", g.figure.c_str(), g.max_ratio, ratio, ok ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return all ? 0 : 1;
}
