/*
 * Moves the Heights window's values between its controls and the settings store. Loading reads one
 * entry at a time through Text and Integer, which turn an unusable entry into nullopt so that its
 * control is left alone. Saving takes a snapshot with Current, compares it with AtStart and then
 * writes the six texts. Both directions work on the global HeightsForm and do nothing while it is
 * null.
 */
#include "ui/mainform/HeightsSettings.h"

#include "base/IntConversion.h"
#include "ui/shell/Globals.h"
#include "ui/tools/HeightsDlg.h"
#include "ui/tools/NumericEdit.h"
#include "ui/tools/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <optional>

namespace {
QString Key(const char* name) {
    return QLatin1String(kHeightsSettingsGroup) + QLatin1Char('/') + QLatin1String(name);
}

// The stored text of a value; empty when missing or not a text.
std::optional<QString> Text(const QSettings& settings, const char* name) {
    const QVariant value = settings.value(Key(name));
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Both bounds are inclusive: for From, limited to 0..3, the text "3" gives 3 and "4" gives
// nullopt.
std::optional<int> Integer(const QSettings& settings, const char* name, int low, int high) {
    const std::optional<QString> text = Text(settings, name);
    if (!text)
        return std::nullopt;
    const std::optional<int> n = TryStrToInt(*text);
    if (!n || *n < low || *n > high)
        return std::nullopt;
    return n;
}

struct THeightsValues {
    QString From, MapFile, Min, Max, Levels, Invert;
    bool operator==(const THeightsValues&) const = default;
};

// The order must follow the fields of THeightsValues; they are all QString, so a swapped pair
// would still compile.
THeightsValues Current() {
    return {QString::number(HeightsForm->HeightFrom->currentIndex()), HeightsForm->MapFile->text(),
            HeightsForm->MinEdit->text(), HeightsForm->MaxEdit->text(),
            HeightsForm->LevelsEdit->Text(),
            QLatin1String(HeightsForm->InvertBox->isChecked() ? "1" : "0")};
}

// Must match what the untouched window shows, or saving it would create the group. The null
// QString for the map compares equal to an empty edit.
THeightsValues AtStart() {
    return {QStringLiteral("0"), QString(), QLatin1String(THeightsForm::kDefaultMin),
            QLatin1String(THeightsForm::kDefaultMax), QLatin1String(THeightsForm::kDefaultLevels),
            QStringLiteral("0")};
}
} // namespace

void LoadHeightsSettings(const QSettings& settings) {
    if (!HeightsForm)
        return;
    if (const std::optional<int> from = Integer(settings, "From", 0, 3))
        HeightsForm->HeightFrom->setCurrentIndex(*from);
    if (const std::optional<QString> map = Text(settings, "MapFile"))
        HeightsForm->MapFile->setText(*map);
    if (const std::optional<int> min = Integer(settings, "Min", -2147483647, 2147483647))
        HeightsForm->MinEdit->setText(QString::number(*min));
    if (const std::optional<int> max = Integer(settings, "Max", -2147483647, 2147483647))
        HeightsForm->MaxEdit->setText(QString::number(*max));
    if (const std::optional<int> levels =
            Integer(settings, "Levels", THeightRule::kMinLevels, THeightRule::kMaxLevels))
        HeightsForm->LevelsEdit->SetText(QString::number(*levels));
    // Any number but zero checks the box, so "2" or "-1" works like "1".
    if (const std::optional<int> invert = Integer(settings, "Invert", -2147483647, 2147483647))
        HeightsForm->InvertBox->setChecked(*invert != 0);
}

void SaveHeightsSettings(QSettings& settings) {
    if (!HeightsForm)
        return;
    const THeightsValues values = Current();
    // Once the group exists, start values are written too; otherwise a value set back to its
    // default would leave the old one in the store.
    if (values == AtStart() && !settings.childGroups().contains(QLatin1String(kHeightsSettingsGroup)))
        return;
    settings.setValue(Key("From"), values.From);
    settings.setValue(Key("MapFile"), values.MapFile);
    settings.setValue(Key("Min"), values.Min);
    settings.setValue(Key("Max"), values.Max);
    settings.setValue(Key("Levels"), values.Levels);
    settings.setValue(Key("Invert"), values.Invert);
}
