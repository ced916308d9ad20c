// Start-up and shut-down of the windows: created hidden in their fixed order, held in their
// globals, destroyed when the event loop has ended.
#pragma once

// Registers the picture formats, reads the display depth and creates the seven windows.
void CreateWindows();

// Destroys the windows in the reverse order; the main window's teardown runs.
void DestroyWindows();
