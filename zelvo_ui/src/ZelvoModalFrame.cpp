/*
 * Draws and runs the chrome around one sheet or dialog: the scrim, the panel and, for a sheet, the
 * drag handle. The constructor puts the content into a scroll area inside the panel, and
 * layoutPanel() sizes the panel from the content and the frame's own size. A press on the scrim,
 * Escape and a downward drag of the handle all meet in _dismissIfAllowed(). That only ends the
 * content; hiding and deleting the frame is left to the listener of the content's finished()
 * signal.
 */
#include "ZelvoModalFrame.h"

#include "ZelvoMetrics.h"
#include "ZelvoOverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kHandleAreaHeight = 24; // the 4 px handle with 10 px above and below
constexpr int kDragDismissDistance = 64;

// The panel paints its background itself: rounded top corners for a sheet,
// every corner for a dialog.
class PanelSurface : public QWidget {
public:
    PanelSurface(bool sheet, QWidget *parent)
        : QWidget(parent)
        , _sheet(sheet) {
        setAttribute(Qt::WA_StyledBackground, false);
    }
    void setLook(const QColor &background, int radius) {
        _background = background;
        _radius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        if (_sheet) {
            // Square bottom corners: extend the rounded rectangle below the panel.
            path.addRoundedRect(r.adjusted(0, 0, 0, _radius), _radius, _radius);
        } else {
            path.addRoundedRect(r, _radius, _radius);
        }
        p.fillPath(path, _background);
    }

private:
    bool _sheet;
    QColor _background = Qt::white;
    int _radius = 0;
};

// Only draws the bar; ZelvoModalFrame::eventFilter handles its mouse events.
class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget *parent)
        : QWidget(parent) {
        setFixedHeight(kHandleAreaHeight);
        setCursor(Qt::OpenHandCursor);
    }
    void setColor(const QColor &color) {
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar((width() - ZelvoMetrics::sheetHandleWidth) / 2.0,
                         (height() - ZelvoMetrics::sheetHandleHeight) / 2.0, ZelvoMetrics::sheetHandleWidth,
                         ZelvoMetrics::sheetHandleHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawRoundedRect(bar, 2, 2);
    }

private:
    QColor _color;
};

} // namespace

// The content may be null: the frame then holds an empty scroll area and no tap or key ends it.
// Otherwise setWidget() hands the content to the scroll area, so deleting the frame deletes the
// content too.
ZelvoModalFrame::ZelvoModalFrame(Shape shape, ZelvoOverlay *content, const ZelvoOverlayColors &colors,
                                 QWidget *parent)
    : QWidget(parent)
    , _shape(shape)
    , _content(content)
    , _colors(colors) {
    // Lets the frame itself hold the keyboard focus, so Escape works even when the content has no
    // focusable control.
    setFocusPolicy(Qt::StrongFocus);
    auto *surface = new PanelSurface(shape == Shape::sheet, this);
    _panel = surface;
    _panel->setObjectName(shape == Shape::sheet ? QStringLiteral("zelvo_sheet_panel")
                                                : QStringLiteral("zelvo_dialog_panel"));
    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (shape == Shape::sheet) {
        auto *handle = new DragHandle(_panel);
        handle->setObjectName(QStringLiteral("zelvo_sheet_handle"));
        handle->installEventFilter(this);
        _handleArea = handle;
        column->addWidget(handle);
    }
    _scroll = new QScrollArea(_panel);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setAutoFillBackground(false);
    if (content) {
        _scroll->setWidget(content);
        // setWidget turns the fill on; the panel paints the background.
        content->setAutoFillBackground(false);
        // A dialog follows its content: one that grows (a status line, a
        // wrapped row of buttons) is not cut off into a scroll.
        if (shape == Shape::dialog) content->installEventFilter(this);
    }
    column->addWidget(_scroll);
    // Has to follow the creation of the panel and the handle, since it writes to both.
    setColors(colors);
}

// The casts hold because the constructor makes _panel a PanelSurface for both shapes and
// _handleArea a DragHandle for a sheet. If either type changes there, it must change here.
void ZelvoModalFrame::setColors(const ZelvoOverlayColors &colors) {
    _colors = colors;
    auto *surface = static_cast<PanelSurface *>(_panel);
    if (_shape == Shape::sheet) {
        surface->setLook(colors.sheetBackground, colors.sheetCornerRadius);
        static_cast<DragHandle *>(_handleArea)->setColor(colors.sheetHandle);
    } else {
        surface->setLook(colors.dialogBackground, colors.dialogCornerRadius);
    }
    update();
}

// Content that wraps answers through heightForWidth(), other content through its size hint.
// Neither result may fall below the larger of the minimum height set on the content and its
// layout's own minimum.
int ZelvoModalFrame::_contentHeightFor(int width) const {
    if (!_content) return 0;
    const int floor = qMax(_content->minimumHeight(), _content->minimumSizeHint().height());
    if (_content->hasHeightForWidth()) return qMax(floor, _content->heightForWidth(width));
    return qMax(floor, _content->sizeHint().height());
}

void ZelvoModalFrame::layoutPanel() {
    const QRect area = rect();
    if (_shape == Shape::sheet) {
        const int width = qMin(area.width(), ZelvoMetrics::sheetMaxWidth);
        // The cap is a fraction of the host's height, raised to the content's floor but never past
        // the host. With a height of 800, a fraction of 0.88 and no floor it is 704: content of
        // 900 px wants 924 with the handle and scrolls in a 704 px panel whose top is at 96. A
        // floor of 750 would raise the cap to 750.
        const int limit =
            _content ? qMin(area.height(), qMax(_content->sheetHeightFloor(),
                                                int(area.height() * _content->sheetHeightFraction())))
                     : int(area.height() * ZelvoMetrics::sheetMaxHeightFraction);
        const int wanted = kHandleAreaHeight + _contentHeightFor(width);
        // The handle area stays whole even when the cap is smaller than it.
        const int height = qMax(kHandleAreaHeight, qMin(wanted, limit));
        _panel->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
    } else {
        const int available = qMax(0, area.width() - 2 * ZelvoMetrics::dialogMargin);
        const int hinted = _content ? _content->sizeHint().width() : 0;
        // The hint is first bound to 320..480, then the space between the margins wins. In a host
        // 1000 wide a hint of 200 gives 320 and one of 600 gives 480; a host 300 wide leaves only
        // 252.
        const int width = qMin(available, qBound(320, hinted, ZelvoMetrics::dialogMaxWidth));
        const int limit = qMax(0, area.height() - 2 * ZelvoMetrics::dialogMargin);
        const int height = qMin(_contentHeightFor(width), limit);
        _panel->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    }
}

void ZelvoModalFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), _colors.scrim);
}

void ZelvoModalFrame::mousePressEvent(QMouseEvent *event) {
    // Presses on the panel never reach here; this is a tap on the scrim.
    if (!_panel->geometry().contains(event->position().toPoint())) _dismissIfAllowed();
    // Accepted whether or not it dismissed anything, so the press does not travel on to the
    // parent.
    event->accept();
}

void ZelvoModalFrame::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        _dismissIfAllowed();
        event->accept();
        return;
    }
    // Keys never fall through to the screens under the scrim.
    event->accept();
}

void ZelvoModalFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutPanel();
}

// Layout requests of a dialog's content are only observed and still reach it, while presses, moves
// and releases on the handle are consumed here.
bool ZelvoModalFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _content && event->type() == QEvent::LayoutRequest) {
        // After the content's own layout has taken the request in.
        QMetaObject::invokeMethod(this, &ZelvoModalFrame::layoutPanel, Qt::QueuedConnection);
    }
    if (watched == _handleArea) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Screen coordinates keep the distance independent of where the handle sits in the
            // panel; -1 means no drag is running.
            _dragStartY = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
            return true;
        case QEvent::MouseMove:
            // Only a downward move of more than 64 px counts: after a press at 500, a move to 564
            // does nothing and one to 565 dismisses. The start is reset first, so one drag asks
            // only once, even when the content is not dismissible.
            if (_dragStartY >= 0 && static_cast<QMouseEvent *>(event)->globalPosition().y() - _dragStartY >
                                        kDragDismissDistance) {
                _dragStartY = -1;
                _dismissIfAllowed();
            }
            return true;
        case QEvent::MouseButtonRelease:
            _dragStartY = -1;
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// finished() is emitted inside dismiss(), so the frame may already be hidden when this returns.
void ZelvoModalFrame::_dismissIfAllowed() {
    if (_content && _content->isDismissible()) _content->dismiss();
}
