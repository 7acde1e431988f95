/*
 * Holds the current locale and, when asked, pushes it to the whole application. setLocale() only
 * stores the value and emits changed(); the default QLocale, the layout direction and Qt's texts
 * move when applyToApplication() runs afterwards. At most one translator is owned at a time, and
 * it is removed from the application before it is destroyed.
 */
#include "WaiterLocale.h"

#include "AppLog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

WaiterLocale::WaiterLocale(QObject *parent)
    : QObject(parent)
    , _locale(QLocale::French, QLocale::France) {}

WaiterLocale::~WaiterLocale() { dispose(); }

QList<QLocale> WaiterLocale::supportedLocales() {
    return {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Arabic, QLocale::Morocco),
            QLocale(QLocale::English, QLocale::UnitedStates)};
}

std::optional<QLocale> WaiterLocale::localeForPreference(const std::optional<QString> &stored) {
    if (!stored) return std::nullopt;
    const QString value = stored->trimmed().toLower();
    if (value.isEmpty()) return std::nullopt;
    // " AR_ma " becomes "ar_ma" and selects Arabic; "en_US" selects French, so a stored value
    // never leads to English.
    if (value.startsWith(QLatin1String("ar"))) return QLocale(QLocale::Arabic, QLocale::Morocco);
    return QLocale(QLocale::French, QLocale::France);
}

void WaiterLocale::setLocale(const QLocale &locale) {
    if (isDisposed() || locale == _locale) return;
    _locale = locale;
    emit changed();
}

Qt::LayoutDirection WaiterLocale::layoutDirection() const {
    return _locale.language() == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight;
}

void WaiterLocale::applyToApplication() {
    QLocale::setDefault(_locale);
    QApplication::setLayoutDirection(layoutDirection());
    if (_qtTranslator) {
        QCoreApplication::removeTranslator(_qtTranslator.get());
        _qtTranslator.reset();
    }
    // Qt's built-in texts are already English, so removing the previous translator is enough.
    if (_locale.language() == QLocale::English) return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(_locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        // The application does not take ownership, so the translator must be kept alive in the
        // member.
        QCoreApplication::installTranslator(translator.get());
        _qtTranslator = std::move(translator);
    } else {
        qCDebug(lcWaiterApp) << "Qt's translations not found for" << _locale.name() << "in" << folder;
    }
}

void WaiterLocale::dispose() {
    if (!markDisposed()) return;
    if (_qtTranslator) {
        QCoreApplication::removeTranslator(_qtTranslator.get());
        _qtTranslator.reset();
    }
}
