/*
 * Builds the blocks that the pairing screen stacks for its stages: an error notice, a revoked
 * banner, a hint for an empty search, the code panel and the manual form. Each constructor lays
 * out its children once; afterwards small setters change texts, the busy look and the narrow
 * arrangement. The buttons and fields are kept in members, and this code connects no signal to
 * them, nor does it show or hide a block. Widget object names serve as stable keys for finding the
 * parts.
 */
#include "PairingStageBlocks.h"

#include "AsciiDigitsFilter.h"
#include "PairingButton.h"
#include "PairingStyle.h"
#include "PairingTextField.h"
#include "ZelvoColorUtils.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>

using namespace pairingstyle;

namespace {

// The pixmap is rendered once, for the pixel ratio the parent has at construction, and the label
// is fixed to its size so that the layout can't stretch it.
QLabel *iconLabel(ZelvoIcon icon, const QColor &color, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(ZelvoIcons::pixmap(icon, color, size, parent->devicePixelRatioF()));
    return label;
}

// A panel with square corners and no border paints just its background, which at a height of 1
// gives a plain line.
QWidget *rule(QWidget *parent) {
    auto *r = new PairingPanel({.background = line, .cornerRadius = 0}, parent);
    r->setFixedHeight(1);
    return r;
}

} // namespace

// ---- Error notice ----

PairingErrorNotice::PairingErrorNotice(QWidget *parent)
    : PairingPanel({.background = faded(danger, 0.10), .cornerRadius = 12, .border = faded(danger, 0.45)},
                   parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    // Top alignment keeps the icon beside the first line when the message wraps onto several.
    row->addWidget(iconLabel(ZelvoIcon::wifiOff, danger, 20, this), 0, Qt::AlignTop);
    _label = plainLabel(QString(), ZelvoTypography::style(14, QFont::Normal, ink), this);
    _label->setWordWrap(true);
    row->addWidget(_label, 1);
}

void PairingErrorNotice::setText(const QString &text) { _label->setText(text); }
QString PairingErrorNotice::text() const { return _label->text(); }

// ---- Revoked banner ----

PairingRevokedBanner::PairingRevokedBanner(QWidget *parent)
    : PairingPanel({.background = panel, .cornerRadius = 14, .border = faded(danger, 0.55), .stripe = danger},
                   parent) {
    setObjectName(QStringLiteral("zelvo_revoked_banner"));
    auto *column = new QVBoxLayout(this);
    // The left margin is larger by the stripe's default width of 4, so the content keeps 18 clear
    // on both sides: 4 + 18 = 22. Change the two together.
    column->setContentsMargins(22, 18, 18, 18);
    column->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(iconLabel(ZelvoIcon::gppBad, danger, 24, this), 0, Qt::AlignVCenter);
    auto *title = plainLabel(QStringLiteral("Appareil révoqué par la caisse principale"),
                             ZelvoTypography::style(17, QFont::Bold, ink), this);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(8);
    _message = plainLabel(QString(), ZelvoTypography::style(14, QFont::Normal, inkSecondary), this);
    _message->setObjectName(QStringLiteral("zelvo_revoked_message"));
    _message->setWordWrap(true);
    column->addWidget(_message);
    column->addSpacing(14);
    // One box layout serves both arrangements, because setNarrow only flips its direction and the
    // buttons need not be moved.
    auto *buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    _buttons = buttons;
    buttons->setSpacing(10);
    _retry = new PairingButton(PairingButton::Kind::filled, QStringLiteral("Réessayer"), this);
    _retry->setObjectName(QStringLiteral("zelvo_revoked_retry_btn"));
    // setFill also picks the ink that contrasts with this red, so the label needs no colour of its
    // own.
    _retry->setFill(danger);
    _retry->setZelvoIcon(ZelvoIcon::refresh, 20);
    _change = new PairingButton(PairingButton::Kind::outlined, QStringLiteral("Changer de caisse"), this);
    _change->setObjectName(QStringLiteral("zelvo_revoked_change_master_btn"));
    _change->setOutlinedLook(panel);
    buttons->addWidget(_retry);
    buttons->addWidget(_change);
    // The trailing stretch takes the spare room, so in a row the buttons keep their natural width
    // at the leading side.
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void PairingRevokedBanner::setNarrow(bool narrow) {
    _buttons->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void PairingRevokedBanner::setMessage(const QString &message) { _message->setText(message); }
QString PairingRevokedBanner::message() const { return _message->text(); }

// ---- Empty discovery card ----

PairingEmptyDiscoveryCard::PairingEmptyDiscoveryCard(QWidget *parent)
    : PairingPanel({.background = panel, .cornerRadius = 14, .border = line}, parent) {
    // Nothing on this card changes after construction, so none of its children is kept in a
    // member.
    setObjectName(QStringLiteral("zelvo_empty_discovery_card"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    auto *tile = new PairingIconTile(ZelvoIcon::sensors, 44, this);
    // Passing no border opacity leaves the tile without an outline, just the tinted square and its
    // icon.
    tile->setLook(accent, std::nullopt, 0.55);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(plainLabel(QStringLiteral("Écoute du réseau local en cours…"),
                                ZelvoTypography::style(15, QFont::Bold, ink), this));
    auto *hint = plainLabel(
        QStringLiteral("Assurez-vous que Zelvo POS est lancé sur la caisse principale et connecté "
                       "au même réseau Wi-Fi ou Ethernet, ou saisissez son adresse IP ci-dessous."),
        ZelvoTypography::style(13.5, QFont::Normal, inkSecondary), this);
    hint->setWordWrap(true);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
}

// ---- Pairing code panel ----

PairingPinPanel::PairingPinPanel(QWidget *parent)
    : PairingPanel(
          {.background = panel, .cornerRadius = 16, .border = faded(pairing, 0.70), .borderWidth = 1.4},
          parent) {
    // The title, the description and the code field start empty; setTarget and setDescription fill
    // the first two.
    setObjectName(QStringLiteral("zelvo_pairing_pin_panel"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(20, 20, 20, 20);
    _column->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(iconLabel(ZelvoIcon::pin, pairing, 22, this), 0, Qt::AlignTop);
    _title = plainLabel(QString(), ZelvoTypography::style(17, QFont::Bold, ink), this);
    _title->setObjectName(QStringLiteral("zelvo_pairing_pin_title"));
    _title->setWordWrap(true);
    titleRow->addWidget(_title, 1);
    _column->addLayout(titleRow);
    _column->addSpacing(8);
    _description = plainLabel(QString(), ZelvoTypography::style(14, QFont::Normal, inkSecondary), this);
    _description->setObjectName(QStringLiteral("zelvo_pairing_pin_description"));
    _description->setWordWrap(true);
    _column->addWidget(_description);
    _column->addSpacing(16);
    _code = new PairingTextField(this);
    _code->setObjectName(QStringLiteral("zelvo_pairing_pin_field"));
    _code->setPlaceholderText(QStringLiteral("000000"));
    // These hints only guide an on-screen keyboard and its suggestions, marking the code as
    // sensitive so that it isn't learned. They do not restrict what a physical keyboard or a paste
    // can enter.
    _code->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    _code->setFocusBorderWidth(1.8);
    _code->setMinimumHeight(56);
    _code->setAlignment(Qt::AlignCenter);
    // The limit of 6 matches the six zeros of the placeholder; change both together if the code's
    // length changes.
    new AsciiDigitsFilter(_code, 6);
    _column->addWidget(_code);
    _column->addSpacing(14);
    auto *buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    _buttons = buttons;
    buttons->setSpacing(10);
    _submit =
        new PairingButton(PairingButton::Kind::filled, QStringLiteral("Valider le code et connecter"), this);
    _submit->setObjectName(QStringLiteral("zelvo_pairing_pin_submit_btn"));
    _submit->setZelvoIcon(ZelvoIcon::lockOpen, 20);
    _submit->setMinimumHeight(52);
    _cancel = new PairingButton(PairingButton::Kind::outlined, QStringLiteral("Annuler"), this);
    _cancel->setObjectName(QStringLiteral("zelvo_pairing_pin_cancel_btn"));
    _cancel->setOutlinedLook(panel);
    _cancel->setMinimumHeight(52);
    buttons->addWidget(_submit);
    buttons->addWidget(_cancel);
    buttons->addStretch(1);
    _column->addLayout(buttons);
    // This gives the code field its text size, so it must run after the field and the button
    // layout exist: setNarrow uses both without a null check.
    setNarrow(false);
}

// The fixed prefix takes 21 characters, so a target of up to 69 is shown whole. One of 80 makes
// 101 in total, which is cut to 89 plus the ellipsis, leaving the target's first 68 characters.
void PairingPinPanel::setTarget(const QString &target) {
    const QString full = QStringLiteral("Appairage sécurisé · ") + target;
    // At most two lines: a very long name is cut, the start stays readable.
    _title->setText(full.size() > 90 ? full.left(89) + QChar(0x2026) : full);
}

void PairingPinPanel::setDescription(const QString &description) { _description->setText(description); }

// Only the ring on the submit button changes: its text stays and no widget is disabled here.
void PairingPinPanel::setBusy(bool busy) { _submit->setSpinning(busy); }

// All values are set again on each call, with no check for an unchanged mode, so the constructor
// can use it for the first layout as well.
void PairingPinPanel::setNarrow(bool narrow) {
    const int margin = narrow ? 14 : 20;
    _column->setContentsMargins(margin, margin, margin, margin);
    _code->setTextSize(narrow ? 22 : 24, QFont::Bold, narrow ? 6 : 8);
    _buttons->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// This returns the title as displayed, so a long target comes back already cut with its ellipsis.
QString PairingPinPanel::titleText() const { return _title->text(); }
QString PairingPinPanel::descriptionText() const { return _description->text(); }

// ---- Manual form ----

PairingManualForm::PairingManualForm(QWidget *parent)
    : PairingPanel({.background = panel, .cornerRadius = 16, .border = line}, parent) {
    setObjectName(QStringLiteral("zelvo_manual_form"));
    _column = new QVBoxLayout(this);
    _column->setSpacing(0);
    _column->addWidget(plainLabel(QStringLiteral("Code de jumelage (JSON / QR ou IP:Port)"),
                                  ZelvoTypography::style(13.5, QFont::DemiBold, inkSecondary), this));
    _column->addSpacing(6);
    auto *payloadRow = new QHBoxLayout;
    payloadRow->setSpacing(8);
    _payload = new PairingTextField(this);
    _payload->setObjectName(QStringLiteral("zelvo_pairing_payload_field"));
    _payload->setPlaceholderText(QStringLiteral("{\"zelvo_pair\":1,...} ou 192.168.1.42:8089"));
    // The pasted payload may carry the pairing code, hence the sensitive hint. Automatic capitals
    // and predictions are turned off because they would alter JSON or an address.
    _payload->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    _payload->addAction(ZelvoIcons::icon(ZelvoIcon::qrCode, muted, 20), QLineEdit::LeadingPosition);
    payloadRow->addWidget(_payload, 1);
    _paste = new PairingButton(PairingButton::Kind::outlined, QStringLiteral("Coller"), this);
    _paste->setObjectName(QStringLiteral("zelvo_paste_pairing_code_btn"));
    _paste->setZelvoIcon(ZelvoIcon::contentPaste, 20);
    // The button rests on the field colour rather than the panel's, so that it matches the input
    // beside it.
    _paste->setOutlinedLook(field);
    _paste->setToolTip(QStringLiteral("Coller"));
    // In the narrow form the button shows only its icon, so the tooltip and this name are what
    // still tell the user its purpose.
    _paste->setAccessibleName(QStringLiteral("Coller"));
    payloadRow->addWidget(_paste);
    _column->addLayout(payloadRow);
    _column->addSpacing(14);
    _column->addWidget(rule(this));
    _column->addSpacing(14);

    _addressRow = new QHBoxLayout;
    auto *ipColumn = new QVBoxLayout;
    ipColumn->setSpacing(6);
    ipColumn->addWidget(plainLabel(QStringLiteral("Adresse IP de la caisse"),
                                   ZelvoTypography::style(13.5, QFont::DemiBold, inkSecondary), this));
    _ip = new PairingTextField(this);
    _ip->setObjectName(QStringLiteral("zelvo_pairing_ip_field"));
    _ip->setPlaceholderText(QStringLiteral("192.168.1.42"));
    _ip->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    ipColumn->addWidget(_ip);
    // The stretches split the row 65 to 35: in a row 412 wide with a spacing of 12, the address
    // gets 260 and the port 140, as long as neither falls below its minimum.
    _addressRow->addLayout(ipColumn, 65);
    auto *portColumn = new QVBoxLayout;
    portColumn->setSpacing(6);
    portColumn->addWidget(plainLabel(QStringLiteral("Port"),
                                     ZelvoTypography::style(13.5, QFont::DemiBold, inkSecondary), this));
    _port = new PairingTextField(this);
    _port->setObjectName(QStringLiteral("zelvo_pairing_port_field"));
    _port->setPlaceholderText(QStringLiteral("8089"));
    _port->setInputMethodHints(Qt::ImhDigitsOnly);
    // Five digits cover the highest port, 65535, but also admit values such as 70000, so the
    // length limit alone is no range check.
    new AsciiDigitsFilter(_port, 5);
    portColumn->addWidget(_port);
    _addressRow->addLayout(portColumn, 35);
    _addressRow->setAlignment(Qt::AlignTop);
    _column->addLayout(_addressRow);
    _column->addSpacing(16);

    _connect = new PairingButton(PairingButton::Kind::filled, QStringLiteral("Connecter à la caisse"), this);
    _connect->setObjectName(QStringLiteral("zelvo_pairing_connect_btn"));
    _connect->setZelvoIcon(ZelvoIcon::link, 20);
    _connect->setMinimumHeight(54);
    _connect->setTextPixelSize(15.5, QFont::Bold);
    _column->addWidget(_connect);
    _narrow = true; // forces the first layout below
    // The column's margins and the address row's spacing are set nowhere else, so this call must
    // not be caught by the early return in setNarrow. It also needs the paste button and both
    // layouts to exist.
    setNarrow(false);
}

// The wording changes along with the ring, and both go back when busy ends. The idle text repeats
// the one given in the constructor, so edit the two together.
void PairingManualForm::setBusy(bool busy) {
    _connect->setSpinning(busy);
    _connect->setText(busy ? QStringLiteral("Connexion en cours…") : QStringLiteral("Connecter à la caisse"));
}

void PairingManualForm::setNarrow(bool narrow) {
    // Calls that repeat the current mode stop here, which spares a new layout pass when the owner
    // reports the same width class again.
    if (_narrow == narrow) return;
    _narrow = narrow;
    const int margin = narrow ? 14 : 18;
    _column->setContentsMargins(margin, margin, margin, margin);
    _addressRow->setSpacing(narrow ? 8 : 12);
    // Dropping the text leaves the payload field more of a narrow row.
    _paste->setIconOnly(narrow);
    if (narrow) {
        _paste->setFixedSize(48, 48);
    } else {
        _paste->setMinimumSize(48, 48);
    }
}
