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

// The open request and the supervisor check of the screen, scripted by the
// test: answers at once, or holds until released.
class ScriptedTableOpening {
public:
    QList<OpenTableRequest> requests;
    std::optional<QString> refusal; // none: the master accepted
    bool hold = false;
    void release();
    WaiterHomeScreen::OpenTable function();

    QStringList pinsChecked;
    SupervisorPinCheck pinAnswer{true, QStringLiteral("Accès superviseur autorisé.")};
    VerifySupervisorPin verify();

private:
    QList<ZelvoPendingResult<bool>> _held;
};

// A window with the overlay host and the home screen as page 0, on a client
// linked to the fake master with `snapshot` and a logged-in session.
struct HomeScreenFixture {
    Stores stores;
    FakeMaster master;
    std::unique_ptr<ZelvoSatelliteClient> client;
    ScriptedPinCheck pins;
    std::unique_ptr<WaiterSessionController> session;
    ScriptedTableOpening opening;
    QList<TableOrderRequest> orderPages;
    QWidget window;
    ZelvoOverlayHost *host = nullptr;
    QPointer<WaiterHomeScreen> screen;
    bool ready = false;

    explicit HomeScreenFixture(
        const QJsonObject &snapshot = homeSnapshot(), QSize size = QSize(1280, 800), bool dark = false,
        QJsonObject login = ScriptedPinCheck::accepted(QStringLiteral("Amina Benali")));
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
};

} // namespace waitertest
