// Save and Save As: the snapshot of the drawing area written by the writer its name asks for in
// the table of outputs (GIF for a name it does not know), or refused there.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "ui/save/SaveJPEGDlg.h"
#include "ui/save/SavePictureDialog.h"
#include "ui/mainform/Snapshot.h"
#include "outputs/OutputTable.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/HeightsDlg.h"

namespace {
QString NothingToSave() {
    return QStringLiteral("The drawing area between the bars is empty: there is nothing to save");
}

// Hides the tool windows for the snapshot, so that neither is in the picture, and shows again
// those that were shown, however the save ends.
class ToolWindowsHidden {
public:
    ToolWindowsHidden()
        : FControlVisible(ControlForm->isVisible()), FFogVisible(FogForm->isVisible()),
          FHeightsVisible(HeightsForm->isVisible()) {
        ControlForm->close();
        FogForm->close();
        HeightsForm->close();
    }
    ~ToolWindowsHidden() {
        if (FControlVisible)
            ControlForm->show();
        if (FFogVisible)
            FogForm->show();
        if (FHeightsVisible)
            HeightsForm->show();
    }
    ToolWindowsHidden(const ToolWindowsHidden&) = delete;
    ToolWindowsHidden& operator=(const ToolWindowsHidden&) = delete;

private:
    bool FControlVisible;
    bool FFogVisible;
    bool FHeightsVisible;
};
} // namespace

void TMainForm::SaveAs1Click() {
    if (!SavePictureDialog1->Execute())
        return;
    // A name the program cannot write is refused before it is kept, so Save asks again.
    SaveOutputFor(SavePictureDialog1->FileName);
    FFileName = SavePictureDialog1->FileName;
    Save1Click();
}

void TMainForm::Save1Click() {
    if (FFileName.isEmpty()) {
        SaveAs1Click();
        return;
    }
    const TOutputRow& output = SaveOutputFor(FFileName);

    const ToolWindowsHidden hidden;
    DrawScene();
    const QImage snapshot = TakeSnapshot(*this);
    if (snapshot.isNull()) // the bars cover the whole client area: no file is created or replaced
        throw EInvalidGraphicOperation(NothingToSave());

    TStillOptions options;
    options.BitsPerPixel = DisplayDepth();
    if (output.SaveDialog == TSaveOptionsDialog::Jpeg) {
        // A cancelled option dialog writes nothing, and the save ends as a completed one.
        if (!SaveJPEGForm->Execute())
            return;
        options.Jpeg = SaveJPEGForm->Settings();
    }
    output.Still(snapshot, options, TOutputName(FFileName));
}
