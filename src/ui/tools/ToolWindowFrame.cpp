#include "ui/tools/ToolWindowFrame.h"

#include "ui/tools/ToolWindowIcon.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

void SetUpToolWindow(QWidget* window, const QString& name, const QString& caption, QSize client) {
    window->setObjectName(name);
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

QLabel* MakeAutoSizeLabel(const QString& name, const QString& text, int left, int top,
                          QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}
