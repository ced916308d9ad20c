// Create text, Open and New: the commands that replace the source picture.
#include "app/Globals.h"
#include "app/Main.h"
#include "render/DrawingSurface.h"
#include "source/CreateTextDlg.h"
#include "source/OpenPictureDialog.h"
#include "source/TextPicture.h"
#include "source/codecs/PictureRegistry.h"


// The new relief is drawn by the repaint that follows the closing dialog. Qt recomposes the GL
// surface's last frame when a window is uncovered without drawing a new one, so that repaint is
// asked for here; it comes from the event loop, not from this command.
void TMainForm::ShowNewRelief() {
    FSurface->update();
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
    // The temporary picture lives only until it has been turned into a bitmap; a failure of
    // either step leaves the source picture and the model as they were.
    QImage bitmap = LoadPictureFromFile(OpenPictureDialog1->FileName)->AssignToBitmap();
    ModelPicture() = std::move(bitmap);
    BuildModel();
    ShowNewRelief();
}

void TMainForm::Createtext1Click() {
    if (CreateTextForm->exec() != QDialog::Accepted)
        return;
    const TTextLabel* label = CreateTextForm->TextLabel;
    QImage bitmap = TextPicture(label->Caption(), label->font(), label->FontColor());
    ModelPicture() = std::move(bitmap);
    BuildModel();
    ShowNewRelief();
}
