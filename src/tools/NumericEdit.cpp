/*
 * Starts the edit field with the given text and name.
 */
#include "tools/NumericEdit.h"

TNumEdit::TNumEdit(const QString& name, const QString& text, QWidget* parent)
    : QLineEdit(text, parent) {
    setObjectName(name);
}
