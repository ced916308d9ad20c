// The remembered window layout: read once when the main window is first shown, written once when
// it closes. The per-user settings store holds it under Qelt/Vorrin3D, group Option, every value
// as a decimal text.
#include "app/Main.h"

#include "app/SettingsTable.h"
#include "base/Errors.h"
#include "base/IntConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <memory>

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

void WriteValue(QSettings& settings, const TSettingValue& entry, int value,
                QSettings::Status statusAtOpen) {
    settings.setValue(Key(entry.Name), QString::number(value));
    settings.sync();
    // The store reports its first error only; a file it could not parse when opened is rewritten
    // whole, so only a failure to write counts here.
    const QSettings::Status status = settings.status();
    const bool failed = status == QSettings::AccessError ||
                        (status == QSettings::FormatError && statusAtOpen != status);
    if (failed)
        throw ERegistryException(
            QStringLiteral("Failed to set data for '%1'").arg(QLatin1String(entry.Name)));
}
} // namespace

void TMainForm::LoadSettings() {
    // A store that cannot be made or read gives every value its default.
    const std::unique_ptr<QSettings> settings = OpenSettings();
    CreateKey(*settings);
    for (const char* name : LoadOrder()) {
        const TSettingValue& entry = SettingValue(name);
        entry.Apply(*this, ReadInteger(*settings, entry));
    }
}

void TMainForm::SaveSettings() {
    const std::unique_ptr<QSettings> settings = OpenSettings();
    if (!CreateKey(*settings))
        throw ERegistryException(
            QStringLiteral("Failed to create key %1").arg(QLatin1String(kSettingsGroup)));
    const QSettings::Status statusAtOpen = settings->status();
    for (const char* name : SaveOrder()) {
        const TSettingValue& entry = SettingValue(name);
        if (entry.Saved(*this))
            WriteValue(*settings, entry, entry.Current(*this), statusAtOpen);
    }
}
