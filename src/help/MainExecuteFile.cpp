// Handing a document or address to the desktop's default program.
#include "app/Main.h"

#include "help/FileOpener.h"

void TMainForm::ExecuteFile(const QString& fileName, const QString& /*params*/, const QString& dir,
                            int /*showCmd*/) {
    OpenWithDesktop(fileName, dir);
}
