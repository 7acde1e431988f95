#pragma once

#include "ZelvoOverlay.h"
#include "ZelvoOverlayColors.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <any>
#include <optional>

class ZelvoMessageBar;
class ZelvoModalFrame;

enum class ZelvoMessageKind { info, failure };

// The one overlay host of the window: the navigation stack, the modal layer
// and the floating message bar.
//
// - Page 0 is the screen the app chose; setRootPage replaces it in place.
// - pushPage, showSheet and showDialog add a layer above it and return, through
//   a coroutine, the layer's result: std::optional<T>, none when it was
//   dismissed, closed by the host, or ended with a value of another type.
//   Sheets and dialogs are children of this widget (not windows) over a scrim.
// - closeAllAboveRoot ends every layer with none (after prepareForForcedClose).
// - showMessage floats a short text for 3 s over everything.
//
// The awaiting coroutines resume on a later turn of the event loop. After
// resuming, a caller checks that it is itself still shown (QPointer) before it
// touches anything: the host may have closed its screen meanwhile.
class ZelvoOverlayHost : public QWidget {
    Q_OBJECT
public:
    enum class LayerKind { page, sheet, dialog };

    explicit ZelvoOverlayHost(QWidget *parent = nullptr);
    ~ZelvoOverlayHost() override;

    // The host of a widget shown in it (page 0, a page, a sheet, a dialog), or
    // of its window; null when none.
    static ZelvoOverlayHost *of(const QWidget *widget);

    void setColors(const ZelvoOverlayColors &colors);
    const ZelvoOverlayColors &colors() const { return _colors; }

    // ---- Navigation stack ----

    // Replaces page 0 in place (the host takes ownership; the old page is
    // hidden at once and deleted on a later turn). Layers above stay.
    void setRootPage(QWidget *page);
    QWidget *rootPage() const { return _root; }

    // Pushes a full-size page above the others (the host takes ownership).
    template <typename T> QCoro::Task<std::optional<T>> pushPage(ZelvoOverlay *page) {
        ZelvoPendingResult<std::any> pending = _addLayer(LayerKind::page, page);
        const std::any value = co_await pending;
        co_return typedResult<T>(value);
    }
    // Ends the topmost pushed page with none; false when no page is pushed.
    bool popPage();

    // ---- Modal layer ----

    // A bottom sheet: the content scrolls in a panel with a 40 x 4 drag
    // handle, at most 88 % of the host's height.
    template <typename T> QCoro::Task<std::optional<T>> showSheet(ZelvoOverlay *content) {
        ZelvoPendingResult<std::any> pending = _addLayer(LayerKind::sheet, content);
        const std::any value = co_await pending;
        co_return typedResult<T>(value);
    }
    // A dialog centred over a scrim.
    template <typename T> QCoro::Task<std::optional<T>> showDialog(ZelvoOverlay *content) {
        ZelvoPendingResult<std::any> pending = _addLayer(LayerKind::dialog, content);
        const std::any value = co_await pending;
        co_return typedResult<T>(value);
    }

    // Every open layer, bottom first.
    QList<ZelvoOverlay *> layers() const;
    int layerCount() const { return int(_layers.size()); }
    ZelvoOverlay *topLayer() const;
    LayerKind layerKind(const ZelvoOverlay *layer) const;

    // Calls prepareForForcedClose on every open layer (top first), then ends
    // each with none (top first). Page 0 stays.
    void closeAllAboveRoot();

    // ---- Floating message bar ----

    // Shows `text` for 3 s, replacing the message shown. Dropped when the
    // requesting widget is gone (null) or no longer shown: a screen that
    // closed while its request ran says nothing.
    void showMessage(QWidget *requester, const QString &text, ZelvoMessageKind kind = ZelvoMessageKind::info);
    // The same, placed at these distances from the sides and the bottom (a
    // screen with a bar of its own at the bottom keeps the message above it).
    void showMessage(QWidget *requester, const QString &text, ZelvoMessageKind kind, int sideMargin,
                     int bottomMargin);
    ZelvoMessageBar *messageBar() const { return _messageBar; }

    template <typename T> static std::optional<T> typedResult(const std::any &value) {
        if (const T *typed = std::any_cast<T>(&value)) return *typed;
        return std::nullopt;
    }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Layer {
        LayerKind kind;
        QPointer<ZelvoOverlay> content;
        QPointer<QWidget> frame; // the page itself, or its modal frame
    };

    ZelvoPendingResult<std::any> _addLayer(LayerKind kind, ZelvoOverlay *content);
    void _onLayerFinished(ZelvoOverlay *content);
    void _layoutChildren();
    void _focusTop();

    ZelvoOverlayColors _colors;
    QPointer<QWidget> _root;
    QList<Layer> _layers;
    ZelvoMessageBar *_messageBar = nullptr;
};
