// The waiter terminal: the toolkit, then the app root.
#include "ZelvoUiSetup.h"
#include "app/ZelvoWaiterApp.h"
#include "utils/LocalZone.h"

#include <QApplication>

int main(int argc, char **argv) {
    LocalZone::pinSystemZone();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo Waiter"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVO_WAITER_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvo Waiter"));
    ZelvoUiSetup::prepareApplication();

    // Declared after the QApplication, so it is destroyed first: widgets must not outlive the
    // application object.
    ZelvoWaiterApp app;
    app.start();
    app.show();
    const int code = QApplication::exec();
    // Shuts down while the application object still exists; the destructor's own dispose() call
    // then has nothing left to do.
    app.dispose();
    return code;
}
