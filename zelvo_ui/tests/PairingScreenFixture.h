/*
 * Builds the whole pairing setup in one constructor, then lets a test act on widgets found by
 * object name and compare what the screen shows with what the fake master received. The screen and
 * announce() share one client, whose options come from clientOptions(). Work may still be queued
 * or running after an action, so a test calls settle() or idle() before it reads a result.
 * Teardown runs from the screen to the client, then drains the events left over.
 */
#pragma once

// A window holding the pairing screen on a real link client, with a temporary
// preference file, an in-memory secure store, short deadlines, discovery on a
// loopback port the system picks and the subnet scan on "127.0.0" only. The
// fake master (127.0.0.1) answers what the test scripts.

#include "FakeAnnouncer.h"
#include "FakeMaster.h"
#include "FakeMasterAnswers.h"
#include "FakeMasterLink.h"
#include "FocusableMasterCard.h"
#include "PairingButton.h"
#include "PairingTextField.h"
#include "UiTestKit.h"
#include "ZelvoPairingScreen.h"
#include "ZelvoSatelliteClient.h"
#include "InMemorySecureStore.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace pairingtest {

// Keeps the client's files inside `dir`, which must therefore outlive the client.
inline ZelvoSatelliteClient::Options
clientOptions(const QTemporaryDir &dir, std::shared_ptr<InMemorySecureStore> secure, quint16 probePort) {
    ZelvoSatelliteClient::Options o;
    o.settingsFile = dir.filePath(QStringLiteral("prefs.ini"));
    o.secureStore = std::move(secure);
    o.timings = fakemaster::fastTimings();
    o.mediaCacheFolder = dir.filePath(QStringLiteral("media"));
    // The port really bound is read back through discoveryListenPort(), as announce() does.
    o.udpPort = 0;
    o.udpBindAddress = QHostAddress(QHostAddress::LocalHost);
    // Fixed lists stand in for the machine's own network, so a result doesn't depend on where the
    // test runs.
    o.localAddresses = [] { return QStringList{}; };
    o.subnetPrefixes = [] { return QStringList{QStringLiteral("127.0.0")}; };
    o.healthProbePort = probePort;
    return o;
}

// Member order matters: `dir` and `master` are declared before `client`, so they are destroyed
// after it.
struct PairingFixture {
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    FakeMaster master;
    std::unique_ptr<ZelvoSatelliteClient> client;
    QWidget window;
    ZelvoPairingScreen *screen = nullptr;

    // Without a probe port the scan probes the fake master's own port; a test passes another one
    // to point the probes elsewhere.
    explicit PairingFixture(QSize size = QSize(1280, 800), std::optional<quint16> probePort = std::nullopt) {
        client = std::make_unique<ZelvoSatelliteClient>(
            clientOptions(dir, secure, probePort.value_or(master.port())));
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new ZelvoPairingScreen(
            client.get(), QStringLiteral("Zelvo Waiter"),
            QStringLiteral(
                "Terminal serveur mobile & tablette connecté en temps réel à la caisse principale."));
        // Gives the screen its parent, the window, which would delete it if the destructor didn't
        // do so first.
        layout->addWidget(screen);
        window.resize(size);
        window.show();
        window.activateWindow();
        // Typed keys need an active window, but the result is ignored so that a platform which
        // never activates it can still run the tests.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
        settle();
    }
    ~PairingFixture() {
        // The screen holds a raw pointer to the client, so it goes first. Deleting it also
        // detaches it from the window, which then won't delete it again.
        delete screen;
        screen = nullptr;
        client->dispose();
        uitest::drainEvents();
    }

    // Lets the queued refresh run.
    static void settle() { zelvotest::runQueuedCalls(); }

    // Null means not shown, which shown() and textOf() rely on.
    template <typename W = QWidget> W *key(const QString &name) const {
        return uitest::byKey<W>(&window, name);
    }
    // Also when hidden (fields of a closed panel).
    template <typename W = QWidget> W *anyKey(const QString &name) const {
        return window.findChild<W *>(name);
    }
    // Looks among hidden widgets too, so a field can be read while its panel is closed; null if no
    // such field exists.
    PairingTextField *field(const QString &name) const { return anyKey<PairingTextField>(name); }
    PairingTextField *payloadField() const { return field(QStringLiteral("zelvo_pairing_payload_field")); }
    PairingTextField *ipField() const { return field(QStringLiteral("zelvo_pairing_ip_field")); }
    PairingTextField *portField() const { return field(QStringLiteral("zelvo_pairing_port_field")); }
    PairingTextField *codeField() const { return field(QStringLiteral("zelvo_pairing_pin_field")); }
    bool shown(const QString &name) const { return key(name) != nullptr; }
    void click(const QString &name) const {
        QWidget *w = key(name);
        // A failed check returns from this helper, not from the test function, whose next line
        // still runs.
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // The text of a shown notice or label; empty when it is not shown.
    QString textOf(const QString &name) const {
        QWidget *w = key(name);
        if (!w) return {};
        if (auto *label = qobject_cast<QLabel *>(w)) return label->text();
        // A notice is a container: the non-empty texts of its labels, at any depth, are joined by
        // line breaks, so "A", "" and "B" give "A\nB".
        const QList<QLabel *> labels = w->findChildren<QLabel *>();
        QStringList texts;
        for (QLabel *l : labels)
            if (!l->text().isEmpty()) texts << l->text();
        return texts.join(QLatin1Char('\n'));
    }
    QString localError() const { return textOf(QStringLiteral("zelvo_local_error_notice")); }
    QString clientError() const { return textOf(QStringLiteral("zelvo_client_error_notice")); }
    QString statusLabel() const { return textOf(QStringLiteral("zelvo_status_label")); }
    int authRequests() const {
        return master.requestCount(QStringLiteral("POST"), QStringLiteral("/api/mesh/auth"));
    }
    QJsonObject lastAuth() const {
        return master.lastRequest(QStringLiteral("POST"), QStringLiteral("/api/mesh/auth")).json();
    }
    FocusableMasterCard *card(const QString &ip, int port) const {
        return key<FocusableMasterCard>(QStringLiteral("zelvo_master_card_%1:%2").arg(ip).arg(port));
    }
    // Replaces the text as if the user typed it.
    static void type(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        // Backspace removes the selection even when `text` is empty, so typing an empty string
        // clears the field.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Waits until no attempt runs.
    bool idle() const {
        // Waits up to 3 seconds. The result is dropped because the queued calls run next and the
        // state is read again after them.
        [[maybe_unused]] const bool ended = QTest::qWaitFor([this] { return !screen->isBusy(); }, 3000);
        settle();
        return !screen->isBusy();
    }
    // Starts listening for announcements and sends one.
    bool announce(const QJsonObject &announcement) {
        // The client is a parameter, not a capture: the lambda object dies at the end of this
        // statement, while the coroutine may still be suspended and keeps its parameters in its
        // own frame.
        [[maybe_unused]] auto started = uitest::start([](ZelvoSatelliteClient *c) -> QCoro::Task<bool> {
            co_await c->startDiscovery();
            co_return true;
        }(client.get()));
        // A non-zero port shows that the listener is bound; an announcement sent earlier would
        // have no address to go to.
        if (!QTest::qWaitFor([this] { return client->discoveryListenPort() != 0; }, 500)) return false;
        FakeAnnouncer announcer(client->discoveryListenPort());
        return announcer.send(announcement);
    }
};

} // namespace pairingtest
