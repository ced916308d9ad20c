// Create text, Open and New: the commands that replace the source picture.
#include "app/Globals.h"
#include "app/LongWork.h"
#include "app/Main.h"
#include "render/DrawingSurface.h"
#include "source/CreateTextDlg.h"
#include "source/OpenPictureDialog.h"
#include "source/codecs/PictureRegistry.h"

#include <QFontMetrics>
#include <QPainter>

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
    const TLongWork busy;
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
    const TLongWork busy;
    const TTextLabel* label = CreateTextForm->TextLabel;
    const QString caption = label->Caption();
    QFont font = label->font();
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(caption) + 2;
    const int height = metrics.height() + 2;

    // Black only behind a font whose colour value is exactly white; a system colour never
    // counts as white, whatever it stands for here.
    const QColor fill = label->FontColor() == clWhite ? QColor(Qt::black) : QColor(Qt::white);
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(fill);
    {
        QPainter painter(&bitmap);
        // Every text pixel in the font's own colour: edge pixels blended with the fill would
        // each become a block of another colour.
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(ColorToQColor(label->FontColor()));
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(fill);
        // The caption literally: no mnemonic markers, no tab stops; its cell's top-left at (1, 1).
        painter.drawText(QPointF(1, 1 + metrics.ascent()), caption);
    }
    ModelPicture() = bitmap;
    BuildModel();
    ShowNewRelief();
}
