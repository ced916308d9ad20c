// The remembered window layout: read once when the main window is first shown, written once when
// it closes.
#include "app/Main.h"

void TMainForm::LoadSettings() {}
void TMainForm::SaveSettings() {}
