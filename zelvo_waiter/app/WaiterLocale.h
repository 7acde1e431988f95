#pragma once

#include "utils/Lifetime.h"

#include <QList>
#include <QLocale>
#include <QObject>

#include <memory>
#include <optional>

class QTranslator;

// The app's locale: fr_FR unless the stored preference `pos_app_locale` asks
// for Arabic (ar_MA). The app's own texts are French in every locale; the
// locale chooses Qt's stock texts and the text direction (right-to-left for
// Arabic, set explicitly). Observable: changed() after each change.
class WaiterLocale : public QObject, public Disposable {
    Q_OBJECT
public:
    explicit WaiterLocale(QObject *parent = nullptr);
    ~WaiterLocale() override;

    static QString _kLocale() { return QStringLiteral("pos_app_locale"); }
    // fr_FR, ar_MA, en_US, in this order.
    static QList<QLocale> supportedLocales();
    // The locale a stored value selects: trimmed and lower-cased, "ar..." gives
    // ar_MA, any other non-empty value fr_FR; none (keep the current one) for
    // a missing or blank value.
    static std::optional<QLocale> localeForPreference(const std::optional<QString> &stored);

    QLocale locale() const { return _locale; }
    // Notifies when it differs from the current locale.
    void setLocale(const QLocale &locale);
    Qt::LayoutDirection layoutDirection() const;

    // Makes the locale the application's: default QLocale, layout direction
    // and Qt's own translations for it (fr, ar) from Qt's translations folder.
    void applyToApplication();

    void dispose();

signals:
    void changed();

private:
    QLocale _locale;
    std::unique_ptr<QTranslator> _qtTranslator;
};
