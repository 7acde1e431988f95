#pragma once

#include "DemoModeOptions.h"
#include "demo/DemoSequence.h"
#include "models/orders/CartItem.h"
#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/PosCategory.h"
#include "models/catalogue/Product.h"
#include "models/floor/BilliardSession.h"
#include "models/floor/Floor.h"
#include "models/kitchen/KitchenOrder.h"
#include "models/floor/RestaurantTable.h"
#include "models/branding/RestaurantVisualIdentity.h"
#include "models/settings/TableAccessConfig.h"
#include "models/settings/WaiterPayConfig.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The demo's own waiter login. Its PIN is a fixed value of the demo and of
// nothing else: only the demo answer to a waiter PIN reads it, a live login
// always asks the master.
struct DemoWaiter {
    QString pin;
    QString userId;
    // The name given to a login with the demo PIN...
    QString name;
    // ...and to a login with any other PIN the demo accepts.
    QString otherPinName;
    QString role;
    QStringList permissions;

    friend bool operator==(const DemoWaiter &, const DemoWaiter &) = default;
};

// The whole built-in restaurant of demo mode as one value: every item the
// client's state takes on entering the demo, under the names of that state.
// Entering the demo copies it in whole; nothing here refers to the client.
struct DemoRestaurantData {
    // The moment every time of the data set is counted back from.
    QDateTime enteredAt;

    // Link: a host under the reserved ".invalid" domain, which no resolver
    // answers, so a request that slipped past the demo branches cannot reach
    // anyone on the network.
    QString masterHost;
    int masterPort = 8089;

    // Settings as a master's snapshot would give them.
    QString storeName;
    QString currencySymbol;
    int kdsWarningMinutes = 8;
    TableAccessConfig tableAccessConfig;
    WaiterPayConfig waiterPayConfig;

    // Restarted at its first number on every entry.
    DemoSequence demoSequence;

    QStringList waiterNames;
    DemoWaiter waiter;

    // Floor plan.
    QList<Floor> floors;
    QList<RestaurantTable> tables;

    // Catalogue: the category records and their names in the same order.
    QList<PosCategory> categoryRecords;
    QStringList categories;
    QList<Product> products;
    QList<ModifierGroup> modifierGroups;

    // Open tabs by table id; the demo starts without tab versions.
    QHash<QString, QList<CartItem>> openTableItems;
    QHash<QString, QJsonObject> openTabHeaders;
    QHash<QString, qint64> openTableVersions;

    QList<BilliardSession> billiardSessions;
    QList<KitchenOrder> kitchenOrders;

    RestaurantVisualIdentity visualIdentity;
};

namespace DemoRestaurant {
inline constexpr int kMinKdsWarningMinutes = 1;
inline constexpr int kMaxKdsWarningMinutes = 120;

// Builds the data set afresh from `now` (the clock's reading on entry): the
// same `now` and options always give the same data. The clock itself is
// never read.
DemoRestaurantData build(const QDateTime &now, const DemoModeOptions &options = {});

int clampKdsWarningMinutes(int minutes);
} // namespace DemoRestaurant
