// How fast the master's state takes in what the master sends: the whole
// snapshot against the bare JSON parse of its bytes, and single pushed events
// (through the event table, as the event stream hands them on) against the
// snapshot. Events patch one record; they must never cost a world.
//
// Targets: snapshot applied (parse + apply) at most 1.5 x the bare parse; the
// snapshot applied from its bytes (the field view over simdjson) at most 1.0 x
// the bare Qt parse of the same bytes; one event at most 1 % of a snapshot
// applied. The summary at the end prints the figures side by side, with the
// peak memory of a re-apply either way (each measured in a child process of its
// own, since a process's peak only grows).
#include "BenchSummary.h"
#include "SyntheticRestaurant.h"

#include "link/EventDispatcher.h"
#include "link/MasterEvents.h"
#include "state/MasterState.h"
#include "state/SnapshotApplier.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

const zelvobench::RestaurantShape kShape;

const QByteArray &snapshot() {
    static const QByteArray bytes = zelvobench::snapshotBytes(kShape);
    return bytes;
}

// One state holding the whole restaurant, shared by the event benchmarks.
MasterState &loadedState() {
    static MasterState state = [] {
        MasterState s;
        masterstate::applySnapshot(s, QJsonDocument::fromJson(snapshot()).object());
        return s;
    }();
    return state;
}

// The master's event table, applying the state events to the loaded state;
// the link's own events do nothing here.
const EventDispatcher &eventTable() {
    static const EventDispatcher table = [] {
        EventDispatcher d;
        masterevents::addAll(d,
                             {.pong = [] {},
                              .ping = [] {},
                              .leaseRefreshed = [](const QJsonObject &) {},
                              .sessionRevoked = [](const QJsonObject &) {}},
                             [](masterevents::StateApplier apply, const FieldValue &payload) {
                                 benchmark::DoNotOptimize(apply(loadedState(), payload));
                             });
        return d;
    }();
    return table;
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
    MasterState master;
    for (auto _ : state) {
        benchmark::DoNotOptimize(masterstate::applySnapshot(master, QJsonDocument::fromJson(bytes).object()));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["tables"] = double(master.tables().size());
    state.counters["open_tabs"] = double(master.openTableItems().size());
}

// The same snapshot from its bytes: simdjson with a parser reused across
// snapshots, the records read through the field view.
void BM_SnapshotBytesApply(benchmark::State &state) {
    const QByteArray &bytes = snapshot();
    MasterState master;
    for (auto _ : state) {
        benchmark::DoNotOptimize(masterstate::applySnapshotBytes(master, bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["tables"] = double(master.tables().size());
    state.counters["open_tabs"] = double(master.openTableItems().size());
}

// Two versions of one message, applied in turn so that every event changes
// the state.
void runAlternating(benchmark::State &state, const QString &first, const QString &second) {
    loadedState();
    const EventDispatcher &table = eventTable();
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.dispatch(flip ? second : first));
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
BENCHMARK(BM_SnapshotBytesApply)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TableUpdated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTabUpdated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenOrderBumped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenOrderNew)->Unit(benchmark::kMicrosecond);

// The peak resident memory, in MB, of a process that applies the snapshot
// once and then again over the loaded state (a refresh).
double peakRssOfReapply(const char *path) {
    MasterState master;
    const QByteArray &bytes = snapshot();
    for (int i = 0; i < 2; ++i) {
        if (std::strcmp(path, "bytes") == 0) {
            masterstate::applySnapshotBytes(master, bytes);
        } else {
            masterstate::applySnapshot(master, QJsonDocument::fromJson(bytes).object());
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The same, measured in a child process.
double childPeakRss(const char *path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-rss=") + QLatin1String(path)});
    if (!child.waitForFinished(120000)) return 0;
    return child.readAllStandardOutput().trimmed().toDouble();
}

void printSummary(const zelvobench::SummaryReporter &reporter) {
    const auto at = [&](const char *name) { return reporter.nanos(name); };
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
    if (const double bytes = at("BM_SnapshotBytesApply"); bytes > 0) {
        std::printf("%-34s %10.2f ms %9.2f x parse %7s\n", "bytes -> state (simdjson view)", bytes / 1e6,
                    bytes / parse, "<= 1.0");
        std::printf("%-34s %10s %9.2f x\n", "  bytes -> state / Qt apply", "", bytes / apply);
    }
    const char *events[][2] = {{"BM_TableUpdated", "TABLE_UPDATED"},
                               {"BM_OpenTabUpdated", "OPEN_TAB_UPDATED (25 lines)"},
                               {"BM_KitchenOrderBumped", "KITCHEN_ORDER_BUMPED"},
                               {"BM_KitchenOrderNew", "KITCHEN_ORDER_NEW"}};
    for (const auto &event : events) {
        const double t = at(event[0]);
        if (t <= 0) continue;
        std::printf("%-34s %10.2f us %8.3f %% apply %6s\n", event[1], t / 1e3, 100.0 * t / apply, "<= 1 %");
    }
    const double qtRss = childPeakRss("qt");
    const double bytesRss = childPeakRss("bytes");
    if (qtRss > 0 && bytesRss > 0) {
        std::printf("%-34s %10.1f MB\n", "peak RSS of a re-apply, Qt", qtRss);
        std::printf("%-34s %10.1f MB %9.2f x Qt\n", "peak RSS of a re-apply, bytes", bytesRss, bytesRss / qtRss);
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], "--peak-rss=", 11) == 0) {
        std::printf("%.1f\n", peakRssOfReapply(argv[1] + 11));
        return 0;
    }
    zelvobench::SummaryReporter reporter;
    if (!zelvobench::runBenchmarks(argc, argv, reporter)) return 1;
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
