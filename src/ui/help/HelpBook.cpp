#include "ui/help/HelpBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef VORRIN_HELP_FROM_BINDIR
#define VORRIN_HELP_FROM_BINDIR "../share/vorrin3d"
#endif

QString HelpBookLocation(const QString& startDir, const QString& programDir) {
    // The start folder and the book's path are joined as they are, a root's doubled separator
    // included.
    const QString started = startDir + QStringLiteral("/VorrinHelp/index.htm");
    if (QFileInfo::exists(started))
        return started;
    const QString bin = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    const QString installed =
        QDir::cleanPath(bin + QStringLiteral("/" VORRIN_HELP_FROM_BINDIR "/VorrinHelp/index.htm"));
    return QFileInfo::exists(installed) ? installed : started;
}
