// The display's colour depth in bits per pixel of its pixel storage, read once at start-up.
// Readers and writers that behave differently on palette displays (8 bits or fewer) ask here.
#pragma once

// Reads the primary screen's depth; call once, after the application object exists.
void InitDisplayDepth();

// The depth read at start-up (32 until InitDisplayDepth or SetDisplayDepth ran).
int DisplayDepth();

// Tests pretend to run on another display.
void SetDisplayDepth(int bitsPerPixel);
