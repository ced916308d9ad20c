// TCreateTextForm: the Create text dialog: a line of text, a font and a live preview. It keeps
// its text and font for the whole run, also after Cancel.
#pragma once

#include "ui/shell/FormDialog.h"

#include "base/ColorValue.h"

#include <QLabel>

class QLineEdit;
class QPushButton;
class QScrollArea;
class TFontDialog;

// The preview label: carries the caption and the font's colour value, and shows the caption
// with "&" as a mnemonic marker (A&B shows AB with B underlined, && shows &).
class TTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TTextLabel(QWidget* parent);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    // The font's colour value; a system colour (clWindowText) until the user picks one.
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor color);

    // The caption as the label shows it: rich text with mnemonic markers resolved.
    static QString MnemonicHtml(const QString& caption);

private:
    void Resize();

    QString FCaption;
    TColor FFontColor = clWindowText;
};

class TCreateTextForm : public TFormDialog {
    Q_OBJECT
public:
    TCreateTextForm();

    // Published components.
    QLabel* Label1 = nullptr;
    QLineEdit* TextEdit = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label3 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TTextLabel* TextLabel = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    TFontDialog* FontDialog1 = nullptr;

    void TextEditChange();
    void Button1Click();
};
