/*
 * Shows who this terminal is and how its link stands, as a tall rail for the wide layout or a
 * small card for the compact one. Both build their widgets once and are then filled through
 * setView, which passes the state and store name on to a shared kind of status row. Names and
 * identifiers go into labels that cut themselves to the width they are given. The texts stay empty
 * until the first setView, apart from the fixed captions and the port row.
 */
#include "PairingIdentity.h"

#include "DiscoveryPulseDot.h"
#include "PairingStyle.h"
#include "PairingTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace pairingstyle;

namespace {

// A label that keeps one line and cuts its text with an ellipsis at its width.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget *parent)
        : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        // The Ignored policy keeps the text's length out of the layout's width computation.
        // Without it a long name would widen the column instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString &text) {
        // The uncut text is kept because QLabel holds only the cut one; when the label grows
        // again, _elide starts from here and can restore what was hidden.
        _full = text;
        setToolTip(text);
        _elide();
    }
    const QString &fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        _elide();
    }

private:
    // The cut is measured with the current font, and is redone only on a resize or a new text.
    // Apply the font before setFullText, as the callers here do.
    void _elide() { setText(fontMetrics().elidedText(_full, Qt::ElideRight, qMax(0, width()))); }
    QString _full;
};

// The icon takes 0.52 of the side, truncated to whole pixels: 29 for the rail's tile of 56, 23 for
// the header's tile of 46.
PairingIconTile *appIconTile(int side, QWidget *parent) {
    auto *tile = new PairingIconTile(ZelvoIcon::mobile, side, parent);
    tile->setLook(accent, 0.45, 0.52);
    return tile;
}

QLabel *separator(QWidget *parent) {
    auto *rule = new QLabel(parent);
    rule->setFixedHeight(1);
    // The line is the label's own background, one pixel high, so it needs both the auto fill and
    // the Window colour set below.
    rule->setAutoFillBackground(true);
    QPalette p = rule->palette();
    p.setColor(QPalette::Window, line);
    rule->setPalette(p);
    return rule;
}

// A rail row: the label taking the free width, a gap of 12, the value at the
// right on one line.
QWidget *specRow(const QString &label, ElidedLabel **value, bool tabular, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(plainLabel(label, capsStyle(), row), 1);
    *value = new ElidedLabel(row);
    (tabular ? ZelvoTypography::tabularFigures(ink, 13.5) : ZelvoTypography::style(13.5, QFont::Medium, ink))
        .applyTo(*value);
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (*value)->setLayoutDirection(Qt::LeftToRight);
    // The value has no preferred width of its own, since its policy ignores the text. This stretch
    // is what gives it room beside the stretched label.
    layout->addWidget(*value, 1);
    return row;
}

} // namespace

PairingStatusRow::PairingStatusRow(QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    _dot = new DiscoveryPulseDot(this);
    _dot->setObjectName(QStringLiteral("zelvo_status_dot"));
    layout->addWidget(_dot, 0, Qt::AlignVCenter);
    _label = plainLabel(QString(), ZelvoTypography::style(14, QFont::DemiBold, ink), this);
    _label->setObjectName(QStringLiteral("zelvo_status_label"));
    _label->setWordWrap(true);
    layout->addWidget(_label, 1);
}

// The label and the dot are set together so they never describe different states. The switch has
// no default: a new state needs its own case here, or the dot would keep the look of the previous
// one.
void PairingStatusRow::setState(SatelliteConnectionState state, const QString &storeName) {
    _label->setText(pairingtexts::statusLabel(state, storeName));
    switch (state) {
    case SatelliteConnectionState::disconnected:
        _dot->setState(muted, false);
        break;
    case SatelliteConnectionState::discovering:
    case SatelliteConnectionState::authenticating:
        // The two states in which work is under way share the accent and are the only ones that
        // pass true to the dot.
        _dot->setState(accent, true);
        break;
    case SatelliteConnectionState::connected:
        // The bare name is the colour from pairingstyle; the enumerator of the same name needs its
        // scope, so the two don't clash.
        _dot->setState(connected, false);
        break;
    case SatelliteConnectionState::pairingRequired:
        _dot->setState(pairing, false);
        break;
    case SatelliteConnectionState::revoked:
        _dot->setState(danger, false);
        break;
    }
}

PairingIdentityRail::PairingIdentityRail(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("zelvo_identity_rail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(plainLabel(QStringLiteral("ZELVO SUITE · RÉSEAU LOCAL"), capsStyle(), this));
    column->addSpacing(22);
    column->addWidget(appIconTile(56, this));
    column->addSpacing(18);
    _title = plainLabel(QString(), ZelvoTypography::style(30, QFont::Bold, ink), this);
    _title->setWordWrap(true);
    column->addWidget(_title);
    column->addSpacing(10);
    _subtitle = plainLabel(QString(), ZelvoTypography::style(15, QFont::Normal, inkSecondary), this);
    _subtitle->setWordWrap(true);
    column->addWidget(_subtitle);
    column->addSpacing(28);
    column->addWidget(separator(this));
    column->addSpacing(24);
    _status = new PairingStatusRow(this);
    column->addWidget(_status);
    column->addSpacing(22);
    // ElidedLabel is local to this source file, so the fields keep plain QLabel pointers and
    // setView casts them back. Each cast is valid only while the field is filled from specRow.
    ElidedLabel *name = nullptr;
    column->addWidget(specRow(QStringLiteral("TERMINAL"), &name, false, this));
    _deviceName = name;
    column->addSpacing(12);
    ElidedLabel *id = nullptr;
    column->addWidget(specRow(QStringLiteral("IDENTIFIANT"), &id, true, this));
    _deviceId = id;
    column->addSpacing(12);
    ElidedLabel *udp = nullptr;
    column->addWidget(specRow(QStringLiteral("DÉCOUVERTE UDP"), &udp, true, this));
    // This row never changes, so its label is filled once and no field keeps it.
    udp->setFullText(QStringLiteral("Port 8090"));
    column->addStretch(1);
}

void PairingIdentityRail::setView(const PairingIdentityView &view) {
    _title->setText(view.title);
    _subtitle->setText(view.subtitle);
    _status->setState(view.state, view.storeName);
    static_cast<ElidedLabel *>(_deviceName)->setFullText(view.deviceName);
    // The label receives the shortened identifier as its full text, so the tooltip shows the short
    // form too.
    static_cast<ElidedLabel *>(_deviceId)->setFullText(pairingtexts::shortDeviceId(view.deviceId));
}

PairingCompactHeader::PairingCompactHeader(QWidget *parent)
    : PairingPanel({.background = rail, .cornerRadius = 16, .border = line}, parent) {
    setObjectName(QStringLiteral("zelvo_compact_header"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(appIconTile(46, this), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *title = new ElidedLabel(this);
    ZelvoTypography::style(20, QFont::Bold, ink).applyTo(title);
    _title = title;
    names->addWidget(title);
    auto *device = new ElidedLabel(this);
    ZelvoTypography::tabularFigures(inkSecondary, 13).applyTo(device);
    _deviceName = device;
    names->addWidget(device);
    top->addLayout(names, 1);
    column->addLayout(top);
    _status = new PairingStatusRow(this);
    column->addWidget(_status);
}

// The card has no room for the subtitle or the device identifier, so those two parts of the view
// are ignored here.
void PairingCompactHeader::setView(const PairingIdentityView &view) {
    static_cast<ElidedLabel *>(_title)->setFullText(view.title);
    static_cast<ElidedLabel *>(_deviceName)->setFullText(view.deviceName);
    _status->setState(view.state, view.storeName);
}
