#include "export/SavePictureDialog.h"

#include <QWidget>

TSavePictureDialog::TSavePictureDialog(QWidget* owner) : QObject(owner), FOwner(owner) {
    setObjectName(QStringLiteral("SavePictureDialog1"));
}

bool TSavePictureDialog::Execute() { return false; }
