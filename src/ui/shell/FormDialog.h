// TFormDialog: a modal window that behaves as the program's forms do, not as a Qt dialog: it has
// no default and no cancel button, so Esc closes nothing and Enter presses a push button only
// when that button has the focus. The close box still closes it (as Cancel).
#pragma once

#include <QDialog>

class TFormDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
