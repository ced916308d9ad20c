// The faces that stand in for the program's fonts where they are missing. The windows and the
// export tool both install them, so that a text is drawn in the same face by either.
#pragma once

// Call once, after the application object exists.
void InsertFontSubstitutes();
