/*
 * Builds a column with a link summary, the device's name and two action buttons. The client is
 * read while the column is built, so the texts show its state at that moment; a null client leaves
 * the link line and the device name empty. Each button passes a WaiterNetworkAction to finish()
 * and does nothing else, so carrying it out is left to the receiver of that result. _restyle
 * applies the colours at the end of construction and on a theme change.
 */
#include "WaiterNetworkSheet.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoMetrics.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSurface.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using WaiterLabels::plainLabel;
using WaiterLabels::setInk;

namespace {

// A fixed colour, not one from WaiterPalette, so it stays the same in light and dark themes. This
// QColor constructor ignores the alpha byte and gives an opaque colour.
const QColor kLinkGreen(0xFF059669);

} // namespace

// Joins the store name and `<ip>:<port>`; a missing or blank ip gives the generic text instead.
// trimmed() serves the blank test alone, and the ip is shown as it came.
QString WaiterNetworkSheet::linkLine(const ZelvoSatelliteClient &client) {
    const std::optional<QString> ip = client.masterIp();
    const QString address = ip && !ip->trimmed().isEmpty()
                                ? *ip + QLatin1Char(':') + QString::number(client.masterPort())
                                : QStringLiteral("Réseau local connecté");
    return client.storeName() + QStringLiteral(" · ") + address;
}

WaiterNetworkSheet::WaiterNetworkSheet(const ZelvoSatelliteClient *client, QWidget *parent)
    : ZelvoOverlay(parent) {
    setObjectName(QStringLiteral("waiter_network_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 4, 24, 24);
    column->setSpacing(16);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    auto *icon = new ZelvoIconTile(ZelvoIcon::lan, 48, 26, this);
    icon->setObjectName(QStringLiteral("network_icon"));
    icon->setCornerRadius(14);
    top->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title =
        plainLabel(this, QStringLiteral("network_title"), QStringLiteral("Liaison Caisse Principale"));
    ZelvoTypography::style(18, QFont::Bold).applyTo(title);
    titles->addWidget(title);
    auto *line =
        plainLabel(this, QStringLiteral("network_link_line"), client ? linkLine(*client) : QString());
    // The store name's length is not limited here, so the line may wrap.
    line->setWordWrap(true);
    ZelvoTypography::tabularFigures(std::nullopt, 13.5).applyTo(line);
    titles->addWidget(line);
    top->addLayout(titles, 1);
    column->addLayout(top);

    auto *terminal = new ZelvoSurface(this);
    terminal->setObjectName(QStringLiteral("network_terminal_row"));
    terminal->setMinimumHeight(ZelvoMetrics::minControlHeight + 4);
    auto *terminalRow = new QHBoxLayout(terminal);
    terminalRow->setContentsMargins(16, 8, 16, 8);
    auto *terminalLabel =
        plainLabel(terminal, QStringLiteral("network_terminal_label"), QStringLiteral("Terminal"));
    ZelvoTypography::style(14, QFont::Medium).applyTo(terminalLabel);
    auto *deviceName = plainLabel(terminal, QStringLiteral("network_device_name"),
                                  client ? client->deviceName() : QString());
    ZelvoTypography::style(14, QFont::DemiBold).applyTo(deviceName);
    // With its stretch of 1 the name takes the rest of the row, and this puts its text at the far
    // edge, opposite the label.
    deviceName->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    terminalRow->addWidget(terminalLabel);
    terminalRow->addWidget(deviceName, 1);
    column->addWidget(terminal);

    auto *refresh = new ZelvoButton(QStringLiteral("Actualiser le plan de salle & la carte"), this);
    refresh->setObjectName(QStringLiteral("waiter_network_refresh_btn"));
    refresh->setZelvoIcon(ZelvoIcon::refresh);
    refresh->setFixedHeight(ZelvoMetrics::confirmButtonHeight);
    connect(refresh, &QAbstractButton::clicked, this,
            [this] { finish(WaiterNetworkAction::refreshSnapshot); });
    column->addWidget(refresh);

    auto *change = new ZelvoButton(QStringLiteral("Changer de caisse principale"), this);
    change->setObjectName(QStringLiteral("waiter_network_change_master_btn"));
    change->setZelvoIcon(ZelvoIcon::swapHoriz);
    change->setFixedHeight(ZelvoMetrics::confirmButtonHeight);
    connect(change, &QAbstractButton::clicked, this, [this] { finish(WaiterNetworkAction::changeMaster); });
    column->addWidget(change);

    // Has to come last: _restyle looks the widgets up with findChild, which finds just those
    // already created.
    _restyle();
}

bool WaiterNetworkSheet::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return ZelvoOverlay::event(event);
}

// The widgets are found by object name, so a name changed in the constructor has to change here
// too. findChild also searches below direct children, which is how the labels inside the terminal
// row are reached from the sheet.
void WaiterNetworkSheet::_restyle() {
    // Works on a copy because setAlphaF changes the colour in place; the icon tile receives both
    // the 12 % green and the full one.
    QColor softGreen = kLinkGreen;
    softGreen.setAlphaF(0.12);
    if (auto *icon = findChild<ZelvoIconTile *>(QStringLiteral("network_icon")))
        icon->setColors(softGreen, kLinkGreen);
    for (const char *key : {"network_title", "network_terminal_label", "network_device_name"}) {
        setInk(findChild<QLabel *>(QLatin1String(key)), WaiterPalette::inkPrimary(this));
    }
    setInk(findChild<QLabel *>(QStringLiteral("network_link_line")), WaiterPalette::inkSecondary(this));
    if (auto *row = findChild<ZelvoSurface *>(QStringLiteral("network_terminal_row"))) {
        row->setLook({.background = WaiterPalette::recessed(this),
                      .cornerRadius = 12,
                      .border = WaiterPalette::border(this)});
    }
    // A name that matches no button gives null, and that button then keeps its former colours
    // without any notice.
    if (auto *b = findChild<ZelvoButton *>(QStringLiteral("waiter_network_refresh_btn")))
        b->setColors(WaiterPalette::secondaryButton(this));
    if (auto *b = findChild<ZelvoButton *>(QStringLiteral("waiter_network_change_master_btn")))
        b->setColors(WaiterPalette::dangerButton(this));
}
