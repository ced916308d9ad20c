// TFontDialog: the font dialog of Create text: Qt's own font dialog over the screen fonts with its
// effects (underline, strikeout) and a colour list added, keeping the font's colour value.
#pragma once

#include "base/ColorValue.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QFontDialog;
class QWidget;

class TFontDialog : public QObject {
    Q_OBJECT
public:
    explicit TFontDialog(QObject* owner);

    // The font and its colour value: given before Execute, read after a confirmed choice.
    QFont Font;
    TColor Color = clWindowText;

    // Runs the dialog modally. On OK, Font is the chosen font; Color changes only when the user
    // picked another entry of the colour list, and then holds that entry's RGB value.
    bool Execute(QWidget* parent);

    // The entries of the colour list: name and RGB colour value.
    struct ColorEntry {
        const char* name;
        TColor color;
    };
    static const QList<ColorEntry>& ColorList();

private:
    QComboBox* AddColorList(QFontDialog& dialog);
};
