// The texts of the enumerations that go to the master, into stored entries and
// into the logs: each member's name as written (read back by its reader) and
// its log text. The names come from the members themselves, so this table is
// the one place that says them: renaming a member must fail here, not change
// what the master reads.
#include "models/floor/BilliardSession.h"
#include "models/floor/TableEnums.h"
#include "models/kitchen/KitchenEnums.h"
#include "models/link/SatelliteAppType.h"
#include "models/orders/CourseType.h"
#include "models/orders/DiscountType.h"
#include "models/settings/TableAccessConfig.h"

#include <QTest>

namespace {

struct Texts {
    QStringList names;
    QStringList logTexts;
    bool readBack = true;
};

// Every member in order: its name, its log text (when the enumeration has
// one), and whether its reader gives the member back from that name.
template <typename E, std::size_t N, typename Name, typename Read>
Texts textsOf(const E (&members)[N], Name name, Read read, QString (*logText)(E) = nullptr) {
    Texts t;
    for (E member : members) {
        t.names << name(member);
        if (logText) t.logTexts << logText(member);
        t.readBack = t.readBack && read(std::optional<QString>(name(member))) == member;
    }
    return t;
}

// The one enumeration here without a list of its members.
constexpr DiscountType discountTypes[] = {DiscountType::percentage, DiscountType::amount};

} // namespace

class TestEnumTexts : public QObject {
    Q_OBJECT
private slots:
    void namesAndLogTexts_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("logTexts");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<QString>("expectedNames");
        QTest::addColumn<QString>("logPrefix");

        const auto row = [](const char *tag, const Texts &t, const char *names, const char *prefix) {
            QTest::newRow(tag) << t.names << t.logTexts << t.readBack << QString::fromLatin1(names)
                               << QString::fromLatin1(prefix);
        };
        row("TableStatus",
            textsOf(TableStatuses::all, TableStatuses::name, TableStatuses::fromString,
                    TableStatuses::logText),
            "free occupied kitchenSent billRequested paidCleaning", "TableStatus.");
        row("TableShape",
            textsOf(TableShapes::all, TableShapes::name, TableShapes::fromString, TableShapes::logText),
            "round square rectangle booth", "TableShape.");
        row("TableKind",
            textsOf(TableKinds::all, TableKinds::name, TableKinds::fromString, TableKinds::logText),
            "dining billiardPool snooker consoleVip", "TableKind.");
        row("BilliardBillingMode",
            textsOf(BilliardBillingModes::all, BilliardBillingModes::name, BilliardBillingModes::fromString,
                    BilliardBillingModes::logText),
            "hourly perGame prepaid", "BilliardBillingMode.");
        row("BilliardRelayType",
            textsOf(BilliardRelayTypes::all, BilliardRelayTypes::name, BilliardRelayTypes::fromString,
                    BilliardRelayTypes::logText),
            "none shellyHttp modbusTcp customHttp", "BilliardRelayType.");
        row("BilliardRelayTriggerMode",
            textsOf(BilliardRelayTriggerModes::all, BilliardRelayTriggerModes::name,
                    BilliardRelayTriggerModes::fromString, BilliardRelayTriggerModes::logText),
            "lampOnOff coinPulse", "BilliardRelayTriggerMode.");
        row("BilliardSessionStatus",
            textsOf(BilliardSessionStatuses::all, BilliardSessionStatuses::name,
                    BilliardSessionStatuses::fromString, BilliardSessionStatuses::logText),
            "active paused billed cancelled", "BilliardSessionStatus.");
        row("KitchenStatus",
            textsOf(KitchenStatuses::all, KitchenStatuses::name, KitchenStatuses::fromString,
                    KitchenStatuses::logText),
            "held pending preparing ready served cancelled", "KitchenStatus.");
        row("KitchenStation",
            textsOf(KitchenStations::all, KitchenStations::name, KitchenStations::fromString,
                    KitchenStations::logText),
            "all hotKitchen coldKitchen bar pizza grill dessert", "KitchenStation.");
        row("CourseType", textsOf(CourseTypes::all, CourseTypes::name, CourseTypes::fromString),
            "drinks starter main dessert side", "");
        row("DiscountType", textsOf(discountTypes, DiscountTypes::name, DiscountTypes::fromString),
            "percentage amount", "");
        row("WaiterTableAccessMode",
            textsOf(WaiterTableAccessModes::all, WaiterTableAccessModes::name,
                    WaiterTableAccessModes::fromString, WaiterTableAccessModes::logText),
            "allAccess visibleLocked hideOthers ownOrdersOnly", "WaiterTableAccessMode.");
        // The app type is read from its wire code, not its name.
        row("SatelliteAppType",
            textsOf(SatelliteAppTypes::all, SatelliteAppTypes::name, SatelliteAppTypes::fromCode,
                    SatelliteAppTypes::logText),
            "kds kiosk tv tvBrowser waiter", "SatelliteAppType.");
    }
    void namesAndLogTexts() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, logTexts);
        QFETCH(bool, readBack);
        QFETCH(QString, expectedNames);
        QFETCH(QString, logPrefix);
        QCOMPARE(names.join(u' '), expectedNames);
        if (!logPrefix.isEmpty()) {
            QStringList expectedLogTexts;
            for (const QString &name : std::as_const(names)) expectedLogTexts << logPrefix + name;
            QCOMPARE(logTexts, expectedLogTexts);
        }
        // The app type's name "tvBrowser" is not one of its wire codes.
        QCOMPARE(readBack, QByteArray(QTest::currentDataTag()) != "SatelliteAppType");
    }

    void wireCodesOfTheAppType() {
        QStringList codes;
        for (SatelliteAppType t : SatelliteAppTypes::all) {
            codes << SatelliteAppTypes::code(t);
            QCOMPARE(SatelliteAppTypes::fromCode(SatelliteAppTypes::code(t)), t);
        }
        QCOMPARE(codes.join(u' '), QStringLiteral("kds kiosk tv tv_browser waiter"));
    }
};

QTEST_GUILESS_MAIN(TestEnumTexts)
#include "tst_enumtexts.moc"
