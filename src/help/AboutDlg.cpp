/*
 * Gives the parentless dialog its object name, title and fixed size.
 */
#include "help/AboutDlg.h"

TAboutForm::TAboutForm() : QDialog(nullptr, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(384, 253);
}
