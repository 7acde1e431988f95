#pragma once

#include "ZelvoOverlay.h"

#include <QString>

// The page pushed for one table until the table order screen exists: the
// table's name as its title and "Retour" (`table_order_back_btn`), which
// closes it without a result. The home screen reads the page's text result
// (a feedback line) as it will the order screen's.
class WaiterTablePlaceholderPage : public ZelvoOverlay {
    Q_OBJECT
public:
    WaiterTablePlaceholderPage(const QString &tableId, const QString &tableName, QWidget *parent = nullptr);

    // Closes the page with a feedback text, as the order screen does after a
    // payment or a transfer.
    void closeWithFeedback(const QString &text) { finish<QString>(text); }
    const QString &tableId() const { return _tableId; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void _restyle();
    QString _tableId;
};
