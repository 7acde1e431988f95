#pragma once

#include <QWidget>

class ZelvoButton;

// The update pill laid over the app's screen: a raised, fully rounded dark
// capsule (in both themes) with a green dot, "Mise à jour v<version> ·
// Mettre à jour & Redémarrer" in white and, unless the offer is mandatory, a
// close cross (`zelvo_desktop_update_dismiss`). A tap anywhere else on it, or
// Enter or Space, asks for the update dialog. The widget is the capsule and a
// margin around it where its shadow falls.
class ZelvoDesktopUpdatePill : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowMargin = 8;
    static constexpr int capsuleHeight = 44;

    explicit ZelvoDesktopUpdatePill(QWidget *parent = nullptr);

    void setOffer(const QString &version, bool mandatory);
    QString text() const { return _text; }
    bool isDismissible() const;
    // The width the capsule may take at most (its text is elided beyond).
    void setCapsuleWidthLimit(int width);

    QSize sizeHint() const override;

signals:
    void openRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect _capsule() const;
    int _naturalCapsuleWidth() const;

    QString _text;
    ZelvoButton *_dismiss = nullptr;
    int _widthLimit = QWIDGETSIZE_MAX;
    bool _pressed = false;
};
