// How fast the link client takes in the master's state: the whole snapshot
// against the bare JSON parse of its bytes, and single pushed events against
// the snapshot. Events patch one record; they must never cost a world.
//
// Targets: snapshot applied (parse + apply) at most 1.5 x the bare parse; one
// event at most 1 % of a snapshot applied. The summary at the end prints the
// figures side by side.
#include "SyntheticRestaurant.h"

#include "ClientTestAccess.h"
#include "ZelvoSatelliteClient.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using Access = ZelvoSatelliteClientTestAccess;
const zelvobench::RestaurantShape kShape;

const QByteArray &snapshot() {
    static const QByteArray bytes = zelvobench::snapshotBytes(kShape);
    return bytes;
}

// One client holding the whole restaurant, shared by the event benchmarks.
ZelvoSatelliteClient &loadedClient() {
    static std::unique_ptr<ZelvoSatelliteClient> client = [] {
        auto c = std::make_unique<ZelvoSatelliteClient>();
        Access(*c).applySnapshot(QJsonDocument::fromJson(snapshot()).object());
        return c;
    }();
    return *client;
}

void BM_SnapshotParse(benchmark::State &state) {
    const QByteArray &bytes = snapshot();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_SnapshotApply(benchmark::State &state) {
    const QByteArray &bytes = snapshot();
    ZelvoSatelliteClient client;
    for (auto _ : state) {
        Access(client).applySnapshot(QJsonDocument::fromJson(bytes).object());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["tables"] = double(client.tables().size());
    state.counters["open_tabs"] = double(client.openTableItems().size());
}

// Two versions of one message, applied in turn so that every event changes
// the state.
void runAlternating(benchmark::State &state, const QString &first, const QString &second) {
    ZelvoSatelliteClient &client = loadedClient();
    bool flip = false;
    for (auto _ : state) {
        // Through the real dispatcher, as a message from the (absent) event stream.
        Access(client).handleWsMessage(nullptr, flip ? second : first);
        flip = !flip;
    }
}

void BM_TableUpdated(benchmark::State &state) {
    runAlternating(state, QString::fromUtf8(zelvobench::tableUpdatedMessage(kShape, 150, 1)),
                   QString::fromUtf8(zelvobench::tableUpdatedMessage(kShape, 150, 2)));
}

void BM_OpenTabUpdated(benchmark::State &state) {
    runAlternating(state, QString::fromUtf8(zelvobench::openTabUpdatedMessage(kShape, 60, 1)),
                   QString::fromUtf8(zelvobench::openTabUpdatedMessage(kShape, 60, 2)));
}

// Preparing and served in turn: the ticket changes every time without
// queueing a ready alert that nobody would deliver here.
void BM_KitchenOrderBumped(benchmark::State &state) {
    runAlternating(state, QString::fromUtf8(zelvobench::kitchenBumpMessage(200, QStringLiteral("preparing"))),
                   QString::fromUtf8(zelvobench::kitchenBumpMessage(200, QStringLiteral("served"))));
}

void BM_KitchenOrderNew(benchmark::State &state) {
    runAlternating(state, QString::fromUtf8(zelvobench::kitchenOrderNewMessage(kShape, 201, 1)),
                   QString::fromUtf8(zelvobench::kitchenOrderNewMessage(kShape, 201, 4)));
}

BENCHMARK(BM_SnapshotParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SnapshotApply)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TableUpdated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTabUpdated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenOrderBumped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenOrderNew)->Unit(benchmark::kMicrosecond);

// Keeps the real time per iteration of every run, in nanoseconds.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double perUnit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            nanos[run.run_name.function_name] = run.GetAdjustedRealTime() / perUnit * 1e9;
        }
    }
    std::map<std::string, double> nanos;
};

void printSummary(const std::map<std::string, double> &nanos) {
    const auto at = [&](const char *name) {
        const auto it = nanos.find(name);
        return it == nanos.end() ? 0.0 : it->second;
    };
    const double parse = at("BM_SnapshotParse");
    const double apply = at("BM_SnapshotApply");
    if (parse <= 0 || apply <= 0) return;
    std::printf("\nSnapshot of %.2f MB (%d tables, %d products, %d modifier groups, %d tickets, %d tabs x %d "
                "lines)\n",
                snapshot().size() / 1e6, kShape.tables, kShape.products, kShape.modifierGroups,
                kShape.kitchenTickets, kShape.openTabs, kShape.linesPerTab);
    std::printf("%-34s %12s %14s %10s\n", "figure", "time", "ratio", "target");
    std::printf("%-34s %10.2f ms %14s %10s\n", "fromJson of the snapshot bytes", parse / 1e6, "1.00 x parse",
                "");
    std::printf("%-34s %10.2f ms %9.2f x parse %7s\n", "snapshot applied (parse + apply)", apply / 1e6,
                apply / parse, "<= 1.5");
    const char *events[][2] = {{"BM_TableUpdated", "TABLE_UPDATED"},
                               {"BM_OpenTabUpdated", "OPEN_TAB_UPDATED (25 lines)"},
                               {"BM_KitchenOrderBumped", "KITCHEN_ORDER_BUMPED"},
                               {"BM_KitchenOrderNew", "KITCHEN_ORDER_NEW"}};
    for (const auto &event : events) {
        const double t = at(event[0]);
        if (t <= 0) continue;
        std::printf("%-34s %10.2f us %8.3f %% apply %6s\n", event[1], t / 1e3, 100.0 * t / apply, "<= 1 %");
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.nanos);
    benchmark::Shutdown();
    return 0;
}
