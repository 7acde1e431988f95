#pragma once

#include "MacUpdateTools.h"

#include <QString>
#include <QStringList>

// The install script the app leaves behind when it quits for an update: a
// fixed body (resources/updater/install_update.sh) under a head that names
// the tools by absolute path. Everything that varies from one install to the
// next reaches the script as an argument.
namespace UpdateInstallScript {

// The text between single quotes for a shell, each single quote written as '\''.
QString shellQuoted(const QString &text);

// "#!/bin/bash", the tool table, then the body; empty when a tool's path is
// not absolute.
QString text(const MacUpdateTools &tools);

struct Arguments {
    qint64 appProcessId = 0;
    QString archivePath;
    QString targetBundle;
    QString bundleName;
    QString logFile;
    // Empty when the app does not run from a bundle: the script then installs nothing.
    QString runningBundle;

    QStringList toList() const;
};

} // namespace UpdateInstallScript
