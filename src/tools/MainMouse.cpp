// Moving, zooming and rotating the relief by dragging on the drawing area.
#include "app/Main.h"

void TMainForm::FormMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TMainForm::FormMouseMove(Qt::KeyboardModifiers, int, int) {}
void TMainForm::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { DrawScene(); }
