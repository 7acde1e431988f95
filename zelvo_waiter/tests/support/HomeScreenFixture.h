#pragma once

#include "FakeMaster.h"
#include "WaiterTestKit.h"
#include "ZelvoOverlayHost.h"
#include "screens/WaiterHomeScreen.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <memory>

class WaiterTableCard;

namespace waitertest {

// A restaurant for the home screen's tests: two active floors and one
// inactive, tables of every status and kind, an open tab, a running billiard
// session, a ready ticket and one product marked 86. The logged-in waiter is
// "Amina Benali" (user 12).
QJsonObject homeSnapshot();
QJsonObject tableJson(const QString &id, const QString &floorId, const QString &name, const QString &status,
                      int seats = 4);

// The master's answer to an open request: the table of `snapshot` now
// occupied by the request's guests and waiter.
FakeHandler openTableAnswer(const QJsonObject &snapshot);

// A window with the overlay host and the home screen as page 0, on a client
// linked to the fake master with `snapshot` and a session logged in through
// the master's PIN login. The master opens tables (openTableAnswer) and
// authorises supervisor PINs until a test scripts otherwise.
struct HomeScreenFixture {
    Stores stores;
    FakeMaster master;
    std::unique_ptr<ZelvoSatelliteClient> client;
    std::unique_ptr<WaiterSessionController> session;
    QList<TableOrderRequest> orderPages;
    QWidget window;
    ZelvoOverlayHost *host = nullptr;
    QPointer<WaiterHomeScreen> screen;
    bool ready = false;

    explicit HomeScreenFixture(const QJsonObject &snapshot = homeSnapshot(), QSize size = QSize(1280, 800),
                               bool dark = false,
                               QJsonObject login = loginAccepted(QStringLiteral("Amina Benali")));
    ~HomeScreenFixture();

    QWidget *key(const QString &name) const { return uitest::byKey(&window, name); }
    void tap(const QString &name) const;
    WaiterTableCard *card(const QString &tableId) const;
    // The ids of the cards shown, in grid order.
    QStringList shownCards() const;
    // Lets the coalesced refresh run.
    void settle() const;
    QString messageText() const;
    bool messageIsFailure() const;

    // The open requests the master received for that table, oldest first.
    QList<QJsonObject> openRequests(const QString &tableId) const;
    // Every open request the master received, whatever the table.
    int openRequestCount() const;
    // The PINs the master was asked to check as a supervisor's, oldest first.
    QStringList supervisorPinsChecked() const;
};

} // namespace waitertest
