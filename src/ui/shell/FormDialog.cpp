/*
 * Takes Esc and Enter before QDialog can, so that its own closing and default-button handling sees
 * neither; other keys go on to it.
 */
#include "ui/shell/FormDialog.h"

#include <QKeyEvent>
#include <QPushButton>

void TFormDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
