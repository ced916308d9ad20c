#include "ui/source/OpenPictureDialog.h"

#include <QFileDialog>

TOpenPictureDialog::TOpenPictureDialog(QWidget* owner)
    : TPictureFileDialog(owner, QStringLiteral("OpenPictureDialog1")) {}

QList<TPictureFileDialog::FilterRow> TOpenPictureDialog::Rows() const {
    // The first description has no asterisk before ".gif", and its patterns end in ";".
    return {
        {QStringLiteral("All (.gif;*.jpg;*.jpeg;*.bmp)"),
         QStringLiteral("*.gif;*.jpg;*.jpeg;*.bmp;")},
        {QStringLiteral("GIF Image (*.gif)"), QStringLiteral("*.gif")},
        {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("*.bmp")},
        {QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("*.jpg")},
        {QStringLiteral("JPEG Image File (*.jpeg)"), QStringLiteral("*.jpeg")},
    };
}

void TOpenPictureDialog::Configure(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // No extension is added to a name typed without one.
    dialog.setDefaultSuffix(QString());
}
