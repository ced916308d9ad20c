// Create text, Open and New: the commands that replace the source picture.
#include "app/Globals.h"
#include "app/LongWork.h"
#include "app/Main.h"
#include "source/CreateTextDlg.h"
#include "source/OpenPictureDialog.h"
#include "source/TextPicture.h"
#include "source/codecs/PictureRegistry.h"

// The new relief is drawn at once, as the one frame after the build: what the closed dialog
// uncovered has been repainted before the work began (TLongWork), so no later repaint is due.
void TMainForm::ShowNewRelief() {
    DrawScene();
}

void TMainForm::CreateButtonClick() {
    ModelPicture() = QImage();
    FOffsetX = 0;
    FOffsetY = 0;
    FScale = 1.0f;
    BuildModel();
    DrawScene();
}

void TMainForm::OpenButtonClick() {
    if (!OpenPictureDialog1->Execute())
        return;
    OpenPictureFile(OpenPictureDialog1->FileName);
}

void TMainForm::OpenPictureFile(const QString& fileName) {
    const TLongWork busy;
    // The temporary picture lives only until it has been turned into a bitmap; a failure of
    // either step leaves the source picture and the model as they were.
    QImage bitmap = LoadPictureFromFile(fileName)->AssignToBitmap();
    ModelPicture() = std::move(bitmap);
    BuildModel();
    ShowNewRelief();
}

void TMainForm::OpenNativePictureFile(const QByteArray& fileName) {
    const TLongWork busy;
    QImage bitmap = LoadPictureFromNativeFile(fileName)->AssignToBitmap();
    ModelPicture() = std::move(bitmap);
    BuildModel();
    ShowNewRelief();
}

void TMainForm::Createtext1Click() {
    if (CreateTextForm->exec() != QDialog::Accepted)
        return;
    const TLongWork busy;
    const TTextLabel* label = CreateTextForm->TextLabel;
    QImage bitmap = TextPicture(label->Caption(), label->font(), label->FontColor());
    ModelPicture() = std::move(bitmap);
    BuildModel();
    ShowNewRelief();
}
