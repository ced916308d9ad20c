// The snapshot: the drawing area between the control bar and the status line, copied pixel for
// pixel from the frame on screen, row 0 at the top, at the screen's full resolution (device
// pixels). Save makes one for each write.
#pragma once

#include <QImage>
#include <QRect>

class TMainForm;

// The part of the client area that the snapshot copies, in device pixels: full width, from the
// control bar's bottom edge down to the status line. Its height is zero or negative when the bars
// fill the client area.
QRect SnapshotRect(const TMainForm& form);

// Copies the presented frame's pixels inside SnapshotRect; a null image when that holds no pixel.
QImage TakeSnapshot(TMainForm& form);
