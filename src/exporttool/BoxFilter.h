// The antialiased frame's reduction: each N x N square of a supersampled tile averaged into one
// pixel (a box filter), the channels rounded to the nearest. Opaque frames average the colours;
// transparent ones average the alpha and weight each colour by its alpha, giving straight (not
// premultiplied) alpha, with the background's colour where nothing at all is drawn.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// Averages the squares of `area` in `source` (ARGB32 or RGB32; the area's sides multiples of
// `n`) into `target` (RGB32 or ARGB32, the same pixel layout) from `at` on. `transparent` weights
// the colours by alpha.
void BoxFilterInto(const QImage& source, const QRect& area, int n, bool transparent,
                   QImage& target, QPoint at);
