// The colour value held by swatches, bitmaps and pixel reads: 0x00BBGGRR, red in the low byte.
// Values with the top byte 0xFF stand for a system colour (the window-text colour, ...), not RGB.
#pragma once

#include <QColor>
#include <QRgb>
#include <cstdint>

using TColor = uint32_t;

constexpr TColor clSystemColor = 0xFF000000u;
constexpr TColor clWindowText = clSystemColor | 8u; // COLOR_WINDOWTEXT
constexpr TColor clWindow = clSystemColor | 5u;     // COLOR_WINDOW
constexpr TColor clBtnFace = clSystemColor | 15u;   // COLOR_BTNFACE
constexpr TColor clBlack = 0x00000000u;
constexpr TColor clWhite = 0x00FFFFFFu;
constexpr TColor clPurple = 0x00800080u;
constexpr TColor clSilver = 0x00C0C0C0u;

constexpr TColor RGBToColor(int r, int g, int b) {
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int GetRValue(TColor c) { return int(c & 0xFF); }
constexpr int GetGValue(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((c >> 16) & 0xFF); }
constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000u) == clSystemColor; }

// A QRgb (0xAARRGGBB) as a colour value; alpha is dropped.
constexpr TColor QRgbToColor(QRgb rgb) { return RGBToColor(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

// The colour a value stands for; system colours are resolved through the application palette.
QColor ColorToQColor(TColor c);
inline TColor QColorToColor(const QColor& c) { return RGBToColor(c.red(), c.green(), c.blue()); }

// One channel (0..255) as GL takes it: channel x (the double nearest 1/255), passed as single.
inline float ChannelToGL(int channel) { return float(double(channel) * 0.00392156862745098); }
