// TSpinEdit: the integer spin field of the Fog window (the density), an edit with up and down
// arrow buttons at its right end. The readers take its text as typed.
#pragma once

#include <QWidget>

class QLineEdit;

class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    TSpinEdit(const QString& name, int minValue, int maxValue, int increment, QWidget* parent);

    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Edit() const { return FEdit; }

private:
    QLineEdit* FEdit;
    int FMinValue, FMaxValue, FIncrement;
};
