// TNumEdit: the integer edit field of the General control window (the shade length). Filters what
// is typed and keeps the text to digits and minus signs; the readers convert its text.
#pragma once

#include <QLineEdit>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    TNumEdit(const QString& name, const QString& text, QWidget* parent);
};
