// Create text, Open and New: the commands that replace the source picture.
#include "ui/shell/BackgroundBuild.h"
#include "ui/shell/Globals.h"
#include "ui/shell/LongWork.h"
#include "ui/mainform/MainForm.h"
#include "base/Errors.h"
#include "ui/source/CreateTextDlg.h"
#include "ui/source/OpenPictureDialog.h"
#include "engine/TextPicture.h"
#include "codecs/picture/PictureRegistry.h"

#include <QFile>
#include <utility>

// The new relief is drawn at once, as the one frame after the build: what the closed dialog
// uncovered has been repainted before the work began (TLongWork), so no later repaint is due.
void TMainForm::ShowNewRelief() {
    DrawScene();
}

// While a model build runs, the commands that would replace the picture are dropped (their
// input is kept from the windows; a dropped file or a queued open comes here).

void TMainForm::CreateButtonClick() {
    if (BackgroundBuildRunning())
        return;
    ModelPicture() = QImage();
    FOffsetX = 0;
    FOffsetY = 0;
    FScale = 1.0f;
    BuildModel();
    DrawScene();
}

void TMainForm::OpenButtonClick() {
    if (BackgroundBuildRunning())
        return;
    if (!OpenPictureDialog1->Execute())
        return;
    OpenPictureFile(OpenPictureDialog1->FileName);
}

void TMainForm::OpenPictureFile(const QString& fileName) {
    OpenPictureRead(fileName, [&] { return LoadPictureFromFile(fileName)->AssignToBitmap(); });
}

// A name that is not valid UTF-8 (from the command line) is read from its own bytes.
void TMainForm::OpenNativePictureFile(const QByteArray& fileName) {
    OpenPictureRead(QFile::decodeName(fileName),
                    [&] { return LoadPictureFromNativeFile(fileName)->AssignToBitmap(); });
}

void TMainForm::OpenPictureRead(const QString& fileName, const std::function<QImage()>& read) {
    if (BackgroundBuildRunning())
        return;
    const TLongWork busy;
    // The temporary picture lives only until it has been turned into a bitmap, and the bitmap
    // becomes the source picture once its model is built: a failure of any step, or a build the
    // user stops, leaves the source picture and the model as they were.
    QImage bitmap;
    if (!ReadsInBackground(fileName))
        bitmap = read();
    else if (!RunInBackground(QStringLiteral("Reading the picture..."),
                              [&](const std::atomic<bool>&, const TPrepareProgress&) {
                                  bitmap = read();
                              }))
        throw EAbort();
    BuildModelOf(bitmap);
    ModelPicture() = std::move(bitmap);
    ShowNewRelief();
}

void TMainForm::Createtext1Click() {
    if (BackgroundBuildRunning())
        return;
    if (CreateTextForm->exec() != QDialog::Accepted)
        return;
    const TLongWork busy;
    const TTextLabel* label = CreateTextForm->TextLabel;
    QImage bitmap = TextPicture(label->Caption(), label->font(), label->FontColor());
    // The text's picture is in place before its build; a build the user stops puts the old one
    // back, as a failing build does not.
    QImage old = std::exchange(ModelPicture(), std::move(bitmap));
    try {
        BuildModel();
    } catch (const EAbort&) {
        ModelPicture() = std::move(old);
        throw;
    }
    ShowNewRelief();
}
