// One table of master messages, each applied from its bytes (the field view
// over simdjson, Qt's reader as the fallback) and through Qt's reader: the two
// states must be the same, field by field. The fallback rows check that the
// bytes really went the way they were meant to.
#include "link/EventDispatcher.h"
#include "link/MasterEvents.h"
#include "state/MasterState.h"
#include "state/SnapshotApplier.h"

#include "utils/FieldValue.h"
#include "utils/MapReader.h"

#ifndef Q_MOC_RUN
#include "SnapshotDocuments.h"
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Compact form without line breaks, so that a record takes a single line in the digest.
QString json(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Calls `describe` once per item and keeps the list order, so two lists with the same records in a
// different order give different texts.
template <typename T, typename F> QStringList each(const QList<T> &list, F describe) {
    QStringList out;
    for (const T &item : list) out << describe(item);
    return out;
}

QString ids(const QList<qint64> &list) {
    QStringList out;
    for (const qint64 id : list) out << QString::number(id);
    return out.join(u',');
}

// What the screens can see of a state, one line per part, so that a failing
// comparison names the part. Records without a map form are compared whole.
QStringList digest(const MasterState &s) {
    // Each part starts with its own label, and the order is fixed, so the first differing entry of
    // a failed QCOMPARE points to the part.
    QStringList out;
    out << u"store "_s + s.storeName() + u" / "_s + s.currencySymbol() + u" / kds "_s +
               QString::number(s.kdsWarningMinutes());
    out << u"access "_s + json(s.tableAccessConfig().toMap());
    out << u"pay "_s + json(s.waiterPayConfig().toMap());
    out << u"identity "_s + json(s.visualIdentity().toMap());
    // "none" separates a state without a standby address from one whose address is listed among
    // the candidates.
    out << u"standby "_s + s.standbyFailoverUrl().value_or(u"none"_s) + u" "_s +
               s.failoverCandidates().join(u',');
    out << u"products "_s + each(s.products(), [](const Product &p) { return json(p.toMap()); }).join(u'\n');
    // Names and records are written separately because a snapshot can change one without the
    // other.
    out << u"categories "_s + s.categories().join(u'|') + u" / "_s +
               each(s.categoryRecords(), [](const PosCategory &c) {
                   return c.name() + u'@' + QString::number(c.displayOrder());
               }).join(u'|');
    // Groups are spelled out field by field, with "-" for a missing category filter and 1 or 0 for
    // the required flag. A field added to ModifierGroup has to be added here too, or a difference
    // in it would go unnoticed.
    out << u"groups "_s + each(s.modifierGroups(), [](const ModifierGroup &g) {
                               return g.id() + u' ' + g.name() + u' ' + g.categoryFilter().value_or(u"-"_s) +
                                      u' ' + ids(g.productIds()) + u' ' + QString::number(g.isRequired()) +
                                      u' ' + QString::number(g.minSelections()) + u'-' +
                                      QString::number(g.maxSelections()) + u' ' +
                                      each(g.modifiers(), [](const ProductModifier &m) {
                                          return json(m.toMap());
                                      }).join(u',');
                           }).join(u'\n');
    out << u"tickets "_s + each(s.kitchenOrders(), [](const KitchenOrder &o) {
                                // The items are written out again after the ticket itself, so they
                                // are compared whatever the ticket's own map holds about them.
                                return json(o.toMap()) +
                                       each(o.items(), [](const KitchenOrderItem &i) {
                                           return json(i.toMap());
                                       }).join(u',');
                            }).join(u'\n');
    QStringList tables = s.openTableItems().keys();
    // Sorted so that two equal states give equal lines whatever order their containers use.
    tables.sort();
    for (const QString &t : std::as_const(tables)) {
        // Shows -1 for a tab that has no stored version. The lines that could not be read are
        // listed as well, since both readers must set aside the same ones.
        out << u"tab "_s + t + u" v"_s + QString::number(s.openTableVersions().value(t, -1)) + u" "_s +
                   json(s.openTabHeaders().value(t)) + u" lines "_s +
                   each(s.openTableItems().value(t), [](const CartItem &c) { return json(c.toMap()); })
                       .join(u',') +
                   u" unreadable "_s +
                   each(s.unreadableTabLinesFor(t), [](const QJsonObject &o) { return json(o); }).join(u',');
    }
    // Goes through the version map on its own, because a table can have a version without having
    // an open tab.
    QStringList versioned = s.openTableVersions().keys();
    versioned.sort();
    for (const QString &t : std::as_const(versioned))
        out << u"version "_s + t + u' ' + QString::number(s.openTableVersions().value(t));
    out << u"ready "_s + s.readyAlertTableIds().values().join(u',');
    return out;
}

// The records without a map form, compared whole.
bool sameRecords(const MasterState &a, const MasterState &b) {
    // Gives a plain yes or no, so a failure here does not tell which of the five lists differs.
    return a.floors() == b.floors() && a.tables() == b.tables() && a.billiardSessions() == b.billiardSessions() &&
           a.comboMenus() == b.comboMenus() && a.pricingRules() == b.pricingRules();
}

// The outcome of one application. After a failure `state` holds whatever was written before the
// exception, which lets the two routes be compared at the point where they stopped.
struct Applied {
    MasterState state;
    bool failed = false;
    QString error;
    QStringList manifest;
};

Applied throughQt(const QByteArray &bytes) {
    Applied a;
    try {
        // For bytes that are broken or not an object, object() is empty, so this route applies an
        // empty snapshot, whereas the byte route reports that there was none.
        const StateChange change = masterstate::applySnapshot(a.state, QJsonDocument::fromJson(bytes).object());
        if (change.mediaManifest) a.manifest << QString::fromUtf8(QJsonDocument(*change.mediaManifest).toJson());
    } catch (const MapReadError &e) {
        a.failed = true;
        // The message is kept and not just the fact of failing, so the two routes must also
        // complain in the same words.
        a.error = QString::fromUtf8(e.what());
    }
    return a;
}

Applied fromBytes(const QByteArray &bytes) {
    Applied a;
    try {
        // Two levels of optional: the outer one is empty when the bytes are not a JSON object, the
        // inner one when the snapshot had no manifest. In both cases `failed` stays false and the
        // manifest list stays empty.
        const std::optional<StateChange> change = masterstate::applySnapshotBytes(a.state, bytes);
        if (change && change->mediaManifest)
            a.manifest << QString::fromUtf8(QJsonDocument(*change->mediaManifest).toJson());
    } catch (const MapReadError &e) {
        a.failed = true;
        a.error = QString::fromUtf8(e.what());
    }
    return a;
}

} // namespace

class TestSnapshotBytes : public QObject {
    Q_OBJECT
private slots:
    void sameStateEitherWay_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The expected reader is stored as a plain int, which is why the parser's own value is
        // cast before the comparison.
        QTest::addColumn<int>("reader");
        for (const snapshotdocs::DocumentRow &r : snapshotdocs::snapshotRows())
            QTest::newRow(r.name) << r.bytes << r.reader;
    }
    void sameStateEitherWay() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, reader);
        QCOMPARE(int(ParsedJson::parse(bytes).reader()), reader);
        // Each route fills a new state of its own, so nothing is shared between the two sides of
        // the comparison.
        const Applied qt = throughQt(bytes);
        const Applied view = fromBytes(bytes);
        // The messages are compared before the flags, so that a mismatch prints the error text and
        // not merely true against false.
        QCOMPARE(view.error, qt.error);
        QCOMPARE(view.failed, qt.failed);
        // Only the row made for it stops part-way: the others reach every key.
        QCOMPARE(view.failed, QByteArray(QTest::currentDataTag()).startsWith("a failing record"));
        QCOMPARE(digest(view.state), digest(qt.state));
        QVERIFY(sameRecords(view.state, qt.state));
        QCOMPARE(view.manifest, qt.manifest);
        // The snapshot reached the state at all.
        QVERIFY(!view.state.floors().isEmpty());
    }

    // The digest sees a field that changed, so equal digests mean something.
    void digestTellsAChangedField() {
        const Applied a = fromBytes(snapshotdocs::kFullSnapshot);
        const Applied b = fromBytes(snapshotdocs::withOtherSerials());
        QVERIFY(digest(a.state) != digest(b.state));
    }

    void notAnObject_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("list") << QByteArray("[1]");
        QTest::newRow("broken") << QByteArray("{\"products\": [");
        QTest::newRow("empty") << QByteArray();
    }
    void notAnObject() {
        QFETCH(QByteArray, bytes);
        MasterState state;
        // Gives the state a visible value, so that a refused message that still touched it could
        // be noticed.
        state.setStoreName(u"Avant"_s);
        // An empty result and no exception: bytes that are not an object are refused without
        // throwing, unlike a bad value inside an object.
        QVERIFY(!masterstate::applySnapshotBytes(state, bytes));
        QCOMPARE(state.storeName(), u"Avant"_s);
    }

    // Event frames from their bytes against the applier handed Qt's value.
    void eventsEitherWay_data() {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QByteArray>("payload");
        for (const snapshotdocs::EventRow &r : snapshotdocs::eventRows())
            QTest::newRow(r.name) << r.event << r.payload;
    }
    void eventsEitherWay() {
        QFETCH(QByteArray, event);
        QFETCH(QByteArray, payload);
        const QByteArray frame = snapshotdocs::frameOf(event, payload);

        // Both start from the full restaurant.
        Applied qt = throughQt(snapshotdocs::kFullSnapshot);
        Applied view = fromBytes(snapshotdocs::kFullSnapshot);
        // Filled in by the callback below with the function that the table chose for this event.
        masterevents::StateApplier captured = nullptr;
        EventDispatcher table;
        // The handlers for events that do not go to the state do nothing. The last argument stands
        // in for the client: it notes the chosen applier and runs it at once on the payload read
        // from the bytes.
        masterevents::addAll(table,
                             {.pong = [] {},
                              .ping = [] {},
                              .leaseRefreshed = [](const QJsonObject &) {},
                              .sessionRevoked = [](const QJsonObject &) {}},
                             [&](masterevents::StateApplier apply, const FieldValue &p) {
                                 captured = apply;
                                 apply(view.state, p);
                             });
        QVERIFY(table.dispatchBytes(frame));
        // Dispatching can succeed without reaching a state applier, for instance for a ping. This
        // check also guards the call through `captured` below.
        QVERIFY(captured);
        // QJsonDocument accepts only a list or an object at the top level. Wrapping the payload in
        // brackets and taking element 0 also lets a text, a number or a null be read.
        const QJsonValue qtPayload = QJsonDocument::fromJson("[" + payload + "]").array().at(0);
        // The same applier runs on the other state, so a difference can come only from how the
        // payload was read or from the starting states, which sameStateEitherWay() compares.
        captured(qt.state, qtPayload);
        QCOMPARE(digest(view.state), digest(qt.state));
        QVERIFY(sameRecords(view.state, qt.state));
    }
};

// No GUI is started, as the states are compared as data. The .moc include must stay below the
// class it describes.
QTEST_GUILESS_MAIN(TestSnapshotBytes)
#include "tst_snapshotbytes.moc"
