/*
 * Runs the screen that links a terminal to a master: it shows what the client reports, gathers an
 * address, payload or code, and asks the client to connect, scan or search. Actions and client
 * changes set members such as _localError, _showPin and _connecting, then _refresh writes them and
 * the client's state into the widgets. The constructor builds two layouts and one stage, which
 * _arrange moves between them. Connecting, scanning and starting over are coroutines, so one that
 * goes on using the screen after a wait first checks that it still exists.
 */
#include "ZelvoPairingScreen.h"

#include "FocusableMasterCard.h"
#include "MasterAddress.h"
#include "PairingButton.h"
#include "PairingIdentity.h"
#include "PairingLog.h"
#include "PairingStageBlocks.h"
#include "PairingStyle.h"
#include "PairingTextField.h"
#include "PairingTexts.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace pairingstyle;

namespace {

// Window widths in pixels: from 860 the rail stands beside the stage, and from 1440 the content
// stops growing and is centred at 1320. kLargeContentWidth must not exceed kLargeFrom, or
// contentRect would start left of the window.
constexpr int kWideFrom = 860;
constexpr int kLargeFrom = 1440;
constexpr int kLargeContentWidth = 1320;

// A block of the stage with the gap that follows it: hiding it hides both.
QWidget *withGaps(QWidget *block, int gapBefore, int gapAfter, QWidget *parent) {
    // Adding the block to the wrap's layout makes it a child of the wrap, so one setVisible on the
    // wrap takes the block and both margins out of the stage.
    auto *wrap = new QWidget(parent);
    auto *layout = new QVBoxLayout(wrap);
    layout->setContentsMargins(0, gapBefore, 0, gapAfter);
    layout->setSpacing(0);
    layout->addWidget(block);
    return wrap;
}

QScrollArea *darkScrollArea(QWidget *parent) {
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // QScrollArea::setWidget turns background filling on for the widget it is given. That widget
    // inherits the transparent Window role set below, so its fill stays invisible and the colour
    // behind shows through.
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    QPalette p = area->palette();
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Button, line);
    p.setColor(QPalette::Mid, page);
    p.setColor(QPalette::Dark, page);
    area->setPalette(p);
    area->verticalScrollBar()->setPalette(p);
    return area;
}

QWidget *transparentHolder(QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setAutoFillBackground(false);
    return holder;
}

std::optional<QString> nonBlank(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Compares with '0' to '9' directly, since QChar::isDigit also accepts digits of other scripts.
// "12345" fails on its length and "12 456" on the space.
bool isSixAsciiDigits(const QString &code) {
    if (code.size() != 6) return false;
    for (const QChar c : code) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// The port typed in decimal, or none when the field is empty or holds no integer.
std::optional<int> typedPort(const QString &text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    // The range is cut before narrowing to int, and both ends stay invalid as ports. Without the
    // cut 4294975385 (2^32 + 8089) would wrap to 8089 and pass; here it becomes 1000000, and "-7"
    // becomes -1.
    return int(std::clamp<qlonglong>(value, -1, 1000000));
}

} // namespace

// Needs this order: the scroll columns, then the stage, then the client, whose address fills the
// form. _arrange and _refresh run at once, so layout and content are in place when the constructor
// returns. With a null client the widgets are built but _refresh leaves them unfilled.
ZelvoPairingScreen::ZelvoPairingScreen(ZelvoSatelliteClient *client, const QString &title,
                                       const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , _title(title)
    , _subtitle(subtitle) {
    setObjectName(QStringLiteral("zelvo_pairing_screen"));
    setLayoutDirection(Qt::LeftToRight);
    QPalette p = palette();
    p.setColor(QPalette::Window, page);
    p.setColor(QPalette::WindowText, ink);
    setPalette(p);

    // Wide: the rail beside the stage.
    _wideContent = transparentHolder(this);
    auto *wideRow = new QHBoxLayout(_wideContent);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->setSpacing(0);
    _railPanel = new PairingPanel(
        {.background = rail, .cornerRadius = 0, .stripe = accent, .trailingLine = line}, _wideContent);
    auto *railLayout = new QVBoxLayout(_railPanel);
    railLayout->setContentsMargins(0, 0, 1, 0);
    _railScroll = darkScrollArea(_railPanel);
    auto *railHolder = transparentHolder(_railScroll);
    _railHolderLayout = new QVBoxLayout(railHolder);
    _rail = new PairingIdentityRail(railHolder);
    _railHolderLayout->addWidget(_rail);
    _railScroll->setWidget(railHolder);
    railLayout->addWidget(_railScroll);
    wideRow->addWidget(_railPanel, 38);
    _stageScroll = darkScrollArea(_wideContent);
    auto *stageHolder = transparentHolder(_stageScroll);
    _stageHolderLayout = new QVBoxLayout(stageHolder);
    _stageHolderLayout->setSpacing(0);
    _stageScroll->setWidget(stageHolder);
    wideRow->addWidget(_stageScroll, 62);

    // Compact: an accent bar over one scrolling column.
    _compactContent = transparentHolder(this);
    auto *compactOuter = new QVBoxLayout(_compactContent);
    compactOuter->setContentsMargins(0, 0, 0, 0);
    compactOuter->setSpacing(0);
    _compactAccentBar = new PairingPanel({.background = accent, .cornerRadius = 0}, _compactContent);
    _compactAccentBar->setFixedHeight(3);
    compactOuter->addWidget(_compactAccentBar);
    _compactScroll = darkScrollArea(_compactContent);
    auto *compactHolder = transparentHolder(_compactScroll);
    _compactLayout = new QVBoxLayout(compactHolder);
    _compactLayout->setSpacing(0);
    _compactHeader = new PairingCompactHeader(compactHolder);
    _compactLayout->addWidget(_compactHeader);
    // Header and gap are items 0 and 1 of this layout. _arrange inserts the stage at 2 and counts
    // on exactly these two before it.
    _compactLayout->addSpacing(18);
    _compactScroll->setWidget(compactHolder);
    compactOuter->addWidget(_compactScroll, 1);

    _buildStage();
    _attach(client);
    if (_client) {
        // Done once, for the client given here: setClient leaves the fields alone, so a swap does
        // not overwrite what was typed.
        _form->ipField()->setText(_client->masterIp().value_or(QString()));
        _form->portField()->setText(QString::number(_client->masterPort()));
    }
    _arrange();
    _refresh();
}

ZelvoPairingScreen::~ZelvoPairingScreen() {
    // Nothing refreshes from here on (clearing the fields below emits).
    markDisposed();
    if (_client) QObject::disconnect(_client, nullptr, this, nullptr);
    // The code and a payload (which may carry one) do not outlive the screen.
    if (_pinPanel) _pinPanel->codeField()->clear();
    if (_form) _form->payloadField()->clear();
}

// Blocks are added in the order they appear from top to bottom; _refresh later shows or hides the
// wraps. The actions are connected last, when the controls they name exist.
void ZelvoPairingScreen::_buildStage() {
    _stage = transparentHolder(this);
    _stage->setObjectName(QStringLiteral("zelvo_pairing_stage"));
    _stageLayout = new QVBoxLayout(_stage);
    _stageLayout->setContentsMargins(0, 0, 0, 0);
    _stageLayout->setSpacing(0);

    _revokedBanner = new PairingRevokedBanner(_stage);
    _revokedWrap = withGaps(_revokedBanner, 0, 20, _stage);
    _stageLayout->addWidget(_revokedWrap);
    _clientError = new PairingErrorNotice(_stage);
    _clientError->setObjectName(QStringLiteral("zelvo_client_error_notice"));
    _clientErrorWrap = withGaps(_clientError, 0, 20, _stage);
    _stageLayout->addWidget(_clientErrorWrap);
    _localErrorNotice = new PairingErrorNotice(_stage);
    _localErrorNotice->setObjectName(QStringLiteral("zelvo_local_error_notice"));
    _localErrorWrap = withGaps(_localErrorNotice, 0, 20, _stage);
    _stageLayout->addWidget(_localErrorWrap);
    _pinPanel = new PairingPinPanel(_stage);
    _pinWrap = withGaps(_pinPanel, 0, 24, _stage);
    _stageLayout->addWidget(_pinWrap);

    // Discovery header: the label, then the two buttons at the far end (on a
    // line of their own when the stage is narrow).
    _discoveryHeader = new QBoxLayout(QBoxLayout::LeftToRight);
    _discoveryHeader->setSpacing(10);
    _discoveryLabel = plainLabel(QStringLiteral("CAISSES PRINCIPALES DÉTECTÉES"), capsStyle(), _stage);
    _discoveryHeader->addWidget(_discoveryLabel, 1);
    _discoveryButtons = new QHBoxLayout;
    _discoveryButtons->setSpacing(8);
    _refreshButton = new PairingButton(PairingButton::Kind::text, QStringLiteral("Actualiser"), _stage);
    _refreshButton->setObjectName(QStringLiteral("zelvo_refresh_discovery_btn"));
    _refreshButton->setZelvoIcon(ZelvoIcon::radar, 20);
    _refreshButton->setMinimumSize(48, 44);
    _refreshButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _scanButton =
        new PairingButton(PairingButton::Kind::outlined, QStringLiteral("Scan réseau LAN (/24)"), _stage);
    _scanButton->setObjectName(QStringLiteral("zelvo_subnet_scan_btn"));
    _scanButton->setZelvoIcon(ZelvoIcon::lan, 20);
    _scanButton->setOutlinedLook(panel);
    _scanButton->setMinimumSize(48, 44);
    _scanButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _discoveryButtons->addWidget(_refreshButton);
    _discoveryButtons->addWidget(_scanButton);
    _discoveryHeader->addLayout(_discoveryButtons);
    _stageLayout->addLayout(_discoveryHeader);

    _scanLabel = plainLabel(QString(), ZelvoTypography::style(13, QFont::Normal, inkSecondary), _stage);
    _scanLabel->setObjectName(QStringLiteral("zelvo_scan_status"));
    _scanLabel->setWordWrap(true);
    _scanWrap = withGaps(_scanLabel, 8, 0, _stage);
    _stageLayout->addWidget(_scanWrap);

    _cardsBox = transparentHolder(_stage);
    _cardsLayout = new QVBoxLayout(_cardsBox);
    _cardsLayout->setContentsMargins(0, 10, 0, 0);
    _cardsLayout->setSpacing(10);
    _emptyCard = new PairingEmptyDiscoveryCard(_cardsBox);
    // The empty card stays in this layout for good. _syncCards inserts from index 0, so it ends up
    // behind the cards and only its visibility changes.
    _cardsLayout->addWidget(_emptyCard);
    _stageLayout->addWidget(_cardsBox);

    _stageLayout->addSpacing(26);
    auto *rule = new PairingPanel({.background = line, .cornerRadius = 0}, _stage);
    rule->setFixedHeight(1);
    _stageLayout->addWidget(rule);
    _stageLayout->addSpacing(22);
    _stageLayout->addWidget(
        plainLabel(QStringLiteral("CONNEXION MANUELLE (IP LOCALE)"), capsStyle(), _stage));
    _stageLayout->addSpacing(12);
    _form = new PairingManualForm(_stage);
    _stageLayout->addWidget(_form);
    _stageLayout->addSpacing(18);

    _demoButton = new PairingButton(PairingButton::Kind::outlined,
                                    QStringLiteral("Mode Démo (Aperçu hors ligne)"), _stage);
    _demoButton->setObjectName(QStringLiteral("zelvo_demo_mode_btn"));
    _demoButton->setZelvoIcon(ZelvoIcon::playArrow, 22);
    _demoButton->setIconInk(accent);
    _demoButton->setOutlinedLook(panel, 0.16);
    _demoButton->setMinimumHeight(48);
    _stageLayout->addWidget(_demoButton);

    // Controls and their actions.
    connect(_form->connectButton(), &QAbstractButton::clicked, this, [this] { _submitManualConnection(); });
    // Return in a field does not pass through the connect button, whose disabled state therefore
    // cannot hold it back; busy is tested here.
    connect(_form->payloadField(), &QLineEdit::returnPressed, this, [this] {
        if (!isBusy()) _submitManualConnection();
    });
    connect(_form->portField(), &QLineEdit::returnPressed, this, [this] {
        if (!isBusy()) _submitManualConnection();
    });
    connect(_form->ipField(), &QLineEdit::returnPressed, this, [this] { _form->portField()->setFocus(); });
    // The code panel's title can fall back to the typed address, so it must follow each edit.
    connect(_form->ipField(), &QLineEdit::textChanged, this, &ZelvoPairingScreen::_scheduleRefresh);
    connect(_form->pasteButton(), &QAbstractButton::clicked, this, [this] { _pastePairingPayload(); });
    // Passing true makes the six digits compulsory and keeps a text left in the payload field from
    // being sent instead.
    connect(_pinPanel->submitButton(), &QAbstractButton::clicked, this,
            [this] { _submitManualConnection(true); });
    connect(_pinPanel->codeField(), &QLineEdit::returnPressed, this, [this] {
        if (!isBusy()) _submitManualConnection(true);
    });
    connect(_pinPanel->cancelButton(), &QAbstractButton::clicked, this, [this] { _cancelPin(); });
    connect(_refreshButton, &QAbstractButton::clicked, this, [this] { _refreshDiscovery(); });
    connect(_scanButton, &QAbstractButton::clicked, this, [this] { _runSubnetScan(); });
    connect(_demoButton, &QAbstractButton::clicked, this, [this] { _enterDemo(); });
    connect(_revokedBanner->retryButton(), &QAbstractButton::clicked, this,
            [this] { _retryCurrentMaster(); });
    connect(_revokedBanner->changeButton(), &QAbstractButton::clicked, this,
            [this] { _resetAndSearchAgain(); });
}

// ---- Client -------------------------------------------------------------------------

void ZelvoPairingScreen::setClient(ZelvoSatelliteClient *client) {
    // The same client again changes nothing. Null is accepted: the old client is let go, and since
    // _refresh returns early without a client, the widgets keep their last content.
    if (client == _client) return;
    _attach(client);
    _scheduleRefresh();
}

void ZelvoPairingScreen::_attach(ZelvoSatelliteClient *client) {
    if (_client) QObject::disconnect(_client, nullptr, this, nullptr);
    _client = client;
    // Direct: the latch of the code panel is set inside the change itself.
    if (_client)
        connect(_client, &ZelvoSatelliteClient::changed, this, &ZelvoPairingScreen::_onClientChanged);
}

void ZelvoPairingScreen::_onClientChanged() {
    if (!_isOnDisplay()) return;
    // A latch: once the state moves on, for example to authenticating, the flag keeps the panel
    // open. _cancelPin and _resetAndSearchAgain clear it.
    if (_client->connectionState() == SatelliteConnectionState::pairingRequired) _showPin = true;
    _scheduleRefresh();
}

// isHidden reads this widget's own flag, so a screen inside a hidden parent still counts as on
// display.
bool ZelvoPairingScreen::_isOnDisplay() const { return !isDisposed() && _client && !isHidden(); }

// _connecting covers the calls this screen is waiting for; the authenticating state also covers
// attempts begun elsewhere.
bool ZelvoPairingScreen::isBusy() const {
    return _connecting || (_client && _client->connectionState() == SatelliteConnectionState::authenticating);
}

// Latch or state is enough alone: _connectToDiscovered sets the latch before any attempt is made,
// and the state opens the panel even when _onClientChanged ignored the change because the screen
// was hidden.
bool ZelvoPairingScreen::showsPinPanel() const {
    return _showPin || (_client && _client->connectionState() == SatelliteConnectionState::pairingRequired);
}

void ZelvoPairingScreen::_scheduleRefresh() {
    if (!isDisposed()) _refreshTurn.schedule();
}

void ZelvoPairingScreen::_refresh() {
    // Rewrites the widgets from the client and the screen's members, so it may run any number of
    // times and callers need not say what changed. The one input it alters is the code, wiped when
    // the panel closes.
    if (isDisposed() || !_client) return;
    const SatelliteConnectionState state = _client->connectionState();
    const bool busy = isBusy();
    const std::optional<QString> clientMessage = nonBlank(_client->lastErrorMessage());

    const PairingIdentityView view{
        .title = pairingtexts::badgeTitle(_title, _client->appType()),
        .subtitle = pairingtexts::subtitle(_subtitle, _client->appType()),
        .deviceName = _client->deviceName(),
        .deviceId = _client->deviceId(),
        .state = state,
        .storeName = _client->storeName(),
    };
    _rail->setView(view);
    _compactHeader->setView(view);

    // A client message appears in one place only: in the banner when revoked, as the code panel's
    // description when a code is required, and in the error notice in the other states.
    // _localError has its own notice and may stand beside it.
    const bool revoked = state == SatelliteConnectionState::revoked;
    _revokedBanner->setMessage(clientMessage.value_or(pairingtexts::revokedFallback()));
    _revokedWrap->setVisible(revoked);
    _clientError->setText(clientMessage.value_or(QString()));
    _clientErrorWrap->setVisible(!revoked && clientMessage &&
                                 state != SatelliteConnectionState::pairingRequired);
    _localErrorNotice->setText(_localError.value_or(QString()));
    _localErrorWrap->setVisible(_localError.has_value());

    const bool panel = showsPinPanel();
    // Only the step from shown to hidden wipes the code. Wiping on each refresh with the panel
    // closed would lose a code that _fillFromPayload has just put there; never wiping would let a
    // later attempt send a stale one.
    if (_pinPanelShown && !panel) _pinPanel->codeField()->clear();
    _pinPanelShown = panel;
    const QString typedIp = _form->ipField()->text().trimmed();
    _pinPanel->setTarget(_targetLabel
                             ? *_targetLabel
                             : (!typedIp.isEmpty() ? typedIp : QStringLiteral("la caisse principale")));
    _pinPanel->setDescription(
        state == SatelliteConnectionState::pairingRequired && clientMessage
            ? *clientMessage
            : QStringLiteral("Saisissez le code d'appairage à 6 chiffres affiché dans Zelvo "
                             "POS › Écrans Connectés."));
    _pinPanel->setBusy(busy);
    _pinPanel->submitButton()->setEnabled(!busy);
    _pinPanel->cancelButton()->setEnabled(!busy);
    _pinWrap->setVisible(panel);

    const bool scanning = _client->isScanningSubnet();
    _scanButton->setText(scanning ? QStringLiteral("Scan LAN (/24)…")
                                  : QStringLiteral("Scan réseau LAN (/24)"));
    _scanButton->setZelvoIcon(ZelvoIcon::lan, 20);
    _scanButton->setSpinning(scanning);
    _scanButton->setEnabled(!busy && !scanning);
    _refreshButton->setEnabled(!busy);
    _scanLabel->setText(_scanStatus.value_or(QString()));
    _scanWrap->setVisible(_scanStatus.has_value());

    _syncCards(busy);

    _form->setBusy(busy);
    _form->connectButton()->setEnabled(!busy);
    _form->pasteButton()->setEnabled(!busy);
    _demoButton->setEnabled(!busy);
}

void ZelvoPairingScreen::_syncCards(bool busy) {
    // Cards are matched by key, so a master that stays listed keeps its widget. take removes each
    // match from _cards, and what is left after the loop is gone from the list. With cards A and B
    // and masters B and C, B is reused at index 0, C is made at index 1 and A is removed.
    const QList<DiscoveredMasterPos> masters = _client->discoveredMasters();
    QHash<QString, FocusableMasterCard *> kept;
    int index = 0;
    const bool narrowWindow = width() < 440;
    for (const DiscoveredMasterPos &master : masters) {
        const QString key = FocusableMasterCard::keyFor(master);
        FocusableMasterCard *card = _cards.take(key);
        if (!card) {
            card = new FocusableMasterCard(master, accent, _cardsBox);
            // The master is read from the card on activation, since setMaster may have replaced
            // the data after this connection was made.
            connect(card, &FocusableMasterCard::activated, this, [this, card] {
                if (!isBusy()) _connectToDiscovered(card->master());
            });
        }
        card->setMaster(master);
        card->setBusy(busy);
        card->setWindowNarrow(narrowWindow);
        _cardsLayout->insertWidget(index++, card);
        card->show();
        kept.insert(key, card);
    }
    // Cards of masters no longer listed go on a later turn.
    for (FocusableMasterCard *gone : std::as_const(_cards)) {
        // A refresh can start inside a card's own activated signal, as _connectToDiscovered calls
        // _refresh; deleting the card directly could destroy it while it is still emitting.
        _cardsLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    _cards = kept;
    _emptyCard->setVisible(masters.isEmpty());
}

// ---- Layout -------------------------------------------------------------------------

QMargins ZelvoPairingScreen::contentInsets() const {
    // Reads _wide and _gutter, so _arrange must set both before calling it. Compact sides grow
    // with the window: 400 gives 14, 500 gives 20 and 700 gives 28.
    if (_wide) return {_gutter, 36, _gutter, 36};
    const int w = width();
    const int side = w < 420 ? 14 : (w < 600 ? 20 : 28);
    return {side, 18, side, 28};
}

QRect ZelvoPairingScreen::contentRect() const {
    // At 1600 wide the content starts at (1600 - 1320) / 2 = 140 and leaves 140 on the right as
    // well.
    if (!_wide || width() < kLargeFrom) return rect();
    return {(width() - kLargeContentWidth) / 2, 0, kLargeContentWidth, height()};
}

void ZelvoPairingScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _arrange();
}

void ZelvoPairingScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), page);
}

void ZelvoPairingScreen::_arrange() {
    const int w = width();
    const bool wide = w >= kWideFrom;
    _gutter = w >= kLargeFrom ? 56 : 32;
    // The stage moves only when the width crosses 860, not on each resize. _arranged makes the
    // first call do it whatever _wide starts as, because until then the stage is in neither
    // layout.
    if (wide != _wide || !_arranged) {
        _wide = wide;
        // The stage is one object: it moves between the layouts with every
        // field, flag and message it holds.
        if (wide) {
            _compactLayout->removeWidget(_stage);
            _stageHolderLayout->insertWidget(0, _stage);
            // A count of 1 means the stage is alone and the stretch is still to be added. The
            // stretch stays behind when the stage moves away, so on return the count is 2 and no
            // second one is added. The compact column does the same with 3 and 4.
            if (_stageHolderLayout->count() == 1) _stageHolderLayout->addStretch(1);
        } else {
            _stageHolderLayout->removeWidget(_stage);
            _compactLayout->insertWidget(2, _stage);
            if (_compactLayout->count() == 3) _compactLayout->addStretch(1);
        }
        // The move can give the stage a new parent, which hides a widget until it is shown again.
        _stage->show();
        _wideContent->setVisible(wide);
        _compactContent->setVisible(!wide);
        _arranged = true;
    }
    const QMargins insets = contentInsets();
    if (wide) {
        _stageHolderLayout->setContentsMargins(insets);
        const int railSide = int(0.7 * _gutter);
        _railHolderLayout->setContentsMargins(railSide + 4, 36, railSide, 36);
        _wideContent->setGeometry(contentRect());
    } else {
        _compactLayout->setContentsMargins(insets);
        _compactContent->setGeometry(rect());
    }
    const bool narrow = w < 420;
    _pinPanel->setNarrow(narrow);
    _revokedBanner->setNarrow(narrow);
    _form->setNarrow(narrow);
    // The header's buttons take a line of their own when the stage is short.
    const int stageWidth =
        wide ? int(contentRect().width() * 0.62) - 2 * _gutter : w - insets.left() - insets.right();
    const bool stacked = stageWidth < 560;
    _discoveryHeader->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _discoveryHeader->setAlignment(_discoveryButtons, stacked ? Qt::AlignLeft : Qt::Alignment());
    // The 440 limit must match the one in _syncCards, which sets it on cards made between two
    // resizes.
    for (FocusableMasterCard *card : std::as_const(_cards)) card->setWindowNarrow(w < 440);
}

// ---- Actions ------------------------------------------------------------------------
//
// The arguments of an awaited call are named first: GCC 12 destroys a
// temporary built inside a co_await expression twice.

void ZelvoPairingScreen::_fillFromPayload(const PairingPayload &payload, bool withTarget) {
    // The code panel submits from these address and port fields, so they must name the payload's
    // master. A payload without a code leaves the typed one in place, and withTarget false leaves
    // _targetLabel untouched.
    _form->ipField()->setText(payload.host);
    _form->portField()->setText(QString::number(payload.port));
    if (payload.pairingCode) _pinPanel->codeField()->setText(*payload.pairingCode);
    if (withTarget && payload.storeName) _targetLabel = payload.storeName;
}

QCoro::Task<> ZelvoPairingScreen::_connect(QString host, int port, std::optional<QString> code) {
    // The arguments come by value, so the coroutine's frame keeps them through the wait. The busy
    // flag is set before the wait, which blocks a second submit. The outcome is not inspected
    // here: _refresh reads the client's state and message.
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client(_client);
    if (!client) co_return;
    _connecting = true;
    _refresh();
    qCDebug(lcPairingScreen) << "connecting to" << host << port << (code ? "with a code" : "without a code");
    co_await client->connectToMaster(host, port, code);
    // The screen may be destroyed during the wait, so no member may be touched before this test.
    if (self.gone()) co_return;
    self->_connecting = false;
    self->_refresh();
}

QCoro::Task<> ZelvoPairingScreen::_connectPayload(QString text) {
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client(_client);
    if (!client) co_return;
    _connecting = true;
    _refresh();
    // The text itself is left out of the log because a payload may hold a pairing code.
    qCDebug(lcPairingScreen) << "connecting from a pairing payload";
    co_await client->connectFromPairingPayload(text);
    if (self.gone()) co_return;
    self->_connecting = false;
    self->_refresh();
}

// Tries three routes in order: a payload in its own field, a payload typed into the address field,
// then the plain fields. With requirePin only the last is open. Each check that fails sets
// _localError, refreshes and ends before anything is sent.
QCoro::Task<> ZelvoPairingScreen::_submitManualConnection(bool requirePin) {
    if (!_client || isBusy()) co_return;
    ZelvoSoundCue::tapWithHaptic();

    // A payload in its own field was put there on purpose and names the whole
    // master (address, port, code), so it wins over whatever the other fields
    // still show. The code panel answers the master's request for a code:
    // there only the address and the code as typed count.
    const QString payloadText = _form->payloadField()->text().trimmed();
    if (!requirePin && !payloadText.isEmpty()) {
        const std::optional<PairingPayload> payload = ZelvoSatelliteClient::parsePairingPayload(payloadText);
        if (!payload) {
            _localError = pairingtexts::invalidSubmittedPayload();
            _refresh();
            co_return;
        }
        if (!masterurl::checkedHost(payload->host)) {
            _localError = pairingtexts::emptyAddress();
            _refresh();
            co_return;
        }
        _localError.reset();
        // Filled before the attempt, so if the master then asks for a code, the panel's submit
        // finds the address and port in the form.
        _fillFromPayload(*payload, true);
        _refresh();
        co_await _connectPayload(payloadText);
        co_return;
    }

    // Waiters paste a payload into the first field they see. A plain address
    // holds neither a brace nor a colon and every payload link holds one, so
    // such a text is read as a payload first; one that does not read as a
    // payload is taken as an address below.
    const QString ipText = _form->ipField()->text().trimmed();
    if (!requirePin && (ipText.startsWith(u'{') || ipText.contains(u':'))) {
        if (const std::optional<PairingPayload> payload = ZelvoSatelliteClient::parsePairingPayload(ipText)) {
            if (!masterurl::checkedHost(payload->host)) {
                _localError = pairingtexts::emptyAddress();
                _refresh();
                co_return;
            }
            _localError.reset();
            _fillFromPayload(*payload, false);
            _refresh();
            co_await _connectPayload(ipText);
            co_return;
        }
    }

    // The fields as typed: each is checked here, so the waiter sees what is
    // wrong before anything goes to the network.
    const int port = typedPort(_form->portField()->text()).value_or(8089);
    const QString code = _pinPanel->codeField()->text().trimmed();
    if (ipText.isEmpty()) {
        _localError = pairingtexts::emptyAddress();
        _refresh();
        co_return;
    }
    if (!masterurl::isValidPort(port)) {
        _localError = pairingtexts::portOutOfRange();
        _refresh();
        co_return;
    }
    // Six digits are demanded only from the code panel. On the plain route a code left in the
    // field is sent as it is, and an empty one is allowed.
    if (requirePin && !isSixAsciiDigits(code)) {
        _localError = pairingtexts::codeNotSixDigits();
        _refresh();
        _pinPanel->codeField()->setFocus();
        co_return;
    }
    // A host that could change the request's path or target is never sent.
    if (!masterurl::checkedHost(ipText)) {
        _localError = pairingtexts::emptyAddress();
        _refresh();
        co_return;
    }
    _localError.reset();
    _refresh();
    // A missing code goes out as nullopt, not as an empty string, so it stays distinct from a code
    // that was given.
    const std::optional<QString> sentCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    co_await _connect(ipText, port, sentCode);
}

void ZelvoPairingScreen::_pastePairingPayload() {
    if (!_client || isBusy()) return;
    ZelvoSoundCue::click();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text().trimmed() : QString();
    if (!_isOnDisplay()) return;
    if (text.isEmpty()) {
        _localError = pairingtexts::emptyClipboard();
        _refresh();
        return;
    }
    // The text stays in the field even when it is refused, so it can be seen and corrected.
    // Nothing is sent from here.
    _form->payloadField()->setText(text);
    const std::optional<PairingPayload> payload = ZelvoSatelliteClient::parsePairingPayload(text);
    if (!payload) {
        _localError = pairingtexts::unrecognisedPastedPayload();
    } else if (!masterurl::checkedHost(payload->host)) {
        _localError = pairingtexts::emptyAddress();
    } else {
        _localError.reset();
        _fillFromPayload(*payload, true);
    }
    _refresh();
}

QCoro::Task<> ZelvoPairingScreen::_connectToDiscovered(DiscoveredMasterPos master) {
    if (!_client || isBusy()) co_return;
    ZelvoSoundCue::tapWithHaptic();
    _localError.reset();
    // Filled before the code check: when the panel opens, its submit reads the address and port
    // from these fields, not from the card.
    _form->ipField()->setText(master.ip());
    _form->portField()->setText(QString::number(master.port()));
    _targetLabel = master.storeName();
    _refresh();
    const QString code = _pinPanel->codeField()->text().trimmed();
    // Only the length is looked at here. With six or more characters already in the field the
    // attempt goes on; otherwise the panel opens and nothing is sent yet.
    if (master.pairingCodeRequired() && code.size() < 6) {
        _showPin = true;
        // This refresh makes the panel visible, which its field needs before it can hold the
        // focus.
        _refresh();
        _pinPanel->codeField()->setFocus();
        co_return;
    }
    // The address was announced on the network: checked like a typed one.
    if (!masterurl::checkedHost(master.ip())) {
        _localError = pairingtexts::emptyAddress();
        _refresh();
        co_return;
    }
    const std::optional<QString> sentCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    const QString host = master.ip();
    co_await _connect(host, master.port(), sentCode);
}

QCoro::Task<> ZelvoPairingScreen::_runSubnetScan() {
    if (!_client || isBusy() || _client->isScanningSubnet()) co_return;
    ZelvoSoundCue::click();
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client(_client);
    _localError.reset();
    _scanStatus = pairingtexts::scanRunning();
    _refresh();
    const QList<DiscoveredMasterPos> found = co_await client->scanLocalSubnet();
    if (self.gone() || !self->_isOnDisplay()) co_return;
    // Only the number is taken from the result. The cards come from the client's
    // discoveredMasters, read by the refresh that follows.
    self->_scanStatus = pairingtexts::scanResult(int(found.size()));
    self->_refresh();
}

void ZelvoPairingScreen::_refreshDiscovery() {
    if (!_client || isBusy()) return;
    ZelvoSoundCue::click();
    // The search is started but not waited for; the variable is there only to take the returned
    // task.
    [[maybe_unused]] auto started = _client->startDiscovery();
}

void ZelvoPairingScreen::_cancelPin() {
    if (isBusy()) return;
    ZelvoSoundCue::click();
    _showPin = false;
    // Wiped so that a later attempt does not carry the code. Address, port and target name stay as
    // they are.
    _pinPanel->codeField()->clear();
    _localError.reset();
    _refresh();
}

void ZelvoPairingScreen::_enterDemo() {
    if (!_client || isBusy()) return;
    ZelvoSoundCue::tapWithHaptic();
    qCDebug(lcPairingScreen) << "demo mode asked";
    _client->enterDemoMode();
}

// Takes the address from the form, then from the client; with neither it starts a search instead.
// No LifetimeGuard is needed here because nothing of the screen is used after a wait.
QCoro::Task<> ZelvoPairingScreen::_retryCurrentMaster() {
    if (!_client) co_return;
    ZelvoSoundCue::tapWithHaptic();
    QPointer<ZelvoSatelliteClient> client(_client);
    QString host = _form->ipField()->text().trimmed();
    if (host.isEmpty()) host = _client->masterIp().value_or(QString()).trimmed();
    if (host.isEmpty()) {
        co_await client->startDiscovery();
        co_return;
    }
    // Falls back to the port the client holds, not to 8089 as the manual form does.
    const int port = typedPort(_form->portField()->text()).value_or(_client->masterPort());
    if (!masterurl::checkedHost(host)) {
        _localError = pairingtexts::emptyAddress();
        _refresh();
        co_return;
    }
    const QString code = _pinPanel->codeField()->text().trimmed();
    const std::optional<QString> sentCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    co_await _connect(host, port, sentCode);
}

// The screen's own state is cleared and shown first, then the old link is closed, and only then
// does the search start. The address and port fields keep their text.
QCoro::Task<> ZelvoPairingScreen::_resetAndSearchAgain() {
    if (!_client) co_return;
    ZelvoSoundCue::click();
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client(_client);
    _showPin = false;
    _localError.reset();
    _scanStatus.reset();
    _targetLabel.reset();
    // Needed beside the wipe in _refresh, which happens only when the panel closes: a payload may
    // have put a code here without the panel ever opening.
    _pinPanel->codeField()->clear();
    _form->payloadField()->clear();
    _refresh();
    co_await client->disconnect();
    // Both can vanish during the wait: the screen, and the client, whose QPointer turns null when
    // it is deleted.
    if (self.gone() || !client) co_return;
    co_await client->startDiscovery();
}
