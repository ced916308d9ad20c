// Where the relief lies in a still: the program places it in its window by a viewport of the
// window's outer size whose lower-left corner is the client area's lower-left corner. A still of
// a drawing area W x H therefore sees the viewport of a window of that drawing area, with the
// program's bars above and below it and the window frame around them. A framed still
// (--view fit) has a viewport of its own instead.
#pragma once

#include <optional>

// A GL viewport in the drawing area's pixels: from (X, Y), GL's lower-left origin, Width x Height.
struct TViewportRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

struct TPlacement {
    // The drawing area: what the still shows. The program's window starts 600 x 400 outside,
    // which leaves this drawing area inside the default bars and frame.
    int Width = 598, Height = 302;
    // The control bar above the drawing area (two rows of bands, as the program first arranges
    // them) and the status line below it.
    int BarTop = 54, BarBottom = 19;
    // The window frame: border, caption and menu strip, as the desktop draws it.
    int FrameLeft = 1, FrameTop = 20, FrameRight = 1, FrameBottom = 5;
    // The viewport the view fit chose (ExportViewFit); none: the window's, from the bars and frame.
    std::optional<TViewportRect> Fitted;

    // The viewport, in the drawing area's pixels: from (ViewportX, ViewportY), GL's lower-left
    // origin, ViewportWidth x ViewportHeight.
    int ViewportX() const { return Fitted ? Fitted->X : 0; }
    int ViewportY() const { return Fitted ? Fitted->Y : -BarBottom; }
    int ViewportWidth() const { return Fitted ? Fitted->Width : Width + FrameLeft + FrameRight; }
    int ViewportHeight() const {
        return Fitted ? Fitted->Height : Height + BarTop + BarBottom + FrameTop + FrameBottom;
    }

    // The window's client area, top-down as its buffer holds it: the control bar's rows, the
    // drawing area's, then the status line's. The viewport's top row, counted from the client
    // area's top: above it by the frame's height in the program's placement.
    int ClientHeight() const { return BarTop + Height + BarBottom; }
    int ViewportTop() const { return BarTop + Height - ViewportY() - ViewportHeight(); }
};
