// The app locale: the stored preference, the text direction and Qt's own texts.
#include "WaiterTestKit.h"
#include "app/WaiterLocale.h"
#include "app/ZelvoWaiterApp.h"

#include <QApplication>
#include <QTest>

using namespace waitertest;

// Checks how a stored preference becomes a locale and how that locale reaches the text direction,
// the default QLocale and Qt's own texts. The reading is tested first as a plain function, then a
// holder is set and applied by hand, and last a whole app starts with a stored value. Setting a
// locale on the holder and applying it are two steps, and applying changes state shared by the
// process. That is why the cleanup puts French and left-to-right back after each test.
class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        uitest::drainEvents();
    }

    void preferenceReadings_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("locale"); // empty: unchanged
        QTest::newRow("ar") << std::optional<QString>("ar") << "ar_MA";
        QTest::newRow("AR_ma with spaces") << std::optional<QString>("  AR_ma ") << "ar_MA";
        QTest::newRow("arabic") << std::optional<QString>("Arabic") << "ar_MA";
        // English is among the supported locales, but a stored English code still gives French: in
        // these rows only the Arabic spellings lead away from it.
        QTest::newRow("English code") << std::optional<QString>("en_US") << "fr_FR";
        QTest::newRow("fr") << std::optional<QString>("fr") << "fr_FR";
        // Blanks alone count as nothing stored, so the current locale is left as it is, just as
        // with a missing key.
        QTest::newRow("empty") << std::optional<QString>("  ") << "";
        QTest::newRow("missing") << std::optional<QString>() << "";
    }
    void preferenceReadings() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, locale);
        const std::optional<QLocale> chosen = WaiterLocale::localeForPreference(stored);
        if (locale.isEmpty()) {
            QVERIFY(!chosen);
        } else {
            QVERIFY(chosen);
            QCOMPARE(chosen->name(), locale);
        }
    }

    void supportedLocalesInOrder() {
        QStringList names;
        for (const QLocale &l : WaiterLocale::supportedLocales()) names << l.name();
        QCOMPARE(names, (QStringList{"fr_FR", "ar_MA", "en_US"}));
    }

    void arabicRunsRightToLeftWithQtTexts() {
        WaiterLocale holder;
        holder.applyToApplication();
        // Nothing was set on the holder yet, so this shows that a new one applies French.
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
        holder.setLocale(QLocale(QLocale::Arabic, QLocale::Morocco));
        holder.applyToApplication();
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QLocale().name(), QStringLiteral("ar_MA"));
        // Only the change from the source text is checked, so the Arabic wording is free to vary.
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QStringLiteral("Cancel"));
        holder.dispose();
        // With the holder disposed its translations are gone, and Qt falls back to the source
        // text.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    void appReadsTheStoredLocaleAtStart() {
        Stores stores;
        stores.setPref(WaiterLocale::_kLocale(), QStringLiteral(" ar "));
        ZelvoWaiterApp::Options options;
        options.client = stores.clientOptions();
        options.updater.testRun = true;
        ZelvoWaiterApp app(options);
        // Building the app does not read the preference. The locale is still French here and
        // changes some time after start(), hence the waiting checks below.
        QCOMPARE(app.localeHolder()->locale().name(), QStringLiteral("fr_FR"));
        app.show();
        app.start();
        QTRY_COMPARE(app.localeHolder()->locale().name(), QStringLiteral("ar_MA"));
        QTRY_COMPARE(app.layoutDirection(), Qt::RightToLeft);
        // The app never writes the key.
        QCOMPARE(stores.pref(WaiterLocale::_kLocale()).toString(), QStringLiteral(" ar "));
        app.dispose();
    }
};

QTEST_MAIN(TestLocale)
#include "tst_locale.moc"
