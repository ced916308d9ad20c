// Save and Save As: the snapshot of the drawing area written by the writer its name asks for.
#include "app/Globals.h"
#include "app/Main.h"
#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "export/SaveGif.h"
#include "export/SaveJPEGDlg.h"
#include "export/SavePictureDialog.h"
#include "export/Snapshot.h"
#include "export/codecs/BmpWriter.h"
#include "export/codecs/JpegWriter.h"
#include "source/codecs/PictureRegistry.h"
#include "tools/ControlDlg.h"
#include "tools/FogDlg.h"

namespace {
// The writer is chosen by the name's extension alone, in any case: ".bmp" for BMP, ".jpg" and
// ".jpeg" for JPEG (a file named .jpeg must hold JPEG data), and GIF for every other extension
// and for none.
enum class PictureWriter { Bmp, Jpeg, Gif };

PictureWriter WriterFor(const QString& fileName) {
    const QString extension = PictureFileExtension(fileName);
    if (extension.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
        return PictureWriter::Bmp;
    if (extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
        return PictureWriter::Jpeg;
    return PictureWriter::Gif;
}

QString NothingToSave() {
    return QStringLiteral("The drawing area between the bars is empty: there is nothing to save");
}
} // namespace

void TMainForm::SaveAs1Click() {
    if (!SavePictureDialog1->Execute())
        return;
    FFileName = SavePictureDialog1->FileName;
    Save1Click();
}

void TMainForm::Save1Click() {
    if (FFileName.isEmpty()) {
        SaveAs1Click();
        return;
    }

    // The tool windows are hidden while the frame is drawn and copied, so that neither is in
    // the picture. After an error they stay hidden; the Effect menu shows them again.
    const bool controlVisible = ControlForm->isVisible();
    const bool fogVisible = FogForm->isVisible();
    ControlForm->close();
    FogForm->close();
    auto restoreToolWindows = [&] {
        if (controlVisible)
            ControlForm->show();
        if (fogVisible)
            FogForm->show();
    };

    DrawScene();
    const QImage snapshot = TakeSnapshot(*this);
    if (snapshot.isNull()) {
        // The bars cover the whole client area: no file is created or replaced.
        restoreToolWindows();
        throw EInvalidGraphicOperation(NothingToSave());
    }

    switch (WriterFor(FFileName)) {
    case PictureWriter::Bmp:
        SaveBitmapToFile(snapshot, DisplayDepth(), FFileName);
        break;
    case PictureWriter::Jpeg:
        // A cancelled option dialog writes nothing, and the save ends as a completed one.
        if (SaveJPEGForm->Execute())
            SaveJpegToFile(snapshot, SaveJPEGForm->Settings(), FFileName);
        break;
    case PictureWriter::Gif:
        SaveGifToFile(snapshot, FFileName);
        break;
    }
    restoreToolWindows();
}
