#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class WaiterFitLabel;
class ZelvoButton;

// The sticky bar under the menu on a phone-sized window: "<n> art.", an
// amber "+<k>" badge for the units not yet sent, the total, and "Panier &
// Envoi" (`phone_open_check_btn`), which opens the note in a sheet. A soft
// shadow is painted in the strip above its top border.
class WaiterPhoneOrderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowHeight = 8;

    explicit WaiterPhoneOrderBar(QWidget *parent = nullptr);

    void setView(int articleCount, int unsentAllCount, double grandTotal, const QString &currencySymbol,
                 bool compact);

signals:
    void openCheck();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void _restyle();

    QLabel *_articles = nullptr;
    QLabel *_badge = nullptr;
    WaiterFitLabel *_total = nullptr;
    ZelvoButton *_open = nullptr;
    bool _compact = false;
    bool _hasView = false;
};
