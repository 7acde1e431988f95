#pragma once

#include <QString>

// A desktop app of the suite that the updater keeps up to date.
struct ZelvoDesktopAppId {
    // The manifest entry under "suite"; part of the archive's and the
    // install script's names.
    QString id;
    // The dialog's title and the download status text.
    QString displayName;
    // The bundle's folder name: the default install target under
    // "/Applications/", and the name given to an app taken from a disk image.
    QString bundleName;

    static ZelvoDesktopAppId waiter() {
        return {QStringLiteral("waiter"), QStringLiteral("Zelvo Waiter"), QStringLiteral("Zelvo Waiter.app")};
    }
};
