#include "source/OpenPictureDialog.h"

#include <QWidget>

TOpenPictureDialog::TOpenPictureDialog(QWidget* owner) : QObject(owner), FOwner(owner) {
    setObjectName(QStringLiteral("OpenPictureDialog1"));
}

bool TOpenPictureDialog::Execute() { return false; }
