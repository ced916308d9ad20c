/*
 * Gives the dialog its object name and a window title.
 */
#include "source/CreateTextDlg.h"

TCreateTextForm::TCreateTextForm() {
    setObjectName(QStringLiteral("CreateTextForm"));
    setWindowTitle(QStringLiteral("CreateTextForm"));
}
