// How fast the master's state takes in what the master sends: the whole
// snapshot against the bare JSON parse of its bytes, and single pushed events
// (through the event table, as the event stream hands them on) against the
// snapshot. Events patch one record; they must never cost a world.
//
// Targets: the snapshot applied from its bytes (the field view over simdjson)
// at most 0.6 x the bare Qt parse of the same bytes, printed beside
// simdjson's own parse; the same ms per MB from 1 x to 8 x the restaurant
// (within 15 %); one event at most 1 % of a snapshot applied, and as fast at
// 8 x as at 1 x. The old state that a snapshot replaces is freed after the
// notification, on a later turn of the event loop (as the client does): its
// cost is printed on its own line, outside bytes -> state.
//
// Two modes:
//   bench_live_state [--scale=N] [Google Benchmark flags]
//       each figure as its own Google Benchmark, then a summary;
//   bench_live_state --interleaved[=ROUNDS] [--scale=1,2,4,8]
//       per scale, rounds that take every figure once in turn (so that the
//       load of a shared machine falls on all alike), with the ratios taken
//       within each round and the medians printed.
// Both end with the peak memory (VmHWM) of a re-apply either way, each in a
// child process of its own, since a process's peak only grows.
#include "BenchSummary.h"
#include "SyntheticRestaurant.h"

#include "link/EventDispatcher.h"
#include "link/MasterEvents.h"
#include "state/MasterState.h"
#include "state/SnapshotApplier.h"

#include "utils/FieldValue.h"
#include "utils/LocalZone.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const zelvobench::RestaurantShape kBaseShape;

// The restaurant of one scale: its snapshot, a state holding it for the
// events, and the event table that applies to that state.
struct Restaurant {
    zelvobench::RestaurantShape shape;
    QByteArray bytes;
    MasterState loaded;
    EventDispatcher table;

    explicit Restaurant(int scale)
        : shape(kBaseShape.scaledBy(scale))
        , bytes(zelvobench::snapshotBytes(shape)) {
        masterstate::applySnapshotBytes(loaded, bytes);
        masterevents::addAll(table,
                             {.pong = [] {},
                              .ping = [] {},
                              .leaseRefreshed = [](const QJsonObject &) {},
                              .sessionRevoked = [](const QJsonObject &) {}},
                             [this](masterevents::StateApplier apply, const FieldValue &payload) {
                                 benchmark::DoNotOptimize(apply(loaded, payload));
                             });
    }
};

int gScale = 1;

Restaurant &restaurant() {
    static Restaurant r(gScale);
    return r;
}

// Two versions of one message, applied in turn so that every event changes
// the state.
struct EventPair {
    const char *benchmark;
    const char *label;
    QString first;
    QString second;
};

// Preparing and served in turn: the ticket changes every time without
// queueing a ready alert that nobody would deliver here.
std::vector<EventPair> eventPairs(const zelvobench::RestaurantShape &shape) {
    using namespace zelvobench;
    const auto text = [](const QByteArray &b) { return QString::fromUtf8(b); };
    return {
        {"BM_TableUpdated", "TABLE_UPDATED", text(tableUpdatedMessage(shape, 150, 1)),
         text(tableUpdatedMessage(shape, 150, 2))},
        {"BM_OpenTabUpdated", "OPEN_TAB_UPDATED (25 lines)", text(openTabUpdatedMessage(shape, 60, 1)),
         text(openTabUpdatedMessage(shape, 60, 2))},
        {"BM_KitchenOrderBumped", "KITCHEN_ORDER_BUMPED",
         text(kitchenBumpMessage(200, QStringLiteral("preparing"))),
         text(kitchenBumpMessage(200, QStringLiteral("served")))},
        {"BM_KitchenOrderNew", "KITCHEN_ORDER_NEW", text(kitchenOrderNewMessage(shape, 201, 1)),
         text(kitchenOrderNewMessage(shape, 201, 4))},
    };
}

// The snapshot applied from its bytes over a loaded state, as the client
// takes it in; the old records it replaced come back in `retired`, for the
// caller to free when it likes.
StateChange applyBytes(MasterState &master, const QByteArray &bytes) {
    std::optional<StateChange> change = masterstate::applySnapshotBytes(master, bytes);
    return change ? std::move(*change) : StateChange{};
}

// ---- Google Benchmark mode ------------------------------------------------------------

void BM_SnapshotParse(benchmark::State &state) {
    const QByteArray &bytes = restaurant().bytes;
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// simdjson's own parse of the same bytes, with its parser reused: the floor
// under bytes -> state.
void BM_SnapshotSimdjsonParse(benchmark::State &state) {
    const QByteArray &bytes = restaurant().bytes;
    for (auto _ : state) {
        ParsedJson doc = ParsedJson::parse(bytes);
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_SnapshotApply(benchmark::State &state) {
    const QByteArray &bytes = restaurant().bytes;
    MasterState master;
    for (auto _ : state) {
        StateChange change = masterstate::applySnapshot(master, QJsonDocument::fromJson(bytes).object());
        state.PauseTiming();
        change = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The same snapshot from its bytes: simdjson with a parser reused across
// snapshots, the records read through the field view. The replaced records
// are freed outside the measure, as the client frees them on a later turn.
void BM_SnapshotBytesApply(benchmark::State &state) {
    const QByteArray &bytes = restaurant().bytes;
    MasterState master;
    for (auto _ : state) {
        StateChange change = applyBytes(master, bytes);
        state.PauseTiming();
        change = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["tables"] = double(master.tables().size());
    state.counters["open_tabs"] = double(master.openTableItems().size());
}

void runAlternating(benchmark::State &state, std::size_t which) {
    Restaurant &r = restaurant();
    const EventPair pair = eventPairs(r.shape).at(which);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.table.dispatch(flip ? pair.second : pair.first));
        flip = !flip;
    }
}

void BM_TableUpdated(benchmark::State &state) { runAlternating(state, 0); }
void BM_OpenTabUpdated(benchmark::State &state) { runAlternating(state, 1); }
void BM_KitchenOrderBumped(benchmark::State &state) { runAlternating(state, 2); }
void BM_KitchenOrderNew(benchmark::State &state) { runAlternating(state, 3); }

BENCHMARK(BM_SnapshotParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SnapshotSimdjsonParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SnapshotApply)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SnapshotBytesApply)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TableUpdated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTabUpdated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenOrderBumped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenOrderNew)->Unit(benchmark::kMicrosecond);

// ---- Peak memory --------------------------------------------------------------------

// The peak resident memory of this process, in MB (VmHWM: it starts afresh
// with each program, unlike ru_maxrss, which a child inherits across fork).
double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("VmHWM:")) continue;
        return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A process that applies the snapshot once and then again over the loaded
// state (a refresh), the old state freed after each as the client does.
// Prints its peak and what its parsers keep for the next document.
void printPeakOfReapply(const char *path, int scale) {
    const QByteArray bytes = zelvobench::snapshotBytes(kBaseShape.scaledBy(scale));
    MasterState master;
    for (int i = 0; i < 2; ++i) {
        StateChange change =
            std::strcmp(path, "bytes") == 0
                ? applyBytes(master, bytes)
                : masterstate::applySnapshot(master, QJsonDocument::fromJson(bytes).object());
        benchmark::DoNotOptimize(change);
    }
    std::printf("%.1f %.2f\n", peakResidentMb(), double(ParsedJson::keptParserCapacity()) / 1e6);
}

// The peak (MB) and the parsers' kept capacity (MB) of a child process.
std::pair<double, double> childPeak(const char *path, int scale) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-rss=") + QLatin1String(path),
                                                          QStringLiteral("--scale=%1").arg(scale)});
    if (!child.waitForFinished(300000)) return {0, 0};
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    return {parts.value(0).toDouble(), parts.value(1).toDouble()};
}

void printPeaks(int scale) {
    const auto [qt, qtKept] = childPeak("qt", scale);
    const auto [bytes, kept] = childPeak("bytes", scale);
    if (qt <= 0 || bytes <= 0) return;
    std::printf("%-36s %10.1f MB   (VmHWM of a child, scale %d x)\n", "peak memory of a re-apply, Qt", qt,
                scale);
    std::printf("%-36s %10.1f MB %9.2f x Qt\n", "peak memory of a re-apply, bytes", bytes, bytes / qt);
    std::printf("%-36s %10.2f MB\n", "  parsers kept (a big one 10 s)", kept);
}

void printHeader(const Restaurant &r, int scale) {
    const auto &s = r.shape;
    std::printf(
        "\nScale %d x: snapshot of %.2f MB (%d tables, %d products, %d modifier groups, %d tickets, %d "
        "tabs x %d lines)\n",
        scale, r.bytes.size() / 1e6, s.tables, s.products, s.modifierGroups, s.kitchenTickets, s.openTabs,
        s.linesPerTab);
    std::printf("%-36s %12s %16s %10s\n", "figure", "time", "ratio", "target");
}

void printSummary(const zelvobench::SummaryReporter &reporter) {
    const auto at = [&](const char *name) { return reporter.nanos(name); };
    const double parse = at("BM_SnapshotParse");
    if (parse <= 0) return;
    const Restaurant &r = restaurant();
    printHeader(r, gScale);
    std::printf("%-36s %10.2f ms %16s\n", "fromJson of the snapshot bytes", parse / 1e6, "1.00 x parse");
    if (const double simd = at("BM_SnapshotSimdjsonParse"); simd > 0)
        std::printf("%-36s %10.2f ms %11.2f x parse\n", "simdjson parse of the same bytes", simd / 1e6,
                    simd / parse);
    if (const double bytes = at("BM_SnapshotBytesApply"); bytes > 0) {
        std::printf("%-36s %10.2f ms %11.2f x parse %7s\n", "bytes -> state (simdjson view)", bytes / 1e6,
                    bytes / parse, "<= 0.6");
        std::printf("%-36s %10.2f ms/MB\n", "  per MB", bytes / 1e6 / (r.bytes.size() / 1e6));
    }
    const double apply = at("BM_SnapshotApply");
    if (apply > 0)
        std::printf("%-36s %10.2f ms %11.2f x parse\n", "snapshot applied through Qt's reader", apply / 1e6,
                    apply / parse);
    for (const EventPair &e : eventPairs(r.shape)) {
        const double t = at(e.benchmark);
        if (t <= 0 || apply <= 0) continue;
        std::printf("%-36s %10.2f us %10.3f %% apply %6s\n", e.label, t / 1e3, 100.0 * t / apply, "<= 1 %");
    }
    printPeaks(gScale);
}

// ---- Interleaved mode ---------------------------------------------------------------

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename F> double timeMs(F &&f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Medians of one scale, for the closing table across scales.
struct ScaleFigures {
    int scale = 1;
    double megabytes = 0;
    double bytesMsPerMb = 0;
    double ratio = 0;
    std::vector<double> eventMicros;
};

// The rounds of one scale: its restaurant, a state it refreshes, and the
// figures of every round.
struct ScaleRounds {
    explicit ScaleRounds(int s)
        : scale(s)
        , r(s) {
        applyBytes(master, r.bytes); // a refresh over a loaded state, as in the field
    }

    int scale;
    Restaurant r;
    MasterState master;
    std::vector<double> parse, simd, bytes, retire, qtApply, ratio, simdRatio;
    std::vector<std::vector<double>> eventTimes;

    void round() {
        const std::vector<EventPair> events = eventPairs(r.shape);
        constexpr int kEventsPerRound = 400;
        eventTimes.resize(events.size());
        const double p = timeMs([&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(r.bytes)); });
        const double s = timeMs([&] {
            ParsedJson doc = ParsedJson::parse(r.bytes);
            benchmark::DoNotOptimize(doc.root());
        });
        StateChange change;
        const double b = timeMs([&] { change = applyBytes(master, r.bytes); });
        retire.push_back(timeMs([&] { change = {}; }));
        StateChange qtChange;
        qtApply.push_back(timeMs([&] {
            qtChange = masterstate::applySnapshot(master, QJsonDocument::fromJson(r.bytes).object());
        }));
        qtChange = {};
        for (std::size_t e = 0; e < events.size(); ++e) {
            // A few first, untimed: the snapshots just applied left the caches
            // and the heap to them.
            for (int i = 0; i < 50; ++i)
                benchmark::DoNotOptimize(r.table.dispatch(i % 2 ? events[e].second : events[e].first));
            const double ms = timeMs([&] {
                for (int i = 0; i < kEventsPerRound; ++i)
                    benchmark::DoNotOptimize(r.table.dispatch(i % 2 ? events[e].second : events[e].first));
            });
            eventTimes[e].push_back(ms * 1e3 / kEventsPerRound);
        }
        parse.push_back(p);
        simd.push_back(s);
        bytes.push_back(b);
        ratio.push_back(b / p);
        simdRatio.push_back(s / p);
    }

    ScaleFigures report() const {
        const std::vector<EventPair> events = eventPairs(r.shape);
        const double mb = r.bytes.size() / 1e6;
        printHeader(r, scale);
        std::printf("%-36s %10.2f ms %16s   (%d rounds, medians)\n", "fromJson of the snapshot bytes",
                    median(parse), "1.00 x parse", int(parse.size()));
        std::printf("%-36s %10.2f ms %11.2f x parse\n", "simdjson parse of the same bytes", median(simd),
                    median(simdRatio));
        std::printf("%-36s %10.2f ms %11.2f x parse %7s   (range %.2f-%.2f)\n",
                    "bytes -> state (simdjson view)", median(bytes), median(ratio), "<= 0.6",
                    *std::min_element(ratio.begin(), ratio.end()),
                    *std::max_element(ratio.begin(), ratio.end()));
        std::printf("%-36s %10.2f ms/MB\n", "  per MB", median(bytes) / mb);
        std::printf("%-36s %10.2f ms\n", "  old state freed on a later turn", median(retire));
        std::printf("%-36s %10.2f ms %11.2f x parse\n", "snapshot applied through Qt's reader",
                    median(qtApply), median(qtApply) / median(parse));
        ScaleFigures out{.scale = scale,
                         .megabytes = mb,
                         .bytesMsPerMb = median(bytes) / mb,
                         .ratio = median(ratio),
                         .eventMicros = {}};
        for (std::size_t e = 0; e < events.size(); ++e) {
            const double us = median(eventTimes[e]);
            out.eventMicros.push_back(us);
            std::printf("%-36s %10.2f us %10.3f %% apply %6s\n", events[e].label, us,
                        100.0 * us / 1e3 / median(bytes), "<= 1 %");
        }
        return out;
    }
};

// Every scale is taken in turn within each round, so that a busy moment of
// the machine falls on all of them alike.
std::vector<ScaleFigures> runInterleaved(const QList<int> &scales, int rounds) {
    std::vector<std::unique_ptr<ScaleRounds>> all;
    for (const int scale : scales) all.push_back(std::make_unique<ScaleRounds>(scale));
    for (int round = 0; round < rounds; ++round) {
        for (auto &s : all) s->round();
    }
    std::vector<ScaleFigures> out;
    for (const auto &s : all) out.push_back(s->report());
    return out;
}

void printAcrossScales(const std::vector<ScaleFigures> &all) {
    if (all.size() < 2) return;
    const ScaleFigures &base = all.front();
    std::printf("\nAcross scales (against %d x)\n", base.scale);
    std::printf("%-8s %10s %12s %10s %12s", "scale", "MB", "ms per MB", "vs base", "x parse");
    for (const char *name : {"TABLE", "OPEN_TAB", "BUMPED", "NEW"}) std::printf(" %10s", name);
    std::printf("\n");
    for (const ScaleFigures &f : all) {
        std::printf("%-8d %10.2f %12.2f %9.2f x %10.2f x", f.scale, f.megabytes, f.bytesMsPerMb,
                    f.bytesMsPerMb / base.bytesMsPerMb, f.ratio);
        for (std::size_t e = 0; e < f.eventMicros.size(); ++e)
            std::printf(" %8.2f x", f.eventMicros[e] / base.eventMicros[e]);
        std::printf("\n");
    }
    std::printf("targets: ms per MB within 0.85-1.15 x; events flat (about 1 x)\n");
}

QList<int> scalesFrom(const QString &text) {
    QList<int> out;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const int n = part.trimmed().toInt();
        if (n >= 1 && n <= 64) out.append(n);
    }
    if (out.isEmpty()) out.append(1);
    return out;
}

} // namespace

int main(int argc, char **argv) {
    // As the app does: local date-times without a system call each.
    LocalZone::pinSystemZone();
    QCoreApplication app(argc, argv);
    const QList<int> scales = scalesFrom(zelvobench::takeOption(argc, argv, "--scale"));
    bool peakChild = false;
    const QString peakPath = zelvobench::takeOption(argc, argv, "--peak-rss", &peakChild);
    if (peakChild) {
        printPeakOfReapply(peakPath.toLatin1().constData(), scales.front());
        return 0;
    }
    bool interleaved = false;
    const QString rounds = zelvobench::takeOption(argc, argv, "--interleaved", &interleaved);
    if (interleaved) {
        printAcrossScales(runInterleaved(scales, std::max(5, rounds.toInt())));
        printPeaks(scales.front());
        return 0;
    }
    gScale = scales.front();
    zelvobench::SummaryReporter reporter;
    if (!zelvobench::runBenchmarks(argc, argv, reporter)) return 1;
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
