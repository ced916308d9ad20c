// TSpinEdit: the integer spin field of the Fog window (the density), an edit with up and down
// arrow buttons at its right end. Filters typed characters with a beep, steps and clamps its value
// on the arrows and the Up/Down keys, and clamps an integer out of range when the focus moves on
// within its window. The readers take its text as typed.
#pragma once

#include <QLineEdit>
#include <QTimer>

class QToolButton;

class TSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    // Holding an arrow button steps once at the press, again after this delay, then at the
    // interval.
    static constexpr int RepeatDelayMs = 400;
    static constexpr int RepeatIntervalMs = 100;

    TSpinEdit(const QString& name, int minValue, int maxValue, int increment, QWidget* parent);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    QToolButton* UpArrow() const { return FUpArrow; }
    QToolButton* DownArrow() const { return FDownArrow; }

    // One step of the increment up (+1) or down (-1): the text's value, or 0 where the text names
    // no integer, moved and clamped to the range; the text becomes that integer.
    void Step(int direction);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Refused(const QKeyEvent* event) const;
    void ClampOnLeaving();
    void ArrowPressed(int direction);
    void Repeat();

    QToolButton* FUpArrow;
    QToolButton* FDownArrow;
    QTimer FRepeatTimer;
    int FRepeatDirection = 0;
    int FMinValue, FMaxValue, FIncrement;
};
