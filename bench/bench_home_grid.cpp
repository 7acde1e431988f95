// The home screen on a big restaurant (300 tables on 6 floors), offscreen:
// the first paint of the whole screen, and one TABLE_UPDATED taken in by the
// client until the grid has repainted. The event must repaint one card, not
// the grid.
//
// Targets: first paint <= 50 ms; one event to repainted grid <= 4 ms, one card
// repainted. The summary at the end prints the figures and the repaint count.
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

namespace {

using Access = LinkTestAccess;
const zelvobench::RestaurantShape kShape;
// The first table of the first floor: on screen at the top of the grid.
constexpr int kUpdatedTable = 0;

// The restaurant comes from a fake master on 127.0.0.1 (its snapshot in the
// authentication answer) and the waiter logs in through its PIN login, as in
// the app; the measured events are then fed to the client directly.
struct Restaurant {
    waitertest::Stores stores;
    FakeMaster master;
    ZelvoSatelliteClient client{stores.clientOptions()};
    std::unique_ptr<WaiterSessionController> session;

    Restaurant() {
        const QJsonObject snapshot = QJsonDocument::fromJson(zelvobench::snapshotBytes(kShape)).object();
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

    HomeWindow() {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        host = new ZelvoOverlayHost(&window);
        layout->addWidget(host);
        WaiterPalette::applyTheme(&window, false, false);
        host->setColors(WaiterPalette::overlayColors(false));
        WaiterHomeScreen::Options options;
        // The pulse of the ready bands repaints on its own timer; it is not
        // what an event costs.
        options.animations = false;
        screen = new WaiterHomeScreen(&restaurant().client, restaurant().session.get(), options);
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

void BM_TableUpdatedToRepaint(benchmark::State &state) {
    // A still clock: the seated minutes and the running leisure clocks do not
    // move under the measurement (their own tick is not what an event costs).
    ZelvoClock::Pin still(ZelvoClock::now());
    HomeWindow home;
    home.window.show();
    home.window.grab();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    PaintCounter counter;
    for (const QString &id : home.screen->grid()->order())
        home.screen->grid()->cardFor(id)->installEventFilter(&counter);
    const QString messages[2] = {
        QString::fromUtf8(zelvobench::tableUpdatedMessage(kShape, kUpdatedTable, 1)),
        QString::fromUtf8(zelvobench::tableUpdatedMessage(kShape, kUpdatedTable, 2))};
    Access access(restaurant().client);
    int flip = 0;
    long long repaintedTotal = 0;
    int repaintedMax = 0;
    long long rounds = 0;
    for (auto _ : state) {
        counter.painted.clear();
        QElapsedTimer timer;
        timer.start();
        access.dispatchFrame(messages[flip]);
        flip = 1 - flip;
        // Turns of the event loop until a card has been painted again.
        for (int turn = 0; turn < 1000 && counter.painted.isEmpty(); ++turn)
            QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Whatever else the same refresh asks to paint arrives in these turns too.
        QCoreApplication::processEvents();
        repaintedTotal += counter.painted.size();
        repaintedMax = std::max(repaintedMax, int(counter.painted.size()));
        ++rounds;
    }
    lastRepaintedMean = rounds ? double(repaintedTotal) / rounds : 0;
    lastRepaintedMax = repaintedMax;
    state.counters["cards_repainted"] = lastRepaintedMean;
    state.counters["cards_repainted_max"] = repaintedMax;
}

BENCHMARK(BM_HomeFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_TableUpdatedToRepaint)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ZelvoUiSetup::prepareApplication();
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
                    at("BM_TableUpdatedToRepaint") / 1e6, "<= 4 ms");
        std::printf("%-40s %12.2f %10s\n", "cards repainted per event (mean)", lastRepaintedMean, "1");
        std::printf("%-40s %12d %10s\n", "cards repainted per event (max)", lastRepaintedMax, "1");
    }
    benchmark::Shutdown();
    return 0;
}
