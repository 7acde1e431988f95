/*
 * Shows the updater's current offer and drives its download and restart. The constructor builds
 * the widgets once; after that _fillOffer() writes the offer's texts, _rebuild() maps _state and
 * the offer onto visibility, progress and button state, and _restyle() sets the theme's colours.
 * _installAndRestart() is a coroutine that changes _state and calls _rebuild() after each change.
 * The dialog or the updater may disappear while it waits, so it checks both again after its waits.
 */
#include "ZelvoDesktopUpdateDialog.h"

#include "ZelvoButton.h"
#include "ZelvoDesktopUpdater.h"
#include "ZelvoFlowLayout.h"
#include "ZelvoIcons.h"
#include "ZelvoMetrics.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "utils/Lifetime.h"

#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kUpdateGreen(0xFF22C55E);
const QColor kErrorRed(0xFFDC2626);
constexpr int kDialogWidth = 460;
constexpr int kChangelogMaxHeight = 180;

QLabel *plainLabel(QWidget *parent, const QString &key, qreal size, QFont::Weight weight) {
    auto *label = new QLabel(parent);
    label->setObjectName(key);
    // The manifest's texts come from the network: never rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    ZelvoTypography::style(size, weight).applyTo(label);
    return label;
}

// A colour set this way is the widget's own and no longer follows the theme, which is why
// _restyle() has to run again on a theme change.
void setInk(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The update icon on its green tile.
class UpdateTile : public QWidget {
public:
    explicit UpdateTile(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kUpdateGreen);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        const int icon = 26;
        p.drawPixmap((width() - icon) / 2, (height() - icon) / 2,
                     ZelvoIcons::pixmap(ZelvoIcon::update, Qt::white, icon, devicePixelRatioF()));
    }
};

// The small green bullet before a change line, level with its first line.
class ChangeBullet : public QWidget {
public:
    explicit ChangeBullet(QWidget *parent)
        : QWidget(parent) {
        setFixedWidth(14);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kUpdateGreen);
        // Painted at a fixed offset from the top, from y 7 to 13, so it stays beside the first
        // line when the text wraps onto more.
        p.drawEllipse(QRectF(2, 7, 6, 6));
    }
};

// The change lines: as tall as they are, at most 180, then they scroll.
class ChangelogArea : public QScrollArea {
public:
    explicit ChangelogArea(QWidget *parent)
        : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }
    bool hasHeightForWidth() const override { return true; }
    // Content 90 high gives 90, content 250 high gives 180 and scrolls. Without a content widget
    // the area takes no height.
    int heightForWidth(int width) const override {
        if (!widget()) return 0;
        const int full = widget()->hasHeightForWidth() ? widget()->heightForWidth(width)
                                                       : widget()->sizeHint().height();
        return qMin(full, kChangelogMaxHeight);
    }
    // 48 is the content column's left and right margins, 24 each, so the height is worked out for
    // the 412 the lines really get.
    QSize sizeHint() const override { return {kDialogWidth, heightForWidth(kDialogWidth - 48)}; }
    // A zero minimum lets the layout squeeze the area when the window is low; the lines then
    // scroll.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

} // namespace

ZelvoDesktopUpdateDialog::ZelvoDesktopUpdateDialog(ZelvoDesktopUpdater *updater, QWidget *parent)
    : ZelvoOverlay(parent)
    , _updater(updater) {
    setObjectName(QStringLiteral("zelvo_desktop_update_dialog"));
    // The offer held as it opens decides: a mandatory one is not closed by a
    // tap outside or Escape.
    const bool mandatory = updater && updater->updateInfo() && updater->updateInfo()->mandatory;
    setDismissible(!mandatory);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _content = new QWidget(this);
    outer->addWidget(_content);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new UpdateTile(_content), 0, Qt::AlignTop);
    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(2);
    _title = plainLabel(_content, QStringLiteral("zelvo_desktop_update_title"), 18, QFont::Bold);
    _currentVersion = plainLabel(_content, QStringLiteral("zelvo_desktop_update_current_version"), 13, QFont::Normal);
    headerText->addWidget(_title);
    headerText->addWidget(_currentVersion);
    header->addLayout(headerText, 1);
    column->addLayout(header);

    _offerTitle = plainLabel(_content, QStringLiteral("zelvo_desktop_update_offer_title"), 15, QFont::DemiBold);
    column->addWidget(_offerTitle);

    _changelog = new ChangelogArea(_content);
    _changelog->setObjectName(QStringLiteral("zelvo_desktop_update_changelog"));
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    _changelogLines = new QWidget;
    _changelogLines->setAutoFillBackground(false);
    _changelogColumn = new QVBoxLayout(_changelogLines);
    _changelogColumn->setContentsMargins(0, 0, 0, 0);
    _changelogColumn->setSpacing(6);
    _changelog->setWidget(_changelogLines);
    // QScrollArea::setWidget() switches the background fill on, so it has to be switched off again
    // after that call.
    _changelogLines->setAutoFillBackground(false);
    column->addWidget(_changelog);

    _progressBar = new QProgressBar(_content);
    _progressBar->setObjectName(QStringLiteral("zelvo_desktop_update_progress"));
    _progressBar->setTextVisible(false);
    _progressBar->setFixedHeight(8);
    column->addWidget(_progressBar);
    _message = plainLabel(_content, QStringLiteral("zelvo_desktop_update_message"), 13, QFont::Medium);
    column->addWidget(_message);

    auto *buttons = new ZelvoFlowLayout(10, ZelvoFlowLayout::RowAlignment::right);
    _later = new ZelvoButton(QStringLiteral("Plus tard"), _content);
    _later->setObjectName(QStringLiteral("zelvo_desktop_update_later_btn"));
    connect(_later, &QAbstractButton::clicked, this, [this] {
        if (!_state.installing) dismiss();
    });
    buttons->addWidget(_later);
    _install = new ZelvoButton(QStringLiteral("Installer & Redémarrer"), _content);
    _install->setObjectName(QStringLiteral("zelvo_desktop_update_install_btn"));
    _install->setZelvoIcon(ZelvoIcon::restartAlt, 20);
    connect(_install, &QAbstractButton::clicked, this, [this] { _installAndRestart(); });
    buttons->addWidget(_install);
    column->addLayout(buttons);

    // The offer comes first: it creates the change lines that _restyle() colours, and it records
    // the offer's key so that _rebuild() does not fill the texts a second time.
    _fillOffer();
    _rebuild();
    _restyle();
}

// The width is fixed; only the height follows the content.
QSize ZelvoDesktopUpdateDialog::sizeHint() const {
    return {kDialogWidth, ZelvoOverlay::sizeHint().height()};
}

// Completes when the host reports the dialog closed, or at once, showing nothing, when there is no
// host or no updater. The value it closed with is not used.
QCoro::Task<> ZelvoDesktopUpdateDialog::show(QWidget *from, ZelvoDesktopUpdater *updater) {
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(from);
    if (!host || !updater) co_return;
    auto *dialog = new ZelvoDesktopUpdateDialog(updater);
    const std::optional<bool> closed = co_await host->showDialog<bool>(dialog);
    Q_UNUSED(closed);
}

void ZelvoDesktopUpdateDialog::_fillOffer() {
    // The bullets and labels are children of _changelogLines, not of their row layout, so deleting
    // the row alone would leave them on screen. Each widget goes first, then its layout item, then
    // the row.
    while (QLayoutItem *item = _changelogColumn->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item;
    }
    const std::optional<ZelvoDesktopUpdateInfo> offer = _updater ? _updater->updateInfo() : std::nullopt;
    // Set before the early return, so that losing the offer clears the key and the next offer
    // counts as new.
    _shownOffer = offer ? offer->offerKey() : QString();
    if (!offer) return;
    _title->setText(_updater->appId().displayName + QStringLiteral(" v") + offer->version);
    _currentVersion->setText(QStringLiteral("Version actuelle : v%1 (Build %2)")
                                 .arg(_updater->currentVersion())
                                 .arg(_updater->currentBuildNumber()));
    _offerTitle->setText(offer->title);
    int index = 0;
    for (const QString &change : offer->changelog) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new ChangeBullet(_changelogLines));
        QLabel *line = plainLabel(_changelogLines, QStringLiteral("zelvo_desktop_update_change_%1").arg(index++), 14,
                                  QFont::Normal);
        line->setText(change);
        row->addWidget(line, 1);
        _changelogColumn->addLayout(row);
    }
    // A hidden area also gives up its spacing in the column.
    _changelog->setVisible(!offer->changelog.isEmpty());
}

// Safe to call after any change of _state: it derives everything from _state and the current offer
// and keeps nothing of its own. Without an offer the whole content is hidden.
void ZelvoDesktopUpdateDialog::_rebuild() {
    const std::optional<ZelvoDesktopUpdateInfo> offer = _updater ? _updater->updateInfo() : std::nullopt;
    _content->setVisible(offer.has_value());
    if (!offer) return;
    // A later check may have brought another build while the dialog is open.
    if (offer->offerKey() != _shownOffer) {
        _fillOffer();
        // Refilling creates new labels, which have no ink of their own until this runs.
        _restyle();
    }

    const bool showStatus = _state.installing || _state.message.has_value();
    _progressBar->setVisible(_state.installing);
    if (_state.installing) {
        // Until a first fraction arrives the range 0 to 0 makes Qt draw a busy bar. After that the
        // scale is in thousandths: 0.4237 becomes 424 of 1000.
        if (_state.progress > 0) {
            _progressBar->setRange(0, 1000);
            _progressBar->setValue(int(std::lround(_state.progress * 1000)));
        } else {
            _progressBar->setRange(0, 0);
        }
    }
    // After a failure the bar is hidden while the message stays, in red, until the next attempt
    // replaces it.
    _message->setVisible(showStatus && _state.message.has_value());
    _message->setText(_state.message.value_or(QString()));
    setInk(_message, _state.isError ? kErrorRed : palette().color(QPalette::PlaceholderText));

    // A mandatory offer has no way to put it off, and no offer has one while an install is
    // running.
    _later->setVisible(!offer->mandatory && !_state.installing);
    _install->setEnabled(!_state.installing);
    _install->setText(_state.installing ? QStringLiteral("Installation…")
                                        : QStringLiteral("Installer & Redémarrer"));
}

void ZelvoDesktopUpdateDialog::_restyle() {
    const QPalette &theme = palette();
    const QColor ink = theme.color(QPalette::WindowText);
    const QColor secondary = theme.color(QPalette::PlaceholderText);
    const QColor divider = theme.color(QPalette::Mid);
    setInk(_title, ink);
    setInk(_offerTitle, ink);
    setInk(_currentVersion, secondary);
    // Finds the change lines whatever their number; the bullets are not labels and keep their
    // green.
    for (QLabel *line : _changelogLines->findChildren<QLabel *>()) setInk(line, ink);
    _later->setColors({Qt::transparent, ink, divider, Qt::transparent, secondary});
    _install->setColors({theme.color(QPalette::Highlight), theme.color(QPalette::HighlightedText), std::nullopt,
                         divider, secondary});
}

bool ZelvoDesktopUpdateDialog::event(QEvent *event) {
    // Both calls are needed: _restyle() leaves out the message, whose ink depends on the error
    // state and is set in _rebuild().
    if (event->type() == ZelvoPalette::themeChangeEvent()) {
        _restyle();
        _rebuild();
    }
    return ZelvoOverlay::event(event);
}

// Downloads, pauses briefly, then asks the updater to restart. A failed download and a failed
// restart both fall through to the same error state at the end, from which the button can start a
// new attempt.
QCoro::Task<> ZelvoDesktopUpdateDialog::_installAndRestart() {
    // The flag is set before the first wait, so a second click during the download returns here.
    if (_state.installing) co_return;
    // A local QPointer, because the updater may be destroyed during a wait and this copy must stay
    // readable even if the dialog is gone.
    QPointer<ZelvoDesktopUpdater> updater = _updater;
    if (!updater) co_return;
    const LifetimeGuard self(this);
    // Replaces the whole state, which also clears the error of an earlier attempt.
    _state = {.installing = true,
              .progress = 0,
              .message = QStringLiteral("Téléchargement de la mise à jour…"),
              .isError = false};
    _rebuild();

    // Dropped once the dialog has closed.
    std::function<void(double)> onProgress = [self](double fraction) {
        if (self.gone() || self->isFinished()) return;
        self->_state.progress = fraction;
        // Whole percent for the text, thousandths for the bar: 0.4237 reads 42% here.
        self->_state.message = QStringLiteral("Téléchargement : %1%").arg(std::lround(fraction * 100));
        self->_rebuild();
    };
    bool ok = co_await updater->downloadUpdate(std::move(onProgress));
    // Closed meanwhile: the download's outcome is not shown, no restart follows.
    if (self.gone() || self->isFinished()) co_return;
    if (ok && updater) {
        self->_state.progress = 1;
        self->_state.message = QStringLiteral("Installation & redémarrage automatique…");
        self->_rebuild();
        // Waiting returns to the event loop, so the full bar and the new message can be painted
        // before the restart begins.
        const std::chrono::milliseconds pause(450);
        co_await QCoro::sleepFor(pause);
        // The pause is long enough for the dialog to be closed or the updater to go, so both are
        // checked again before the restart.
        if (self.gone() || self->isFinished() || !updater) co_return;
        ok = co_await updater->restartToUpdate();
        // Started: the app is quitting, the dialog stays as it is.
        if (ok || self.gone() || self->isFinished()) co_return;
    }
    // Clearing the flag enables the install button again, and brings back the postpone button
    // unless the offer is mandatory.
    self->_state.installing = false;
    self->_state.isError = true;
    // The updater's own status text is preferred; the general sentence serves when it has none or
    // no longer exists.
    const std::optional<QString> status = updater ? updater->statusMessage() : std::nullopt;
    self->_state.message = status.value_or(QStringLiteral("Échec du téléchargement de la mise à jour."));
    self->_rebuild();
}
