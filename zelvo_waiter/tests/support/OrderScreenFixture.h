#pragma once

#include "FakeMaster.h"
#include "FakeOpenTabs.h"
#include "UiTestKit.h"
#include "WaiterTestKit.h"

#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "screens/WaiterTableOrderScreen.h"
#include "state/WaiterSessionController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace waitertest {

// A line of a tab as the master sends it.
QJsonObject tabLine(const QString &lineId, qint64 productId, const QString &label, double quantity, double sent,
                    double price, const QString &course = QStringLiteral("main"));

// A restaurant for the order screen: table t2 ("T2", 3 guests) with an open
// tab of one Tajine already sent (line l1, version 2), table t6 occupied
// without a tab; a menu of dishes in five categories, one of them 86, one
// prepared by no station ("Eau", id 6), one with a required cooking choice
// ("Entrecôte", id 7), and a happy-hour price on "Mojito" (id 8).
QJsonObject orderSnapshot();
// `snapshot` with these lines on the open tab of t2.
QJsonObject withT2Lines(const QJsonArray &items, QJsonObject snapshot = orderSnapshot());

// A window with the overlay host, an empty page 0, and the order screen of
// `tableId` pushed over it, on a client linked to the fake master (whose open
// tabs `tabs` keeps) with "Amina Benali" logged in.
struct OrderScreenFixture {
    Stores stores;
    FakeMaster master;
    FakeOpenTabs tabs{master};
    std::unique_ptr<ZelvoSatelliteClient> client;
    std::unique_ptr<WaiterSessionController> session;
    QWidget window;
    ZelvoOverlayHost *host = nullptr;
    QPointer<WaiterTableOrderScreen> screen;
    uitest::Started<std::optional<QString>> page;
    bool ready = false;

    explicit OrderScreenFixture(const QString &tableId = QStringLiteral("t2"), QSize size = QSize(1280, 800),
                                bool dark = false, const QJsonObject &snapshot = orderSnapshot());
    ~OrderScreenFixture();

    QWidget *key(const QString &name) const { return uitest::byKey(&window, name); }
    void tap(const QString &name) const;
    void settle() const;
    QString messageText() const;
    bool messageIsFailure() const;
    // "<label>:<quantity>/<sent>" per line of the screen's note.
    QString note() const;
    bool closed() const { return page.done(); }
};

} // namespace waitertest
