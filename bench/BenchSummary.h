#pragma once

// What every benchmark here shares: the console report of Google Benchmark,
// keeping each benchmark's real time per iteration for the summary a
// benchmark prints after its runs (figures side by side, with their targets).

#include <QString>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zelvobench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    // Nanoseconds of real time per iteration; 0 for a benchmark that did not
    // run (filtered out, or skipped with an error).
    double nanos(const std::string &benchmark) const;

private:
    std::map<std::string, double> _nanos;
};

// Reads the benchmark flags and runs the benchmarks they select through the
// reporter; false (with the message printed) on an argument it does not know.
bool runBenchmarks(int &argc, char **argv, SummaryReporter &reporter);

// Takes "--name=value" (or a bare "--name") out of the arguments, before
// Google Benchmark reads the rest: the value, empty when absent or bare;
// `present` tells a bare flag from an absent one.
QString takeOption(int &argc, char **argv, const char *name, bool *present = nullptr);

} // namespace zelvobench
