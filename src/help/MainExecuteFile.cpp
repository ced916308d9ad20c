// Handing a document or address to the desktop's default program.
#include "app/Main.h"

void TMainForm::ExecuteFile(const QString&, const QString&, const QString&, int) {}
