// TMenuButtonRow: makes the caption buttons of the first tool bar behave as a menu bar does:
// while one of their menus is open, pointing at another button opens that button's menu, and
// Left and Right move to the neighbouring menu.
#pragma once

#include <QList>
#include <QObject>

class QToolButton;

class TMenuButtonRow : public QObject {
    Q_OBJECT
public:
    // The buttons in their order on the bar; each has its menu set.
    TMenuButtonRow(const QList<QToolButton*>& buttons, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Closes the open menu of button `from` and opens the menu of button `to`.
    void SwitchTo(int from, int to);
    int IndexOfMenu(QObject* menu) const;

    QList<QToolButton*> FButtons;
};
