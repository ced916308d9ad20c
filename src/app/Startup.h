// Start-up and shut-down of the windows: created hidden in their fixed order, held in their
// globals, destroyed when the event loop has ended.
#pragma once

#include "app/CommandLine.h"

#include <QString>

// Why the windows cannot be shown, before the application object would abort over it: for the
// X platform (Qt's default here), "cannot open the display" naming the display asked for, when
// no connection to it can be made; empty when it can, or another platform was asked for.
QString DisplayUnavailableReason(const TCommandLine& line);

// Registers the picture formats, reads the display depth and creates the seven windows.
void CreateWindows();

// Destroys the windows in the reverse order; the main window's teardown runs.
void DestroyWindows();
