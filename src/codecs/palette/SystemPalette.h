// The 20 static colours of the default system palette and the GIF writer's 256-slot palette:
// system colours 0-9 in slots 0-9, the picture's own colours from slot 10, system 10-19 at the top.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct PaletteColor {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const PaletteColor&, const PaletteColor&) = default;
};

using Palette256 = std::array<PaletteColor, 256>;

inline constexpr std::array<PaletteColor, 20> kSystemColors = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

// Slots 10 to 245 are free for the picture's colours.
inline constexpr int kFirstPictureSlot = 10;
inline constexpr int kPictureSlots = 236;

// Builds the palette around at most 236 picture colours. Slots the picture leaves unused are
// black: black is system slot 0 already, so they never win a lookup over a lower slot.
Palette256 MakeWriterPalette(const std::vector<PaletteColor>& pictureColors);
