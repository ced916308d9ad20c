// The main window's model build: the General control window's settings read at the moment of
// the build and handed to the model compile as plain values.
#include "app/Globals.h"
#include "app/Main.h"
#include "base/IntConversion.h"
#include "render/DrawingSurface.h"
#include "render/ModelCompile.h"
#include "tools/ColorSwatch.h"
#include "tools/ControlDlg.h"
#include "tools/NumericEdit.h"

void TMainForm::BuildModel() {
    // Without a context (the window was never shown) no GL call is made.
    const bool current = FSurface->MakeCurrent();

    TModelValues values;
    values.Background = ControlForm->BackGround->BrushColor();
    // The background changes even when the length text is then rejected.
    if (current)
        ApplyBackground(values.Background);
    values.Length = StrToInt(ControlForm->LenghtShade->text());
    values.Shade = ControlForm->ShadeColor->BrushColor();

    if (current)
        CompileModel(ModelPicture(), values);
    else
        CheckModelFits(ModelPicture()); // no context to build in; a too large model still fails
}
