/*
 * Keeps a stack of pages, sheets and dialogs over one root page and hands each opener the pending
 * result of its layer. _addLayer() wraps sheets and dialogs in a ZelvoModalFrame, appends the
 * entry to _layers and connects the content's finished() signal to _onLayerFinished(), which takes
 * the entry out again. Closing therefore starts at the content: popPage() and closeAllAboveRoot()
 * just call dismiss() on it. The last entry of _layers is the top one, and adding and removing
 * both end in _focusTop(), so the keyboard follows it.
 */
#include "ZelvoOverlayHost.h"

#include "ZelvoMessageBar.h"
#include "ZelvoModalFrame.h"

#include <QResizeEvent>

// The scrim is not taken from the theme and keeps the struct's default.
ZelvoOverlayColors ZelvoOverlayColors::fromTheme(const ZelvoTheme &theme, const QColor &handle,
                                                 const QColor &danger) {
    ZelvoOverlayColors c;
    c.sheetBackground = theme.bottomSheet.background;
    c.sheetCornerRadius = theme.bottomSheet.cornerRadius;
    c.sheetHandle = handle;
    c.dialogBackground = theme.dialog.background;
    c.dialogCornerRadius = theme.dialog.cornerRadius;
    c.message = theme.messageBar;
    c.dangerBackground = danger;
    c.dangerText = Qt::white;
    return c;
}

ZelvoOverlayHost::ZelvoOverlayHost(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("zelvo_overlay_host"));
    _messageBar = new ZelvoMessageBar(this);
}

ZelvoOverlayHost::~ZelvoOverlayHost() {
    // Every opener resumes (with none) even when the window goes first.
    for (const Layer &layer : std::as_const(_layers)) {
        if (layer.content) layer.content->dismiss();
    }
}

// The parents come first, so a widget inside a host gets that very host; only one outside any host
// falls back to a search of its window.
ZelvoOverlayHost *ZelvoOverlayHost::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<ZelvoOverlayHost *>(const_cast<QWidget *>(w))) return host;
    }
    if (widget && widget->window()) return widget->window()->findChild<ZelvoOverlayHost *>();
    return nullptr;
}

// Pages are passed over, since they have no modal frame. A message already showing keeps its look,
// and the next one takes the new colours in present().
void ZelvoOverlayHost::setColors(const ZelvoOverlayColors &colors) {
    _colors = colors;
    for (const Layer &layer : std::as_const(_layers)) {
        if (auto *frame = qobject_cast<ZelvoModalFrame *>(layer.frame.data())) frame->setColors(colors);
    }
}

void ZelvoOverlayHost::setRootPage(QWidget *page) {
    if (page == _root) return;
    if (_root) {
        _root->hide();
        // Deferred, so a page can have itself replaced from one of its own handlers.
        _root->deleteLater();
    }
    _root = page;
    if (!page) return;
    page->setParent(this);
    // Comes after setParent(), because ZelvoPalette::isDark() reads the theme from the window the
    // page now belongs to.
    ZelvoPalette::notifyThemeChange(page);
    page->setGeometry(rect());
    page->show();
    // A newly parented child is stacked on top, so it has to go below the open layers and the
    // message bar.
    page->lower();
    if (_layers.isEmpty()) page->setFocus();
}

// Sheets and dialogs above the page are skipped and stay open. dismiss() takes the entry out of
// _layers before it returns, so the iterator must not be used afterwards.
bool ZelvoOverlayHost::popPage() {
    for (auto it = _layers.crbegin(); it != _layers.crend(); ++it) {
        if (it->kind == LayerKind::page && it->content) {
            it->content->dismiss();
            return true;
        }
    }
    return false;
}

QList<ZelvoOverlay *> ZelvoOverlayHost::layers() const {
    QList<ZelvoOverlay *> out;
    for (const Layer &layer : _layers) {
        if (layer.content) out << layer.content;
    }
    return out;
}

ZelvoOverlay *ZelvoOverlayHost::topLayer() const {
    return _layers.isEmpty() ? nullptr : _layers.last().content;
}

// An overlay that is not in the stack counts as a page.
ZelvoOverlayHost::LayerKind ZelvoOverlayHost::layerKind(const ZelvoOverlay *layer) const {
    for (const Layer &l : _layers) {
        if (l.content == layer) return l.kind;
    }
    return LayerKind::page;
}

void ZelvoOverlayHost::closeAllAboveRoot() {
    // A copy, because each dismiss() below changes _layers. Two passes let every layer prepare
    // while the others are still open.
    const QList<Layer> open = _layers;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (it->content && !it->content->isFinished()) it->content->prepareForForcedClose();
    }
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (it->content) it->content->dismiss();
    }
}

void ZelvoOverlayHost::showMessage(QWidget *requester, const QString &text, ZelvoMessageKind kind) {
    if (!requester || !requester->isVisible()) return;
    _messageBar->present(text, kind == ZelvoMessageKind::failure, _colors);
}

void ZelvoOverlayHost::showMessage(QWidget *requester, const QString &text, ZelvoMessageKind kind, int sideMargin,
                                   int bottomMargin) {
    if (!requester || !requester->isVisible()) return;
    _messageBar->present(text, kind == ZelvoMessageKind::failure, _colors,
                         ZelvoMessageBar::Margins{.side = sideMargin, .bottom = bottomMargin});
}

ZelvoPendingResult<std::any> ZelvoOverlayHost::_addLayer(LayerKind kind, ZelvoOverlay *content) {
    if (!content) {
        ZelvoPendingResult<std::any> none;
        none.settle(std::any());
        return none;
    }
    // This copy shares its state with the content, so the opener can read the result after the
    // widget is gone.
    const ZelvoPendingResult<std::any> pending = content->_result;
    // Such content has already emitted finished(), so nothing would ever remove a layer made for
    // it.
    if (content->isFinished()) {
        content->deleteLater();
        return pending;
    }
    QWidget *frame = content;
    if (kind == LayerKind::page) {
        content->setParent(this);
        // A page is its own frame and must cover what lies under it.
        content->setAutoFillBackground(true);
    } else {
        frame = new ZelvoModalFrame(kind == LayerKind::sheet ? ZelvoModalFrame::Shape::sheet
                                                             : ZelvoModalFrame::Shape::dialog,
                                    content, _colors, this);
    }
    ZelvoPalette::notifyThemeChange(frame);
    _layers.append({kind, content, frame});
    connect(content, &ZelvoOverlay::finished, this, [this, content] { _onLayerFinished(content); });
    frame->setGeometry(rect());
    frame->show();
    frame->raise();
    // The new frame was just raised above the bar.
    _messageBar->raise();
    _focusTop();
    return pending;
}

void ZelvoOverlayHost::_onLayerFinished(ZelvoOverlay *content) {
    for (qsizetype i = 0; i < _layers.size(); ++i) {
        if (_layers[i].content != content) continue;
        QPointer<QWidget> frame = _layers[i].frame;
        // The entry goes first so that _focusTop() sees the layer below. Deletion waits for a
        // later turn because this slot runs inside the content's own signal.
        _layers.removeAt(i);
        if (frame) {
            frame->hide();
            frame->deleteLater();
        }
        break;
    }
    _focusTop();
}

void ZelvoOverlayHost::_focusTop() {
    QWidget *target = nullptr;
    if (!_layers.isEmpty()) {
        const Layer &top = _layers.last();
        target = top.kind == LayerKind::page ? top.content.data() : top.frame.data();
        if (top.kind != LayerKind::page && top.content) {
            // The first control of the content, else the frame (which takes Escape).
            QWidget *first = top.content->nextInFocusChain();
            // The focus chain is a ring through the whole window, so the next widget may lie
            // outside the content.
            target = (first && top.content->isAncestorOf(first) && first->focusPolicy() != Qt::NoFocus)
                         ? first
                         : top.frame.data();
        }
    } else {
        target = _root;
    }
    if (target) target->setFocus(Qt::OtherFocusReason);
}

void ZelvoOverlayHost::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _layoutChildren();
}

void ZelvoOverlayHost::_layoutChildren() {
    if (_root) _root->setGeometry(rect());
    // A modal frame moves its panel in its own resizeEvent. A hidden message bar can wait, as
    // present() places it.
    for (const Layer &layer : std::as_const(_layers)) {
        if (layer.frame) layer.frame->setGeometry(rect());
    }
    if (_messageBar->isVisible()) _messageBar->place();
}
