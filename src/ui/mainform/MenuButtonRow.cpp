/*
 * Lets the open menu of one tool button give way to another's, as in a menu bar. The filter sits
 * on the menus, since an open popup gets the mouse and keys. A move over another visible button,
 * or Left or Right, goes to SwitchTo; other events pass on.
 */
#include "ui/mainform/MenuButtonRow.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

TMenuButtonRow::TMenuButtonRow(const QList<QToolButton*>& buttons, QObject* parent)
    : QObject(parent), FButtons(buttons) {
    // Each button must have its menu by now; one set later would not be watched.
    for (QToolButton* button : FButtons)
        button->menu()->installEventFilter(this);
}

int TMenuButtonRow::IndexOfMenu(QObject* menu) const {
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->menu() == menu)
            return i;
    return -1;
}

void TMenuButtonRow::SwitchTo(int from, int to) {
    FButtons[from]->menu()->close();
    // The open menu runs its own loop inside showMenu; the next one opens once it has ended.
    QToolButton* next = FButtons[to];
    // With the button as context, the call is dropped if it is destroyed first.
    QTimer::singleShot(0, next, [next] { next->showMenu(); });
}

bool TMenuButtonRow::eventFilter(QObject* watched, QEvent* event) {
    const int open = IndexOfMenu(watched);
    if (open < 0)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        for (int i = 0; i < FButtons.size(); ++i) {
            QToolButton* button = FButtons[i];
            if (i != open && button->isVisible() &&
                button->rect().contains(button->mapFromGlobal(at))) {
                SwitchTo(open, i);
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // Left adds size - 1 to keep the remainder non-negative: with 4 buttons, 0 goes to (0
            // + 3) % 4 = 3.
            const int step = key == Qt::Key_Right ? 1 : int(FButtons.size()) - 1;
            SwitchTo(open, int((open + step) % FButtons.size()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
