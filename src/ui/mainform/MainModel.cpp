// The main window's model build: the General control window's settings, and the Heights
// window's, read at the moment of the build and handed to the model compile as plain values. A large picture is prepared on a
// worker thread (ui/shell/BackgroundBuild), which the user can stop.
#include "ui/shell/BackgroundBuild.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/Errors.h"
#include "base/IntConversion.h"
#include "ui/mainform/DrawingSurface.h"
#include "engine/ModelCompile.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/HeightsDlg.h"
#include "ui/tools/NumericEdit.h"

namespace {
// The Heights window's rule and, for a height map, the map; nothing is read while it is off.
void ReadHeights(const QImage& picture, TModelValues& values) {
    values.Heights = HeightsForm->Rule();
    if (values.Heights.On())
        values.HeightMap = HeightsForm->HeightMapFor(picture);
}
} // namespace

void TMainForm::BuildModel() {
    BuildModelOf(ModelPicture());
}

void TMainForm::BuildModelOf(const QImage& picture) {
    // A command that reaches here while a build runs (its event loop serves the windows) waits
    // for nothing: it is dropped.
    if (BackgroundBuildRunning())
        throw EAbort();

    // Without a context (the window was never shown) no GL call is made.
    const bool current = FSurface->MakeCurrent();

    TModelValues values;
    values.Background = ControlForm->BackGround->BrushColor();
    if (!BuildsInBackground(picture)) {
        // The background changes even when the length text is then rejected.
        if (current)
            ApplyBackground(values.Background);
        values.Length = StrToInt(ControlForm->LenghtShade->text());
        values.Shade = ControlForm->ShadeColor->BrushColor();
        ReadHeights(picture, values);
        const bool heights = values.Heights.On();
        CheckWindowAddressRoom(picture, heights);
        if (current)
            CompileModel(picture, values);
        else
            CheckModelFits(picture, heights); // no context to build in; a too large model still fails
        return;
    }

    // The frames drawn while the build runs show the old relief on its old background; the new
    // background is set when the build ends, whether it succeeds or fails, or not at all when the
    // user stops it.
    const auto setBackground = [&] {
        if (current && FSurface->MakeCurrent())
            ApplyBackground(values.Background);
    };
    try {
        values.Length = StrToInt(ControlForm->LenghtShade->text());
    } catch (...) {
        setBackground();
        throw;
    }
    values.Shade = ControlForm->ShadeColor->BrushColor();
    TPreparedModelPtr model;
    try {
        ReadHeights(picture, values);
        const bool heights = values.Heights.On();
        CheckWindowAddressRoom(picture, heights);
        if (!current) {
            CheckModelFits(picture, heights); // no context to build in; a too large model still fails
            return;
        }
        model = PrepareInBackground(picture, values);
    } catch (...) {
        setBackground();
        throw;
    }
    if (!model)
        throw EAbort();
    TCompileProgress progress(*model);
    if (FSurface->MakeCurrent())
        CompilePreparedModel(*model, progress.Progress());
}
