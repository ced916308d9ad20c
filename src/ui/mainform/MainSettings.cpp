// The remembered window layout: read once when the main window is first shown, written once when
// it closes. The per-user settings store holds it under Qelt/Vorrin3D, group Option, every value
// as a decimal text. A close writes the store's file once, with every value set. The Heights
// window's values have a group of their own (ui/mainform/HeightsSettings).
#include "ui/mainform/MainForm.h"

#include "ui/shell/Application.h"
#include "ui/shell/SettingsStore.h"
#include "ui/mainform/HeightsSettings.h"
#include "ui/mainform/SettingsTable.h"
#include "base/Errors.h"
#include "base/FileNode.h"
#include "base/IntConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString Key(const char* name) {
    return QLatin1String(kSettingsGroup) + QLatin1Char('/') + QLatin1String(name);
}

// The program's key, created where missing: with a file store an empty file, so that the key
// exists after the first start even before anything is written. False when it cannot be made.
bool CreateKey(const QSettings& settings) {
#ifdef Q_OS_WIN
    Q_UNUSED(settings);
    return true; // the registry makes the key with the first value
#else
    const QString fileName = settings.fileName();
    if (QFileInfo::exists(fileName))
        return true;
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
#endif
}

std::unique_ptr<QSettings> OpenSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QLatin1String(kSettingsOrganization),
                                       QLatin1String(kSettingsApplication));
}

bool HasData(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return !value.toByteArray().isEmpty();
    case QMetaType::QStringList:
        return !value.toStringList().isEmpty();
    default:
        return value.isValid();
    }
}

// A missing value and a text that names no integer give the default; a value stored as anything
// but a text is refused.
int ReadInteger(const QSettings& settings, const TSettingValue& entry) {
    const QVariant value = settings.value(Key(entry.Name));
    if (!value.isValid())
        return entry.Default;
    if (value.typeId() != QMetaType::QString) {
        if (!HasData(value))
            return entry.Default;
        throw ERegistryException(
            QStringLiteral("Invalid data type for '%1'").arg(QLatin1String(entry.Name)));
    }
    QString text = value.toString();
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
        text.truncate(zero);
    return StrToIntDef(text, entry.Default);
}

// Whether the sync that wrote every value failed. The store reports its first error only; a file
// it could not parse when opened is rewritten whole, so only a failure to write counts here.
bool WriteFailed(const QSettings& settings, QSettings::Status statusAtOpen) {
    const QSettings::Status status = settings.status();
    return status == QSettings::AccessError ||
           (status == QSettings::FormatError && statusAtOpen != status);
}

// The store replaces its file with a new one, with the old one's permissions. When root saves the
// layout of another user (a home folder kept by sudo), the new file goes back to that user, with
// the old mode (a change of owner clears the set-id bits).
void KeepOwner(const QString& fileName, const struct stat& before) {
    if (::geteuid() != 0)
        return;
    // The file is opened once, without following a link put in its place meanwhile, and changed
    // through that descriptor: what is handed back is the regular file that was looked at.
    const QString target = QFileInfo(fileName).canonicalFilePath();
    if (target.isEmpty())
        return;
    const int fd =
        ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat after {};
    if (::fstat(fd, &after) == 0 && S_ISREG(after.st_mode) &&
        (after.st_uid != before.st_uid || after.st_gid != before.st_gid)) {
        if (::fchown(fd, before.st_uid, before.st_gid) != 0 ||
            ::fchmod(fd, before.st_mode & 07777) != 0) {
            // A file system that keeps no owners leaves the file as the store made it.
        }
    }
    ::close(fd);
}
} // namespace

void TMainForm::LoadSettings() {
    const QString fileName = SettingsFileName();
    if (SettingsFileIsNode(fileName)) {
        // A device or a pipe is not read (a pipe would hold the start for ever): the layout
        // starts from its defaults. The null device is the usual way to switch the store off,
        // and needs no word; any other node is named, and the start goes on.
        for (const char* name : LoadOrder()) {
            const TSettingValue& entry = SettingValue(name);
            entry.Apply(*this, entry.Default);
        }
        if (!IsNullDevice(fileName))
            Application()->HandleException(EFOpenError(Messages::CannotOpenFile(fileName)));
        return;
    }
    // A store that cannot be made or read gives every value its default.
    const std::unique_ptr<QSettings> settings = OpenSettings();
    CreateKey(*settings);
    for (const char* name : LoadOrder()) {
        const TSettingValue& entry = SettingValue(name);
        entry.Apply(*this, ReadInteger(*settings, entry));
    }
    LoadHeightsSettings(*settings);
}

void TMainForm::SaveSettings() {
    const QString fileName = SettingsFileName();
    if (SettingsFileIsNode(fileName)) {
        QList<QPair<QString, QString>> values;
        for (const char* name : SaveOrder()) {
            const TSettingValue& entry = SettingValue(name);
            if (entry.Saved(*this))
                values.append({Key(entry.Name), QString::number(entry.Current(*this))});
        }
        WriteSettingsIntoNode(fileName, values);
        return;
    }
    const std::unique_ptr<QSettings> settings = OpenSettings();
    if (!CreateKey(*settings))
        throw ERegistryException(
            QStringLiteral("Failed to create key %1").arg(QLatin1String(kSettingsGroup)));
    const QSettings::Status statusAtOpen = settings->status();
    struct stat before {};
    const bool existed = ::stat(QFile::encodeName(settings->fileName()).constData(), &before) == 0;
    // Every value is set first and the file written once: a sync per value would rewrite the
    // whole file each time. A store that refuses the write refuses the first value.
    const char* first = nullptr;
    for (const char* name : SaveOrder()) {
        const TSettingValue& entry = SettingValue(name);
        if (!entry.Saved(*this))
            continue;
        settings->setValue(Key(entry.Name), QString::number(entry.Current(*this)));
        if (!first)
            first = entry.Name;
    }
    SaveHeightsSettings(*settings);
    settings->sync();
    if (first && WriteFailed(*settings, statusAtOpen))
        throw ERegistryException(
            QStringLiteral("Failed to set data for '%1'").arg(QLatin1String(first)));
    if (existed)
        KeepOwner(settings->fileName(), before);
}
