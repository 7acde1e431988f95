#pragma once

// Helpers shared by the tests of the master's state: a state with the real
// event table in front of it, recording what the appliers announce as the
// client would deliver it (the notification at once, the streams queued), and
// a JSON literal reader.

#include "DebugCapture.h"
#include "TestLoop.h"
#include "link/EventDispatcher.h"
#include "link/MasterEvents.h"
#include "state/MasterState.h"
#include "state/StateChange.h"

#include "utils/MapReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

namespace statetest {

class StateHarness {
public:
    MasterState state;
    // In delivery order: "changed", "new:<id>", "ready:<id>".
    QStringList log;
    int notifications = 0;
    QList<KitchenOrder> newOrders;
    QList<KitchenOrder> ready;
    QList<QJsonArray> manifests;
    int refreshRequests = 0;

    StateHarness() {
        masterevents::addAll(_table,
                             {.pong = [] {},
                              .ping = [] {},
                              .leaseRefreshed = [](const QJsonObject &) {},
                              .sessionRevoked = [](const QJsonObject &) {}},
                             [this](masterevents::StateApplier applier, const FieldValue &payload) {
                                 record(applier(state, payload));
                             });
    }

    // Calls one applier directly and records what it announced.
    template <typename Applier, typename Payload> void apply(Applier applier, const Payload &payload) {
        record(applier(state, payload));
    }

    // Through the real event table, as a frame of the event stream.
    void dispatch(const QString &event, const QJsonValue &payload = QJsonValue(QJsonValue::Undefined)) {
        QJsonObject message{{QStringLiteral("event"), event}};
        if (!payload.isUndefined()) message.insert(QStringLiteral("payload"), payload);
        if (_table.dispatch(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)))) {
            ++notifications;
            log << QStringLiteral("changed");
        }
    }

private:
    void record(const StateChange &change) {
        if (change.refreshRequested) ++refreshRequests;
        if (change.mediaManifest) manifests << *change.mediaManifest;
        // Queued, as the client delivers its streams after the notification.
        for (const KitchenOrder &o : change.newTickets) {
            QMetaObject::invokeMethod(
                &_context,
                [this, o] {
                    log << QStringLiteral("new:") + o.id();
                    newOrders << o;
                },
                Qt::QueuedConnection);
        }
        for (const KitchenOrder &o : change.readyTickets) {
            QMetaObject::invokeMethod(
                &_context,
                [this, o] {
                    log << QStringLiteral("ready:") + o.id();
                    ready << o;
                },
                Qt::QueuedConnection);
        }
    }

    EventDispatcher _table;
    QObject _context;
};

inline QJsonObject parseObject(const char *json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

using ::DebugCapture;
using zelvotest::drainEvents;

} // namespace statetest
