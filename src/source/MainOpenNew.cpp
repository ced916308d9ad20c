// Create text, Open and New: the commands that replace the source picture.
#include "app/Main.h"

void TMainForm::CreateButtonClick() {
    ModelPicture() = QImage();
    FOffsetX = 0;
    FOffsetY = 0;
    FScale = 1.0f;
    BuildModel();
    DrawScene();
}
void TMainForm::OpenButtonClick() {}
void TMainForm::Createtext1Click() {}
