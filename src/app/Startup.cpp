/*
 * Builds the seven windows in one fixed order, holds each in a global pointer and destroys them in
 * reverse. CreateWindows registers the picture formats and reads the display depth before the
 * first window exists, and DestroyWindows nulls each pointer right after its delete.
 */
#include "app/Startup.h"

#include "app/Globals.h"
#include "app/Main.h"
#include "base/DisplayDepth.h"
#include "export/SaveJPEGDlg.h"
#include "help/AboutDlg.h"
#include "help/HelpDlg.h"
#include "source/CreateTextDlg.h"
#include "source/codecs/PictureRegistry.h"
#include "tools/ControlDlg.h"
#include "tools/FogDlg.h"

TMainForm* MainForm = nullptr;
TAboutForm* AboutForm = nullptr;
TControlForm* ControlForm = nullptr;
THelpForm* HelpForm = nullptr;
TFogForm* FogForm = nullptr;
TSaveJPEGForm* SaveJPEGForm = nullptr;
TCreateTextForm* CreateTextForm = nullptr;

namespace {
QStringList gOrder;

// The global is assigned after the constructor returns, so a form's constructor still finds its
// own global null, while those of the forms created before it are set.
template <class Form> Form* Create(Form*& global, const char* name) {
    global = new Form();
    gOrder << QLatin1String(name);
    return global;
}
} // namespace

void CreateWindows() {
    RegisterPictureFormats();
    InitDisplayDepth();
    gOrder.clear();
    Create(MainForm, "TMainForm");
    Create(AboutForm, "TAboutForm");
    Create(ControlForm, "TControlForm");
    // Its designed place, which the stored one replaces; it stays when the loading stops first.
    ControlForm->move(100, 100);
    Create(HelpForm, "THelpForm");
    Create(FogForm, "TFogForm");
    Create(SaveJPEGForm, "TSaveJPEGForm");
    Create(CreateTextForm, "TCreateTextForm");
}

// TMainForm goes last, so its destructor runs with the other six globals already null.
void DestroyWindows() {
    delete CreateTextForm;
    CreateTextForm = nullptr;
    delete SaveJPEGForm;
    SaveJPEGForm = nullptr;
    delete FogForm;
    FogForm = nullptr;
    delete HelpForm;
    HelpForm = nullptr;
    delete ControlForm;
    ControlForm = nullptr;
    delete AboutForm;
    AboutForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
}

const QStringList& CreationOrder() {
    return gOrder;
}
