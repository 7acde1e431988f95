#pragma once

#include "FakeMaster.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace waitertest {

// The master's open tabs for the order screen's tests: the whole-list write
// and the fire of each table, with the tab's version and the lines' ids and
// sent quantities kept as a master keeps them.
//
// A write resting on another version than the tab's is refused with
// TABLE_MODIFIED; a write gives lines without an id a new one; a fire marks
// the eligible lines as sent and reports their ids.
class FakeOpenTabs {
public:
    struct Tab {
        qint64 version = 1;
        QJsonArray items;
    };

    explicit FakeOpenTabs(FakeMaster &master);

    void setTab(const QString &tableId, qint64 version, const QJsonArray &items);
    Tab tab(const QString &tableId) const { return _tabs.value(tableId); }
    // What another terminal does: the lines change and the version moves on,
    // announced to the client as the master announces it.
    void changeElsewhere(const QString &tableId, const QJsonArray &items);

    // Scripting of the next answers.
    bool dropWrites = false;         // the master cannot be reached (the write is queued)
    bool refuseFires = false;        // the fire is refused
    bool reportDispatched = true;    // false: the fire's answer carries no list of ids
    int writeDelayMs = 0;            // the write's answer waits this long
    int fireDelayMs = 0;             // the fire's answer waits this long (the lines are fired at once)
    QStringList noneStationProducts; // product ids (text) that no station prepares

    int writeCount() const { return _writes; }
    int fireCount() const { return _fires; }
    QList<QJsonObject> writes() const { return _writeBodies; }

private:
    FakeReply _write(const FakeRequest &request);
    FakeReply _fire(const FakeRequest &request);

    FakeMaster &_master;
    QHash<QString, Tab> _tabs;
    int _nextId = 100;
    int _writes = 0;
    int _fires = 0;
    QList<QJsonObject> _writeBodies;
};

} // namespace waitertest
