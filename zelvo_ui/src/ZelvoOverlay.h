#pragma once

#include "ZelvoMetrics.h"
#include "ZelvoPendingResult.h"

#include <QWidget>

#include <any>

class ZelvoOverlayHost;

// The content of one layer above page 0: a pushed page, a bottom sheet or a
// dialog. It ends exactly once, with a result of the type its opener awaits or
// with none (dismissed); the host then hides the layer at once and deletes it
// on a later turn. An overlay destroyed without having ended ends with none,
// so the coroutine awaiting it always resumes.
class ZelvoOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ZelvoOverlay(QWidget *parent = nullptr);
    ~ZelvoOverlay() override;

    // Ends with `result`; the opener's std::optional<T> holds it when T is the
    // awaited type. Later calls do nothing.
    template <typename T> void finish(T result) { _finish(std::any(std::move(result))); }
    // Ends with none.
    void dismiss() { _finish(std::any()); }
    bool isFinished() const { return _result.isSettled(); }

    // Sheets and dialogs: whether a tap on the scrim, Escape or a drag of the
    // handle dismisses them (default true).
    bool isDismissible() const { return _dismissible; }
    void setDismissible(bool dismissible) { _dismissible = dismissible; }

    // Sheets: the share of the host's height the panel may take, and a floor
    // for that cap in pixels (never more than the host's height).
    void setSheetHeightLimit(qreal fraction, int floor = 0) {
        _sheetHeightFraction = fraction;
        _sheetHeightFloor = floor;
    }
    qreal sheetHeightFraction() const { return _sheetHeightFraction; }
    int sheetHeightFloor() const { return _sheetHeightFloor; }

    // Called by the host right before it closes every layer above page 0 (the
    // session locked): the last moment to start work that must not be lost.
    // Start it without waiting; the layer closes right after this returns.
    virtual void prepareForForcedClose() {}

signals:
    // Emitted once, right after the result is set.
    void finished();

private:
    friend class ZelvoOverlayHost;
    void _finish(std::any result);

    ZelvoPendingResult<std::any> _result;
    bool _dismissible = true;
    qreal _sheetHeightFraction = ZelvoMetrics::sheetMaxHeightFraction;
    int _sheetHeightFloor = 0;
};
