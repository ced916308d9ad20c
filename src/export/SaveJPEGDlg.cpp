/*
 * Gives the JPEG option dialog its object name and title.
 */
#include "export/SaveJPEGDlg.h"

TSaveJPEGForm::TSaveJPEGForm() {
    setObjectName(QStringLiteral("SaveJPEGForm"));
    setWindowTitle(QStringLiteral("JPEG option"));
}
