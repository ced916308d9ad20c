// Handing a document or address to the desktop's default program.
#include "ui/mainform/MainForm.h"

#include "ui/help/FileOpener.h"

void TMainForm::ExecuteFile(const QString& fileName, const QString& /*params*/, const QString& dir,
                            int /*showCmd*/) {
    OpenWithDesktop(fileName, dir);
}
