/*
 * Covers a window with a picture of itself, changes the window beneath, then animates the
 * picture's opacity from 1 to 0. The picture must be taken before apply runs, or it would already
 * show the new look.
 */
#include "ZelvoThemeFade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

namespace ZelvoThemeFade {

void crossFade(QWidget *window, const std::function<void()> &apply, int millis) {
    if (!window || !window->isVisible() || millis <= 0 || window->size().isEmpty()) {
        apply();
        return;
    }
    auto *snapshot = new QLabel(window);
    snapshot->setObjectName(QStringLiteral("zelvo_theme_fade"));
    // Clicks reach the real widgets beneath while the picture is still fading.
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->setPixmap(window->grab());
    snapshot->setGeometry(window->rect());
    snapshot->show();
    snapshot->raise();
    apply();
    // Raised again because apply may have created or raised widgets above the picture.
    snapshot->raise();
    auto *effect = new QGraphicsOpacityEffect(snapshot);
    effect->setOpacity(1.0);
    snapshot->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", snapshot);
    fade->setDuration(millis);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // Deleting the label also deletes the effect and the animation, which are its children;
    // deleteLater waits until the animation has finished emitting its signal.
    QObject::connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
    fade->start();
}

} // namespace ZelvoThemeFade
