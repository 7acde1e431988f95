/*
 * Records real times by benchmark name for a summary printed after the runs, and takes a bench's
 * own flags out of argv. Those flags must go through takeOption before runBenchmarks, which runs
 * nothing and returns false when an unknown argument is left.
 */
#include "BenchSummary.h"

#include <cstring>

namespace zelvobench {

void SummaryReporter::ReportRuns(const std::vector<Run> &runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        // The multiplier is units per second: 2.5 ms becomes 2.5 / 1e3 * 1e9 = 2.5e6 ns. Of
        // several runs with one function name, the last stays.
        const double perUnit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        _nanos[run.run_name.function_name] = run.GetAdjustedRealTime() / perUnit * 1e9;
    }
}

double SummaryReporter::nanos(const std::string &benchmark) const {
    const auto it = _nanos.find(benchmark);
    return it == _nanos.end() ? 0.0 : it->second;
}

bool runBenchmarks(int &argc, char **argv, SummaryReporter &reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}

QString takeOption(int &argc, char **argv, const char *name, bool *present) {
    const std::size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        // The name must end at '=' or at the end of the argument, so "--scales" does not match
        // "--scalesX".
        if (std::strncmp(argv[i], name, n) != 0 || (argv[i][n] != '=' && argv[i][n] != '\0')) continue;
        const QString value = argv[i][n] == '=' ? QString::fromLocal8Bit(argv[i] + n + 1) : QString();
        for (int j = i; j < argc - 1; ++j) argv[j] = argv[j + 1];
        --argc;
        if (present) *present = true;
        return value;
    }
    return QString();
}

} // namespace zelvobench
