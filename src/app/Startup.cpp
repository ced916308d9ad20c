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

void CreateWindows() {
    RegisterPictureFormats();
    InitDisplayDepth();
    MainForm = new TMainForm();
    AboutForm = new TAboutForm();
    ControlForm = new TControlForm();
    // Its designed place, which the stored one replaces; it stays when the loading stops first.
    ControlForm->move(100, 100);
    HelpForm = new THelpForm();
    FogForm = new TFogForm();
    SaveJPEGForm = new TSaveJPEGForm();
    CreateTextForm = new TCreateTextForm();
}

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
