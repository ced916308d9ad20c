// TNumEdit: the integer edit field of the General control window (the shade length). Filters what
// is typed and keeps the text to digits and minus signs, warns of a text that is no integer or out
// of range, and moves a trailing minus sign to the front on leaving; the readers convert its text.
#pragma once

#include <QLineEdit>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    // The length that the field holds to once a minus sign has been in it.
    static constexpr int SignedMaxLength = 11;

    TNumEdit(const QString& name, const QString& text, QWidget* parent);

    // True from the first time the text holds a minus sign.
    bool Limited() const { return FLimited; }

    // The text as the field's change rules leave it: only digits and minus signs, and, once
    // limited, no growth of a user's edit beyond SignedMaxLength.
    QString Filtered(const QString& input, int& cursor) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void TextChanged();
    void MoveMinusToFront();
    void SetTextFromField(const QString& text);

    QString FEnterText; // the text when the field was last entered, for Esc
    QString FLastText;  // the text after the last change
    bool FLimited = false;
    bool FEntered = false;     // the field has had the focus at least once
    bool FSettingText = false; // the field itself is replacing its text
};
