/*
 * Wraps one line edit in a layout without margins, so that the edit fills the widget and its text
 * passes through unchecked.
 */
#include "tools/SpinEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>

TSpinEdit::TSpinEdit(const QString& name, int minValue, int maxValue, int increment,
                     QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FMinValue(minValue), FMaxValue(maxValue),
      FIncrement(increment) {
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FEdit);
    // Focus given to the widget goes on to the edit.
    setFocusProxy(FEdit);
}

QString TSpinEdit::Text() const { return FEdit->text(); }

void TSpinEdit::SetText(const QString& text) { FEdit->setText(text); }
