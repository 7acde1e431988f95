// The pairing screen's actions, driven through its real widgets offscreen,
// against the real link client and the fake master on 127.0.0.1.
#include "DebugCapture.h"
#include "DiscoveryPulseDot.h"
#include "PairingScreenFixture.h"
#include "ReducedMotion.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace pairingtest;
using State = SatelliteConnectionState;

namespace {

// These texts are compared whole with localError(), so a changed word, accent or full stop in the
// screen's message has to be repeated here or the refusing rows fail.
const QString kAddressMessage =
    QStringLiteral("Saisissez l'adresse IP locale de la caisse principale (ex. 192.168.1.42).");
const QString kPortMessage = QStringLiteral("Le port réseau doit être compris entre 1 et 65535.");
const QString kCodeMessage =
    QStringLiteral("Saisissez les 6 chiffres du code d'appairage affiché sur Zelvo POS.");
// Shown when the manual submit can't read the payload field. The paste button has a different
// wording for the same kind of text, spelled out in paste_data(), so the two must not be merged.
const QString kInvalidPayload = QStringLiteral(
    "Code de jumelage invalide. Collez le code JSON Zelvo, un lien zelvo://pair ou une adresse IP:Port.");

QString withPort(QString text, quint16 port) {
    return text.replace(QStringLiteral("%PORT%"), QString::number(port));
}

} // namespace

// Each private slot is one test, and a slot with the same name plus _data supplies its rows; Qt
// Test calls the test once per row. Every test builds its own PairingFixture on the stack, so rows
// share no screen, client or master. What does outlive a row is process-wide: the ReducedMotion
// singleton and the clipboard.
class TestPairingScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every row, including a failed one. That matters because a failing
    // QVERIFY or QCOMPARE returns from the test at once: pulseDot() could stop with animations
    // still disabled, and the rows after it would then run with that setting.
    void cleanup() {
        ReducedMotion::instance().setAnimationsDisabled(false);
        uitest::drainEvents();
    }

    // Which field the manual submit reads, and what reaches the master.
    void submitPrecedence_data() {
        // The type given to addColumn must be exactly the one its QFETCH names, and the values in
        // a row must follow the order of the columns. Qt Test checks the types only at run time,
        // so a mismatch compiles and then aborts the test.
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("code"); // written into the (closed) panel's field
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("ipAfter");
        QTest::addColumn<QString>("sentCode"); // empty: no code sent
        // A host:port in the ip field is split: the host stays there and the port goes to the port
        // field. It brings no code of its own, so 123456 stays unsent although it sits in the code
        // field. Compare with the last row, where a plain host does send the typed code.
        QTest::newRow("ip field holds host:port, typed code not sent")
            << QString() << "127.0.0.1:%PORT%"
            << "123456" << true << QString() << "127.0.0.1" << QString();
        QTest::newRow("payload field wins over ip field")
            << "127.0.0.1:%PORT%"
            << "10.9.9.9" << QString() << true << QString() << "127.0.0.1" << QString();
        // The payload's "pin" leaves as "pairing_code" in the request, with the code field empty,
        // so the 654321 that the master sees can only come from the JSON.
        QTest::newRow("payload code is sent")
            << R"({"ip":"127.0.0.1","port":%PORT%,"pin":"654321","store":"Chez Nous"})" << QString()
            << QString() << true << QString() << "127.0.0.1"
            << "654321";
        // The ip field holds a host that would work, with the right port beside it. A fallback to
        // it would therefore produce a request, and the zero count shows that an unreadable
        // payload stops the submit instead.
        QTest::newRow("unrecognised payload, ip field not tried")
            << "pas un code !"
            << "127.0.0.1" << QString() << false << kInvalidPayload << "127.0.0.1" << QString();
        // The brace makes the text look like the start of JSON, yet in the ip field it is judged
        // as a host: the expected message is the address one, not the one for an invalid payload.
        QTest::newRow("ip field with a brace is a refused host")
            << QString() << "{oops" << QString() << false << kAddressMessage << "{oops" << QString();
        // Put into a URL as it stands, the slash would end the host and the # would turn all that
        // follows into a fragment, so the request would go to another path than /api/mesh/auth.
        // The host has to be refused before a request is made.
        QTest::newRow("host that would change the path is never sent")
            << QString() << "127.0.0.1/evil#" << QString() << false << kAddressMessage << "127.0.0.1/evil#"
            << QString();
        // The %2F becomes a slash when the link is decoded, so the host is the one of the row
        // above reached by another way. It shows that the check has to work on the decoded host.
        // The ip field is not checked here, as ipAfter is empty.
        QTest::newRow("payload host refused by the url builder")
            << "zelvo://pair?ip=127.0.0.1%2Fevil&port=%PORT%" << QString() << QString() << false
            << kAddressMessage << QString() << QString();
        // The 6-digit rule belongs to the code panel, which is closed here. The main connect
        // button passes on "12" as it is and leaves the verdict to the master.
        QTest::newRow("plain host, typed code sent whatever its length")
            << QString() << "127.0.0.1"
            << "12" << true << QString() << "127.0.0.1"
            << "12";
    }
    void submitPrecedence() {
        QFETCH(QString, payload);
        QFETCH(QString, ip);
        QFETCH(QString, code);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        QFETCH(QString, ipAfter);
        QFETCH(QString, sentCode);
        PairingFixture f;
        QVERIFY(f.master.isListening());
        // The reply has to be set before the click, as the request may arrive as soon as events
        // are processed.
        f.master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        PairingFixture::type(f.payloadField(), withPort(payload, f.master.port()));
        PairingFixture::type(f.ipField(), withPort(ip, f.master.port()));
        PairingFixture::type(f.portField(), QString::number(f.master.port()));
        // Written with setText() rather than typed, since the panel holding this field is closed
        // at this point.
        f.codeField()->setText(code);
        f.click(QStringLiteral("zelvo_pairing_connect_btn"));
        if (sent) {
            QTRY_COMPARE(f.authRequests(), 1);
            // A missing JSON key reads as an empty string, so the rows with an empty sentCode pass
            // when the request carries no code.
            QCOMPARE(f.lastAuth().value("pairing_code").toString(), sentCode);
            QTRY_COMPARE(f.client->connectionState(), State::connected);
            QCOMPARE(f.portField()->text(), QString::number(f.master.port()));
        } else {
            // A refusal gives no event to wait for. The screen is left to settle first, so that a
            // request sent by mistake has a chance to be counted before the count is compared with
            // zero.
            f.settle();
            QCOMPARE(f.localError(), message);
            QCOMPARE(f.authRequests(), 0);
            QCOMPARE(f.client->connectionState(), State::disconnected);
        }
        // An empty ipAfter means "not checked", not "the field must be empty".
        if (!ipAfter.isEmpty()) QCOMPARE(f.ipField()->text(), ipAfter);
    }

    // The port field: an empty one means 8089, 1..65535 is accepted.
    void portBounds_data() {
        QTest::addColumn<QString>("port");
        // Zero can serve as the mark for a refusal because port 0 is itself out of range, so no
        // accepted row could need it.
        QTest::addColumn<int>("attempted"); // the port tried, 0: refused with the message
        QTest::newRow("empty gives 8089") << QString() << 8089;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("65536") << "65536" << 0;
        QTest::newRow("99999") << "99999" << 0;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("65535") << "65535" << 65535;
    }
    void portBounds() {
        QFETCH(QString, port);
        QFETCH(int, attempted);
        PairingFixture f;
        PairingFixture::type(f.ipField(), QStringLiteral("127.0.0.1"));
        PairingFixture::type(f.portField(), port);
        // This also covers the second way to submit: the port field's Enter has to do what the
        // connect button does.
        QTest::keyClick(f.portField(), Qt::Key_Return); // Enter in the port field submits
        if (attempted == 0) {
            f.settle();
            QCOMPARE(f.localError(), kPortMessage);
            // No master address in the client shows that the refusal came from the screen, before
            // the client was asked for anything.
            QCOMPARE(f.client->masterIp(), std::nullopt);
            return;
        }
        // Only the port handed to the client is checked, not whether the connection succeeds. The
        // rows therefore don't depend on something listening on 1, 8089 or 65535 of the machine
        // running them.
        QTRY_COMPARE(f.client->masterPort(), attempted);
        QCOMPARE(f.client->masterIp(), std::optional<QString>("127.0.0.1"));
        QVERIFY(f.idle());
        // A connection that fails is reported by the client's own notice; the local message is
        // kept for input the screen refuses, so it stays empty here.
        QCOMPARE(f.localError(), QString());
    }

    // User edits keep ASCII digits only; an edit with anything else is refused whole.
    void digitFields_data() {
        QTest::addColumn<QString>("fieldKey");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        const QString code = QStringLiteral("zelvo_pairing_pin_field");
        const QString port = QStringLiteral("zelvo_pairing_port_field");
        // The pasted text has 10 characters and still gives 6 digits, so length has to be judged
        // after the spaces are dropped. A plain maximum length of 6 on the line edit would cut it
        // to " 12 34" first and leave only 1234.
        QTest::newRow("code with spaces is cleaned") << code << QString() << " 12 34 56 "
                                                     << "123456";
        QTest::newRow("code with a dash is cleaned") << code << QString() << "123-456"
                                                     << "123456";
        // QChar::isDigit() is true for these characters and for the fullwidth ones below, so a
        // filter built on it would let them in. Only '0' to '9' may pass, and the 12 already there
        // must survive the refused paste.
        QTest::newRow("arabic-indic code is refused") << code << "12" << QString::fromUtf8("١٢٣٤") << "12";
        QTest::newRow("fullwidth digits are refused")
            << code << QString() << QString::fromUtf8("１２３") << "";
        // Refused rather than cut: keeping the first six digits would leave 123456, which looks
        // like a complete code although the user pasted something else.
        QTest::newRow("seven digits are refused whole") << code << QString() << "1234567"
                                                        << "";
        // Dropping just the letter would give 12345 out of "1" and "23a45". Letters are not
        // separators like the space and the dash, so the whole edit is undone and the "1" stays.
        QTest::newRow("letters are refused whole") << code << "1"
                                                   << "23a45"
                                                   << "1";
        QTest::newRow("port keeps digits") << port << QString() << "80 89"
                                           << "8089";
        // The paste goes after the 80 already present, so the edit would make eight digits. The
        // result is the earlier text, not a shortened one.
        QTest::newRow("port refuses six digits") << port << "80"
                                                 << "123456"
                                                 << "80";
        QTest::newRow("port refuses a sign") << port << QString() << "-80"
                                             << "80";
    }
    void digitFields() {
        QFETCH(QString, fieldKey);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        PairingFixture f;
        PairingTextField *field = f.field(fieldKey);
        QVERIFY(field);
        field->setText(before);
        // Puts the cursor at the end with nothing selected, so that paste() adds to the earlier
        // text instead of replacing it.
        field->end(false);
        QGuiApplication::clipboard()->setText(pasted);
        field->paste();
        QCOMPARE(field->text(), after);
        // Typed one by one: the refused keys leave no trace.
        if (fieldKey == QStringLiteral("zelvo_pairing_port_field")) {
            field->clear();
            // Each key is an edit of its own. The "a" is refused and leaves 8, then 0 gives 80,
            // the dash, the space and the "x" leave nothing, and 8 and 9 complete 8089. The
            // Backspace below then shows that deleting still passes the filter.
            QTest::keyClicks(field, QStringLiteral("8a0-8 9x"));
            QCOMPARE(field->text(), QStringLiteral("8089"));
            QTest::keyClick(field, Qt::Key_Backspace);
            QCOMPARE(field->text(), QStringLiteral("808"));
        }
    }

    // The code panel: it asks for exactly 6 digits, and the code never appears in a debug line.
    void codePanelDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("5 digits") << "12345" << false;
        QTest::newRow("6 digits") << "123456" << true;
    }
    void codePanelDigits() {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        // Declared before the fixture, so capture is already on while the screen, client and
        // master are being built, and is still on when they are destroyed.
        DebugCapture log;
        PairingFixture f;
        // The replies are used in order, one per request: the first attempt is told that a code is
        // needed, and the one carrying the code is accepted.
        f.master.on("POST", "/api/mesh/auth")
            .json(403, fakemaster::refusal(QStringLiteral("PAIRING_REQUIRED"),
                                           QStringLiteral("Code requis <b>ici</b>")))
            .json(200, fakemaster::authOk());
        PairingFixture::type(f.ipField(), QStringLiteral("127.0.0.1"));
        PairingFixture::type(f.portField(), QString::number(f.master.port()));
        f.click(QStringLiteral("zelvo_pairing_connect_btn"));
        QTRY_VERIFY(f.shown(QStringLiteral("zelvo_pairing_pin_panel")));
        QCOMPARE(f.client->connectionState(), State::pairingRequired);
        // The master's message is the panel's description, as plain text, and no client notice shows.
        auto *description = f.key<QLabel>(QStringLiteral("zelvo_pairing_pin_description"));
        QCOMPARE(description->text(), QStringLiteral("Code requis <b>ici</b>"));
        // QLabel's default format guesses from the content and would render the <b> as bold. Plain
        // text keeps what the master sends from being read as markup.
        QCOMPARE(description->textFormat(), Qt::PlainText);
        QVERIFY(!f.shown(QStringLiteral("zelvo_client_error_notice")));
        QCOMPARE(f.statusLabel(), QStringLiteral("Code d'appairage requis"));

        QTest::keyClicks(f.codeField(), typed);
        QTest::keyClick(f.codeField(), Qt::Key_Return);
        if (!sent) {
            f.settle();
            QCOMPARE(f.localError(), kCodeMessage);
            // A refused code leaves the focus in its field, so the user can go on typing. The
            // count of 1 below is the first attempt, which asked for the code; the short code
            // added none.
            QVERIFY(f.codeField()->hasFocus());
            QCOMPARE(f.authRequests(), 1);
            return;
        }
        QTRY_COMPARE(f.authRequests(), 2);
        QCOMPARE(f.lastAuth().value("pairing_code").toString(), typed);
        QTRY_COMPARE(f.client->connectionState(), State::connected);
        QCOMPARE(log.lineContaining(typed), QString());
        // Guards the check above: if nothing had been captured at all, the search for the code
        // would find nothing and pass without proving anything.
        QVERIFY(!DebugCapture::lines().isEmpty());
    }

    // The panel latches: a failed attempt after the code was asked keeps it until "Annuler", which
    // empties the code. "Annuler" while the client is in pairingRequired empties the code and the
    // message, and the panel stays.
    void cancelOfTheCodePanel() {
        PairingFixture f;
        // Three requests are expected, in this order: the connect that opens the panel, the code
        // sent from it, which fails with a 500, and the connect after the first "Annuler". The
        // last refusal has another reason than the first, and still has to bring the client to
        // pairingRequired.
        f.master.on("POST", "/api/mesh/auth")
            .json(403, fakemaster::refusal(QStringLiteral("PAIRING_REQUIRED")))
            .json(500, QJsonObject{})
            .json(403, fakemaster::refusal(QStringLiteral("INVALID_PAIRING_CODE")));
        PairingFixture::type(f.ipField(), QStringLiteral("127.0.0.1"));
        PairingFixture::type(f.portField(), QString::number(f.master.port()));
        f.click(QStringLiteral("zelvo_pairing_connect_btn"));
        QTRY_VERIFY(f.shown(QStringLiteral("zelvo_pairing_pin_panel")));
        QTest::keyClicks(f.codeField(), QStringLiteral("123456"));
        f.click(QStringLiteral("zelvo_pairing_pin_submit_btn"));
        QTRY_COMPARE(f.authRequests(), 2);
        QVERIFY(f.idle());
        // The 500 took the client out of pairingRequired, so it is now the screen's own memory
        // that keeps the panel open. This is the state in which "Annuler" can close it.
        QCOMPARE(f.client->connectionState(), State::disconnected);
        QVERIFY(f.shown(QStringLiteral("zelvo_pairing_pin_panel")));
        QVERIFY(f.shown(QStringLiteral("zelvo_client_error_notice")));
        f.click(QStringLiteral("zelvo_pairing_pin_cancel_btn"));
        f.settle();
        QVERIFY(!f.shown(QStringLiteral("zelvo_pairing_pin_panel")));
        QCOMPARE(f.codeField()->text(), QString());

        f.click(QStringLiteral("zelvo_pairing_connect_btn"));
        QTRY_COMPARE(f.client->connectionState(), State::pairingRequired);
        QTRY_VERIFY(f.shown(QStringLiteral("zelvo_pairing_pin_panel")));
        QTest::keyClicks(f.codeField(), QStringLiteral("123"));
        f.click(QStringLiteral("zelvo_pairing_pin_submit_btn"));
        f.settle();
        QCOMPARE(f.localError(), kCodeMessage);
        // The two connects and the full code make three; "123" is stopped by the screen and adds
        // none.
        QCOMPARE(f.authRequests(), 3);
        f.click(QStringLiteral("zelvo_pairing_pin_cancel_btn"));
        f.settle();
        QCOMPARE(f.codeField()->text(), QString());
        QVERIFY(!f.shown(QStringLiteral("zelvo_local_error_notice")));
        // The client is still in pairingRequired, so the panel is still needed: here "Annuler"
        // clears its content only, unlike the first time, when the client was disconnected.
        QVERIFY(f.shown(QStringLiteral("zelvo_pairing_pin_panel")));
    }

    // A discovered master's card, with and without a code asked.
    void discoveredCard_data() {
        QTest::addColumn<bool>("asksCode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("asks a code, none typed: the panel") << true << QString() << false;
        // The panel opens when the master asks for a code and the field does not hold six digits.
        // With 12345 it opens, with 123456 the click connects directly, and a master that asks for
        // none is contacted whatever the field holds.
        QTest::newRow("asks a code, 5 typed: the panel") << true << "12345" << false;
        QTest::newRow("asks a code, 6 typed: sent at once") << true << "123456" << true;
        QTest::newRow("asks none, 6 typed: still sent") << false << "123456" << true;
        QTest::newRow("asks none, none typed") << false << QString() << true;
    }
    void discoveredCard() {
        QFETCH(bool, asksCode);
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        PairingFixture f;
        f.master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        QVERIFY(f.shown(QStringLiteral("zelvo_empty_discovery_card")));
        QVERIFY(f.announce(
            fakemaster::announcement(f.master.port(), QStringLiteral("Le <i>Zinc</i>"), asksCode)));
        QTRY_VERIFY(f.card(QStringLiteral("127.0.0.1"), f.master.port()));
        QVERIFY(!f.shown(QStringLiteral("zelvo_empty_discovery_card")));
        // Filled before the click because the card decides from the field's content at that
        // moment.
        f.codeField()->setText(typed);
        QTest::mouseClick(f.card(QStringLiteral("127.0.0.1"), f.master.port()), Qt::LeftButton);
        f.settle();
        // Nothing was typed in the ip field, so its text comes from the card. Both fields are
        // filled in every row, including those where the click only opens the panel.
        QCOMPARE(f.ipField()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(f.portField()->text(), QString::number(f.master.port()));
        if (!sent) {
            QVERIFY(f.shown(QStringLiteral("zelvo_pairing_pin_panel")));
            QCOMPARE(f.textOf(QStringLiteral("zelvo_pairing_pin_title")),
                     QStringLiteral("Appairage sécurisé · Le <i>Zinc</i>"));
            QVERIFY(f.codeField()->hasFocus());
            // A connect takes the link at once: nothing is under way.
            QVERIFY(!f.screen->isBusy());
            QCOMPARE(fakemaster::requestsInFlight(*f.client), 0);
            QCOMPARE(f.authRequests(), 0);
            return;
        }
        QTRY_COMPARE(f.authRequests(), 1);
        QCOMPARE(f.lastAuth().value("pairing_code").toString(), typed);
        QTRY_COMPARE(f.client->connectionState(), State::connected);
    }

    // The card works from the keyboard: focus, then Enter or Space; while busy it runs nothing.
    void cardFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void cardFromTheKeyboard() {
        QFETCH(int, key);
        PairingFixture f;
        // The delay keeps the attempt running long enough to see the busy state and to press the
        // card again during it; an immediate reply could end it before the checks below.
        f.master.on("POST", "/api/mesh/auth").delay(300).json(200, fakemaster::authOk());
        QVERIFY(f.announce(fakemaster::announcement(f.master.port(), QStringLiteral("Bistro"))));
        QTRY_VERIFY(f.card(QStringLiteral("127.0.0.1"), f.master.port()));
        FocusableMasterCard *card = f.card(QStringLiteral("127.0.0.1"), f.master.port());
        card->setFocus(Qt::TabFocusReason);
        QVERIFY(card->isFocused());
        QCOMPARE(card->targetBorderWidth(), 2.4);
        QTest::keyClick(card, Qt::Key(key));
        QTRY_VERIFY(f.screen->isBusy());
        QTRY_VERIFY(card->isBusy());
        // While busy the card also leaves the focus chain. The key and the click that follow are
        // sent to it directly all the same, so the final count of 1 shows that the card ignores
        // them, not just that it can't be reached.
        QCOMPARE(card->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(card, Qt::Key(key));
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_COMPARE(f.client->connectionState(), State::connected);
        QCOMPARE(f.authRequests(), 1);
    }

    // While an attempt runs, Enter and the buttons start nothing; the connect button says so.
    void busyStartsNothing() {
        PairingFixture f;
        // The delay leaves time for the checks made during the attempt. The failure at the end
        // matters too: the screen stays usable, so the button's return to its normal text can be
        // seen.
        f.master.on("POST", "/api/mesh/auth").delay(400).json(500, QJsonObject{});
        PairingFixture::type(f.ipField(), QStringLiteral("127.0.0.1"));
        PairingFixture::type(f.portField(), QString::number(f.master.port()));
        QTest::keyClick(f.portField(), Qt::Key_Return);
        QTRY_VERIFY(f.screen->isBusy());
        f.settle();
        auto *connect = f.key<PairingButton>(QStringLiteral("zelvo_pairing_connect_btn"));
        QCOMPARE(connect->text(), QStringLiteral("Connexion en cours…"));
        QVERIFY(connect->isSpinning());
        QVERIFY(!connect->isEnabled());
        // The names stay plain C strings because QVERIFY2 takes one as its message, so a failure
        // tells which button was still enabled.
        for (const char *name : {"zelvo_subnet_scan_btn", "zelvo_demo_mode_btn",
                                 "zelvo_paste_pairing_code_btn", "zelvo_refresh_discovery_btn"})
            QVERIFY2(!f.key(QString::fromLatin1(name))->isEnabled(), name);
        // Enter reaches the submit without passing through the disabled button, so it needs a
        // check of its own, in both fields.
        QTest::keyClick(f.portField(), Qt::Key_Return);
        QTest::keyClick(f.payloadField(), Qt::Key_Return);
        QVERIFY(f.idle());
        QCOMPARE(f.authRequests(), 1);
        QCOMPARE(connect->text(), QStringLiteral("Connecter à la caisse"));
        QVERIFY(connect->isEnabled());
        // The client's failure shows in its notice; the typed texts are still there.
        QVERIFY(f.shown(QStringLiteral("zelvo_client_error_notice")));
        QCOMPARE(f.ipField()->text(), QStringLiteral("127.0.0.1"));
    }

    // Paste: an empty clipboard, an unrecognised text, a payload (which fills the fields and sends nothing).
    void paste_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("payloadAfter");
        QTest::addColumn<QString>("ipAfter");
        QTest::addColumn<QString>("portAfter");
        // Three spaces rather than nothing: a clipboard with only blanks counts as empty, and the
        // payload field keeps "typed". The 8089 is what the port field holds from the start, as
        // this test never writes to it.
        QTest::newRow("empty") << "   " << QStringLiteral("Le presse-papiers est vide.") << "typed"
                               << "10.0.0.9"
                               << "8089";
        // The unrecognised text still lands in the payload field, where the user can correct it,
        // while the ip and port fields keep their values.
        QTest::newRow("unrecognised")
            << "bonjour tout le monde"
            << QStringLiteral(
                   "Format de code de jumelage non reconnu. Collez le JSON Zelvo ou une adresse IP:Port.")
            << "bonjour tout le monde"
            << "10.0.0.9"
            << "8089";
        // The link fills all the fields at once: the raw text goes to the payload field, and its
        // parts to the ip, port and code fields. The store name is decoded, so "Chez%20Nous" is
        // expected as "Chez Nous" in the target label.
        QTest::newRow("link with code and store")
            << "zelvo://pair?ip=127.0.0.1&port=9001&pin=246810&store=Chez%20Nous" << QString()
            << "zelvo://pair?ip=127.0.0.1&port=9001&pin=246810&store=Chez%20Nous"
            << "127.0.0.1"
            << "9001";
    }
    void paste() {
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        QFETCH(QString, payloadAfter);
        QFETCH(QString, ipAfter);
        QFETCH(QString, portAfter);
        PairingFixture f;
        PairingFixture::type(f.payloadField(), QStringLiteral("typed"));
        PairingFixture::type(f.ipField(), QStringLiteral("10.0.0.9"));
        QGuiApplication::clipboard()->setText(clipboard);
        f.click(QStringLiteral("zelvo_paste_pairing_code_btn"));
        f.settle();
        QCOMPARE(f.localError(), message);
        QCOMPARE(f.payloadField()->text(), payloadAfter);
        QCOMPARE(f.ipField()->text(), ipAfter);
        QCOMPARE(f.portField()->text(), portAfter);
        QCOMPARE(f.authRequests(), 0);
        if (message.isEmpty()) {
            QCOMPARE(f.codeField()->text(), QStringLiteral("246810"));
            QCOMPARE(f.screen->targetLabel(), std::optional<QString>("Chez Nous"));
        }
    }

    // The subnet scan on 127.0.0.0/24: its texts for 0, 1 and 2 masters.
    void scanTexts_data() {
        QTest::addColumn<int>("masters");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0
                              << QStringLiteral(
                                     "Aucune caisse détectée sur ce sous-réseau. Saisissez son IP ou "
                                     "collez le code de jumelage.");
        QTest::newRow("one") << 1 << QStringLiteral("1 caisse détectée sur le réseau LAN.");
        QTest::newRow("two") << 2 << QStringLiteral("2 caisses détectées sur le réseau LAN.");
    }
    void scanTexts() {
        QFETCH(int, masters);
        QFETCH(QString, text);
        FakeMaster first;
        FakeMaster second;
        // Read while the first master is still listening. The row with no master stops it below,
        // and the scan still needs a port to probe.
        const quint16 port = first.port();
        // Each answers with an address the scan does not trust: the probed host is kept.
        QJsonObject healthA = fakemaster::healthAnswer(port, QStringLiteral("Salle A"));
        healthA.insert(QStringLiteral("ip"), QStringLiteral("0.0.0.0"));
        QJsonObject healthB = fakemaster::healthAnswer(port, QStringLiteral("Salle B"));
        healthB.insert(QStringLiteral("ip"), QStringLiteral("0.0.0.0"));
        first.on("GET", "/api/health").json(200, healthA);
        second.on("GET", "/api/health").json(200, healthB);
        if (masters < 2) second.stop();
        if (masters == 2) QVERIFY(second.listenOn(QHostAddress(QStringLiteral("127.0.0.2")), port));
        if (masters == 0) first.stop();
        PairingFixture f(QSize(1280, 800), port);
        f.click(QStringLiteral("zelvo_subnet_scan_btn"));
        f.settle();
        auto *scan = f.key<PairingButton>(QStringLiteral("zelvo_subnet_scan_btn"));
        QVERIFY(f.client->isScanningSubnet());
        QCOMPARE(scan->text(), QStringLiteral("Scan LAN (/24)…"));
        QVERIFY(!scan->isEnabled());
        QCOMPARE(f.textOf(QStringLiteral("zelvo_scan_status")),
                 QStringLiteral("Analyse du sous-réseau LAN (/24) en cours…"));
        // The default wait of the QTRY macros is 5 seconds, which may be too short for a scan that
        // has to go through a whole /24.
        QTRY_COMPARE_WITH_TIMEOUT(f.textOf(QStringLiteral("zelvo_scan_status")), text, 30000);
        QCOMPARE(scan->text(), QStringLiteral("Scan réseau LAN (/24)"));
        QVERIFY(scan->isEnabled());
        QCOMPARE(int(f.client->discoveredMasters().size()), masters);
        if (masters >= 1) QVERIFY(f.card(QStringLiteral("127.0.0.1"), port));
        if (masters == 2) QVERIFY(f.card(QStringLiteral("127.0.0.2"), port));
    }

    // The revoked banner replaces the client's notice; its two buttons recover.
    void revokedBanner_data() {
        QTest::addColumn<bool>("retry");
        QTest::newRow("Réessayer") << true;
        QTest::newRow("Changer de caisse") << false;
    }
    void revokedBanner() {
        QFETCH(bool, retry);
        PairingFixture f;
        f.master.on("POST", "/api/mesh/auth")
            .json(403, fakemaster::refusal(QStringLiteral("DEVICE_REVOKED"),
                                           QStringLiteral("Révoqué <b>par</b> Amina")))
            .json(200, fakemaster::authOk());
        PairingFixture::type(f.ipField(), QStringLiteral("127.0.0.1"));
        PairingFixture::type(f.portField(), QString::number(f.master.port()));
        f.payloadField()->setText(QString());
        f.click(QStringLiteral("zelvo_pairing_connect_btn"));
        QTRY_VERIFY(f.shown(QStringLiteral("zelvo_revoked_banner")));
        QCOMPARE(f.client->connectionState(), State::revoked);
        QVERIFY(!f.shown(QStringLiteral("zelvo_client_error_notice")));
        QCOMPARE(f.statusLabel(), QStringLiteral("Terminal révoqué par la caisse"));
        auto *message = f.key<QLabel>(QStringLiteral("zelvo_revoked_message"));
        QCOMPARE(message->text(), QStringLiteral("Révoqué <b>par</b> Amina"));
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(f.key<DiscoveryPulseDot>(QStringLiteral("zelvo_status_dot"))->color(), QColor(0xFFEF4444));

        f.codeField()->setText(QStringLiteral("111222"));
        // A trap for the retry: if the payload were read, the attempt would go to port 1 and the
        // second request would never reach the fake master.
        PairingFixture::type(f.payloadField(), QStringLiteral("127.0.0.1:1"));
        if (retry) {
            // Retry on the port field's port with the code typed; the payload field is not read.
            f.click(QStringLiteral("zelvo_revoked_retry_btn"));
            QTRY_COMPARE(f.authRequests(), 2);
            QCOMPARE(f.lastAuth().value("pairing_code").toString(), QStringLiteral("111222"));
            QTRY_COMPARE(f.client->connectionState(), State::connected);
            return;
        }
        f.click(QStringLiteral("zelvo_revoked_change_master_btn"));
        QTRY_COMPARE(f.client->connectionState(), State::discovering);
        f.settle();
        QCOMPARE(f.client->masterIp(), std::nullopt);
        QVERIFY(!f.shown(QStringLiteral("zelvo_revoked_banner")));
        QCOMPARE(f.codeField()->text(), QString());
        // Changing master drops what belonged to the attempt, the code and the payload, but keeps
        // the ip and port as a starting point. The client itself has forgotten its master and is
        // listening for announcements again, without having sent another request.
        QCOMPARE(f.payloadField()->text(), QString());
        QCOMPARE(f.ipField()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(f.portField()->text(), QString::number(f.master.port()));
        QVERIFY(f.client->discoveryListenPort() != 0);
        QCOMPARE(f.authRequests(), 1);
    }

    // "Réessayer" with no host anywhere restarts discovery; with a host and an empty port field it
    // takes the client's port.
    void retryWithoutAHost() {
        PairingFixture f;
        f.master.on("POST", "/api/mesh/auth")
            .json(403, fakemaster::refusal(QStringLiteral("DEVICE_REVOKED")));
        PairingFixture::type(f.ipField(), QStringLiteral("127.0.0.1"));
        PairingFixture::type(f.portField(), QString::number(f.master.port()));
        f.click(QStringLiteral("zelvo_pairing_connect_btn"));
        QTRY_VERIFY(f.shown(QStringLiteral("zelvo_revoked_banner")));
        // On a normal submit an empty port field means 8089. The retry has to use the port the
        // client already has instead, and the second request arriving at the fake master, on its
        // own port, is the proof.
        f.portField()->clear();
        f.click(QStringLiteral("zelvo_revoked_retry_btn"));
        QTRY_COMPARE(f.authRequests(), 2); // the client's port
        QVERIFY(f.idle());
    }

    // Notifications of the client never empty what the user typed.
    void typedTextsSurviveNotifications() {
        PairingFixture f;
        // Half-typed JSON on purpose: a refresh of the screen must not try to read it, correct it
        // or clear it.
        PairingFixture::type(f.payloadField(), QStringLiteral("{\"ip\":"));
        PairingFixture::type(f.ipField(), QStringLiteral("10.1.2.3"));
        PairingFixture::type(f.portField(), QStringLiteral("9000"));
        QVERIFY(f.announce(fakemaster::announcement(f.master.port(), QStringLiteral("Bistro"))));
        QTRY_VERIFY(f.card(QStringLiteral("127.0.0.1"), f.master.port()));
        // Called on the client directly, past the screen, to port 1, where the attempt is expected
        // to fail. The host and port differ from the typed ones, so a screen that copied the
        // client's values into its fields would be caught.
        auto run = uitest::start(f.client->connectToMaster(QStringLiteral("127.0.0.1"), 1));
        QTRY_VERIFY(run.done());
        f.settle();
        QVERIFY(f.shown(QStringLiteral("zelvo_client_error_notice")));
        QCOMPARE(f.payloadField()->text(), QStringLiteral("{\"ip\":"));
        QCOMPARE(f.ipField()->text(), QStringLiteral("10.1.2.3"));
        QCOMPARE(f.portField()->text(), QStringLiteral("9000"));
    }

    // The rows sit on both sides of each limit: 420 and 600 change the side inset, 860 switches to
    // the wide layout, and 1440 widens the inset and caps the content. At 1439 the content still
    // takes the full width, although that is already more than the 1320 of the cap.
    void layoutBreakpoints_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("contentWidth");
        QTest::newRow("859 compact") << 859 << false << 28 << 859;
        QTest::newRow("860 wide") << 860 << true << 32 << 860;
        QTest::newRow("1439 wide, full width") << 1439 << true << 32 << 1439;
        QTest::newRow("1440 wide, 1320 centred") << 1440 << true << 56 << 1320;
        QTest::newRow("419") << 419 << false << 14 << 419;
        QTest::newRow("420") << 420 << false << 20 << 420;
        QTest::newRow("599") << 599 << false << 20 << 599;
        QTest::newRow("600") << 600 << false << 28 << 600;
    }
    void layoutBreakpoints() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, side);
        QFETCH(int, contentWidth);
        PairingFixture f(QSize(width, 800));
        QCOMPARE(f.screen->width(), width);
        QCOMPARE(f.screen->isWideLayout(), wide);
        QCOMPARE(f.screen->contentInsets().left(), side);
        QCOMPARE(f.screen->contentRect().width(), contentWidth);
        // At 1440 the content of 1320 leaves 60 on each side, so it spans 60 to 1379 and its
        // centre is 719, as for the screen's 0 to 1439. QRect rounds the centre to whole pixels,
        // the same way on both sides.
        QCOMPARE(f.screen->contentRect().center().x(), f.screen->rect().center().x());
        QCOMPARE(f.shown(QStringLiteral("zelvo_identity_rail")), wide);
        QCOMPARE(f.shown(QStringLiteral("zelvo_compact_header")), !wide);
        // One stage whatever the layout: the same field object.
        PairingTextField *ip = f.ipField();
        // 700 and 1200 lie on opposite sides of 860, so each row crosses to the other layout.
        // Comparing the pointers afterwards shows that the field was moved, not rebuilt; a new one
        // would lose its text and cursor.
        f.window.resize(wide ? 700 : 1200, 800);
        QTRY_COMPARE(f.screen->isWideLayout(), !wide);
        QCOMPARE(f.ipField(), ip);
        QVERIFY(f.key(QStringLiteral("zelvo_pairing_ip_field")));
    }

    // Two widths count, the window's and the card's own. The card is given 420 in both rows and is
    // compact only in the 439 window; at 399 it is compact in both.
    void cardCompactForm_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("439") << 439 << true;
        QTest::newRow("440") << 440 << false;
    }
    void cardCompactForm() {
        QFETCH(int, width);
        QFETCH(bool, compact);
        PairingFixture f(QSize(width, 800));
        QVERIFY(f.announce(fakemaster::announcement(f.master.port(), QStringLiteral("Bistro"))));
        QTRY_VERIFY(f.card(QStringLiteral("127.0.0.1"), f.master.port()));
        FocusableMasterCard *card = f.card(QStringLiteral("127.0.0.1"), f.master.port());
        card->resize(420, card->height());
        QCOMPARE(card->isCompactForm(), compact);
        card->resize(399, card->height());
        QVERIFY(card->isCompactForm());
        QCOMPARE(card->chipRect().size(), compact ? QSize(44, 44) : QSize(44, 44));
    }

    // The demo button puts the client in demo mode, connected, without a master.
    void demoButton() {
        PairingFixture f;
        f.click(QStringLiteral("zelvo_demo_mode_btn"));
        QTRY_COMPARE(f.client->connectionState(), State::connected);
        // The state alone would not tell demo mode from a real link, as both are "connected".
        QVERIFY(f.client->isDemoMode());
        QCOMPARE(f.authRequests(), 0);
    }

    // The dot pulses while discovering, never with animations disabled; a change applies at once.
    void pulseDot() {
        PairingFixture f;
        auto *dot = f.key<DiscoveryPulseDot>(QStringLiteral("zelvo_status_dot"));
        QVERIFY(dot);
        QVERIFY(!dot->isPulsing());
        QCOMPARE(f.statusLabel(), QStringLiteral("En attente de connexion"));
        QVERIFY(f.announce(fakemaster::announcement(f.master.port())));
        QTRY_COMPARE(f.statusLabel(), QStringLiteral("Recherche des caisses Zelvo POS sur le LAN…"));
        QVERIFY(dot->isPulsing());
        ReducedMotion::instance().setAnimationsDisabled(true);
        QVERIFY(!dot->isPulsing());
        ReducedMotion::instance().setAnimationsDisabled(false);
        QVERIFY(dot->isPulsing());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class; without it the program would not link.
QTEST_MAIN(TestPairingScreen)
#include "tst_pairingscreen.moc"
