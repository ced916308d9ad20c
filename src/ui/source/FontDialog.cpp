#include "ui/source/FontDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace {
// A small swatch in front of each colour's name.
QIcon Swatch(TColor color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}
} // namespace

TFontDialog::TFontDialog(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("FontDialog1"));
}

const QList<TFontDialog::ColorEntry>& TFontDialog::ColorList() {
    static const QList<ColorEntry> colors = {
        {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
    };
    return colors;
}

QComboBox* TFontDialog::AddColorList(QFontDialog& dialog) {
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("ColorCombo"));
    const QColor shown = ColorToQColor(Color);
    int current = -1;
    for (const ColorEntry& entry : ColorList()) {
        combo->addItem(Swatch(entry.color), QLatin1String(entry.name), QVariant(entry.color));
        if (current < 0 && ColorToQColor(entry.color) == shown)
            current = combo->count() - 1;
    }
    if (current < 0) {
        // A colour outside the list is shown as it is, so that the list can keep it.
        combo->addItem(Swatch(Color), QStringLiteral("Custom"), QVariant(Color));
        current = combo->count() - 1;
    }
    combo->setCurrentIndex(current);

    // The sample shows the colour chosen.
    QLineEdit* sample = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (qobject_cast<QGroupBox*>(edit->parentWidget()))
            sample = edit;
    if (sample) {
        auto showColor = [sample, combo] {
            QPalette p = sample->palette();
            p.setColor(QPalette::Text, ColorToQColor(TColor(combo->currentData().toUInt())));
            sample->setPalette(p);
        };
        showColor();
        connect(combo, &QComboBox::currentIndexChanged, sample, showColor);
    }

    // Below underline and strikeout, in the effects box of Qt's dialog.
    QGroupBox* effects = nullptr;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        if (box->title().contains(QStringLiteral("Effects"), Qt::CaseInsensitive))
            effects = box;
    auto* label = new QLabel(QStringLiteral("&Color:"), effects ? static_cast<QWidget*>(effects)
                                                                : static_cast<QWidget*>(&dialog));
    label->setBuddy(combo);
    if (effects && effects->layout()) {
        combo->setParent(effects);
        effects->layout()->addWidget(label);
        effects->layout()->addWidget(combo);
    } else if (auto* box = qobject_cast<QBoxLayout*>(dialog.layout())) {
        box->addWidget(label);
        box->addWidget(combo);
    }
    return combo;
}

bool TFontDialog::Execute(QWidget* parent) {
    QFontDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // The dialog opens on the face the font is really drawn in (a missing face is substituted),
    // and confirming it unchanged keeps the font as it was, pixel height included.
    QFont shown = Font;
    shown.setFamily(QFontInfo(Font).family());
    dialog.setCurrentFont(shown);
    const QFont presented = dialog.currentFont();
    QComboBox* combo = AddColorList(dialog);
    const int initial = combo->currentIndex();

    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    if (dialog.selectedFont() != presented)
        Font = dialog.selectedFont();
    // Only a colour the user chose replaces the colour value, which may be a system colour.
    if (combo->currentIndex() != initial)
        Color = TColor(combo->currentData().toUInt());
    return true;
}
