#include "ui/tools/ColorDialog.h"

#include <QColorDialog>

namespace {
// Qt keeps one set of custom colours for the whole process. A dialog run puts its own set there
// for its duration and gives the process's set back afterwards, so that the sets of different
// windows stay apart.
class CustomColorsInstalled {
public:
    explicit CustomColorsInstalled(std::array<QRgb, TColorDialog::CustomColorCount>& own)
        : FOwn(own) {
        for (int i = 0; i < Count(); ++i) {
            FSaved[size_t(i)] = QColorDialog::customColor(i).rgb();
            QColorDialog::setCustomColor(i, FOwn[size_t(i)]);
        }
    }
    ~CustomColorsInstalled() {
        for (int i = 0; i < Count(); ++i) {
            FOwn[size_t(i)] = QColorDialog::customColor(i).rgb();
            QColorDialog::setCustomColor(i, FSaved[size_t(i)]);
        }
    }
    CustomColorsInstalled(const CustomColorsInstalled&) = delete;
    CustomColorsInstalled& operator=(const CustomColorsInstalled&) = delete;

private:
    static int Count() { return qMin(QColorDialog::customCount(), TColorDialog::CustomColorCount); }
    std::array<QRgb, TColorDialog::CustomColorCount>& FOwn;
    std::array<QRgb, TColorDialog::CustomColorCount> FSaved{};
};
} // namespace

TColorDialog::TColorDialog(const QString& name, QWidget* owner) : QObject(owner), FOwner(owner) {
    setObjectName(name);
    FCustomColors.fill(qRgb(0xFF, 0xFF, 0xFF));
}

bool TColorDialog::Execute() {
    const CustomColorsInstalled installed(FCustomColors);
    QColorDialog dialog(ColorToQColor(FColor), FOwner);
    dialog.setObjectName(objectName());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    FColor = QColorToColor(dialog.selectedColor());
    return true;
}
