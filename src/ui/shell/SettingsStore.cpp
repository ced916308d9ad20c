#include "ui/shell/SettingsStore.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "codecs/ReplacingFile.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// The store's own text of the values, made in a folder of its own.
QByteArray Formatted(const QList<QPair<QString, QString>>& values) {
    QTemporaryDir folder;
    if (!folder.isValid())
        return QByteArray();
    const QString fileName = folder.filePath(QStringLiteral("settings.conf"));
    {
        QSettings settings(fileName, QSettings::IniFormat);
        for (const auto& [name, text] : values)
            settings.setValue(name, text);
        settings.sync();
    }
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

QString SettingsFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QLatin1String(kSettingsOrganization) + QLatin1Char('/') +
           QLatin1String(kSettingsApplication) + QStringLiteral(".conf");
}

bool SettingsFileIsNode(const QString& fileName) {
    const TFileNode node = FileNodeOf(fileName);
    return node != TFileNode::Missing && node != TFileNode::Regular && node != TFileNode::Directory;
}

void WriteSettingsIntoNode(const QString& fileName, const QList<QPair<QString, QString>>& values) {
    // The node is opened first, so that one that takes nothing is refused before anything else.
    TReplacingFile file(fileName);
    const QByteArray content = Formatted(values);
    if (content.isEmpty() || file.Device().write(content) != content.size())
        throw EWriteError(Messages::StreamWriteError());
    file.Commit();
}
