// Start-up and shut-down of the windows: created hidden in their fixed order, held in their
// globals, destroyed when the event loop has ended.
#pragma once

#include "ui/shell/CommandLine.h"

#include <QString>

// Whether the windows can be shown, asked before the application object would abort over it.
// For the X platform (Qt's default here) a connection to the display asked for is made and held
// until Release(): an X server that has no other client resets as its last client leaves, and
// would turn the application's own connection away meanwhile, so release once the application
// object exists.
class TDisplayProbe {
public:
    explicit TDisplayProbe(const TCommandLine& line);
    ~TDisplayProbe();
    TDisplayProbe(const TDisplayProbe&) = delete;
    TDisplayProbe& operator=(const TDisplayProbe&) = delete;

    // "cannot open the display" naming the display asked for, when no connection to it can be
    // made; empty when it can, or another platform was asked for.
    const QString& Reason() const { return FReason; }
    // Ends the probe's connection.
    void Release();

private:
    QString FReason;
    void* FConnection = nullptr; // the X connection, while held
};

// Registers the picture formats, reads the display depth and creates the seven windows; the tool
// windows take the main window's New, Open and Save shortcuts.
void CreateWindows();

// Destroys the windows in the reverse order; the main window's teardown runs.
void DestroyWindows();
