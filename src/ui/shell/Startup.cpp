/*
 * Tests the X display before the application object exists, then makes and deletes the windows
 * around the event loop. The probe leaves either a held connection or a reason for failure, or
 * neither when X is not to be used. The windows are reached through the globals defined here,
 * which are null before CreateWindows and again after DestroyWindows.
 */
#include "ui/shell/Startup.h"

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/DisplayDepth.h"
#include "ui/save/SaveJPEGDlg.h"
#include "ui/help/AboutDlg.h"
#include "ui/help/HelpDlg.h"
#include "ui/source/CreateTextDlg.h"
#include "codecs/picture/PictureRegistry.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/HeightsDlg.h"

#include <QAction>
#include <xcb/xcb.h>

TMainForm* MainForm = nullptr;
TAboutForm* AboutForm = nullptr;
TControlForm* ControlForm = nullptr;
THelpForm* HelpForm = nullptr;
TFogForm* FogForm = nullptr;
THeightsForm* HeightsForm = nullptr;
TSaveJPEGForm* SaveJPEGForm = nullptr;
TCreateTextForm* CreateTextForm = nullptr;

TDisplayProbe::TDisplayProbe(const TCommandLine& line) {
    const QByteArray platform =
        line.platform.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : line.platform;
    if (platform.isEmpty()) {
        // Qt chooses the platform: a Wayland session is left to it.
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return;
    } else if (!platform.startsWith("xcb")) {
        // With "offscreen", say, no X connection is tried and the reason stays empty, while "xcb"
        // or "xcb:" with options goes on to the test.
        return;
    }
    const QByteArray display = line.display.isEmpty() ? qgetenv("DISPLAY") : line.display;
    if (display.isEmpty()) {
        FReason = QStringLiteral("cannot open the display: DISPLAY is not set");
        return;
    }
    // xcb_connect gives a connection object even when it fails, so the error is asked of that
    // object, and a failed one still has to be disconnected to free it.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        FConnection = connection;
        return;
    }
    xcb_disconnect(connection);
    FReason = QStringLiteral("cannot open the display \"%1\"").arg(QString::fromUtf8(display));
}

TDisplayProbe::~TDisplayProbe() {
    Release();
}

// Clearing the pointer lets the destructor come here after an early release without disconnecting
// twice.
void TDisplayProbe::Release() {
    if (FConnection)
        xcb_disconnect(static_cast<xcb_connection_t*>(FConnection));
    FConnection = nullptr;
}

// Widgets need the application object, so it must exist by now. MainForm has to be made before the
// tool windows are given its actions.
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
    HeightsForm = new THeightsForm();
    // New, Open and Save keep their shortcuts while a tool window is the active one; a modal
    // dialog, being the active window while it is open, still stops them.
    for (QWidget* tool : {static_cast<QWidget*>(ControlForm), static_cast<QWidget*>(FogForm),
                          static_cast<QWidget*>(HeightsForm)})
        tool->addActions({MainForm->New1, MainForm->Open1, MainForm->Save1});
    SaveJPEGForm = new TSaveJPEGForm();
    CreateTextForm = new TCreateTextForm();
}

// MainForm goes last, so its global stays valid while the other windows are destroyed. Each
// pointer is cleared right after its delete, so later destructors find null there, and a second
// call does nothing.
void DestroyWindows() {
    delete CreateTextForm;
    CreateTextForm = nullptr;
    delete SaveJPEGForm;
    SaveJPEGForm = nullptr;
    delete HeightsForm;
    HeightsForm = nullptr;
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
