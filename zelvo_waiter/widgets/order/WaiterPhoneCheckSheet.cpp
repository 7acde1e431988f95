/*
 * Fills an overlay edge to edge with one check panel, caps its height at the share the caller
 * gives, and passes each view straight to the panel without keeping a copy.
 */
#include "WaiterPhoneCheckSheet.h"

#include "widgets/order/WaiterCheckPanel.h"

#include <QVBoxLayout>

WaiterPhoneCheckSheet::WaiterPhoneCheckSheet(qreal heightFraction, QWidget *parent)
    : ZelvoOverlay(parent) {
    setObjectName(QStringLiteral("waiter_phone_check_sheet"));
    setSheetHeightLimit(heightFraction);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _panel = new WaiterCheckPanel(this);
    _panel->setObjectName(QStringLiteral("waiter_phone_check_panel"));
    column->addWidget(_panel);
}

void WaiterPhoneCheckSheet::setView(const CheckPanelView &view) { _panel->setView(view); }
