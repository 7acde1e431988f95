// The home screen on a big restaurant (300 tables on 6 floors), offscreen:
// the first paint of the whole screen, and one TABLE_UPDATED taken in by the
// client until the grid has repainted. The event must repaint one card, not
// the grid, and cost the same whatever the size of the restaurant.
//
// Targets: first paint <= 50 ms; one event to repainted grid <= 2 ms, one card
// repainted; at 4 x the restaurant, at most 1.3 x the figure of 1 x.
//
//   bench_home_grid [Google Benchmark flags]     first paint and one event at 1 x
//   bench_home_grid --scales=1,2,4 [--rounds=N]  one event at each scale, the
//       restaurants side by side in one process and measured in turn within
//       each round; medians over the rounds.
#include "BenchSummary.h"
#include "SyntheticRestaurant.h"

#include "FakeMaster.h"
#include "LinkTestAccess.h"
#include "WaiterTestKit.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoUiSetup.h"
#include "screens/WaiterHomeScreen.h"
#include "state/WaiterSessionController.h"
#include "theme/WaiterPalette.h"
#include "utils/LocalZone.h"
#include "utils/ZelvoClock.h"
#include "widgets/home/WaiterTableCard.h"
#include "widgets/home/WaiterTableGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Access = LinkTestAccess;
const zelvobench::RestaurantShape kShape;
// The first table of the first floor: on screen at the top of the grid.
constexpr int kUpdatedTable = 0;

// The restaurant comes from a fake master on 127.0.0.1 (its snapshot in the
// authentication answer) and the waiter logs in through its PIN login, as in
// the app; the measured events are then fed to the client directly.
struct Restaurant {
    zelvobench::RestaurantShape shape;
    waitertest::Stores stores;
    FakeMaster master;
    ZelvoSatelliteClient client{stores.clientOptions()};
    std::unique_ptr<WaiterSessionController> session;

    explicit Restaurant(const zelvobench::RestaurantShape &s = kShape)
        : shape(s) {
        const QJsonObject snapshot = QJsonDocument::fromJson(zelvobench::snapshotBytes(shape)).object();
        if (!waitertest::connectClient(master, client, snapshot)) {
            std::fprintf(stderr, "the fake master did not link the client\n");
            std::abort();
        }
        WaiterSessionController::Options options;
        options.settingsFile = stores.settingsFile();
        session = std::make_unique<WaiterSessionController>(&client, options);
        if (waitertest::loginThroughMaster(master, *session, waitertest::loginAccepted("Amine"))) {
            std::fprintf(stderr, "the fake master refused the waiter\n");
            std::abort();
        }
    }
    ~Restaurant() {
        session->dispose();
        client.dispose();
    }
};

std::unique_ptr<Restaurant> theRestaurant;

Restaurant &restaurant() {
    if (!theRestaurant) theRestaurant = std::make_unique<Restaurant>();
    return *theRestaurant;
}

// A window with the overlay host and the home screen as page 0.
struct HomeWindow {
    QWidget window;
    ZelvoOverlayHost *host = nullptr;
    WaiterHomeScreen *screen = nullptr;

    explicit HomeWindow(Restaurant &r = restaurant()) {
        host = waitertest::fillWithHost(window, false);
        WaiterHomeScreen::Options options;
        // The pulse of the ready bands repaints on its own timer; it is not
        // what an event costs.
        options.animations = false;
        screen = new WaiterHomeScreen(&r.client, r.session.get(), options);
        host->setRootPage(screen);
        window.resize(1280, 800);
    }
};

// Counts the paint events of the cards it watches.
class PaintCounter : public QObject {
public:
    QSet<QObject *> painted;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) painted.insert(watched);
        return false;
    }
};

double lastRepaintedMean = 0;
int lastRepaintedMax = 0;
int lastCardCount = 0;

void BM_HomeFirstPaint(benchmark::State &state) {
    restaurant();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto home = std::make_unique<HomeWindow>();
        home->window.show();
        const QPixmap picture = home->window.grab();
        benchmark::DoNotOptimize(picture);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        lastCardCount = int(home->screen->grid()->order().size());
        home.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["cards"] = lastCardCount;
}

// One restaurant's home window, its cards watched, and the two versions of
// the event it takes in turn.
struct EventRig {
    Restaurant &restaurant;
    HomeWindow home;
    PaintCounter counter;
    QString messages[2];
    int flip = 0;

    explicit EventRig(Restaurant &r)
        : restaurant(r)
        , home(r) {
        home.window.show();
        home.window.grab();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        for (const QString &id : home.screen->grid()->order())
            home.screen->grid()->cardFor(id)->installEventFilter(&counter);
        messages[0] = QString::fromUtf8(zelvobench::tableUpdatedMessage(r.shape, kUpdatedTable, 1));
        messages[1] = QString::fromUtf8(zelvobench::tableUpdatedMessage(r.shape, kUpdatedTable, 2));
    }

    // One event until a card has been painted again: its time in ns, and how
    // many cards the same refresh painted.
    std::pair<qint64, int> once() {
        Access access(restaurant.client);
        counter.painted.clear();
        QElapsedTimer timer;
        timer.start();
        access.dispatchFrame(messages[flip]);
        flip = 1 - flip;
        for (int turn = 0; turn < 1000 && counter.painted.isEmpty(); ++turn)
            QCoreApplication::processEvents();
        const qint64 ns = timer.nsecsElapsed();
        // Whatever else the same refresh asks to paint arrives in these turns too.
        QCoreApplication::processEvents();
        return {ns, int(counter.painted.size())};
    }
};

void BM_TableUpdatedToRepaint(benchmark::State &state) {
    // A still clock: the seated minutes and the running leisure clocks do not
    // move under the measurement (their own tick is not what an event costs).
    ZelvoClock::Pin still(ZelvoClock::now());
    EventRig rig(restaurant());
    long long repaintedTotal = 0;
    int repaintedMax = 0;
    long long rounds = 0;
    for (auto _ : state) {
        const auto [ns, cards] = rig.once();
        state.SetIterationTime(double(ns) / 1e9);
        repaintedTotal += cards;
        repaintedMax = std::max(repaintedMax, cards);
        ++rounds;
    }
    lastRepaintedMean = rounds ? double(repaintedTotal) / rounds : 0;
    lastRepaintedMax = repaintedMax;
    state.counters["cards_repainted"] = lastRepaintedMean;
    state.counters["cards_repainted_max"] = repaintedMax;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int runScales(const QList<int> &scales, int rounds) {
    ZelvoClock::Pin still(ZelvoClock::now());
    std::vector<std::unique_ptr<Restaurant>> restaurants;
    std::vector<std::unique_ptr<EventRig>> rigs;
    for (const int scale : scales) {
        restaurants.push_back(std::make_unique<Restaurant>(kShape.scaledBy(scale)));
        rigs.push_back(std::make_unique<EventRig>(*restaurants.back()));
    }
    constexpr int kEventsPerRound = 60;
    std::vector<std::vector<double>> perRound(scales.size());
    std::vector<long long> repainted(scales.size(), 0);
    std::vector<int> repaintedMax(scales.size(), 0);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t s = 0; s < rigs.size(); ++s) {
            std::vector<double> times;
            for (int i = 0; i < kEventsPerRound; ++i) {
                const auto [ns, cards] = rigs[s]->once();
                times.push_back(double(ns) / 1e6);
                repainted[s] += cards;
                repaintedMax[s] = std::max(repaintedMax[s], cards);
            }
            perRound[s].push_back(median(times));
        }
    }
    std::printf(
        "\nHome screen, TABLE_UPDATED to repainted grid, 1280 x 800 offscreen (%d rounds of %d events, "
        "medians)\n",
        rounds, kEventsPerRound);
    std::printf("%-8s %8s %8s %12s %10s %14s %10s\n", "scale", "tables", "cards", "time", "vs 1 x",
                "repainted", "max");
    const double base = median(perRound.front());
    for (std::size_t s = 0; s < rigs.size(); ++s) {
        const double t = median(perRound[s]);
        std::printf("%-8d %8d %8d %9.3f ms %8.2f x %14.2f %10d\n", scales[int(s)],
                    restaurants[s]->shape.tables, int(rigs[s]->home.screen->grid()->order().size()), t,
                    t / base, double(repainted[s]) / (rounds * kEventsPerRound), repaintedMax[s]);
    }
    std::printf("targets: <= 2 ms at 1 x; at 4 x <= 1.3 x the 1 x figure; 1 card repainted per event\n");
    rigs.clear();
    for (auto &r : restaurants) {
        r->session->dispose();
        r->client.dispose();
    }
    restaurants.clear();
    return 0;
}

BENCHMARK(BM_HomeFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_TableUpdatedToRepaint)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);

} // namespace

int main(int argc, char **argv) {
    // As the app does: local date-times without a system call each.
    LocalZone::pinSystemZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ZelvoUiSetup::prepareApplication();
    const QString scalesText = zelvobench::takeOption(argc, argv, "--scales");
    if (!scalesText.isEmpty()) {
        QList<int> scales;
        for (const QString &part : scalesText.split(u',', Qt::SkipEmptyParts)) {
            const int n = part.trimmed().toInt();
            if (n >= 1 && n <= 16) scales.append(n);
        }
        if (scales.isEmpty()) scales.append(1);
        const int rounds = std::max(5, zelvobench::takeOption(argc, argv, "--rounds").toInt());
        return runScales(scales, rounds);
    }
    zelvobench::SummaryReporter reporter;
    if (!zelvobench::runBenchmarks(argc, argv, reporter)) return 1;
    // The client and the master go while the application still runs.
    theRestaurant.reset();
    const auto at = [&](const char *name) { return reporter.nanos(name); };
    std::printf("\nHome screen, %d tables on %d floors, 1280 x 800 offscreen (%d cards on the grid)\n",
                kShape.tables, kShape.floors, lastCardCount);
    std::printf("%-40s %12s %10s\n", "figure", "time", "target");
    if (at("BM_HomeFirstPaint") > 0)
        std::printf("%-40s %9.2f ms %10s\n", "first paint", at("BM_HomeFirstPaint") / 1e6, "<= 50 ms");
    if (at("BM_TableUpdatedToRepaint") > 0) {
        std::printf("%-40s %9.3f ms %10s\n", "TABLE_UPDATED to repainted grid",
                    at("BM_TableUpdatedToRepaint") / 1e6, "<= 2 ms");
        std::printf("%-40s %12.2f %10s\n", "cards repainted per event (mean)", lastRepaintedMean, "1");
        std::printf("%-40s %12d %10s\n", "cards repainted per event (max)", lastRepaintedMax, "1");
    }
    benchmark::Shutdown();
    return 0;
}
