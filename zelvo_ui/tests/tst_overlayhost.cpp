// The overlay host: page 0, pushed pages, sheets and dialogs with their typed
// results, closing everything on a lock, the message bar, the busy button.
#include "UiTestKit.h"
#include "ZelvoButton.h"
#include "ZelvoMessageBar.h"
#include "ZelvoMetrics.h"
#include "ZelvoOverlayHost.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using uitest::start;
using Kind = ZelvoOverlayHost::LayerKind;

namespace {

// A content that ends with its value when its button is clicked.
class ChoiceOverlay : public ZelvoOverlay {
public:
    // The value is part of the button's object name, so a test can find the button of one overlay
    // among several. The button's minimum height sets the height of the content: 120 fits in a
    // sheet, 2000 forces it to scroll.
    ChoiceOverlay(int value, int contentHeight = 120)
        : _value(value) {
        auto *column = new QVBoxLayout(this);
        auto *button = new QPushButton(QStringLiteral("Choisir"), this);
        button->setObjectName(QStringLiteral("choice_btn_%1").arg(value));
        button->setMinimumHeight(contentHeight);
        column->addWidget(button);
        // The result is an int, so only an opener that asked for an int receives it.
        connect(button, &QPushButton::clicked, this, [this] { finish(_value); });
    }
    // Counts the calls, so a test can see that a forced close announces itself exactly once to
    // each layer.
    void prepareForForcedClose() override { ++prepared; }
    int prepared = 0;

private:
    int _value;
};

// The window is declared first because the host is built as its child. Destroying the struct
// destroys the window, which deletes the host and the layers still open in it. The root label has
// no parent until it is handed to the host.
struct Window {
    QWidget window;
    ZelvoOverlayHost *host = new ZelvoOverlayHost(&window);
    QLabel *root = new QLabel(QStringLiteral("page 0"));

    Window() {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        host->setRootPage(root);
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        // Several tests send keys to the window's focus widget, so the window should be active
        // before they start.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

// Each test opens a layer through start() and keeps the pending answer in a run. The host changes
// its layers at once, but the opener resumes through the event loop, so layer counts can be
// compared directly while run.done() has to be waited for.
class TestOverlayHost : public QObject {
    Q_OBJECT
private slots:
    // Handles what closed windows and layers left in the event queue, so it does not run in the
    // middle of the next test.
    void cleanup() { uitest::drainEvents(); }

    void pushedPageReturnsItsResult() {
        Window w;
        auto *page = new ChoiceOverlay(7);
        auto run = start(w.host->pushPage<int>(page));
        QCOMPARE(w.host->layerCount(), 1);
        QCOMPARE(w.host->layerKind(page), Kind::page);
        QCOMPARE(page->geometry(), w.host->rect());
        QTest::mouseClick(uitest::byKey(&w.window, "choice_btn_7"), Qt::LeftButton);
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), std::optional<int>(7));
        QCOMPARE(w.host->layerCount(), 0);
        // The page leaves the layer count at once but its widgets are deleted later, hence the
        // wait.
        QTRY_VERIFY(!uitest::byKey(&w.window, "choice_btn_7"));
    }

    void popGivesNone() {
        Window w;
        auto run = start(w.host->pushPage<int>(new ChoiceOverlay(1)));
        QVERIFY(w.host->popPage());
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), std::nullopt);
        // With only page 0 left there is nothing to pop: the call answers false and page 0 stays.
        QVERIFY(!w.host->popPage());
    }

    void resultOfAnotherTypeIsNone() {
        Window w;
        auto *page = new ChoiceOverlay(1);
        auto run = start(w.host->pushPage<QString>(page));
        // The opener asked for a QString and the page ends with an int. The value is not converted
        // to "42"; the opener gets none, just as after a dismissal.
        page->finish(42);
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), std::nullopt);
    }

    void sheetIsAChildPanelWithHandle() {
        Window w;
        auto *sheet = new ChoiceOverlay(3);
        auto run = start(w.host->showSheet<int>(sheet));
        // The sheet is an ordinary child inside the same window and not a window of its own, so it
        // stays within the host's stacking order and goes away with it.
        QVERIFY(!sheet->isWindow());
        QCOMPARE(sheet->window(), &w.window);
        QWidget *panel = uitest::byKey(&w.window, "zelvo_sheet_panel");
        QWidget *handle = uitest::byKey(&w.window, "zelvo_sheet_handle");
        QVERIFY(panel && handle);
        QCOMPARE(panel->geometry().bottom(), w.host->rect().bottom());
        // The fraction is a ceiling, not a fixed height: short content gives a short panel, held
        // to the bottom edge of the host.
        QVERIFY(panel->height() < w.host->height() * ZelvoMetrics::sheetMaxHeightFraction);
        QVERIFY(panel->isAncestorOf(sheet));
        QTest::mouseClick(uitest::byKey(&w.window, "choice_btn_3"), Qt::LeftButton);
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), std::optional<int>(3));
    }

    void tallSheetStopsAt88PercentAndScrolls() {
        Window w;
        auto *sheet = new ChoiceOverlay(4, 2000);
        auto run = start(w.host->showSheet<int>(sheet));
        QWidget *panel = uitest::byKey(&w.window, "zelvo_sheet_panel");
        // With a host 600 high the panel stops at 528, and the rest of the 2000 pixel button is
        // reached by scrolling.
        QCOMPARE(panel->height(), int(w.host->height() * 0.88));
        auto *scroll = panel->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->verticalScrollBar()->maximum() > 0);
        sheet->dismiss();
        QTRY_VERIFY(run.done());
    }

    // A sheet may ask for its own share of the height, with a floor that
    // still never reaches past the host.
    void sheetHeightLimitOfItsOwn_data() {
        QTest::addColumn<int>("hostHeight");
        QTest::addColumn<int>("expected");
        // The share is taken first, then raised to the floor of 200, then cut to the host. 600
        // gives 540, above the floor. 210 gives 189, raised to 200. 150 gives 135, raised to 200
        // and cut back to 150.
        QTest::newRow("share") << 600 << 540;
        QTest::newRow("floor") << 210 << 200;
        QTest::newRow("host below the floor") << 150 << 150;
    }
    void sheetHeightLimitOfItsOwn() {
        QFETCH(int, hostHeight);
        Window w;
        w.window.resize(800, hostHeight);
        auto *sheet = new ChoiceOverlay(4, 2000);
        sheet->setSheetHeightLimit(0.9, 200);
        auto run = start(w.host->showSheet<int>(sheet));
        QWidget *panel = uitest::byKey(&w.window, "zelvo_sheet_panel");
        // The new window size reaches the host through its layout, so the panel is measured only
        // once the host has that height.
        QTRY_COMPARE(w.host->height(), hostHeight);
        QTEST(panel->height(), "expected");
        sheet->dismiss();
        QTRY_VERIFY(run.done());
    }

    void dismissGivesNone_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("tap on the scrim") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("drag the handle down") << 2;
    }
    void dismissGivesNone() {
        QFETCH(int, how);
        for (Kind kind : {Kind::sheet, Kind::dialog}) {
            // A dialog has no handle to drag, so this way of closing is tried on the sheet only.
            if (kind == Kind::dialog && how == 2) continue;
            Window w;
            auto *content = new ChoiceOverlay(5);
            auto run = kind == Kind::sheet ? start(w.host->showSheet<int>(content))
                                           : start(w.host->showDialog<int>(content));
            // Climbs from the content to the direct child of the host, because the panel and other
            // wrappers lie in between. That outermost widget holds the scrim. If the content is
            // not inside the host, the climb ends in null and the next check fails.
            QWidget *frame = content->parentWidget();
            while (frame && frame->parentWidget() != w.host) frame = frame->parentWidget();
            QVERIFY(frame);
            if (how == 0) {
                // A point near the top left corner lies outside the panel, which sits at the
                // bottom for a sheet and in the middle for a dialog.
                QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
            } else if (how == 1) {
                // Sent to the widget that has the focus, as a real key press would be, so Escape
                // has to work from inside the content.
                QTest::keyClick(w.window.focusWidget(), Qt::Key_Escape);
            } else {
                QWidget *handle = uitest::byKey(&w.window, "zelvo_sheet_handle");
                QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(20, 10));
                // Moves from y 10 to y 120 with the left button held, a pull of 110 pixels. No
                // release follows, so the move alone has to close the sheet. A move event names no
                // button of its own, only those held down.
                QMouseEvent move(QEvent::MouseMove, QPointF(20, 120), handle->mapToGlobal(QPointF(20, 120)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(handle, &move);
            }
            QTRY_VERIFY(run.done());
            QCOMPARE(run.value(), std::nullopt);
            QCOMPARE(w.host->layerCount(), 0);
        }
    }

    void notDismissibleSheetStays() {
        Window w;
        auto *sheet = new ChoiceOverlay(6);
        sheet->setDismissible(false);
        auto run = start(w.host->showSheet<int>(sheet));
        QTest::keyClick(w.window.focusWidget(), Qt::Key_Escape);
        // A dismissal ends the sheet inside the key press.
        QVERIFY(!sheet->isFinished());
        // Gives an opener that was wrongly resumed the chance to finish, so that the next check
        // means something.
        zelvotest::runQueuedCalls();
        QVERIFY(!run.done());
        // Only dismissal by the user is blocked; the content can still end itself with a result.
        sheet->finish(6);
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), std::optional<int>(6));
    }

    void dialogIsCentred() {
        Window w;
        auto run = start(w.host->showDialog<int>(new ChoiceOverlay(8)));
        QWidget *panel = uitest::byKey(&w.window, "zelvo_dialog_panel");
        QVERIFY(panel);
        // Centres are whole pixels, so an odd width within an even one may be off by one.
        QVERIFY(qAbs(panel->geometry().center().x() - w.host->rect().center().x()) <= 1);
        QVERIFY(panel->width() <= ZelvoMetrics::dialogMaxWidth);
        w.host->topLayer()->dismiss();
        QTRY_VERIFY(run.done());
    }

    void closeAllOnLockEndsEveryLayerWithNone() {
        Window w;
        auto *page = new ChoiceOverlay(1);
        auto *sheet = new ChoiceOverlay(2);
        QList<QString> order;
        auto pageRun = start(w.host->pushPage<int>(page));
        auto sheetRun = start(w.host->showSheet<int>(sheet));
        // Connected before the close, since the layers end inside closeAllAboveRoot() and a later
        // connection would miss them.
        connect(page, &ZelvoOverlay::finished, this, [&] { order << "page"; });
        connect(sheet, &ZelvoOverlay::finished, this, [&] { order << "sheet"; });
        w.host->closeAllAboveRoot();
        QCOMPARE(page->prepared, 1);
        QCOMPARE(sheet->prepared, 1);
        // The layers end from the top down, so a sheet is gone before the page beneath it.
        QCOMPARE(order, (QList<QString>{"sheet", "page"}));
        QCOMPARE(w.host->layerCount(), 0);
        QTRY_VERIFY(pageRun.done() && sheetRun.done());
        QCOMPARE(pageRun.value(), std::nullopt);
        QCOMPARE(sheetRun.value(), std::nullopt);
        QCOMPARE(w.host->rootPage(), w.root); // page 0 stays
    }

    void layerDestroyedWithoutResultResumesWithNone() {
        Window w;
        auto *page = new ChoiceOverlay(1);
        auto run = start(w.host->pushPage<int>(page));
        // Deleting skips both finish() and dismiss(), so the opener is resumed by the destruction
        // alone. Otherwise it would wait forever.
        delete page;
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), std::nullopt);
        // And a host that goes with a layer open resumes its opener too.
        auto *window = new Window;
        // On the heap so that it can be destroyed in mid test, while the run lives on to receive
        // the answer.
        auto late = start(window->host->showSheet<int>(new ChoiceOverlay(2)));
        delete window;
        QTRY_VERIFY(late.done());
        QCOMPARE(late.value(), std::nullopt);
    }

    void rootIsReplacedInPlace() {
        Window w;
        auto run = start(w.host->pushPage<int>(new ChoiceOverlay(1)));
        // The guarded pointer turns null once the label is deleted. setRootPage() does not update
        // w.root, which must not be used after the swap.
        QPointer<QLabel> old = w.root;
        auto *next = new QLabel(QStringLiteral("page 0 bis"));
        w.host->setRootPage(next);
        // The old page is hidden at once and deleted later by the event loop, so the two checks
        // differ in kind.
        QVERIFY(old->isHidden());
        QTRY_VERIFY(!old);
        QCOMPARE(w.host->rootPage(), next);
        QCOMPARE(w.host->layerCount(), 1); // the pushed page is left alone
        w.host->popPage();
        QTRY_VERIFY(run.done());
    }

    void messageBarReplacesAndDrops() {
        Window w;
        ZelvoOverlayColors colors;
        colors.message.background = QColor(0xFF1A2434);
        colors.message.border = QColor(0xFF364964);
        w.host->setColors(colors);
        ZelvoMessageBar *bar = w.host->messageBar();
        QSignalSpy dummy(bar, &QObject::destroyed);

        // The first argument is the screen that asks for the message. It decides whether the
        // message is still wanted, as the cases further down show.
        w.host->showMessage(w.root, QStringLiteral("Table ouverte"));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Table ouverte"));
        QVERIFY(!bar->isFailure());
        w.host->showMessage(w.root, QStringLiteral("Échec de l'envoi"), ZelvoMessageKind::failure);
        QCOMPARE(bar->text(), QStringLiteral("Échec de l'envoi"));
        QVERIFY(bar->isFailure());
        // Above every layer.
        auto run = start(w.host->showSheet<int>(new ChoiceOverlay(1)));
        w.host->showMessage(w.root, QStringLiteral("Au-dessus"));
        // The last child is painted on top. The sheet was opened after the bar was first shown, so
        // showing a message has to raise the bar again.
        QCOMPARE(w.host->children().last(), bar);

        // Asked for by a screen that has closed: dropped, the bar unchanged.
        auto *closed = new ChoiceOverlay(2);
        auto closedRun = start(w.host->pushPage<int>(closed));
        // The page has ended but no event loop has run since, so a message is refused because its
        // screen is finished, before that screen is deleted.
        closed->dismiss();
        w.host->showMessage(closed, QStringLiteral("Trop tard"));
        QCOMPARE(bar->text(), QStringLiteral("Au-dessus"));
        w.host->showMessage(nullptr, QStringLiteral("Personne"));
        QCOMPARE(bar->text(), QStringLiteral("Au-dessus"));

        // Gone after 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 5000);
        w.host->topLayer()->dismiss();
        QTRY_VERIFY(run.done() && closedRun.done());
    }

    void busyButton() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new ZelvoBusyButton(QStringLiteral("Valider"));
        layout->addWidget(button);
        window.resize(400, 200);
        window.show();
        QCOMPARE(button->height(), ZelvoMetrics::confirmButtonHeight);
        // The window is 400 wide, so 300 leaves room for the layout's margins and is still far
        // more than the text needs.
        QVERIFY(button->width() > 300); // full width
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        // While busy, both the mouse and the keyboard are ignored, and the ignored presses are not
        // kept: the count goes to 2 after the button is freed, not to 4.
        button->setBusy(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks.count(), 1);
        button->setBusy(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 2);
    }

    void standardButtonSizes() {
        // The buttons are never shown, so these sizes come from the widgets themselves and not
        // from a layout.
        ZelvoButton pill(QStringLiteral("Réseau"));
        QVERIFY(pill.sizeHint().height() >= ZelvoMetrics::minControlHeight);
        QVERIFY(pill.minimumHeight() >= ZelvoMetrics::minControlHeight);
        ZelvoButton icon;
        icon.setZelvoIcon(ZelvoIcon::settings);
        icon.setIconOnly(true);
        QCOMPARE(icon.sizeHint(), QSize(44, 44));
        // The minimum equals the hint, so a crowded layout cannot shrink the icon button below its
        // touch size.
        QCOMPARE(icon.minimumSize(), QSize(44, 44));
    }
};

QTEST_MAIN(TestOverlayHost)
#include "tst_overlayhost.moc"
