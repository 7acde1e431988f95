/*
 * Holds the absolute paths of the command-line tools an update needs and launches the install
 * script with them. One list of name and path pairs serves both as the script's variables and as
 * the source for the path check, so a tool added to it is checked as well. The launch uses bash
 * directly and leaves the script running on its own.
 */
#include "MacUpdateTools.h"

#include "UpdaterLog.h"

#include <QProcess>

MacUpdateTools MacUpdateTools::system() {
    return {
        .bash = QStringLiteral("/bin/bash"),
        .mv = QStringLiteral("/bin/mv"),
        .ditto = QStringLiteral("/usr/bin/ditto"),
        .unzip = QStringLiteral("/usr/bin/unzip"),
        .hdiutil = QStringLiteral("/usr/bin/hdiutil"),
        .codesign = QStringLiteral("/usr/bin/codesign"),
        .xattr = QStringLiteral("/usr/bin/xattr"),
        .osascript = QStringLiteral("/usr/bin/osascript"),
        .open = QStringLiteral("/usr/bin/open"),
    };
}

QList<std::pair<QString, QString>> MacUpdateTools::scriptVariables() const {
    return {
        {QStringLiteral("TOOL_MV"), mv},
        {QStringLiteral("TOOL_DITTO"), ditto},
        {QStringLiteral("TOOL_UNZIP"), unzip},
        {QStringLiteral("TOOL_HDIUTIL"), hdiutil},
        {QStringLiteral("TOOL_CODESIGN"), codesign},
        {QStringLiteral("TOOL_XATTR"), xattr},
        {QStringLiteral("TOOL_OSASCRIPT"), osascript},
        {QStringLiteral("TOOL_OPEN"), open},
    };
}

// Bash is added by hand because it runs the script and is not among its variables. Only the text
// is tested: an empty or relative path fails, but a file that does not exist passes.
bool MacUpdateTools::isUsable() const {
    QList<QString> paths{bash};
    for (const auto &entry : scriptVariables()) paths << entry.second;
    for (const QString &path : paths) {
        if (!path.startsWith(u'/')) return false;
        for (const QChar c : path) {
            if (c.category() == QChar::Other_Control) return false;
        }
    }
    return true;
}

bool startDetachedInstallScript(const MacUpdateTools &tools, const QString &scriptPath,
                                const QStringList &arguments, const QString &workingFolder) {
    QProcess process;
    process.setProgram(tools.bash);
    process.setArguments(QStringList{scriptPath} + arguments);
    process.setWorkingDirectory(workingFolder);
    // With all three streams on the null device, the script does not depend on the app's own
    // streams once the app quits.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    const bool started = process.startDetached(&pid);
    qCDebug(lcZelvoUpdater) << "install script" << (started ? "started, pid" : "did not start") << pid;
    // True means only that the process was launched; the script's own result is not known here.
    return started;
}
