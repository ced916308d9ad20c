// Save and Save As: the snapshot of the drawing area written by the writer its name asks for.
#include "app/Main.h"

void TMainForm::Save1Click() {}
void TMainForm::SaveAs1Click() {}
