// The one limit on the size of every picture the program builds: read from a file, converted
// into the source picture, previewed, or compiled into a relief. A picture beyond it fails with
// "Out of memory" before anything of its size is allocated.
#pragma once

#include <QImage>
#include <QtGlobal>

// The most pixels a picture may have: 16384 x 16384, 1 GB at 32 bits per pixel. Far beyond what
// the relief can show, and yet a file of a few hundred bytes can claim it.
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 28;

// The bytes of memory the system can still give now (the kernel's estimate, lowered by the
// process's memory limits where it has any); -1 when it cannot be told.
qint64 MemoryAvailableNow();

// The bytes the process can still map under its address-space limit (RLIMIT_AS less what it
// maps already); -1 when it has no such limit.
qint64 AddressSpaceLeft();

// Whether a picture of width x height pixels of `bytesPerPixel` bytes each (rows padded to four
// bytes) fits: at most `maxPixels` pixels (never more than kMaxPicturePixels), and no more bytes
// than the memory available at this moment. Negative sizes never fit; an empty picture always.
bool FitsPixelBudget(qint64 width, qint64 height, int bytesPerPixel,
                     qint64 maxPixels = kMaxPicturePixels);
// The same against a figure of MemoryAvailableNow the caller has read already (reading it
// costs some 30 us of the kernel's time, worth saving where one decode checks twice).
bool FitsPixelBudget(qint64 width, qint64 height, int bytesPerPixel, qint64 maxPixels,
                     qint64 available);

// The reason a picture does not fit, in words, for the detail of "Out of memory": too many
// pixels, or more bytes than the memory available (`available`, -1 when it cannot be told).
QString PixelBudgetRefusal(qint64 width, qint64 height, int bytesPerPixel, qint64 maxPixels,
                           qint64 available);

// Raises "Out of memory" (EOutOfMemory, PixelBudgetRefusal its detail) when the picture does not
// fit.
void CheckPixelBudget(qint64 width, qint64 height, int bytesPerPixel,
                      qint64 maxPixels = kMaxPicturePixels);

// A picture of that size and format (Format_Indexed8 or a 32-bit format) whose pixels are all 0.
// Its memory is taken from the system zeroed and untouched, so rows that are never written cost
// neither time nor memory. "Out of memory" when it does not fit the budget or cannot be had.
QImage NewZeroedPicture(qint64 width, qint64 height, QImage::Format format,
                        qint64 maxPixels = kMaxPicturePixels);
