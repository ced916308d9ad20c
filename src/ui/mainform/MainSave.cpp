// Save and Save As: the snapshot of the drawing area written by the writer its name asks for.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "codecs/gif/SaveGif.h"
#include "ui/save/SaveJPEGDlg.h"
#include "ui/save/SavePictureDialog.h"
#include "ui/mainform/Snapshot.h"
#include "codecs/bmp/BmpWriter.h"
#include "codecs/jpeg/JpegWriter.h"
#include "codecs/png/PngWriter.h"
#include "codecs/picture/PictureRegistry.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"

#include <optional>

namespace {
// The writer is chosen by the name's extension alone, in any case: ".bmp" for BMP, ".jpg" and
// ".jpeg" for JPEG (a file named .jpeg must hold JPEG data), ".png" for PNG, and GIF for every
// other extension and for none. A name whose extension belongs to a picture kind the program
// cannot write gets no writer: a GIF under that name would be taken for the kind it names.
enum class PictureWriter { Bmp, Jpeg, Png, Gif };

std::optional<PictureWriter> WriterFor(const QString& fileName) {
    const QString extension = PictureFileExtension(fileName);
    auto is = [&extension](const char* name) {
        return extension.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("bmp"))
        return PictureWriter::Bmp;
    if (is("jpg") || is("jpeg"))
        return PictureWriter::Jpeg;
    if (is("png"))
        return PictureWriter::Png;
    for (const char* unwritable : {"ico", "cur", "emf", "wmf", "tif", "tiff", "webp", "svg"})
        if (is(unwritable))
            return std::nullopt;
    return PictureWriter::Gif;
}

// The writer for the name, or the refusal that names its extension as it is spelled.
PictureWriter WriterOrRefusal(const QString& fileName) {
    const std::optional<PictureWriter> writer = WriterFor(fileName);
    if (!writer)
        throw EInvalidGraphic(
            QStringLiteral("Vorrin 3D cannot write .%1 pictures. Use .bmp, .jpg, .gif or .png.")
                .arg(PictureFileExtension(fileName)));
    return *writer;
}

QString NothingToSave() {
    return QStringLiteral("The drawing area between the bars is empty: there is nothing to save");
}

// Hides the tool windows for the snapshot, so that neither is in the picture, and shows again
// those that were shown, however the save ends.
class ToolWindowsHidden {
public:
    ToolWindowsHidden()
        : FControlVisible(ControlForm->isVisible()), FFogVisible(FogForm->isVisible()) {
        ControlForm->close();
        FogForm->close();
    }
    ~ToolWindowsHidden() {
        if (FControlVisible)
            ControlForm->show();
        if (FFogVisible)
            FogForm->show();
    }
    ToolWindowsHidden(const ToolWindowsHidden&) = delete;
    ToolWindowsHidden& operator=(const ToolWindowsHidden&) = delete;

private:
    bool FControlVisible;
    bool FFogVisible;
};
} // namespace

void TMainForm::SaveAs1Click() {
    if (!SavePictureDialog1->Execute())
        return;
    // A name the program cannot write is refused before it is kept, so Save asks again.
    WriterOrRefusal(SavePictureDialog1->FileName);
    FFileName = SavePictureDialog1->FileName;
    Save1Click();
}

void TMainForm::Save1Click() {
    if (FFileName.isEmpty()) {
        SaveAs1Click();
        return;
    }
    const PictureWriter writer = WriterOrRefusal(FFileName);

    const ToolWindowsHidden hidden;
    DrawScene();
    const QImage snapshot = TakeSnapshot(*this);
    if (snapshot.isNull()) // the bars cover the whole client area: no file is created or replaced
        throw EInvalidGraphicOperation(NothingToSave());

    switch (writer) {
    case PictureWriter::Bmp:
        SaveBitmapToFile(snapshot, DisplayDepth(), FFileName);
        break;
    case PictureWriter::Jpeg:
        // A cancelled option dialog writes nothing, and the save ends as a completed one.
        if (SaveJPEGForm->Execute())
            SaveJpegToFile(snapshot, SaveJPEGForm->Settings(), FFileName);
        break;
    case PictureWriter::Png:
        SavePngToFile(snapshot, FFileName);
        break;
    case PictureWriter::Gif:
        SaveGifToFile(snapshot, FFileName);
        break;
    }
}
