// Pictures of the note panel for a person to look at (build/screens/, never
// committed): a note of six lines and a leisure session at 340 x 720, the
// dense footer at 800 x 450, the phone order bar and the fire-course sheet,
// in both themes.
#include "UiTestKit.h"
#include "WaiterTestKit.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoUiSetup.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoClock.h"
#include "widgets/order/WaiterCheckPanel.h"
#include "widgets/order/WaiterFireCourseSheet.h"
#include "widgets/order/WaiterPhoneOrderBar.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The one instant behind all pictures: the session's start is counted back from it and the clock
// is pinned to it, so the time and amount shown do not change from run to run.
const QDateTime kNow(QDate(2025, 3, 14), QTime(21, 30));

CartItem line(qint64 id, const QString &label, double price, double quantity, CartItem::Args args) {
    return CartItem(Product(Product::Fields{.id = id, .label = label, .priceTtc = price}), quantity, args);
}

// One line for each look a row can have: fully sent, partly sent, held, offered, with options and
// a note, and a plain side dish. The quantities are tied to the 5 given to the phone bar further
// down, so change them together.
QList<CartItem> sampleLines() {
    QList<CartItem> lines;
    CartItem::Args sent;
    sent.sentToKitchenQty = 2;
    sent.course = CourseType::drinks;
    sent.lineId = "L1";
    lines << line(1, "Thé à la menthe", 15, 2, sent);
    CartItem::Args partly;
    partly.sentToKitchenQty = 1;
    partly.course = CourseType::starter;
    partly.lineId = "L2";
    // The long name shows what a row does with a label that cannot fit on one line at 340 wide.
    lines << line(2, "Briouates au fromage et aux herbes fraîches du jardin, sauce piquante", 38, 3, partly);
    CartItem::Args held;
    held.isHeld = true;
    held.course = CourseType::main;
    lines << line(3, "Tajine de poulet", 85, 1, held);
    CartItem::Args offered;
    offered.isComp = true;
    offered.compReason = "Anniversaire";
    offered.course = CourseType::dessert;
    offered.sentToKitchenQty = 1;
    lines << line(4, "Pastilla au lait", 42, 1, offered);
    CartItem::Args options;
    options.note = "Bien cuite, sans sel";
    options.selectedModifiers = {ProductModifier({.id = "m1", .name = "À point"}),
                                 ProductModifier({.id = "m2", .name = "Frites maison"}),
                                 ProductModifier({.id = "m3", .name = "Sauce poivre"})};
    lines << line(5, "Entrecôte grillée", 165, 1.5, options);
    CartItem::Args side;
    side.course = CourseType::side;
    lines << line(6, "Salade marocaine", 25, 1, side);
    return lines;
}

BilliardSession sampleSession() {
    BilliardSession::Args args;
    args.tableId = "t4";
    args.tableName = "B2";
    args.tableKind = TableKind::billiardPool;
    // 4850 seconds, so the clock stands at 1 h 20 min 50 s.
    args.startedAt = kNow.addSecs(-(3600 + 1250));
    return BilliardSession(args);
}

// Adds up the sample lines the way the panel expects them: rounded up per line they make 2 + 3 + 1
// + 1 + 2 + 1 = 10 articles. The session adds to the total but not to the article count.
CheckPanelView sampleView(bool withBilliard) {
    CheckPanelView v;
    v.tableName = "Terrasse 4";
    v.guestCount = 4;
    v.currencySymbol = "DH";
    v.canCollectPayment = true;
    v.items = sampleLines();
    for (const CartItem &item : v.items) {
        v.articleCount += int(std::ceil(item.quantity()));
        v.grandTotal += item.unitPriceDiscountedTtc() * item.quantity();
        v.hasHeldItems = v.hasHeldItems || item.isHeld();
        if (!item.isHeld()) v.unsentImmediateCount += int(std::ceil(item.unsentKitchenQty()));
    }
    if (withBilliard) {
        v.billiard = sampleSession();
        // Priced at kNow, the same instant the clock is pinned to, so the total agrees with the
        // amount on the session's line.
        v.grandTotal += v.billiard->calculateCurrentAmount(kNow);
    }
    return v;
}

} // namespace

class TestCheckPanelShots : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first picture is taken.
    void initTestCase() { ZelvoUiSetup::prepareApplication(); }

    // Eight pictures per theme, 16 in all. The row's name becomes the file's name, so it has to be
    // unique and fit for a file system; the what column picks the branch in screenshots.
    void screenshots_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        for (bool dark : {false, true}) {
            const QString theme = dark ? "dark" : "light";
            QTest::newRow(qPrintable("check_panel_" + theme)) << "panel" << QSize(340, 720) << dark;
            // Same content as the row above in a much taller window, to show lines that 720 would
            // leave out of sight.
            QTest::newRow(qPrintable("check_panel_all_lines_" + theme))
                << "panel" << QSize(340, 1500) << dark;
            QTest::newRow(qPrintable("check_panel_sending_" + theme)) << "sending" << QSize(340, 720) << dark;
            QTest::newRow(qPrintable("check_panel_empty_" + theme)) << "empty" << QSize(340, 720) << dark;
            QTest::newRow(qPrintable("check_dense_" + theme)) << "dense" << QSize(800, 450) << dark;
            QTest::newRow(qPrintable("phone_bar_" + theme)) << "bar" << QSize(420, 200) << dark;
            QTest::newRow(qPrintable("phone_bar_compact_" + theme))
                << "barCompact" << QSize(800, 160) << dark;
            QTest::newRow(qPrintable("fire_course_" + theme)) << "fire" << QSize(420, 800) << dark;
        }
    }
    void screenshots() {
        QFETCH(QString, what);
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // Pinned before any widget exists, so nothing reads the real time.
        ZelvoClock::Pin pin(kNow);
        QWidget window;
        ZelvoOverlayHost *host = waitertest::fillWithHost(window, dark);

        // Declared out here because the sheet opened near the end has to stay alive until the
        // picture is taken; it remains empty for the other pictures.
        std::optional<uitest::Started<std::optional<CourseType>>> sheet;
        if (what == "bar" || what == "barCompact") {
            auto *page = new QWidget;
            // A plain widget paints no background of its own, so the canvas colour set below would
            // not show without this.
            page->setAutoFillBackground(true);
            QPalette canvas = page->palette();
            canvas.setColor(QPalette::Window, WaiterPalette::value(WaiterPalette::Role::canvas, dark));
            page->setPalette(canvas);
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            column->addStretch(1);
            auto *bar = new WaiterPhoneOrderBar(page);
            const CheckPanelView v = sampleView(false);
            // The 5 equals what sampleView counts as unsent and not held: 2 briouates, 1.5
            // entrecôtes rounded up to 2, and 1 salad.
            bar->setView(v.articleCount, 5, v.grandTotal, v.currencySymbol, what == "barCompact");
            column->addWidget(bar);
            host->setRootPage(page);
        } else {
            auto *panel = new WaiterCheckPanel;
            // The dense picture leaves the session out. The fire picture also comes through here,
            // with the full panel as the page behind the sheet.
            CheckPanelView v = what == "empty" ? CheckPanelView{} : sampleView(what != "dense");
            if (what == "empty") {
                v.tableName = "T7";
                v.guestCount = 2;
                v.currencySymbol = "DH";
            }
            if (what == "sending") v.isSendingToKitchen = true;
            if (what == "dense") {
                v.compact = true;
                v.dense = true;
                v.inSheet = true;
                v.showCloseButton = true;
            }
            panel->setView(v);
            host->setRootPage(panel);
        }
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (what == "fire") {
            // Opened only once the window is exposed, over the page that is already in place.
            sheet = uitest::start(WaiterFireCourseSheet::show(host, "Terrasse 4", sampleLines()));
            QTRY_VERIFY(uitest::byKey(&window, "fire_course_sheet"));
        }
        // Gives pending timers 80 ms to run, so the picture is not taken halfway through a change.
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(80)));
        const QImage picture = window.grab().toImage();
        QVERIFY(!picture.isNull());
        // Saving a picture does not create folders, so the path is made first; mkpath also
        // succeeds when it already exists.
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        QVERIFY(picture.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
        if (sheet) {
            // Closes the sheet and waits for its answer, so that it does not remain open when the
            // window is destroyed.
            host->closeAllAboveRoot();
            QTRY_VERIFY(sheet->done());
        }
    }
};

QTEST_MAIN(TestCheckPanelShots)
#include "tst_checkpanelshots.moc"
