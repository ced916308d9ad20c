/*
 * Supplies what is particular to opening a picture: the filter rows, the accept mode and the queue
 * of test answers. The constructor hands that queue to the base class by reference, so answers
 * queued through the static methods reach the dialog.
 */
#include "source/OpenPictureDialog.h"

#include <QFileDialog>

namespace {
TPictureFileDialog::AnswerQueue& Answers() {
    // Built on the first call, so it exists whenever a constructor or a test asks for it. There is
    // one queue for the class, not one per dialog.
    static TPictureFileDialog::AnswerQueue answers;
    return answers;
}
} // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget* owner)
    : TPictureFileDialog(owner, QStringLiteral("OpenPictureDialog1"), Answers()) {}

void TOpenPictureDialog::QueueAnswer(std::optional<QString> fileName) {
    Answers().push_back(std::move(fileName));
}

void TOpenPictureDialog::ClearAnswers() { Answers().clear(); }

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
