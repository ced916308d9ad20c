/*
 * Gives the tool windows their common frame and behaviour, centres them and makes their labels.
 * SetUpToolWindow has to come first, since it fixes the size that the centring reads and the font
 * that labels inherit. Centring then belongs before the first show.
 */
#include "ui/tools/ToolWindowFrame.h"

#include "ui/tools/ToolWindowIcon.h"

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QWidget>

void SetUpToolWindow(QWidget* window, const QString& name, const QString& caption, QSize client) {
    window->setObjectName(name);
    // CustomizeWindowHint drops the default title bar hints, so each wanted button is listed.
    // Changing flags hides a visible window, so this belongs before showing.
    window->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowTitle(caption);
    window->setWindowIcon(ToolWindowIcon());
    window->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    window->setFixedSize(client);
    // Closing hides the window, and never ends the program.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setAttribute(Qt::WA_QuitOnClose, false);
}

void CentreToolWindowOver(QWidget* window, const QWidget& over) {
    const QRect mainOuter = over.frameGeometry();
    const QSize decoration = mainOuter.size() - over.geometry().size();
    // With a main frame of 808 x 634 around a client of 800 x 600, the decoration is 8 x 34, and a
    // 261 x 127 tool window counts as 269 x 161.
    const QSize outer = window->size() + decoration;
    const int left = mainOuter.left() + (mainOuter.width() - outer.width()) / 2;
    const int top = mainOuter.top() + (mainOuter.height() - outer.height()) / 2;
    window->move(qMax(0, left), qMax(0, top));
}

QLabel* MakeAutoSizeLabel(const QString& name, const QString& text, int left, int top,
                          QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    // Sizes the label once; a later change of text needs another call.
    label->adjustSize();
    return label;
}
