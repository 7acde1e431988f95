/*
 * Sets the application's style and then its default font at 14 logical pixels; a QApplication must
 * already exist, and if Fusion cannot be created the current style stays.
 */
#include "ZelvoUiSetup.h"

#include "ZelvoTypography.h"

#include <QApplication>
#include <QStyleFactory>

namespace ZelvoUiSetup {

void prepareApplication() {
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    ZelvoTypography::ensureFontsLoaded();
    QApplication::setFont(ZelvoTypography::font(14));
}

} // namespace ZelvoUiSetup
