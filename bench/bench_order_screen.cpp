// The table order screen on a big menu (2,000 products in 20 categories) with
// a 25-line note, offscreen at 1280 x 800: a dish tapped until its line shows
// on the note, one keystroke in the menu search until the catalogue has
// refiltered and repainted, and a set menu whose slot offers the whole menu
// tapped until its picker is shown, beside a dish's modifier sheet opened the
// same way. The note is written to the fake master between the rounds, never
// inside a measured one.
//
// Targets: tap to line <= 2 ms; keystroke to refiltered catalogue <= 8 ms;
// set menu tapped to picker shown <= 30 ms.
#include "BenchSummary.h"
#include "FakeMaster.h"
#include "FakeOpenTabs.h"
#include "OrderScreenFixture.h"
#include "WaiterTestKit.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoUiSetup.h"
#include "screens/WaiterTableOrderScreen.h"
#include "state/WaiterSessionController.h"
#include "theme/WaiterPalette.h"
#include "widgets/order/WaiterCataloguePane.h"
#include "widgets/order/WaiterComboPickerSheet.h"
#include "widgets/order/WaiterCheckPanel.h"
#include "widgets/order/WaiterDishCard.h"
#include "widgets/order/WaiterDishGrid.h"
#include "widgets/order/WaiterModifierSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kProducts = 2000;
constexpr int kCategories = 20;
constexpr int kNoteLines = 25;

QJsonObject bigMenuSnapshot() {
    QJsonObject snapshot = waitertest::orderSnapshot();
    QJsonArray products;
    const char *words[] = {"Tajine", "Salade", "Brochette", "Pastilla", "Harira", "Jus", "Thé", "Café", "Glace", "Tarte"};
    for (int i = 1; i <= kProducts; ++i) {
        const QString label = QStringLiteral("%1 maison %2").arg(QString::fromUtf8(words[i % 10])).arg(i);
        products.append(QJsonObject{{"id", i},
                                    {"label", label},
                                    {"ref", QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0'))},
                                    {"price_ttc", 5 + i % 40},
                                    {"category", QStringLiteral("Catégorie %1").arg(i % kCategories)}});
    }
    snapshot.insert("products", products);
    // A slot with neither ids nor a category offers every product.
    snapshot.insert("combo_menus",
                    QJsonArray{QJsonObject{{"id", "formule-carte"},
                                           {"name", "Formule à la carte"},
                                           {"price_ttc", 25},
                                           {"slots", QJsonArray{QJsonObject{{"name", "Plat"}},
                                                                QJsonObject{{"name", "Boisson"},
                                                                            {"allowed_category", "Catégorie 3"}}}}}});
    QJsonArray items;
    for (int i = 0; i < kNoteLines; ++i) {
        const int product = 1 + i * 7;
        items.append(waitertest::tabLine(QStringLiteral("n%1").arg(i), product,
                                         QStringLiteral("Plat %1").arg(product), 1 + i % 3, i % 2, 12));
    }
    return waitertest::withT2Lines(items, snapshot);
}

std::unique_ptr<waitertest::OrderScreenFixture> theScreen;

waitertest::OrderScreenFixture &screen() {
    if (!theScreen) {
        theScreen = std::make_unique<waitertest::OrderScreenFixture>(QStringLiteral("t2"), QSize(1280, 800), false,
                                                                     bigMenuSnapshot());
        if (!theScreen->ready || !theScreen->screen) {
            std::fprintf(stderr, "the order screen did not open\n");
            std::abort();
        }
        theScreen->window.grab();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    return *theScreen;
}

// Writes the note and waits for the master's answer: off the measured path.
void writeNote(waitertest::OrderScreenFixture &f) {
    [[maybe_unused]] const bool written = zelvotest::waitForEnd(uitest::start(f.screen->_syncItemsToMaster()), 2000);
}

void BM_DishTapToLine(benchmark::State &state) {
    waitertest::OrderScreenFixture &f = screen();
    f.screen->cataloguePane()->setSearchQuery(QString());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    WaiterDishGrid *grid = f.screen->cataloguePane()->grid();
    const qint64 dishId = grid->shownProductIds().value(5);
    int round = 0;
    for (auto _ : state) {
        QWidget *card = grid->cardFor(dishId);
        if (!card) {
            state.SkipWithError("the dish card is not on screen");
            break;
        }
        const int linesBefore = int(f.screen->items().size());
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, card->height() - 20));
        // The line is on the note and the panel has painted it.
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(linesBefore);
        if (++round % 20 == 0) {
            state.PauseTiming();
            writeNote(f);
            state.ResumeTiming();
        }
    }
    state.counters["note_lines"] = double(f.screen->items().size());
}

void BM_SearchKeystroke(benchmark::State &state) {
    waitertest::OrderScreenFixture &f = screen();
    auto *field = f.window.findChild<QLineEdit *>(QStringLiteral("menu_search_field"));
    if (!field) {
        state.SkipWithError("no search field");
        return;
    }
    field->setFocus();
    // Each keystroke changes which dishes show: "h" narrows the whole menu to
    // a fifth (Harira, Thé), and the backspace after it widens it again.
    f.screen->cataloguePane()->setSearchQuery(QString());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    bool typed = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!typed)
            QTest::keyClick(field, Qt::Key_H);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        // The refiltered grid has repainted.
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        typed = !typed;
    }
    state.counters["shown"] = double(f.screen->cataloguePane()->filteredProducts().size());
}

// A tap that opens a sheet, until the sheet is up and has painted; the sheet
// is dismissed between the rounds. Returns the sheet seen last, for counters.
template <typename Sheet>
Sheet *timeSheetOpening(benchmark::State &state, waitertest::OrderScreenFixture &f, QWidget *trigger) {
    Sheet *seen = nullptr;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(trigger, Qt::LeftButton, {}, trigger->rect().center());
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        auto *sheet = qobject_cast<Sheet *>(f.host->topLayer());
        if (!sheet) {
            state.SkipWithError("the sheet did not open");
            break;
        }
        seen = sheet;
        state.PauseTiming();
        sheet->dismiss();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    return seen;
}

// The reference: any sheet of the screen costs at least this (the kit's
// frame and the repaint of the screen under its scrim).
void BM_ModifierSheetTapToShown(benchmark::State &state) {
    waitertest::OrderScreenFixture &f = screen();
    f.screen->cataloguePane()->setSearchQuery(QString());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    const qint64 dishId = f.screen->cataloguePane()->grid()->shownProductIds().value(5);
    QWidget *options = f.key(QStringLiteral("dish_options_btn_%1").arg(dishId));
    if (!options) {
        state.SkipWithError("no options button");
        return;
    }
    timeSheetOpening<WaiterModifierSheet>(state, f, options);
}

void BM_ComboTapToPicker(benchmark::State &state) {
    waitertest::OrderScreenFixture &f = screen();
    QWidget *card = f.key(QStringLiteral("waiter_combo_card_formule-carte"));
    if (!card) {
        state.SkipWithError("no set-menu card");
        return;
    }
    WaiterComboPickerSheet *picker = timeSheetOpening<WaiterComboPickerSheet>(state, f, card);
    state.counters["offered"] = picker ? double(picker->selection().offered().first().size()) : 0;
}

BENCHMARK(BM_DishTapToLine)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);
BENCHMARK(BM_ModifierSheetTapToShown)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_ComboTapToPicker)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(60);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ZelvoUiSetup::prepareApplication();
    zelvobench::SummaryReporter reporter;
    if (!zelvobench::runBenchmarks(argc, argv, reporter)) return 1;
    theScreen.reset();
    const auto at = [&](const char *name) { return reporter.nanos(name); };
    std::printf("\nOrder screen, %d products in %d categories, %d-line note, 1280 x 800 offscreen\n", kProducts,
                kCategories, kNoteLines);
    std::printf("%-40s %12s %10s\n", "figure", "time", "target");
    if (at("BM_DishTapToLine") > 0)
        std::printf("%-40s %9.3f ms %10s\n", "dish tap to line shown", at("BM_DishTapToLine") / 1e6, "<= 2 ms");
    if (at("BM_SearchKeystroke") > 0)
        std::printf("%-40s %9.3f ms %10s\n", "search keystroke to refiltered menu", at("BM_SearchKeystroke") / 1e6,
                    "<= 8 ms");
    if (at("BM_ModifierSheetTapToShown") > 0)
        std::printf("%-40s %9.3f ms %10s\n", "dish options tapped to sheet shown", at("BM_ModifierSheetTapToShown") / 1e6,
                    "(reference)");
    if (at("BM_ComboTapToPicker") > 0) {
        std::printf("%-40s %9.3f ms %10s\n", "set menu tapped to picker shown", at("BM_ComboTapToPicker") / 1e6,
                    "<= 30 ms");
        if (at("BM_ModifierSheetTapToShown") > 0)
            std::printf("%-40s %9.2f x\n", "picker / modifier sheet",
                        at("BM_ComboTapToPicker") / at("BM_ModifierSheetTapToShown"));
    }
    benchmark::Shutdown();
    return 0;
}
