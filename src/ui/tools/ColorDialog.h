// TColorDialog: a window's colour dialog (Qt's own, non-native). Opens with its colour selected
// and keeps the custom colours that the user defines in it for the rest of the run, apart from
// those of any other window's colour dialog.
#pragma once

#include "base/ColorValue.h"

#include <QObject>
#include <QRgb>
#include <array>

class QWidget;

class TColorDialog : public QObject {
    Q_OBJECT
public:
    static constexpr int CustomColorCount = 16;

    TColorDialog(const QString& name, QWidget* owner);

    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }
    QRgb CustomColor(int index) const { return FCustomColors[size_t(index)]; }

    // Runs the dialog modally; on confirmation Color() is the colour chosen.
    bool Execute();

private:
    QWidget* FOwner;
    TColor FColor = clBlack;
    std::array<QRgb, CustomColorCount> FCustomColors;
};
