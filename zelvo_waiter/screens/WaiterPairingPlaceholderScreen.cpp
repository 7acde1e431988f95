/*
 * Shows a centred card where a terminal joins its master by a typed payload or enters the demo,
 * with the link state written beneath. The connect button and Return both lead to
 * _submitManualConnection, which raises _busy, awaits the client and lowers _busy again. _refresh
 * copies _busy and the client's state onto the widgets; the client's changed signal calls it too,
 * so the status line can move on while the await is pending. The client may be null: the card is
 * still built, but its actions do nothing and the status stays empty.
 */
#include "WaiterPairingPlaceholderScreen.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoMetrics.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoTypography.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The pairing screen's own fixed colours (it does not follow the theme).
const QColor kBackground(0xFF0B1220);
const QColor kCard(0xFF111A2B);
const QColor kBorder(0xFF24324A);
const QColor kInk(0xFFF8FAFC);
const QColor kInkSecondary(0xFF9FB0C8);
const QColor kAccent(0xFF0D9488);

} // namespace

WaiterPairingPlaceholderScreen::WaiterPairingPlaceholderScreen(ZelvoSatelliteClient *client, QWidget *parent)
    : QWidget(parent)
    , _client(client) {
    setObjectName(QStringLiteral("zelvo_pairing_screen"));
    // A child QWidget paints its Window colour only when it fills its own background.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    setPalette(p);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // This stretch and the equal one below the card share the spare height, which centres the card
    // vertically.
    outer->addStretch(1);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("zelvo_pairing_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMaximumWidth(520);
    // The id selector keeps the border and background off the labels and the field inside the
    // card. QColor::name() yields the "#rrggbb" form stylesheets accept, so kCard becomes
    // "#111a2b".
    card->setStyleSheet(
        QStringLiteral("#zelvo_pairing_card { background:%1; border:1px solid %2; border-radius:18px; }")
            .arg(kCard.name(), kBorder.name()));
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("Zelvo Waiter"), card);
    title->setTextFormat(Qt::PlainText);
    ZelvoTypography::style(26, QFont::Bold, kInk).applyTo(title);
    column->addWidget(title);
    auto *subtitle = new QLabel(
        QStringLiteral("Terminal serveur mobile & tablette connecté en temps réel à la caisse principale."),
        card);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    ZelvoTypography::style(14, QFont::Normal, kInkSecondary).applyTo(subtitle);
    column->addWidget(subtitle);

    _field = new QLineEdit(card);
    _field->setObjectName(QStringLiteral("zelvo_pairing_payload_field"));
    _field->setPlaceholderText(QStringLiteral("Code de jumelage, lien zelvo:// ou adresse IP:Port"));
    _field->setLayoutDirection(Qt::LeftToRight); // addresses read left to right in every locale
    _field->setMinimumHeight(ZelvoMetrics::minControlHeight + 4);
    _field->setFont(ZelvoTypography::tabularFigures(std::nullopt, 15).font());
    _field->setStyleSheet(QStringLiteral("QLineEdit { background:%1; color:%2; border:1px solid %3; "
                                         "border-radius:12px; padding:0 12px; }")
                              .arg(kBackground.name(), kInk.name(), kBorder.name()));
    column->addWidget(_field);

    _connect = new ZelvoBusyButton(QStringLiteral("Connecter à la caisse"), card);
    _connect->setObjectName(QStringLiteral("zelvo_pairing_connect_btn"));
    _connect->setZelvoIcon(ZelvoIcon::link);
    _connect->setColors({kAccent, Qt::white, std::nullopt, kBorder, kInkSecondary});
    column->addWidget(_connect);

    // The built-in demo restaurant, for a terminal with no master in reach.
    _demo = new ZelvoButton(QStringLiteral("Mode Démo (Aperçu hors ligne)"), card);
    _demo->setObjectName(QStringLiteral("zelvo_demo_mode_btn"));
    _demo->setMinimumHeight(48);
    _demo->setColors({kCard, kAccent, kAccent, kBorder, kInkSecondary});
    column->addWidget(_demo);

    _status = new QLabel(card);
    _status->setObjectName(QStringLiteral("zelvo_pairing_status"));
    // The client's error text can end up here; plain text shows any markup in it literally.
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    ZelvoTypography::style(13.5, QFont::Normal, kInkSecondary).applyTo(_status);
    column->addWidget(_status);

    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(_connect, &QAbstractButton::clicked, this, [this] { _submitManualConnection(); });
    connect(_field, &QLineEdit::returnPressed, this, [this] { _submitManualConnection(); });
    connect(_demo, &QAbstractButton::clicked, this, [this] {
        if (_client && !_busy) _client->enterDemoMode();
    });
    if (_client)
        connect(_client, &ZelvoSatelliteClient::changed, this, &WaiterPairingPlaceholderScreen::_refresh);
    // Shows the state the client is already in, without waiting for its next signal. It must come
    // last, as it uses the field, both buttons and the status label.
    _refresh();
}

// The child widgets are deleted later, by the base destructor, so _field can still be used here.
WaiterPairingPlaceholderScreen::~WaiterPairingPlaceholderScreen() {
    // A payload may carry a pairing code: it does not outlive the screen.
    if (_field) _field->clear();
}

// Gives the state's sentence and, if there is an error, the error on a second line: disconnected
// with "Timeout" reads "Aucune caisse principale connectée.", a line break, then "Timeout".
QString WaiterPairingPlaceholderScreen::statusText(const ZelvoSatelliteClient &client) {
    QString state;
    // Without a default, the compiler can warn when the enum gains a value; such a value would
    // leave the sentence empty.
    switch (client.connectionState()) {
    case SatelliteConnectionState::disconnected:
        state = QStringLiteral("Aucune caisse principale connectée.");
        break;
    case SatelliteConnectionState::discovering:
        state = QStringLiteral("Recherche des caisses principales sur le réseau local…");
        break;
    case SatelliteConnectionState::authenticating:
        state = QStringLiteral("Connexion à la caisse principale…");
        break;
    case SatelliteConnectionState::connected:
        state = QStringLiteral("Connecté à la caisse principale.");
        break;
    case SatelliteConnectionState::pairingRequired:
        state = QStringLiteral("La caisse principale demande un code de jumelage.");
        break;
    case SatelliteConnectionState::revoked:
        state = QStringLiteral("Ce terminal a été révoqué.");
        break;
    }
    // No error and an error of blanks only are treated alike: both leave the state alone on its
    // line.
    const QString error = client.lastErrorMessage().value_or(QString()).trimmed();
    return error.isEmpty() ? state : state + QLatin1Char('\n') + error;
}

void WaiterPairingPlaceholderScreen::_refresh() {
    if (_client) _status->setText(statusText(*_client));
    _connect->setBusy(_busy);
    _connect->setEnabled(!_busy);
    _field->setEnabled(!_busy);
    _demo->setEnabled(!_busy);
}

// The outcome is not read from the call: it reaches the waiter through the client's state and last
// error, which the closing _refresh displays.
QCoro::Task<> WaiterPairingPlaceholderScreen::_submitManualConnection() {
    if (_busy || !_client) co_return;
    const QString payload = _field->text().trimmed();
    if (payload.isEmpty()) co_return;
    // Raised before the await, because control returns to the event loop there and a second Return
    // or click could otherwise start another attempt.
    _busy = true;
    _refresh();
    // The screen may be destroyed while the connection is pending, so after the await its members
    // are reached only through this pointer.
    QPointer<WaiterPairingPlaceholderScreen> self(this);
    co_await _client->connectFromPairingPayload(payload);
    if (!self) co_return;
    self->_busy = false;
    self->_refresh();
}
