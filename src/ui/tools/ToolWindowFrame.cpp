#include "ui/tools/ToolWindowFrame.h"

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/tools/ToolWindowIcon.h"

#include <QAction>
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
    // New, Open and Save keep their shortcuts while a tool window is the active one; a modal
    // dialog, being the active window while it is open, still stops them.
    if (MainForm)
        window->addActions({MainForm->New1, MainForm->Open1, MainForm->Save1});
}

QLabel* MakeAutoSizeLabel(const QString& name, const QString& text, int left, int top,
                          QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}
