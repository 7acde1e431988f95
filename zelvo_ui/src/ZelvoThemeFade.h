#pragma once

#include <functional>

class QWidget;

// A theme change that fades: the window's current look is laid over it as a
// picture, the new theme is applied underneath, and the picture fades out.
namespace ZelvoThemeFade {

// Calls `apply` at once; the old look fades out over `millis`. Without a
// shown window (or with millis 0) it only calls `apply`.
void crossFade(QWidget *window, const std::function<void()> &apply, int millis);

} // namespace ZelvoThemeFade
