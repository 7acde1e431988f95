#pragma once

#include "models/kitchen/KitchenOrder.h"

#include <QWidget>

class QLabel;
class ZelvoButton;
class WaiterGlyphButton;

// The green card over the tabs while a dish waits at the pass (key
// `ready_order_live_banner`): "Table <name> · Prêt au passe" and the station.
// The card and its "Voir" button (`ready_banner_view_btn`) ask to see the
// pass; the × (`ready_banner_close_btn`) only closes the alert.
class WaiterReadyBanner : public QWidget {
    Q_OBJECT
public:
    explicit WaiterReadyBanner(QWidget *parent = nullptr);

    void setOrder(const KitchenOrder &order);
    QString title() const;
    QString subtitle() const;

    static QString titleFor(const KitchenOrder &order);
    static QString subtitleFor(const KitchenOrder &order);

signals:
    void viewRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
};
