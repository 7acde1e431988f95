// Pictures of the table order screen for a person to look at (build/screens/,
// never committed): both themes, the two panes and the phone layout with its
// note sheet, the compact height, the sync banner and the modifier sheet.
#include "OrderScreenFixture.h"

#include "widgets/order/WaiterCataloguePane.h"

#include <QDir>
#include <QTest>

using namespace waitertest;

namespace {

// Takes the first open tab of orderSnapshot() and swaps its lines for four that look different: a
// plain one, a held one, one with a note and a modifier, and a comp with its reason. Qt's JSON
// types are values, so the edited tab must go back into the array and the array back into the
// snapshot, or the edits are lost.
QJsonObject richSnapshot() {
    QJsonObject snapshot = orderSnapshot();
    QJsonArray tabs = snapshot.value("open_order_tabs").toArray();
    QJsonObject tab = tabs.at(0).toObject();
    QJsonObject held = tabLine("l4", 3, "Salade niçoise", 1, 0, 12, "starter");
    held.insert("is_held", true);
    QJsonObject noted = tabLine("l5", 7, "Entrecôte", 2, 0, 31.5);
    noted.insert("note", "Sans sel · Bien chaud");
    // This field holds JSON as text inside a string, not a nested array, hence the escaped quotes.
    noted.insert("modifiers_json", "[{\"id\":\"m2\",\"group_id\":\"g1\",\"name\":\"À point\",\"price_delta\":1.5}]");
    QJsonObject comp = tabLine("l6", 2, "Thé à la menthe", 1, 1, 10, "drinks");
    comp.insert("is_comp", true);
    comp.insert("comp_reason", "Client fidèle");
    tab.insert("items", QJsonArray{tabLine("l1", 1, "Tajine", 3, 1, 20), held, noted, comp});
    tabs.replace(0, tab);
    snapshot.insert("open_order_tabs", tabs);
    return snapshot;
}

} // namespace

// Each row opens table t2 on a fresh fixture, brings the screen into the state named by extra,
// lets timers run and saves the window as a PNG. Nothing compares pixels: a wrong look still
// passes, and only a state that is not reached or a picture that cannot be saved fails.
class TestOrderScreenshots : public QObject {
    Q_OBJECT
private slots:
    // The row name becomes the file name, so it must be unique and valid as one. An extra that
    // matches no branch gives the plain screen.
    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("extra");
        QTest::newRow("order_light_wide") << QSize(1280, 800) << false << "";
        QTest::newRow("order_dark_wide") << QSize(1280, 800) << true << "";
        QTest::newRow("order_light_narrow") << QSize(400, 800) << false << "";
        QTest::newRow("order_dark_narrow_sheet") << QSize(400, 800) << true << "sheet";
        QTest::newRow("order_light_compact_sheet") << QSize(800, 450) << false << "sheet";
        QTest::newRow("order_light_banner") << QSize(1280, 800) << false << "banner";
        QTest::newRow("order_dark_modifier") << QSize(1280, 800) << true << "modifier";
        QTest::newRow("order_light_modifier_narrow") << QSize(400, 800) << false << "modifier";
        QTest::newRow("order_light_search") << QSize(1280, 800) << false << "search";
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, extra);
        OrderScreenFixture f("t2", size, dark, richSnapshot());
        QVERIFY(f.ready);
        if (extra == QLatin1String("sheet")) {
            f.tap("phone_open_check_btn");
            QTRY_VERIFY(f.key("waiter_phone_check_sheet"));
        } else if (extra == QLatin1String("banner")) {
            // The steps build on each other: the tab is set again with its own items, a dish is
            // tapped, and the back button then leads to the banner.
            f.tabs.setTab("t2", 9, f.tabs.tab("t2").items);
            f.tap("dish_card_2");
            f.tap("table_order_back_btn");
            QTRY_VERIFY(f.key("waiter_sync_error_banner"));
        } else if (extra == QLatin1String("modifier")) {
            f.tap("dish_card_7");
            // The option can be tapped only once the sheet is there, so its confirm button is
            // awaited first.
            QTRY_VERIFY(f.key("modifier_confirm_btn"));
            f.tap("modifier_opt_m2");
        } else if (extra == QLatin1String("search")) {
            f.screen->cataloguePane()->setSearchQuery(QStringLiteral("th"));
        }
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(120)));
        const QImage picture = f.window.grab().toImage();
        QVERIFY(!picture.isNull());
        // QImage::save() creates no directories. ZELVO_SCREENSHOT_DIR must be a string literal,
        // because the next line joins it to the file pattern at compile time.
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        QVERIFY(picture.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TestOrderScreenshots)
#include "tst_orderscreenshots.moc"
