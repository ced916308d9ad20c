// What the tool windows share as windows: a fixed client size, a single border with the
// system menu and the minimise and maximise buttons, always on top, the tool icon, the program's
// font; closing only hides them. (The shell gives them the main window's Ctrl+N, Ctrl+O and
// Ctrl+S when it creates the windows.)
#pragma once

#include <QSize>

class QWidget;
class QLabel;
class QString;

void SetUpToolWindow(QWidget* window, const QString& name, const QString& caption, QSize client);

// Moves a tool window that has not been mapped yet to the centre of `over` (the main window),
// outer sizes both: `over`'s frame as the system reports it, the tool window's client size with
// the same decoration (its own frame is not known before it is first mapped); never above or
// left of the screen's corner.
void CentreToolWindowOver(QWidget* window, const QWidget& over);

// A label that sizes itself to its text, its top-left corner at (left, top) of its parent.
QLabel* MakeAutoSizeLabel(const QString& name, const QString& text, int left, int top,
                          QWidget* parent);
