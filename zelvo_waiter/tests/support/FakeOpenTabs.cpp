/*
 * Plays the master's side of open table tabs, so that order-screen tests can write and fire lines
 * without a real master. One prefix handler routes requests by path ending to _write or _fire,
 * which change the shared tab of that table and answer with its new version and lines. setTab and
 * changeElsewhere alter the same tabs from the test's side, and only the latter announces it.
 */
#include "FakeOpenTabs.h"

#include "FakeMasterAnswers.h"

namespace waitertest {

namespace {

// "/api/waiter/tables/<id>/items" → id.
QString tableOf(const QString &path) {
    // The leading slash yields an empty first part, so "/api/waiter/tables/t1/items" splits into
    // "", "api", "waiter", "tables", "t1", "items" and the id is at index 4.
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.size() >= 5 ? parts.at(4) : QString();
}

} // namespace

FakeOpenTabs::FakeOpenTabs(FakeMaster &master)
    : _master(master) {
    // The handler captures this object, which must therefore stay alive as long as the master may
    // serve requests.
    master.onPrefix(QStringLiteral("POST"), QStringLiteral("/api/waiter/tables/"))
        .handle([this](const FakeRequest &request) {
            if (request.path.endsWith(QLatin1String("/items"))) return _write(request);
            if (request.path.endsWith(QLatin1String("/fire"))) return _fire(request);
            return FakeReply::json(404, fakemaster::refusal(QStringLiteral("NOT_FOUND"), QStringLiteral("?")));
        });
}

void FakeOpenTabs::setTab(const QString &tableId, qint64 version, const QJsonArray &items) {
    _tabs.insert(tableId, Tab{.version = version, .items = items});
}

void FakeOpenTabs::changeElsewhere(const QString &tableId, const QJsonArray &items) {
    // operator[] creates an unknown table's tab at version 1, so its first change is announced as
    // version 2.
    Tab &tab = _tabs[tableId];
    tab.items = items;
    ++tab.version;
    _master.push(QStringLiteral("OPEN_TAB_UPDATED"), QJsonObject{{QStringLiteral("table_id"), tableId},
                                                                  {QStringLiteral("tab_version"), tab.version},
                                                                  {QStringLiteral("items"), tab.items}});
}

FakeReply FakeOpenTabs::_write(const FakeRequest &request) {
    // Counted before the drop, so a dropped write shows in writeCount() but leaves no body in
    // writes().
    ++_writes;
    if (dropWrites) return FakeReply::drop();
    const QJsonObject body = request.json();
    _writeBodies << body;
    const QString tableId = tableOf(request.path);
    Tab &tab = _tabs[tableId];
    // With the tab at version 3, a base_version of 2 is refused and the lines stay as they were. A
    // body without base_version skips the check and overwrites.
    if (body.contains(QStringLiteral("base_version")) &&
        body.value(QStringLiteral("base_version")).toInteger() != tab.version) {
        FakeReply refused = FakeReply::json(
            409, fakemaster::refusal(QStringLiteral("TABLE_MODIFIED"), QStringLiteral("La note a changé.")));
        return refused.after(writeDelayMs);
    }
    QJsonArray items;
    for (const QJsonValue &value : body.value(QStringLiteral("items")).toArray()) {
        QJsonObject line = value.toObject();
        // New ids run m100, m101 and so on across all tables, so two tables do not share a
        // generated id.
        if (line.value(QStringLiteral("line_id")).toString().trimmed().isEmpty())
            line.insert(QStringLiteral("line_id"), QStringLiteral("m%1").arg(_nextId++));
        items.append(line);
    }
    tab.items = items;
    ++tab.version;
    FakeReply answer = FakeReply::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                        {QStringLiteral("tab_version"), tab.version},
                                                        {QStringLiteral("items"), tab.items}});
    return answer.after(writeDelayMs);
}

FakeReply FakeOpenTabs::_fire(const FakeRequest &request) {
    // Refused fires count too.
    ++_fires;
    if (refuseFires)
        return FakeReply::json(409, fakemaster::refusal(QStringLiteral("NOTHING_TO_FIRE"), QStringLiteral("Rien.")));
    const QJsonObject body = request.json();
    const bool includeHeld = body.value(QStringLiteral("include_held")).toBool();
    const QString course = body.value(QStringLiteral("only_course")).toString();
    Tab &tab = _tabs[tableOf(request.path)];
    QJsonArray dispatched;
    QJsonArray skipped;
    QJsonArray items;
    for (const QJsonValue &value : tab.items) {
        QJsonObject line = value.toObject();
        const double quantity = line.value(QStringLiteral("quantity")).toDouble();
        const double sent = line.value(QStringLiteral("sent_to_kitchen_qty")).toDouble();
        // Going through QVariant lets the number 1 count as held; QJsonValue::toBool would give
        // false for it.
        const bool held = line.value(QStringLiteral("is_held")).toVariant().toBool();
        // A line with quantity 1.5 and 1 sent has 0.5 left and qualifies; the small margin keeps
        // rounding residue from firing again.
        const bool eligible = quantity - sent > 1e-6 && (includeHeld || !held) &&
                              (course.isEmpty() || line.value(QStringLiteral("course")).toString() == course);
        if (eligible) {
            const QString id = line.value(QStringLiteral("line_id")).toString();
            if (noneStationProducts.contains(QString::number(line.value(QStringLiteral("product_id")).toInteger()))) {
                // A skipped line keeps its sent quantity, so it is eligible again at the next
                // fire.
                skipped.append(id);
            } else {
                line.insert(QStringLiteral("sent_to_kitchen_qty"), quantity);
                if (includeHeld) line.insert(QStringLiteral("is_held"), false);
                dispatched.append(id);
            }
        }
        items.append(line);
    }
    tab.items = items;
    // The version rises even when no line was eligible.
    ++tab.version;
    QJsonObject answer{{QStringLiteral("success"), true},
                       {QStringLiteral("tab_version"), tab.version},
                       {QStringLiteral("items"), tab.items},
                       {QStringLiteral("skipped_none_station_ids"), skipped}};
    if (reportDispatched) answer.insert(QStringLiteral("dispatched_line_ids"), dispatched);
    return FakeReply::json(200, answer).after(fireDelayMs);
}

} // namespace waitertest
