/*
 * Builds the install script from a generated head and a body read from the Qt resources. Tool
 * paths are quoted as they enter the head, so spaces and quotes in them stay literal: a'b becomes
 * 'a'\''b'. An unusable table or an unreadable body gives an empty text.
 */
#include "UpdateInstallScript.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace UpdateInstallScript {

QString shellQuoted(const QString &text) {
    QString escaped = text;
    escaped.replace(u'\'', "'\\''"_L1);
    return u'\'' + escaped + u'\'';
}

QString text(const MacUpdateTools &tools) {
    if (!tools.isUsable()) return {};
    QFile body(QStringLiteral(":/zelvo/updater/install_update.sh"));
    if (!body.open(QIODevice::ReadOnly)) return {};
    QString script = QStringLiteral("#!/bin/bash\n");
    for (const auto &[name, path] : tools.scriptVariables()) script += name + u'=' + shellQuoted(path) + u'\n';
    script += u'\n';
    script += QString::fromUtf8(body.readAll());
    return script;
}

// The script reads these by position, so order matters; an empty runningBundle still fills the
// sixth place.
QStringList Arguments::toList() const {
    return {QString::number(appProcessId), archivePath, targetBundle, bundleName, logFile, runningBundle};
}

} // namespace UpdateInstallScript
