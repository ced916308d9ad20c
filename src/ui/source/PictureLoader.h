// What the preview pane shows of a file: the picture's size and a copy scaled to fit a box, read
// through the picture-format registry off the GUI thread. JPEG files are decoded at the reduced
// DCT scale that still covers the box, so that a large photograph costs a fraction of its decode.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

struct PreviewPicture {
    bool valid = false; // false when the file is not a picture the program can open
    QSize size;         // the picture's own width and height
    QImage shown;       // the picture scaled down to fit the box, never up
};

// Reads the file and makes its preview for a box of `box`. Every picture kind's errors (and
// "Out of memory" beyond the pixel budget) give an invalid preview. Safe on any thread.
PreviewPicture LoadPreviewPicture(const QString& fileName, QSize box);
