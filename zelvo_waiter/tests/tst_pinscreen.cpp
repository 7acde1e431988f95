// The PIN screen driven as a waiter does: pad, keyboard, dots, errors, the
// login under way, the two layouts and the network button.
#include "PinScreenFixture.h"
#include "ZelvoButton.h"

#include <QTest>

using namespace waitertest;

// Drives the PIN screen through pad taps and key events, then reads the outcome from the dots, the
// error text, the session and the login the fake master received. Each test builds its own
// fixture, so no PIN or login carries over. Where cues are checked, the recorder is created before
// the fixture. Cues and answers can arrive on a later turn, so expected ones are awaited, and
// queued calls are run before a test claims that nothing happened.
class TestPinScreen : public QObject {
    Q_OBJECT
private slots:
    void padEntersDigits() {
        ScopedCueRecorder cues;
        PinScreenFixture f;
        QVERIFY(f.linked);
        for (const char *k : {"pin_key_1", "pin_key_2", "pin_key_3", "pin_key_4", "pin_key_0"}) f.tap(k);
        QCOMPARE(f.dots()->filledCount(), 5);
        // The row of dots grows with the PIN: five digits give five dots, and one erase brings it
        // back to four.
        QCOMPARE(f.dots()->dotCount(), 5);
        QCOMPARE(cues.steps().count("selectionHaptic"), 5);
        // The five digit cues are dropped here so that the whole list can be compared with the
        // single click of the erase.
        cues.clear();
        f.tap("pin_key_backspace");
        QCOMPARE(f.dots()->filledCount(), 4);
        QCOMPARE(f.dots()->dotCount(), 4);
        QTRY_COMPARE(cues.steps(), QStringList{"click"});
        // Four digits are the shortest PIN that can be sent, so the button is still enabled after
        // the erase.
        QVERIFY(f.key("waiter_pin_submit_btn")->isEnabled());
        f.tap("pin_key_clear");
        QCOMPARE(f.dots()->filledCount(), 0);
        QVERIFY(!f.key("waiter_pin_submit_btn")->isEnabled());
        // Clear and erase on an empty PIN: nothing, not even a sound.
        cues.clear();
        f.tap("pin_key_clear");
        f.tap("pin_key_backspace");
        // A cue still waiting in the queue would be missed by the check below, so the queue is run
        // first.
        zelvotest::runQueuedCalls();
        QVERIFY(cues.steps().isEmpty());
    }

    void padSubmitsThePin() {
        PinScreenFixture f;
        QVERIFY(f.linked);
        for (const char *k : {"pin_key_9", "pin_key_8", "pin_key_7", "pin_key_6"}) f.tap(k);
        f.tap("waiter_pin_submit_btn");
        // The login is answered over the network on a later turn. The PIN and the name are read
        // only after it has succeeded.
        QTRY_VERIFY(f.session->isAuthenticated());
        QCOMPARE(f.pinSent(), QStringLiteral("9876"));
        QCOMPARE(f.session->waiterName(), std::optional<QString>("Amina Benali"));
    }

    void keyboardKeepsEightDigits() {
        ScopedCueRecorder cues;
        PinScreenFixture f;
        QVERIFY(f.linked);
        // The ninth digit is dropped and does not push out an earlier one: 123456789 stays
        // 12345678, as the login below shows.
        QTest::keyClicks(f.screen, QStringLiteral("123456789"));
        QCOMPARE(f.dots()->filledCount(), 8);
        QCOMPARE(f.dots()->dotCount(), 8);
        QTRY_COMPARE(cues.steps().count("selectionHaptic"), 8); // the ninth plays nothing
        QTest::keyClick(f.screen, Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(f.dots()->filledCount(), 8);
        // Key_Enter is the keypad's key and Key_Return the main keyboard's. Both must submit, and
        // other tests here use Key_Return.
        QTest::keyClick(f.screen, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(f.session->isAuthenticated());
        QCOMPARE(f.pinSent(), QStringLiteral("12345678"));
        QCOMPARE(f.loginsSent(), 1);
    }

    void onlyAsciiDigitsCount() {
        PinScreenFixture f;
        // Arabic-Indic digits, letters and a digit with Ctrl are not PIN digits.
        QTest::sendKeyEvent(QTest::Press, f.screen, Qt::Key_unknown, QString(QChar(0x0663)), Qt::NoModifier);
        QTest::keyClick(f.screen, Qt::Key_A);
        QTest::keyClick(f.screen, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(f.dots()->filledCount(), 0);
        // A keypad digit carries a modifier too, yet it counts, unlike the one with Ctrl. It also
        // proves that the screen was receiving keys, so the zero above means refusal.
        QTest::keyClick(f.screen, Qt::Key_7, Qt::KeypadModifier);
        QCOMPARE(f.dots()->filledCount(), 1);
    }

    void enterWithThreeDigits() {
        PinScreenFixture f;
        QTest::keyClicks(f.screen, QStringLiteral("123"));
        QVERIFY(!f.key("waiter_pin_submit_btn")->isEnabled());
        // Return does not go through the disabled button, so the key path needs its own length
        // check. It answers with a message where the button just stays disabled.
        QTest::keyClick(f.screen, Qt::Key_Return);
        QVERIFY(f.errorShown());
        QCOMPARE(f.errorText(), QStringLiteral("Saisissez un code PIN entre 4 et 8 chiffres."));
        // A login would be under way at once.
        QVERIFY(!f.screen->isSubmitting());
        zelvotest::runQueuedCalls();
        // Both sides are counted: a request may have left the client without having reached the
        // master yet.
        QCOMPARE(fakemaster::requestsInFlight(f.client), 0);
        QCOMPARE(f.loginsSent(), 0);
        QCOMPARE(f.dots()->filledCount(), 3); // the digits stay
        QVERIFY(f.dots()->showsError());
        // Escape empties them and clears the error.
        QTest::keyClick(f.screen, Qt::Key_Escape);
        QCOMPARE(f.dots()->filledCount(), 0);
        QVERIFY(!f.errorShown());
    }

    void escapeOnEmptyDoesNothing() {
        ScopedCueRecorder cues;
        PinScreenFixture f;
        QTest::keyClick(f.screen, Qt::Key_Escape);
        QTest::keyClick(f.screen, Qt::Key_Backspace);
        // As with the pad, queued cues are run first so that the silence is real.
        zelvotest::runQueuedCalls();
        QVERIFY(cues.steps().isEmpty());
        QCOMPARE(f.dots()->filledCount(), 0);
    }

    // The master holds its answer to the PIN until the test releases it:
    // every key and tap meanwhile is swallowed, and nothing is sent twice.
    void keysAreSwallowedWhileLoggingIn() {
        ScopedCueRecorder cues;
        PinScreenFixture f;
        QVERIFY(f.linked);
        // The silence must be set before Return, or the login would get the normal answer at once.
        f.master.on("POST", waiterAuthPath()).silence();
        QTest::keyClicks(f.screen, QStringLiteral("2468"));
        QTest::keyClick(f.screen, Qt::Key_Return);
        QVERIFY(f.screen->isSubmitting());
        auto *submit = qobject_cast<ZelvoBusyButton *>(f.key("waiter_pin_submit_btn"));
        QVERIFY(submit->isBusy() && !submit->isEnabled());
        QTRY_COMPARE(f.master.heldCount(), 1);
        // All four digit cues must be in before the list is cleared. A late one would land in the
        // emptied list and fail the check that the swallowed keys are silent.
        QTRY_COMPARE(cues.steps().count("selectionHaptic"), 4);
        cues.clear();
        // Were these keys taken, the count would go from 4 to 6, 5 and 0, then to 1 with the pad's
        // 5.
        QTest::keyClicks(f.screen, QStringLiteral("13"));
        QTest::keyClick(f.screen, Qt::Key_Backspace);
        QTest::keyClick(f.screen, Qt::Key_Escape);
        QTest::keyClick(f.screen, Qt::Key_Return);
        f.tap("pin_key_5");
        f.tap("waiter_pin_submit_btn");
        QCOMPARE(f.dots()->filledCount(), 4);
        // Only the held login is under way.
        zelvotest::runQueuedCalls();
        QCOMPARE(fakemaster::requestsInFlight(f.client), 1);
        QCOMPARE(f.loginsSent(), 1);
        QCOMPARE(f.pinSent(), QStringLiteral("2468"));
        QVERIFY(f.screen->isSubmitting());
        QVERIFY(cues.steps().isEmpty());

        // Refused: the alert, the master's text, an empty PIN with four empty dots in a danger frame.
        QVERIFY(f.master.answerHeld(
            FakeReply::json(200, loginRefused(QStringLiteral("Code PIN inconnu sur la caisse.")))));
        QTRY_VERIFY(!f.screen->isSubmitting());
        QTRY_COMPARE(cues.steps(), QStringList{"alert"});
        QCOMPARE(f.errorText(), QStringLiteral("Code PIN inconnu sur la caisse."));
        QCOMPARE(f.dots()->filledCount(), 0);
        QCOMPARE(f.dots()->dotCount(), 4);
        QVERIFY(f.dots()->showsError());
        QVERIFY(!submit->isBusy());
        QVERIFY(!f.session->isAuthenticated());
        // A digit clears the message.
        f.tap("pin_key_1");
        QVERIFY(!f.errorShown());
        QVERIFY(!f.dots()->showsError());
    }

    // The master refuses a PIN: the banner with its text (or the session's
    // own when the master gives none), the alert cue, no waiter; the next PIN
    // is taken again.
    void refusedPinShowsTheBanner_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("banner");
        QTest::newRow("master's text") << 200 << loginRefused(QStringLiteral("PIN inconnu")) << "PIN inconnu";
        QTest::newRow("no text") << 200 << QJsonObject{{"success", false}}
                                 << "Code PIN invalide. Vérifiez votre identifiant serveur.";
        QTest::newRow("error status")
            << 403 << QJsonObject{{"error_code", "WRONG_PIN"}, {"error", "PIN refusé"}} << "PIN refusé";
    }
    void refusedPinShowsTheBanner() {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, banner);
        ScopedCueRecorder cues;
        PinScreenFixture f;
        QVERIFY(f.linked);
        // The answers are used in order: the first login is refused with the row's answer, the
        // second accepted.
        f.master.on("POST", waiterAuthPath()).json(status, answer).json(200, loginAccepted());
        QTest::keyClicks(f.screen, QStringLiteral("5555"));
        cues.clear();
        QTest::keyClick(f.screen, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(f.errorShown());
        QVERIFY(!f.screen->isSubmitting());
        QCOMPARE(f.errorText(), banner);
        QTRY_COMPARE(cues.steps(), QStringList{"alert"});
        QVERIFY(!f.session->isAuthenticated());
        QCOMPARE(f.dots()->filledCount(), 0);
        // A refusal concerns the PIN and not the link: even the 403 row leaves the client
        // connected.
        QCOMPARE(f.client.connectionState(), SatelliteConnectionState::connected);
        for (const char *k : {"pin_key_1", "pin_key_2", "pin_key_3", "pin_key_4"}) f.tap(k);
        QVERIFY(!f.errorShown());
        f.tap("waiter_pin_submit_btn");
        QTRY_VERIFY(f.session->isAuthenticated());
        QCOMPARE(f.loginsSent(), 2);
        // The refused digits are gone for good: the second login carries 1234, not 55551234.
        QCOMPARE(f.pinSent(), QStringLiteral("1234"));
    }

    void layouts_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("padBeside");
        QTest::newRow("700 x 450") << QSize(700, 450) << true;
        QTest::newRow("700 x 900") << QSize(700, 900) << false;
        QTest::newRow("1280 x 800") << QSize(1280, 800) << false;
        QTest::newRow("420 x 800") << QSize(420, 800) << false;
        // As low as the first row but narrower, and the pad stays below the dots: the compact
        // layout needs enough width as well as a low height.
        QTest::newRow("639 x 450") << QSize(639, 450) << false;
    }
    void layouts() {
        QFETCH(QSize, size);
        QFETCH(bool, padBeside);
        PinScreenFixture f(size);
        // The geometry below means something only once the screen has taken the row's size.
        QTRY_COMPARE(f.screen->size(), size);
        QCOMPARE(f.screen->isCompact(), padBeside);
        QWidget *pad = f.key("waiter_pin_pad");
        QWidget *dots = f.dots();
        // Both rectangles are mapped into the screen's coordinates, since a widget's own position
        // is relative to its parent.
        const QRect padRect(pad->mapTo(f.screen, QPoint(0, 0)), pad->size());
        const QRect dotsRect(dots->mapTo(f.screen, QPoint(0, 0)), dots->size());
        if (padBeside) {
            QVERIFY(padRect.left() >= dotsRect.right());
        } else {
            QVERIFY(padRect.top() >= dotsRect.bottom());
        }
        // The compact layout shrinks the pad keys from 60 to 46 pixels and the submit button from
        // 54 to 46. The theme button keeps its 44 by 44 in both.
        QCOMPARE(f.key("pin_key_5")->height(), padBeside ? 46 : 60);
        QCOMPARE(f.key("waiter_pin_submit_btn")->height(), padBeside ? 46 : 54);
        QVERIFY(f.key("waiter_theme_toggle_btn")->size() == QSize(44, 44));
    }

    // At 400 pixels wide the button is a 44 pixel square and its tooltip carries the label; at 420
    // it is wider. The switch lies between these two widths.
    void networkButtonNarrowsToAnIcon() {
        PinScreenFixture narrow(QSize(400, 800));
        QCOMPARE(narrow.key("waiter_pin_network_btn")->size(), QSize(44, 44));
        QCOMPARE(narrow.key("waiter_pin_network_btn")->toolTip(), QStringLiteral("Réseau"));
        PinScreenFixture wide(QSize(420, 800));
        QVERIFY(wide.key("waiter_pin_network_btn")->width() > 44);
    }

    // The tooltip names the mode a tap would bring, not the current one: the light screen offers
    // night, the dark one day.
    void themeToggleShowsTheOtherMode() {
        PinScreenFixture f;
        QCOMPARE(f.key("waiter_theme_toggle_btn")->toolTip(), QStringLiteral("Mode Nuit (Salle)"));
        PinScreenFixture dark(QSize(1280, 800), true);
        QCOMPARE(dark.key("waiter_theme_toggle_btn")->toolTip(), QStringLiteral("Mode Jour (Terrasse)"));
    }
};

QTEST_MAIN(TestPinScreen)
#include "tst_pinscreen.moc"
