/*
 * Gives the parentless help dialog its object name and title.
 */
#include "help/HelpDlg.h"

THelpForm::THelpForm() {
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Help"));
}
