// Local date-times read with TZ naming the zone's file (as the app pins it)
// are the ones read through the zone's name, across the changes of hour; and
// the pin leaves a TZ that is already set alone.
#include "utils/LocalZone.h"
#include "utils/MapReader.h"

#include <QFileInfo>
#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {

// What one reading gives, taken apart so that a failure names the part that differs. The wall text
// alone would not do: in autumn the same hour belongs to two instants, told apart by the offset. A
// default Reading stands for text that gave no date-time.
struct Reading {
    bool valid = false;
    qint64 instant = 0;
    int offset = 0;
    QString wall;
    Qt::TimeSpec spec = Qt::LocalTime;
    bool operator==(const Reading &) const = default;
};

// TZ belongs to the whole process, so two readings cannot be made side by side. Each is reduced to
// plain values before the next call changes the zone.
Reading readWith(const QByteArray &tz, const QString &text) {
    qputenv("TZ", tz);
    // The C library keeps the zone it last loaded, so tzset() must follow a change of TZ and
    // precede the reading.
    tzset();
    const std::optional<QDateTime> dt = mapread::parseIsoDateTime(text);
    if (!dt) return {};
    return {true, dt->toMSecsSinceEpoch(), dt->offsetFromUtc(), dt->toString(Qt::ISODateWithMs),
            dt->timeSpec()};
}

} // namespace

class TestLocalZone : public QObject {
    Q_OBJECT
    QByteArray _tz;

private slots:
    // Qt Test runs init() and cleanup() around each data row, also when a check fails or a slot
    // skips, which code at the end of a slot would not manage.
    void init() { _tz = qgetenv("TZ"); }
    void cleanup() {
        qputenv("TZ", _tz);
        tzset();
    }

    void zoneFileReadsAsTheZoneName_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("winter") << "2024-01-15T12:00:00";
        QTest::newRow("summer, milliseconds") << "2024-07-15T12:00:00.250";
        QTest::newRow("before the spring gap") << "2024-03-31T01:59:59";
        QTest::newRow("in the spring gap") << "2024-03-31T02:30:00";
        QTest::newRow("after the spring gap") << "2024-03-31T03:00:00";
        // 02:30 comes first at +02:00 and an hour later at +01:00. Which one is meant is open, but
        // both spellings of the zone must choose the same.
        QTest::newRow("autumn hour, twice") << "2024-10-27T02:30:00";
        QTest::newRow("after the autumn hour") << "2024-10-27T03:00:01";
        QTest::newRow("24:00") << "2024-10-26T24:00:00";
        QTest::newRow("a date alone") << "2024-03-31";
        // Here and in the next row the text names its own offset, so the zone in TZ must not move
        // the instant.
        QTest::newRow("UTC") << "2024-03-31T02:30:00Z";
        QTest::newRow("offset") << "2024-10-27T02:30:00+01:00";
    }
    void zoneFileReadsAsTheZoneName() {
        QFETCH(QString, text);
        const QString file = QStringLiteral("/usr/share/zoneinfo/Europe/Paris");
        if (!QFileInfo::exists(file)) QSKIP("no zone files here");
        const Reading byName = readWith("Europe/Paris", text);
        // The leading colon marks the rest of TZ as a file to load rather than a zone rule.
        const Reading byFile = readWith(":" + file.toLatin1(), text);
        // A time in the spring gap reads as none either way.
        QCOMPARE(byFile.valid, byName.valid);
        QCOMPARE(byFile.instant, byName.instant);
        QCOMPARE(byFile.offset, byName.offset);
        QCOMPARE(byFile.wall, byName.wall);
        QCOMPARE(int(byFile.spec), int(byName.spec));
    }

    void pinOnlyWhenUnset() {
        qputenv("TZ", "Europe/Paris");
        QVERIFY(!LocalZone::pinSystemZone());
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Paris"));

        // The Paris zone of the first half must be gone before the system zone is read.
        qunsetenv("TZ");
        tzset();
        if (!QFileInfo::exists(QStringLiteral("/etc/localtime"))) QSKIP("no system zone file here");
        // The zone's name and a reading are taken before the pin, because afterwards there is
        // nothing unpinned left to compare with.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        const std::optional<QDateTime> unset =
            mapread::parseIsoDateTime(QStringLiteral("2024-07-15T12:00:00"));
        QVERIFY(unset);
        QVERIFY(LocalZone::pinSystemZone());
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        // The same zone for Qt and the same readings.
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
        const std::optional<QDateTime> pinned =
            mapread::parseIsoDateTime(QStringLiteral("2024-07-15T12:00:00"));
        QVERIFY(pinned);
        QCOMPARE(pinned->toMSecsSinceEpoch(), unset->toMSecsSinceEpoch());
        QCOMPARE(pinned->offsetFromUtc(), unset->offsetFromUtc());
    }
};

QTEST_GUILESS_MAIN(TestLocalZone)
#include "tst_localzone.moc"
