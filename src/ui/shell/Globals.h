// The one instance of each window class, set at start-up in the order of creation.
#pragma once

class TMainForm;
class TAboutForm;
class TControlForm;
class THelpForm;
class TFogForm;
class THeightsForm;
class TSaveJPEGForm;
class TCreateTextForm;

extern TMainForm* MainForm;
extern TAboutForm* AboutForm;
extern TControlForm* ControlForm;
extern THelpForm* HelpForm;
extern TFogForm* FogForm;
extern THeightsForm* HeightsForm;
extern TSaveJPEGForm* SaveJPEGForm;
extern TCreateTextForm* CreateTextForm;
