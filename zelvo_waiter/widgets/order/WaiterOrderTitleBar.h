#pragma once

#include "models/floor/BilliardSession.h"
#include "models/floor/TableEnums.h"

#include <QWidget>

#include <optional>

class QLabel;
class ZelvoButton;

// The order screen's title bar, 58 high with a divider under it: the back
// arrow ("Retour aux salles", `table_order_back_btn`), the table's name with
// its status chip, the covers and the running leisure clock, and "Actions"
// (`table_actions_btn`).
class WaiterOrderTitleBar : public QWidget {
    Q_OBJECT
public:
    struct View {
        QString tableName;
        TableStatus status = TableStatus::occupied;
        int guestCount = 0;
        std::optional<BilliardSession> billiard;
        bool backEnabled = true;
        bool actionsEnabled = true;
    };

    explicit WaiterOrderTitleBar(QWidget *parent = nullptr);
    void setView(const View &view);

signals:
    void backRequested();
    void actionsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void _restyle();

    View _view;
    ZelvoButton *_back = nullptr;
    QLabel *_title = nullptr;
    QLabel *_status = nullptr;
    QLabel *_covers = nullptr;
    QLabel *_clock = nullptr;
    ZelvoButton *_actions = nullptr;
};
