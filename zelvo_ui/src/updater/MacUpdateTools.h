#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The programs the install runs, each by its absolute path: the one table of
// them. The app itself starts only `bash`, detached, on the install script;
// the script calls the rest by these paths (written at its head), never
// through a search of PATH. Tests hand in a table of stand-in programs.
struct MacUpdateTools {
    QString bash;
    QString mv;
    QString ditto;
    QString unzip;
    QString hdiutil;
    QString codesign;
    QString xattr;
    QString osascript;
    QString open;

    // The macOS system's own programs.
    static MacUpdateTools system();

    // (variable name, path) as the script's head declares them: TOOL_MV, ...
    QList<std::pair<QString, QString>> scriptVariables() const;
    // Every path absolute, with no control character in it.
    bool isUsable() const;
};

// Starts `tools.bash` on the script with its arguments, detached from the app
// (it outlives it; its output is not collected), in `workingFolder`. True
// only when the interpreter itself was started.
bool startDetachedInstallScript(const MacUpdateTools &tools, const QString &scriptPath,
                                const QStringList &arguments, const QString &workingFolder);
